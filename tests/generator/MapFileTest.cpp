/*
 * Checks the text map format from both ends: parsing alone, loading through the generator, and
 * writing a grid back to text. The fixture puts a text into a temporary folder, and a TestWorld
 * with the Custom world type opens that file when Generate is called. A refused file shows up as
 * text in lastError, so the loading tests look there before they look at cells. The last tests do
 * the same with the built-in Europe and Earth maps under the shipped rules.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "generator/MapFile.h"
#include "model/rules/RulesLoader.h"
#include "tests/engine/TempDir.h"
#include "tests/generator/TestWorld.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex {
namespace {

using Testing::ScatteredWorld;
using Testing::TestWorld;

int CountIce(const HexGrid& g) {
  int n = 0;
  for (const HexCell* c : g.cells) n += c->biome == HexBiomeEnum::Ice;
  return n;
}

class MapFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir = scratch.path; }

  std::string Write(const std::string& name, const std::string& text) {
    std::filesystem::path p = dir / name;
    // Binary mode keeps the line ends as the test wrote them, \n or \r\n, on each platform. The
    // stream is a temporary that closes at the end of the statement, so the whole text is on disk
    // before the path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // Opens the file the way the editor does: a Custom world in the editor scene.
  static HexWorldParam CustomMap(const std::string& file) {
    HexWorldParam p;
    p.worldType = HexWorldTypeEnum::Custom;
    p.worldMapFile = file;
    return p;
  }

  Engine::Testing::TempDir scratch;
  std::filesystem::path dir;
};

TEST_F(MapFiles, WriteReadWriteGivesTheSameText) {
  std::string first;
  {
    // The first world lives only in this block. Its text is what the second world gets, by way of
    // a file.
    HexWorldParam p = ScatteredWorld(2718);
    p.climat = HexWorldClimatEnum::Wet;
    TestWorld w(p);
    ASSERT_TRUE(w.Generate());
    // A starting point on the first island cell, so that every section is written.
    auto islands = ScanIslands(w.Grid());
    ASSERT_FALSE(islands.empty());
    islands[0].cells[0]->startingPoint = true;
    first = MapFileText(w.Grid(), islands);
  }
  // Both sections must be in the text, or the comparison below would pass without testing them.
  // The line breaks in the pattern make it match a whole line, so EndRivers does not count as
  // Rivers.
  ASSERT_NE(first.find("\nRivers\n"), std::string::npos);
  ASSERT_NE(first.find("\nStartingPoints\n"), std::string::npos);
  const std::string file = Write("world.vdnm", first);

  TestWorld back(CustomMap(file), HeadlessGeneration::Scene::MapEditor);
  ASSERT_TRUE(back.Generate());
  ASSERT_EQ(back.Generator().lastError, "");
  ASSERT_FALSE(back.Generator().startingPoints.empty());
  // The load hands the starting points over as a list. The flags on the cells are set by hand, as
  // in the first world, before the grid is written again.
  for (HexCell* c : back.Generator().startingPoints) c->startingPoint = true;
  EXPECT_EQ(back.MapText(), first);
  EXPECT_TRUE(back.Generator().riversLoaded);
  EXPECT_EQ(back.Param().xSize, 64);
  EXPECT_EQ(back.Param().zSize, 48);
}

TEST_F(MapFiles, SmallMapReadsAsWritten) {
  // Two land cells, no ice, one resource, one river and one starting point.
  std::string res;
  // Entries run row by row with 8 to a row, so index 8 * 4 + 2 = 34 is column 2 of row 4.
  for (int i = 0; i < 64; ++i) res += i == 8 * 4 + 2 ? "2;" : "0;";
  // The island line is a count and then biome, column and row for each cell: 2 cells, biome 2 at
  // (2, 4) and biome 3 at (3, 4). The river starts at (2, 4) in direction 1, expected below as E.
  // The \r\n line ends must not become part of a value.
  const std::string text = "2.0\r\n1\r\n8;8\r\n2;2;2;4;3;3;4;\r\nIce\r\n\r\nResources\r\n" + res +
                           "\r\nRivers\r\n2;4;1\r\nEndRivers\r\nStartingPoints\r\n3;4\r\n";
  HexWorldParam p = CustomMap(Write("small.vdnm", text));
  TestWorld w(p, HeadlessGeneration::Scene::MapEditor);
  ASSERT_TRUE(w.Generate());
  ASSERT_EQ(w.Generator().lastError, "");
  HexGrid& g = w.Grid();
  EXPECT_EQ(g.GetCell(2, 4)->biome, HexBiomeEnum::Plain);
  EXPECT_EQ(g.GetCell(3, 4)->biome, HexBiomeEnum::Grassland);
  // There is no Heights section, so this 2 is the elevation that the biome gives.
  EXPECT_EQ(g.GetCell(2, 4)->Elevation(), 2);
  ASSERT_NE(g.GetCell(2, 4)->GetResourceTypeForAdmin(), nullptr);
  EXPECT_EQ(g.GetCell(2, 4)->GetResourceTypeForAdmin()->type, Game::ResourceTypeEnum::Wheat);
  EXPECT_TRUE(g.GetCell(2, 4)->HasOutgoingRiver());
  EXPECT_EQ(g.GetCell(2, 4)->OutgoingRiver(), HexDirection::E);
  ASSERT_EQ(w.Generator().startingPoints.size(), 1u);
  EXPECT_EQ(w.Generator().startingPoints[0], g.GetCell(3, 4));
  EXPECT_EQ(CountIce(g), 0);
}

// Going by increasing index, lake 2 of row 2 meets the sea at column 1 and becomes Ocean, then 3
// meets the new Ocean at 2, and so on up to 8. In row 5 the lakes 2 to 7 are passed while they
// still have only land and lakes around them. Just 8 touches the sea at 9, and the change does not
// travel back.
TEST_F(MapFiles, LakesTouchingTheSeaJoinItOnlyAlongIncreasingIndex) {
  // Row 2: land 1..9 with lakes 2..8 inside; the sea touches the chain at column 1 (low
  // end) in row 2, and only at column 9 (high end) in row 5.
  auto island = [](int z, int seaX) {
    // Builds one island line of 3 rows by 11 columns, so n = 33, around row z. The two calls cover
    // rows 1 to 3 and 4 to 6, so no cell is given twice.
    std::string cells;
    int n = 0;
    for (int dz = -1; dz <= 1; ++dz)
      for (int x = 0; x <= 10; ++x) {
        // The lakes, written as 10, fill columns 2 to 8 of the middle row. The sea column, 1 or 9,
        // lies just outside them, so its 0 replaces land and the chain keeps its length.
        int b = dz == 0 && x >= 2 && x <= 8 ? 10 : 2;
        if (dz == 0 && x == seaX) b = 0;
        cells += std::to_string(b) + ";" + std::to_string(x) + ";" + std::to_string(z + dz) + ";";
        ++n;
      }
    return std::to_string(n) + ";" + cells + "\n";
  };
  std::string res;
  for (int i = 0; i < 16 * 8; ++i) res += "0;";
  const std::string text = "2.0\n2\n16;8\n" + island(2, 1) + island(5, 9) + "Ice\n\nResources\n" + res + "\n";
  TestWorld w(CustomMap(Write("lakes.vdnm", text)), HeadlessGeneration::Scene::MapEditor);
  ASSERT_TRUE(w.Generate());
  ASSERT_EQ(w.Generator().lastError, "");
  for (int x = 2; x <= 8; ++x) EXPECT_EQ(w.Grid().GetCell(x, 2)->biome, HexBiomeEnum::Ocean) << x;
  for (int x = 2; x <= 7; ++x) EXPECT_EQ(w.Grid().GetCell(x, 5)->biome, HexBiomeEnum::Lake) << x;
  EXPECT_EQ(w.Grid().GetCell(8, 5)->biome, HexBiomeEnum::Ocean);
}

// Broken files: each gives an error, builds nothing and leaves the grid that was there.
// Heights set by hand and roads follow the other sections; they win over the heights
// the biomes give, and a road is kept only where the cells allow one.
TEST_F(MapFiles, HeightsAndRoadsReadAfterTheBiomes) {
  // A Heights entry is column, row, elevation and water level, here 3;4;3;0 and 5;4;5;1. A Roads
  // entry is column, row and kind, and the four entries ask for a road along row 4 from column 2
  // to 5.
  std::string res;
  for (int i = 0; i < 64; ++i) res += "0;";
  // Row 4: plain at 2, 3, 4 and 5; (3, 4) raised to 3, (5, 4) to 5 (a cliff from 4).
  const std::string text = "2.0\n1\n8;8\n4;2;2;4;2;3;4;2;4;4;2;5;4;\nIce\n\nResources\n" + res +
                           "\nHeights\n3;4;3;0;5;4;5;1;\nRoads\n2;4;1;3;4;1;4;4;1;5;4;1;\n";
  TestWorld w(CustomMap(Write("roads.vdnm", text)), HeadlessGeneration::Scene::MapEditor);
  ASSERT_TRUE(w.Generate());
  ASSERT_EQ(w.Generator().lastError, "");
  HexGrid& g = w.Grid();
  EXPECT_EQ(g.GetCell(2, 4)->Elevation(), 2) << "no height given: the biome's";
  EXPECT_EQ(g.GetCell(3, 4)->Elevation(), 3);
  EXPECT_EQ(g.GetCell(5, 4)->Elevation(), 5);
  EXPECT_EQ(g.GetCell(5, 4)->WaterLevel(), 1);
  EXPECT_TRUE(g.GetCell(2, 4)->HasRoadThroughEdge(HexDirection::E));
  EXPECT_TRUE(g.GetCell(3, 4)->HasRoadThroughEdge(HexDirection::W)) << "a road joins both cells";
  EXPECT_TRUE(g.GetCell(3, 4)->HasRoadThroughEdge(HexDirection::E)) << "one step up";
  // Columns 4 and 5 differ by 5 - 2 = 3 in elevation, too much for a road, while columns 3 and 4
  // differ by 1.
  EXPECT_FALSE(g.GetCell(4, 4)->HasRoadThroughEdge(HexDirection::E)) << "no road up a cliff";
  // The cell keeps its road type although its edge towards (4, 4) was not joined.
  ASSERT_TRUE(g.GetCell(5, 4)->urbanType());
  EXPECT_EQ(g.GetCell(5, 4)->urbanType()->type, Game::UrbanImprovementTypeEnum::Roads);
  EXPECT_FALSE(g.GetCell(2, 5)->HasRoads());
  // Heights that come from the biome are not recorded here, only the two that the file gives.
  EXPECT_EQ(w.Generator().loadedHeights.size(), 2u);
}

TEST_F(MapFiles, MalformedFilesAreRefusedWithoutTouchingTheGrid) {
  std::string res64;
  for (int i = 0; i < 64; ++i) res64 += "0;";
  // This text parses without error at the end of the test, which shows that the truncated case
  // fails because of the cut and not because of the text it was cut from.
  const std::string good = "2.0\n1\n8;8\n2;2;2;4;3;3;4;\nIce\n0;0;\nResources\n" + res64 + "\n";
  struct Case {
    const char* what;
    std::string text;
  };
  // Many cases add one bad line to a file of 2.0, 0 and 8;8, which parses on its own, so the added
  // part must cause the refusal. The truncated one loses the final line break and 39 of the 128
  // resource characters, leaving 44 full entries and a lone digit. The junk text needs its
  // explicit length of 5, since it opens with a zero byte that would otherwise end it at once.
  const Case cases[] = {
      {"empty file", ""},
      {"version only", "2.0\n"},
      {"version not a number", "two\n1\n8;8\n"},
      {"island count not a number", "2.0\nx\n8;8\n"},
      {"negative island count", "2.0\n-1\n8;8\n"},
      {"no size", "2.0\n0\n"},
      {"size not a multiple of 8", "2.0\n0\n9;8\n"},
      {"size zero", "2.0\n0\n0;8\n"},
      {"size too big", "2.0\n0\n100000;100000\n"},
      {"size with one value", "2.0\n0\n8\n"},
      {"missing island line", "2.0\n3\n8;8\n2;2;2;4;3;3;4;\n"},
      {"huge island count", "2.0\n2147483647\n8;8\n"},
      {"cell outside the map", "2.0\n1\n8;8\n1;2;8;4;\n"},
      {"negative cell", "2.0\n1\n8;8\n1;2;-1;4;\n"},
      {"unknown biome", "2.0\n1\n8;8\n1;99;1;4;\n"},
      {"incomplete triple", "2.0\n1\n8;8\n1;2;1;\n"},
      {"coordinate not a number", "2.0\n1\n8;8\n1;2;a;4;\n"},
      {"ice line missing", "2.0\n0\n8;8\nIce"},
      {"ice column without row", "2.0\n0\n8;8\nIce\n1;\n"},
      {"ice outside", "2.0\n0\n8;8\nIce\n1;9;\n"},
      {"resources truncated", good.substr(0, good.size() - 40)},
      {"resources line missing", "2.0\n0\n8;8\nIce\n\nResources\n"},
      {"unknown resource", "2.0\n0\n8;8\nResources\n999;" + res64 + "\n"},
      {"river direction out of range", "2.0\n0\n8;8\nRivers\n2;4;6\nEndRivers\n"},
      {"river off the map", "2.0\n0\n8;8\nRivers\n2;7;0;0\nEndRivers\n"},
      {"river source outside", "2.0\n0\n8;8\nRivers\n20;4;1\nEndRivers\n"},
      {"starting points missing", "2.0\n0\n8;8\nStartingPoints\n"},
      {"starting point outside", "2.0\n0\n8;8\nStartingPoints\n3;40\n"},
      {"version 1 bad seed", "1.5\n1\nSmall\nseed;Plain;1;1;\n"},
      {"version 1 unknown biome name", "1.5\n1\nSmall\n5;Lava;1;1;\n"},
      {"heights line missing", "2.0\n0\n8;8\nHeights\n"},
      {"height without water level", "2.0\n0\n8;8\nHeights\n1;1;3;\n"},
      {"elevation too high", "2.0\n0\n8;8\nHeights\n1;1;7;0;\n"},
      {"negative water level", "2.0\n0\n8;8\nHeights\n1;1;3;-1;\n"},
      {"height outside", "2.0\n0\n8;8\nHeights\n1;8;3;0;\n"},
      {"roads line missing", "2.0\n0\n8;8\nRoads\n"},
      {"road without its kind", "2.0\n0\n8;8\nRoads\n1;1;\n"},
      {"road of no kind", "2.0\n0\n8;8\nRoads\n1;1;0;\n"},
      {"unknown road kind", "2.0\n0\n8;8\nRoads\n1;1;9;\n"},
      {"road outside", "2.0\n0\n8;8\nRoads\n9;1;1;\n"},
      {"binary junk", std::string("\0\xff\xfe\n\x01", 5)},
  };
  HexWorldParam water = ScatteredWorld(1);
  water.worldType = HexWorldTypeEnum::Water;
  water.xSize = 16;
  water.zSize = 16;
  TestWorld w(water, HeadlessGeneration::Scene::MapEditor);
  ASSERT_TRUE(w.Generate());
  // The list holds pointers, so the later comparison asks for the same cell objects and not just
  // for equal content.
  const std::vector<HexCell*> before = w.Grid().cells;
  int n = 0;
  for (const Case& c : cases) {
    w.Param().worldType = HexWorldTypeEnum::Custom;
    w.Param().worldMapFile = Write("bad" + std::to_string(n++) + ".vdnm", c.text);
    // Raised by hand, so that the check below can see a failed load lower it again.
    w.gen.editor->isGenerating = true;
    // Generate returns true for a refused file too; the failure is told through lastError.
    ASSERT_TRUE(w.Generate()) << c.what;
    const std::string& error = w.Generator().lastError;
    // A search with rfind from position 0 can match only at the start, so this is a prefix test.
    // The prefix has 7 characters, and a size above 7 means that a message follows it.
    EXPECT_EQ(error.rfind("Error: ", 0), 0u) << c.what << ": " << error;
    EXPECT_GT(error.size(), 7u) << c.what;
    EXPECT_EQ(w.Grid().cells, before) << c.what;
    EXPECT_EQ(w.Grid().cellCountX, 16) << c.what;
    EXPECT_FALSE(w.gen.editor->isGenerating) << c.what;
    EXPECT_THROW(ParseMapFile(c.text), MapFileError) << c.what;
  }
  // A file that does not exist is reported in the same way as a malformed one. The world type is
  // still Custom from the loop.
  w.Param().worldMapFile = (dir / "missing.vdnm").string();
  ASSERT_TRUE(w.Generate());
  EXPECT_EQ(w.Generator().lastError.rfind("Error: ", 0), 0u);
  EXPECT_NO_THROW(ParseMapFile(good));
}

// Version 1 gives the size by name and opens an island line with a seed: here 77, then two triples
// whose biomes are Plain by name and 3 by number. Medium yields a width of 96, while the parse of
// Huge comes back with the 32 by 24 that the caller passed in.
TEST(MapFileParse, Version1FilesAndVersionLines) {
  MapFileData v1 = ParseMapFile("1.5\n1\nMedium\n77;Plain;1;1;3;2;1;\n");
  EXPECT_TRUE(v1.isV1);
  EXPECT_EQ(v1.xSize, 96);
  ASSERT_EQ(v1.islands.size(), 1u);
  ASSERT_EQ(v1.islands[0].size(), 2u);
  EXPECT_EQ(v1.islands[0][1].biome, HexBiomeEnum::Grassland);
  EXPECT_EQ(v1.islandSeeds[0], 77u);
  MapFileData kept = ParseMapFile("1\n0\nHuge\n", 32, 24);
  EXPECT_EQ(kept.xSize, 32);
  EXPECT_EQ(kept.zSize, 24);
  EXPECT_FALSE(ParseMapFile("2.0\n0\n8;8\n").isV1);
  // Files saved by editors that start UTF-8 with a byte-order mark.
  MapFileData marked = ParseMapFile("\xEF\xBB\xBF" "2.0\n0\n8;8\n");
  EXPECT_FALSE(marked.isV1);
  EXPECT_EQ(marked.xSize, 8);
  // The literal is split after the mark because a hex escape takes in each hex digit that follows
  // it, so the 1 of the version would otherwise become part of the escape.
  EXPECT_TRUE(ParseMapFile("\xEF\xBB\xBF" "1.5\n0\nSmall\n").isV1);
}

// Only a dot after the last slash starts an extension: dir.v2/mymap has .vdnm added, while
// a/b.c/map.old has .old replaced. A lone dot at the end counts as an empty extension.
TEST(MapFileParse, ExtensionIsForced) {
  const std::pair<const char*, const char*> cases[] = {
      {"mymap", "mymap.vdnm"},          {"mymap.", "mymap.vdnm"},
      {"mymap.txt", "mymap.vdnm"},      {"mymap.vdnm", "mymap.vdnm"},
      {"dir.v2/mymap", "dir.v2/mymap.vdnm"}, {"a/b.c/map.old", "a/b.c/map.vdnm"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ForceMapExtension(in), out) << in;
}

// With a width of 8, a step east from column 7 lands on 0, but a step past row 0 or row 7 gives no
// position. Odd rows sit half a cell further east: NE from (3, 1) raises x to 4, while NW from (3,
// 2), an even row, lowers it to 2.
TEST(MapFileParse, NeighboursWrapEastWestButNotNorthSouth) {
  EXPECT_EQ(MapNeighbor({7, 2}, HexDirection::E, 8, 8), (MapCellPos{0, 2}));
  EXPECT_EQ(MapNeighbor({0, 2}, HexDirection::SW, 8, 8), (MapCellPos{7, 1}));
  EXPECT_EQ(MapNeighbor({3, 1}, HexDirection::NE, 8, 8), (MapCellPos{4, 2}));
  EXPECT_EQ(MapNeighbor({3, 2}, HexDirection::NW, 8, 8), (MapCellPos{2, 3}));
  EXPECT_FALSE(MapNeighbor({3, 7}, HexDirection::NE, 8, 8));
  EXPECT_FALSE(MapNeighbor({3, 0}, HexDirection::SE, 8, 8));
}

}  // namespace
}  // namespace Kelvarin::Hex

namespace Kelvarin::Hex {
namespace {

// Every world size the rules offer has both built-in maps, and they load in a game.
TEST(BuiltInMaps, EverySizeOfEveryMapLoads) {
  std::shared_ptr<Game::GameData> shipped =
      Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  int loaded = 0;
  for (const HexWorldSize& size : shipped->worldSizes) {
    if (size.size == HexWorldSizeEnum::Custom) continue;
    for (HexWorldTypeEnum type : {HexWorldTypeEnum::Europe, HexWorldTypeEnum::Earth}) {
      HexWorldParam p;
      p.worldType = type;
      p.xSize = size.xSize;
      p.zSize = size.zSize;
      p.resourceAmount = 25;
      Testing::TestWorld w(p);
      // Set before Generate, so that the built-in map is looked up in the data folder of the
      // source tree.
      w.Generator().assets = Engine::Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data");
      ASSERT_TRUE(w.Generate());
      const std::string where = BuiltInMapResource(type, size.xSize, size.zSize);
      ASSERT_EQ(w.Generator().lastError, "") << where;
      EXPECT_FALSE(w.Generator().startingPoints.empty()) << where;
      WorldSummary s = Summarize(w.Grid());
      EXPECT_GT(s.biomeCells[static_cast<int>(HexBiomeEnum::Plain)] +
                    s.biomeCells[static_cast<int>(HexBiomeEnum::Grassland)], 0) << where;
      EXPECT_GT(s.biomeCells[static_cast<int>(HexBiomeEnum::DeepOcean)], 0) << where;
      EXPECT_FLOAT_EQ(w.Generator().GenerationProgression(), 1.0f) << where;
      ++loaded;
    }
  }
  // Four sizes times two maps. Without this count the test would pass on rules that offer no sizes
  // at all.
  EXPECT_EQ(loaded, 8);
}

// Opened in the editor, each built-in map holds exactly what its file says; saving it
// and opening the save gives the same cells, and saving again the same text.
TEST(BuiltInMaps, OpenSaveOpenSaveGivesTheSameText) {
  const std::filesystem::path data = std::filesystem::path(VDN_SOURCE_DIR) / "data";
  std::shared_ptr<Game::GameData> shipped = Game::LoadGameData(data / "rules");
  Engine::Testing::TempDir scratch;
  const std::filesystem::path dir = scratch.path;
  // Opens a map file in the editor with the shipped rules, so that every resource resolves.
  auto open = [&](const std::string& file, auto&& check) {
    // A failed ASSERT leaves only this lambda, not the test. In that case check is not called, and
    // the caller's texts and lists stay empty.
    HexWorldParam p;
    p.worldType = HexWorldTypeEnum::Custom;
    p.worldMapFile = file;
    Testing::TestWorld w(p, HeadlessGeneration::Scene::MapEditor);
    // Comes after the world is constructed and before Generate, so that the shipped rules are
    // installed while the map loads.
    Game::GameData::Install(shipped);
    ASSERT_TRUE(w.Generate());
    ASSERT_EQ(w.Generator().lastError, "") << file;
    for (HexCell* c : w.Generator().startingPoints) c->startingPoint = true;
    // The world ends with this lambda, so check has to copy out whatever the caller compares
    // later, as the lists of biomes do.
    check(w);
  };
  for (HexWorldTypeEnum type : {HexWorldTypeEnum::Europe, HexWorldTypeEnum::Earth}) {
    for (auto [x, z] : {std::pair{32, 24}, {64, 48}, {96, 72}, {128, 96}}) {
      const std::string name = BuiltInMapResource(type, x, z);
      // A missing file becomes an empty text, which the parser refuses with an exception.
      const std::string text = Engine::ReadFile(data / (name + ".vdnm")).value_or("");
      MapFileData file = ParseMapFile(text);
      std::string first, second;
      std::vector<HexBiomeEnum> opened, reopened;
      open((data / (name + ".vdnm")).string(), [&](Testing::TestWorld& w) {
        HexGrid& g = w.Grid();
        for (const auto& island : file.islands)
          for (const MapFileCell& c : island) EXPECT_EQ(g.GetCell(c.x, c.z)->biome, c.biome) << name;
        for (const MapFileSection& s : file.sections) {
          if (s.kind != MapFileSection::Kind::Resources) continue;
          // Entry j belongs to cell j of the grid, and a cell without a resource counts as None.
          for (std::size_t j = 0; j < s.resources.size(); ++j) {
            const Game::ResourceType* r = g.cells[j]->GetResourceTypeForAdmin();
            EXPECT_EQ(r ? r->type : Game::ResourceTypeEnum::None, s.resources[j]) << name << " cell " << j;
          }
        }
        EXPECT_GE(w.Generator().startingPoints.size(), 8u) << name;
        for (HexCell* c : w.Generator().startingPoints) {
          EXPECT_NE(c->biome, HexBiomeEnum::Ocean) << name;
          EXPECT_NE(c->biome, HexBiomeEnum::Ice) << name;
        }
        EXPECT_TRUE(w.Generator().riversLoaded) << name;
        for (const HexCell* c : g.cells) opened.push_back(c->biome);
        first = w.MapText();
      });
      // Every river of the file survives the heights of the cells it runs over.
      auto rivers = [](const std::string& t) {
        // Cuts out the text from Rivers up to EndRivers, or gives an empty string if either is
        // missing. The check that the file's part is not empty is needed because two empty parts
        // would compare equal.
        std::size_t a = t.find("\nRivers\n"), b = t.find("\nEndRivers\n");
        return a == std::string::npos || b == std::string::npos ? std::string() : t.substr(a, b - a);
      };
      EXPECT_FALSE(rivers(text).empty()) << name;
      EXPECT_EQ(rivers(first), rivers(text)) << name;
      const std::string saved = (dir / "saved.vdnm").string();
      // Each map overwrites the same file. The stream closes at the end of the statement, before
      // the file is opened again.
      std::ofstream(saved, std::ios::binary) << first;
      open(saved, [&](Testing::TestWorld& w) {
        for (const HexCell* c : w.Grid().cells) reopened.push_back(c->biome);
        second = w.MapText();
      });
      EXPECT_EQ(second, first) << name;
      // Saving without edits keeps every cell, bays and inlets included.
      ASSERT_EQ(reopened.size(), opened.size()) << name;
      // The loop indexes both lists, so their sizes were asserted equal first. Counting gives one
      // failure for a map instead of one for each changed cell.
      int changed = 0;
      for (std::size_t i = 0; i < opened.size(); ++i) changed += opened[i] != reopened[i];
      EXPECT_EQ(changed, 0) << name;
    }
  }
}

}  // namespace
}  // namespace Kelvarin::Hex
