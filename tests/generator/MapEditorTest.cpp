// The map editor's controller: its tools, what painting does to cells, the names it
// saves under, opening maps (built-in, broken, painted and saved again) and clearing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "engine/Files.h"
#include "generator/HexMapEditor.h"
#include "generator/MapFile.h"
#include "model/rules/RulesLoader.h"
#include "tests/engine/TempDir.h"
#include "tests/generator/TestWorld.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex {
namespace {

using Feature = HexMapEditor::FeatureEnum;
using Brush = HexMapEditor::BrushSizeEnum;
using Testing::TestWorld;
using Scene = HeadlessGeneration::Scene;

// Only the size and the world type are set here; the other parameters keep HexWorldParam's
// defaults, so a test that depends on one of them must set it itself.
HexWorldParam Sea(int x, int z) {
  HexWorldParam p;
  p.xSize = x;
  p.zSize = z;
  p.worldType = HexWorldTypeEnum::Water;
  return p;
}

// An editor over an all-ocean map (ice on the polar rows), as the new-map dialog makes.
struct EditorWorld : TestWorld {
  // The editor gets its generator before the first map is made. The check is an EXPECT because
  // ASSERT macros return from the function they stand in, which a constructor does not allow; a
  // failed generation is therefore reported but the test body still runs.
  explicit EditorWorld(int x = 32, int z = 24) : TestWorld(Sea(x, z), Scene::MapEditor) {
    Editor().worldGenerator = &Generator();
    EXPECT_TRUE(Generate());
  }
  HexMapEditor& Editor() { return *gen.editor; }
  HexCell& Cell(int x, int z) { return *Grid().GetCell(x, z); }
  // Runs frames until the editor's map is built and dressed.
  bool WaitForMap() {
    // The wait ends when isGenerating drops, which happens after a failed opening too. True
    // therefore means finished, not loaded, and callers look at lastError for the outcome. The
    // result is taken before the extra frame, so that frame cannot change it.
    const bool done = engine.RunUntil([&] { return !Editor().isGenerating; }, 100000);
    engine.Frame();
    return done;
  }
};

TEST(MapEditorTools, TheListsSelectWhatTheirIndexesName) {
  EditorWorld w(16, 16);
  HexMapEditor& e = w.Editor();
  // Index 0 stands for no biome and comes last, so it has to clear the selection that index 9 left
  // behind.
  const std::pair<int, std::optional<HexBiomeEnum>> biomes[] = {
      {1, HexBiomeEnum::Ocean},  {2, HexBiomeEnum::Plain},  {3, HexBiomeEnum::Grassland},
      {4, HexBiomeEnum::Forest}, {5, HexBiomeEnum::Jungle}, {6, HexBiomeEnum::Desert},
      {7, HexBiomeEnum::Tundra}, {8, HexBiomeEnum::Mountain}, {9, HexBiomeEnum::Marsh}, {0, std::nullopt}};
  for (auto [index, biome] : biomes) {
    e.SelectBiome(index);
    EXPECT_EQ(e.biomeSelected, biome) << index;
  }
  // The valid indexes are 0 to 9, so 10 and -1 are the nearest values outside on either side, and
  // Grassland from index 3 must survive both.
  e.SelectBiome(3);
  e.SelectBiome(10);
  e.SelectBiome(-1);
  EXPECT_EQ(e.biomeSelected, HexBiomeEnum::Grassland) << "indexes out of the list change nothing";
  e.SelectFeature(25);
  EXPECT_EQ(e.featureSelected, Feature::House);
  e.SelectFeature(26);
  EXPECT_EQ(e.featureSelected, Feature::Road);
  // 27 is one past the last feature, so Road stays selected from the call before.
  e.SelectFeature(27);
  EXPECT_EQ(e.featureSelected, Feature::Road);
  // Heights: none, elevations 0 to 6, water levels 0 to 6; one kind at a time.
  const std::tuple<int, std::optional<int>, std::optional<int>> heights[] = {
      {1, 0, std::nullopt}, {7, 6, std::nullopt}, {8, std::nullopt, 0}, {14, std::nullopt, 6},
      {15, std::nullopt, 6}, {-1, std::nullopt, 6}, {0, std::nullopt, std::nullopt}};
  // The rows run in order on one editor. An elevation is the index minus 1 (7 gives 6) and a water
  // level the index minus 8 (14 gives 6). Rows 15 and -1 expect the 6 left by row 14, so moving
  // them would change what they should find.
  for (auto [index, elevation, water] : heights) {
    e.SelectHeight(index);
    EXPECT_EQ(e.elevationSelected, elevation) << index;
    EXPECT_EQ(e.waterLevelSelected, water) << index;
  }
  // Brush 2 is the biggest; 3 is out of range and must leave it selected.
  e.SelectBrush(2);
  e.SelectBrush(3);
  EXPECT_EQ(e.brushSizeSelected, Brush::Big);
}

TEST(MapEditorPainting, BrushesPaintTheirDiscAndBiomesTheirLook) {
  EditorWorld w;
  HexMapEditor& e = w.Editor();
  // A disc of radius n holds 1 + 3n(n + 1) cells: radius 0 gives 1, radius 2 gives 19 and radius 4
  // gives 61. The centre (16, 12) lies more than four cells from every edge of the 32 x 24 map, so
  // no disc is cut short.
  const std::pair<Brush, std::size_t> brushes[] = {{Brush::Small, 1}, {Brush::Medium, 19}, {Brush::Big, 61}};
  for (auto [brush, cells] : brushes) {
    e.brushSizeSelected = brush;
    EXPECT_EQ(e.BrushCells(&w.Cell(16, 12)).size(), cells);
  }
  e.brushSizeSelected = Brush::Big;
  e.UpdateCells(&w.Cell(16, 12), HexBiomeEnum::Mountain);
  // The count covers the whole grid, so it would also catch paint outside the disc. It relies on
  // the ocean world having no mountains of its own.
  int mountains = 0;
  for (const HexCell* c : w.Grid().cells) mountains += c->biome == HexBiomeEnum::Mountain;
  EXPECT_EQ(mountains, 61);

  struct Look {
    HexBiomeEnum biome;
    int texture, elevation;
  };
  const Look looks[] = {{HexBiomeEnum::Plain, 1, 2},    {HexBiomeEnum::Grassland, 2, 2},
                        {HexBiomeEnum::Forest, 2, 2},   {HexBiomeEnum::Jungle, 2, 2},
                        {HexBiomeEnum::Marsh, 5, 2},    {HexBiomeEnum::Mountain, 6, 4},
                        {HexBiomeEnum::Tundra, 3, 2},   {HexBiomeEnum::Desert, 4, 2},
                        {HexBiomeEnum::Snow, 7, 5},     {HexBiomeEnum::Ocean, 0, 0}};
  // One cell takes all the looks in turn, so each biome must also undo the one before: Ocean, the
  // last, has to bring the cell down from Snow's elevation of 5 to 0.
  HexCell& c = w.Cell(5, 5);
  for (const Look& l : looks) {
    e.UpdateCell(c, l.biome);
    EXPECT_EQ(c.biome, l.biome);
    EXPECT_EQ(c.TerrainTypeIndex(), l.texture) << static_cast<int>(l.biome);
    EXPECT_EQ(c.Elevation(), l.elevation) << static_cast<int>(l.biome);
    // Woods are drawn as trees; no biome marks its cell with a highlight.
    EXPECT_FALSE(c.HighlightShown()) << static_cast<int>(l.biome);
  }
  EXPECT_EQ(c.WaterLevel(), 2);
  // Ice is never painted.
  HexCell& ice = w.Cell(3, 0);
  // The precondition is asserted because the check after painting would say nothing about ice if
  // the cell had started as another biome.
  ASSERT_EQ(ice.biome, HexBiomeEnum::Ice);
  e.UpdateCell(ice, HexBiomeEnum::Plain);
  EXPECT_EQ(ice.biome, HexBiomeEnum::Ice);
}

TEST(MapEditorPainting, StartingPointsAndResourcesFollowTheBiome) {
  EditorWorld w;
  HexMapEditor& e = w.Editor();
  HexCell& a = w.Cell(6, 6);
  HexCell& b = w.Cell(9, 6);
  e.UpdateCell(a, HexBiomeEnum::Plain);
  e.UpdateCell(b, HexBiomeEnum::Plain);
  // The last argument is the cell the stroke came from. It matters to rivers, so the other
  // features here pass null.
  e.SetFeature(a, Feature::House, nullptr);
  e.SetFeature(b, Feature::House, nullptr);
  EXPECT_TRUE(a.startingPoint);
  EXPECT_EQ(e.IconOf(a), "House");
  e.UpdateCell(a, HexBiomeEnum::Mountain);
  EXPECT_FALSE(a.startingPoint) << "a mountain holds no starting point";
  EXPECT_EQ(e.IconOf(a), "");
  e.UpdateCell(b, HexBiomeEnum::Ocean);
  EXPECT_TRUE(b.startingPoint) << "painting water keeps the flag";
  // The rule holds in both orders: painting a mountain removed the flag above, and setting the
  // flag on a mountain is refused here.
  e.SetFeature(a, Feature::House, nullptr);
  EXPECT_FALSE(a.startingPoint) << "no starting point on a mountain";

  HexCell& land = w.Cell(12, 8);
  e.UpdateCell(land, HexBiomeEnum::Grassland);
  e.SetFeature(land, Feature::Whale, nullptr);
  EXPECT_EQ(land.GetResourceTypeForAdmin(), nullptr) << "grassland lists no whales";
  // A resource's feature number is its type number plus 2. Reordering either enum breaks this
  // cast, here and in the clearing test.
  e.SetFeature(land, static_cast<Feature>(static_cast<int>(Game::ResourceTypeEnum::Wheat) + 2), nullptr);
  ASSERT_NE(land.GetResourceTypeForAdmin(), nullptr);
  EXPECT_EQ(land.GetResourceTypeForAdmin()->type, Game::ResourceTypeEnum::Wheat);
  // A repaint keeps a resource that the new biome also lists and drops it otherwise, so wheat
  // passes from grassland to plain but not to desert.
  e.UpdateCell(land, HexBiomeEnum::Plain);
  EXPECT_NE(land.GetResourceTypeForAdmin(), nullptr) << "plains hold wheat too";
  e.UpdateCell(land, HexBiomeEnum::Desert);
  EXPECT_EQ(land.GetResourceTypeForAdmin(), nullptr) << "a desert does not";
}

TEST(MapEditorPainting, RiversFollowTheStrokeAndCrossTheSeam) {
  EditorWorld w(16, 16);
  HexMapEditor& e = w.Editor();
  for (int x = 0; x < 16; ++x)
    for (int z = 6; z <= 8; ++z) e.UpdateCell(w.Cell(x, z), HexBiomeEnum::Plain);
  // A stroke west to east along row 7.
  e.SetFeature(w.Cell(5, 7), Feature::River, nullptr);
  // The river leaves the previous cell and enters the painted one. The first cell of a stroke has
  // no previous cell and gets no river until the next call; the last one, (7, 7), ends with an
  // incoming river only.
  e.SetFeature(w.Cell(6, 7), Feature::River, &w.Cell(5, 7));
  e.SetFeature(w.Cell(7, 7), Feature::River, &w.Cell(6, 7));
  EXPECT_TRUE(w.Cell(5, 7).HasOutgoingRiver());
  EXPECT_EQ(w.Cell(5, 7).OutgoingRiver(), HexDirection::E);
  EXPECT_TRUE(w.Cell(7, 7).HasIncomingRiver());
  // A cell that already has its outgoing river keeps it; a cell two steps away is no
  // neighbour.
  e.SetFeature(w.Cell(5, 6), Feature::River, &w.Cell(5, 7));
  // (5, 6) does touch (5, 7), so it is the existing outgoing river that refuses the step, not the
  // distance.
  EXPECT_EQ(w.Cell(5, 7).OutgoingRiver(), HexDirection::E);
  e.SetFeature(w.Cell(10, 7), Feature::River, &w.Cell(8, 7));
  EXPECT_FALSE(w.Cell(8, 7).HasOutgoingRiver());

  // Over the seam, from the last column to the first.
  e.SetFeature(w.Cell(0, 7), Feature::River, &w.Cell(15, 7));
  const std::string text = w.MapText();
  // The line breaks in the pattern make it match a whole line. A river is written as its first
  // cell followed by one direction for each step: the single step over the seam gives one 1, and
  // the two steps east from (5, 7) give 1;1.
  EXPECT_NE(text.find("\n15;7;1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n5;7;1;1\n"), std::string::npos) << text;
  // The cell cleared is the one the river flows into, while the saved line belongs to (15, 7), so
  // removal has to reach the neighbour as well.
  e.RemoveAllFeatures(w.Cell(0, 7));
  const std::string cleaned = w.MapText();
  EXPECT_EQ(cleaned.find("\n15;7;1\n"), std::string::npos) << "cleaning either end removes the step";
}

TEST(MapEditorMaps, SavedNamesTakeTheMapExtensionAndStayPlain) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"mymap", "mymap.vdnm"},      {"mymap.", "mymap.vdnm"}, {"mymap.txt", "mymap.vdnm"},
      {"my.map.vdnm", "my.map.vdnm"}, {"", std::nullopt},      {"..", std::nullopt},
      {"../up", std::nullopt},       {"a/b", std::nullopt},    {"a\\b", std::nullopt},
      {".", std::nullopt}};
  // The text after the last dot is replaced unless it is already the map extension, so
  // "my.map.vdnm" keeps its inner dot. Empty names, bare dots and names with either kind of slash
  // give no file name at all.
  for (auto [name, expected] : cases) EXPECT_EQ(MapFileName(name), expected) << name;
}

TEST(MapEditorMaps, ClearingKeepsIceResourcesAndRivers) {
  EditorWorld w(16, 16);
  HexMapEditor& e = w.Editor();
  e.UpdateCell(w.Cell(4, 4), HexBiomeEnum::Plain);
  e.UpdateCell(w.Cell(5, 4), HexBiomeEnum::Plain);
  e.SetFeature(w.Cell(5, 4), Feature::River, &w.Cell(4, 4));
  e.SetFeature(w.Cell(4, 4), static_cast<Feature>(static_cast<int>(Game::ResourceTypeEnum::Horse) + 2), nullptr);
  // The ice is noted before clearing, since the biomes are overwritten by it. The loop below looks
  // it up by cell index, which relies on the cells being stored in index order.
  std::vector<char> ice;
  for (const HexCell* c : w.Grid().cells) ice.push_back(c->biome == HexBiomeEnum::Ice);
  e.ClearMap();
  for (const HexCell* c : w.Grid().cells)
    EXPECT_EQ(c->biome, ice[static_cast<std::size_t>(c->index)] ? HexBiomeEnum::Ice : HexBiomeEnum::Ocean);
  EXPECT_EQ(w.Cell(4, 4).Elevation(), 0);
  // Clearing differs from painting here: the cell is ocean now, yet its horses stay, where
  // UpdateCell would test the resource against the new biome.
  EXPECT_NE(w.Cell(4, 4).GetResourceTypeForAdmin(), nullptr);
  EXPECT_TRUE(w.Cell(4, 4).HasOutgoingRiver());
}

class MapEditorFiles : public ::testing::Test {
 protected:
  Engine::Testing::TempDir dir;
};

// A file that cannot be read leaves the editor with its old map and the reason, and
// ready to open another.
TEST_F(MapEditorFiles, ABrokenMapLeavesTheEditorUsableWithItsError) {
  EditorWorld w(16, 16);
  const std::filesystem::path broken = dir.path / "broken.vdnm";
  ASSERT_TRUE(Engine::WriteFileAtomic(broken, "2.0\n1\n16;16\n1;2;99;99;\n"));
  ASSERT_TRUE(w.Editor().OpenMap(broken));
  // No frame has run since the first call, so that opening is still under way and the second is
  // turned down.
  EXPECT_FALSE(w.Editor().OpenMap(broken)) << "one generation at a time";
  ASSERT_TRUE(w.WaitForMap()) << "the editor is not left generating";
  EXPECT_NE(w.Editor().lastError.find("Error: "), std::string::npos);
  EXPECT_EQ(w.Grid().cellCountX, 16) << "the old map stays";
  // OpenMap accepts even a file that does not exist. Its result only says that the opening has
  // begun; the failure arrives later in lastError.
  ASSERT_TRUE(w.Editor().OpenMap(dir.path / "missing.vdnm"));
  ASSERT_TRUE(w.WaitForMap());
  EXPECT_FALSE(w.Editor().lastError.empty());
}

// The built-in Earth opened in the editor and saved again keeps its twenty starting
// points; opened again, painted and saved, only the painted cells differ.
TEST_F(MapEditorFiles, OpenPaintSaveReopenChangesOnlyThePaintedCells) {
  EditorWorld w(16, 16);
  // The rules from the data folder replace the test world's own before the map is opened, and the
  // world's member and the installed data are the same object.
  std::shared_ptr<Game::GameData> shipped =
      Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  w.rules = shipped;
  Game::GameData::Install(shipped);
  HexMapEditor& e = w.Editor();
  ASSERT_TRUE(e.OpenMap(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "maps" / "Earth128x96.vdnm"));
  ASSERT_TRUE(w.WaitForMap());
  // WaitForMap is also true after a failed load, so this line is what proves that the Earth was
  // read.
  ASSERT_EQ(e.lastError, "");
  int starts = 0;
  for (const HexCell* c : w.Grid().cells) starts += c->startingPoint;
  EXPECT_EQ(starts, 20);
  const std::filesystem::path first = dir.path / "earth.vdnm", second = dir.path / "painted.vdnm";
  e.SaveMap(first.string());
  // The points are read back from the file and not from the grid, so this checks what was written.
  std::vector<MapCellPos> points;
  for (const MapFileSection& s : ParseMapFile(*Engine::ReadFile(first)).sections)
    if (s.kind == MapFileSection::Kind::StartingPoints) points = s.cells;
  EXPECT_EQ(points.size(), 20u);

  ASSERT_TRUE(e.OpenMap(first));
  ASSERT_TRUE(w.WaitForMap());
  std::vector<HexBiomeEnum> before;
  // Sea far from a coast is deep whatever was painted; painting land moves the coast.
  auto sea = [](HexBiomeEnum b) { return b == HexBiomeEnum::DeepOcean ? HexBiomeEnum::Ocean : b; };
  // The biomes are taken after a save and a reload, so the final comparison shows the effect of
  // the painting and not of the first save.
  for (const HexCell* c : w.Grid().cells) before.push_back(sea(c->biome));
  e.brushSizeSelected = Brush::Medium;
  HexCell* centre = nullptr;
  // The first match in cell order is taken. A row above 20 keeps the brush, two cells in radius,
  // away from the polar row 0, and skipping starting points leaves the centre free of one.
  for (HexCell* c : w.Grid().cells)
    if (c->biome == HexBiomeEnum::Grassland && c->zPos > 20 && !c->startingPoint) {
      centre = c;
      break;
    }
  ASSERT_TRUE(centre);
  e.UpdateCells(centre, HexBiomeEnum::Desert);
  // Indexes are kept because they still name the same cells after the map is opened again. Ice
  // under the brush is left out, as painting skips it, so fewer than 19 cells may be expected to
  // change. The brush size must stay as it was for UpdateCells.
  std::vector<int> painted;
  for (HexCell* c : e.BrushCells(centre))
    if (before[static_cast<std::size_t>(c->index)] != HexBiomeEnum::Ice) painted.push_back(c->index);
  e.SaveMap(second.string());
  ASSERT_TRUE(e.OpenMap(second));
  ASSERT_TRUE(w.WaitForMap());
  for (const HexCell* c : w.Grid().cells) {
    const bool wasPainted = std::find(painted.begin(), painted.end(), c->index) != painted.end();
    const HexBiomeEnum expected = wasPainted ? HexBiomeEnum::Desert : before[static_cast<std::size_t>(c->index)];
    EXPECT_EQ(sea(c->biome), expected) << c->xPos << ";" << c->zPos;
  }
}

}  // namespace
}  // namespace Kelvarin::Hex
