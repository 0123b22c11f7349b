#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/Files.h"
#include "generator/HexMapEditor.h"
#include "generator/MapFile.h"
#include "model/rules/RulesLoader.h"
#include "tests/engine/TempDir.h"
#include "tests/generator/TestWorld.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {
namespace {

using Testing::TestWorld;
using Scene = HeadlessGeneration::Scene;

using Cells = std::set<std::pair<int, int>>;  // (column, row)

constexpr int kSide = 16;

// Steps between two cells of a kSide-wide map whose east and west edges meet.
int Steps(std::pair<int, int> a, std::pair<int, int> b) {
  int best = 1 << 30;
  for (int shift : {-kSide, 0, kSide}) {
    const int ax = a.first - a.second / 2, bx = b.first + shift - b.second / 2;
    const int dx = ax - bx, dz = a.second - b.second;
    best = std::min(best, (std::abs(dx) + std::abs(dz) + std::abs(dx + dz)) / 2);
  }
  return best;
}

// The cells from `lo` to `hi` steps away from a centre.
Cells Band(int cx, int cz, int lo, int hi) {
  Cells out;
  for (int z = 1; z < kSide - 1; ++z)
    for (int x = 0; x < kSide; ++x)
      if (int d = Steps({x, z}, {cx, cz}); d >= lo && d <= hi) out.insert({x, z});
  return out;
}
Cells operator+(Cells a, const Cells& b) {
  a.insert(b.begin(), b.end());
  return a;
}
Cells operator-(Cells a, const Cells& b) {
  for (const auto& c : b) a.erase(c);
  return a;
}

// A kSide x kSide map file: ice on the first and last rows, the given plains and lakes,
// sea elsewhere. Every cell is written as an island of its own; the reader does not care
// how cells are grouped.
std::string MapText(const Cells& land, const Cells& lakes, const std::string& rivers = "") {
  std::string islands, ice, res;
  int n = 0;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      const std::string at = std::to_string(x) + ";" + std::to_string(z) + ";";
      if (z == 0 || z == kSide - 1) ice += at;
      else if (land.count({x, z})) islands += "1;2;" + at + "\n", ++n;
      else if (lakes.count({x, z})) islands += "1;10;" + at + "\n", ++n;
      res += "0;";
    }
  std::string text = "2.0\n" + std::to_string(n) + "\n" + std::to_string(kSide) + ";" + std::to_string(kSide) +
                     "\n" + islands + "Ice\n" + ice + "\nResources\n" + res + "\n";
  if (!rivers.empty()) text += "Rivers\n" + rivers + "EndRivers\n";
  return text;
}

class IslandScan : public ::testing::Test {
 protected:
  // Opens the map text as a custom map in the given scene; null, with the failure
  // reported, when it does not open.
  std::unique_ptr<TestWorld> Open(const std::string& text, Scene scene) {
    const std::filesystem::path file = dir / ("map" + std::to_string(files++) + ".vdnm");
    if (!Engine::WriteFileAtomic(file, text)) {
      ADD_FAILURE() << "cannot write " << file;
      return nullptr;
    }
    HexWorldParam p;
    p.worldType = HexWorldTypeEnum::Custom;
    p.worldMapFile = file.string();
    auto w = std::make_unique<TestWorld>(p, scene);
    const bool generated = w->Generate();
    if (!generated || !w->Generator().lastError.empty() || w->Grid().cells.empty()) {
      ADD_FAILURE() << "the map did not open: " << w->Generator().lastError;
      return nullptr;
    }
    return w;
  }

  // A folder of this run's own: runs side by side never share it.
  Engine::Testing::TempDir dir;
  int files = 0;
};

// Which island each cell was written into, -1 for none; a cell written twice fails.
std::vector<int> Owners(const HexGrid& grid, const std::vector<HexIslandEditor>& islands) {
  std::vector<int> owner(grid.cells.size(), -1);
  for (std::size_t i = 0; i < islands.size(); ++i)
    for (const HexCell* c : islands[i].cells) {
      EXPECT_EQ(owner[static_cast<std::size_t>(c->index)], -1) << "cell " << c->xPos << ";" << c->zPos << " twice";
      owner[static_cast<std::size_t>(c->index)] = static_cast<int>(i);
    }
  return owner;
}

// Small maps whose water the scan must keep or close, in both scenes (the game's grid is
// welded east to west, the editor's is not). Every cell not named keeps its biome.
TEST_F(IslandScan, WaterBecomesLakeOnlyWhereOneIslandCutsItOff) {
  struct Case {
    const char* what;
    Cells land, lakes;   // in the file, and painted after opening it
    Cells lakesAfter;    // lakes after the scan
    std::size_t islands;
  };
  const Cells ring = Band(5, 7, 2, 2);
  const Case cases[] = {
      {"a ring closes its inner sea as lake", ring, {}, Band(5, 7, 0, 1), 1},
      {"a C-shaped bay with a one-cell mouth stays sea", ring - Cells{{7, 7}}, {}, {}, 1},
      {"an island in a lagoon is an island of its own, the lagoon lake", Band(6, 7, 3, 3) + Band(6, 7, 0, 0), {},
       Band(6, 7, 1, 2), 2},
      {"two blobs joined by a one-cell neck are one island",
       Band(3, 7, 0, 1) + Cells{{5, 7}, {6, 8}, {7, 8}} + Band(9, 8, 0, 1), {}, {}, 1},
      {"a lake touching land stays, one touching none is sea", Cells{{11, 4}}, Cells{{12, 4}, {4, 4}, {4, 5}},
       Cells{{12, 4}}, 1},
      {"land on both sides of the seam is two islands", Band(0, 7, 0, 1), {}, {}, 2},
      {"a ring over the seam closes its sea too", Band(0, 7, 2, 2), {}, Band(0, 7, 0, 1), 2},
  };
  for (const Case& c : cases) {
    for (Scene scene : {Scene::MapEditor, Scene::Game}) {
      const std::string what = std::string(c.what) + (scene == Scene::Game ? " (game)" : " (editor)");
      auto w = Open(MapText(c.land, {}), scene);
      ASSERT_TRUE(w) << what;
      // Opening turns lakes beside the sea into sea, so these are painted afterwards.
      for (auto [x, z] : c.lakes) w->Grid().GetCell(x, z)->SetBiome(HexBiomeEnum::Lake);
      std::vector<HexIslandEditor> islands = ScanIslands(w->Grid());
      EXPECT_EQ(islands.size(), c.islands) << what;
      std::vector<int> owner = Owners(w->Grid(), islands);
      for (const HexCell* cell : w->Grid().cells) {
        const std::pair<int, int> at{cell->xPos, cell->zPos};
        const std::string where = what + " at " + std::to_string(at.first) + ";" + std::to_string(at.second);
        HexBiomeEnum expected = cell->zPos == 0 || cell->zPos == kSide - 1 ? HexBiomeEnum::Ice
                                : c.land.count(at)                         ? HexBiomeEnum::Plain
                                : c.lakesAfter.count(at)                   ? HexBiomeEnum::Lake
                                                                           : HexBiomeEnum::Ocean;
        HexBiomeEnum got = cell->biome == HexBiomeEnum::DeepOcean ? HexBiomeEnum::Ocean : cell->biome;
        EXPECT_EQ(got, expected) << where;
        const bool sea = expected == HexBiomeEnum::Ocean || expected == HexBiomeEnum::Ice;
        EXPECT_EQ(owner[static_cast<std::size_t>(cell->index)] == -1, sea) << where;
      }
    }
  }
}

// Island lines list their cells row by row from the lowest row, each row from the left.
TEST_F(IslandScan, IslandCellsRunRowByRowFromTheLowest) {
  auto w = Open(MapText(Band(6, 6, 1, 2), {}), Scene::MapEditor);
  ASSERT_TRUE(w);
  std::vector<HexIslandEditor> islands = ScanIslands(w->Grid());
  ASSERT_EQ(islands.size(), 1u);
  for (std::size_t i = 1; i < islands[0].cells.size(); ++i) {
    const HexCell* a = islands[0].cells[i - 1];
    const HexCell* b = islands[0].cells[i];
    EXPECT_TRUE(a->zPos < b->zPos || (a->zPos == b->zPos && a->xPos < b->xPos));
  }
  EXPECT_EQ(islands[0].cells.size(), Band(6, 6, 0, 2).size());  // the centre is a closed lake
}

// A river over the seam of a hand-made map: the editor's grid has no link there, yet the
// river is kept and saved as it was; in a game it flows over the seam.
TEST_F(IslandScan, ARiverOverTheSeamSurvivesTheEditor) {
  const std::string text = MapText(Cells{{14, 3}, {15, 3}, {0, 3}, {1, 3}}, {}, "14;3;1;1;1\n");
  auto editor = Open(text, Scene::MapEditor);
  ASSERT_TRUE(editor);
  const std::string saved = editor->MapText();
  ASSERT_NE(saved.find("\nRivers\n14;3;1;1;1\nEndRivers\n"), std::string::npos) << saved;
  auto again = Open(saved, Scene::MapEditor);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->MapText(), saved);

  auto game = Open(text, Scene::Game);
  ASSERT_TRUE(game);
  HexGrid& g = game->Grid();
  ASSERT_TRUE(g.GetCell(15, 3)->HasOutgoingRiver());
  EXPECT_EQ(g.GetCell(15, 3)->OutgoingRiver(), HexDirection::E);
  EXPECT_TRUE(g.GetCell(0, 3)->HasIncomingRiver());
  EXPECT_TRUE(g.GetCell(0, 3)->HasOutgoingRiver());
}

// On the built-in maps and generated worlds, in the game scene (welded) and the editor:
// each cell is written once, the open sea stays sea, and no island runs over the seam.
TEST(IslandScanOnWorlds, EveryCellOnceAndTheOceanStaysSea) {
  const std::filesystem::path data = std::filesystem::path(VDN_SOURCE_DIR) / "data";
  std::shared_ptr<Game::GameData> shipped = Game::LoadGameData(data / "rules");
  struct Case {
    HexWorldTypeEnum type;
    HexWorldClimatEnum climat;
    int x, z;
    std::uint32_t seed;
    Scene scene;
  };
  const Case cases[] = {
      {HexWorldTypeEnum::Europe, HexWorldClimatEnum::Normal, 128, 96, 9, Scene::Game},
      {HexWorldTypeEnum::Europe, HexWorldClimatEnum::Normal, 128, 96, 9, Scene::MapEditor},
      {HexWorldTypeEnum::Earth, HexWorldClimatEnum::Normal, 128, 96, 9, Scene::Game},
      {HexWorldTypeEnum::Fractal, HexWorldClimatEnum::Wet, 128, 96, 3, Scene::Game},
      {HexWorldTypeEnum::Continents, HexWorldClimatEnum::Normal, 128, 96, 7, Scene::Game},
  };
  for (const Case& c : cases) {
    HexWorldParam p;
    p.worldType = c.type;
    p.climat = c.climat;
    p.xSize = c.x;
    p.zSize = c.z;
    p.worldSeed = c.seed;
    p.resourceAmount = 25;
    if (c.type == HexWorldTypeEnum::Fractal) {
      p.numMediumIslands = 64;
      p.numSmallIslands = 256;
    } else if (c.type == HexWorldTypeEnum::Continents) {
      p.numExtraBigIslands = 100;
      p.numBigIslands = 100;
    }
    TestWorld w(p, c.scene);
    w.rules = shipped;
    Game::GameData::Install(shipped);
    w.Generator().assets = Engine::Assets(data);
    ASSERT_TRUE(w.Generate());
    const std::string what = std::string(EnumName(c.type)) + (c.scene == Scene::Game ? " game" : " editor");
    std::vector<HexBiomeEnum> before;
    for (const HexCell* cell : w.Grid().cells) before.push_back(cell->biome);
    std::vector<HexIslandEditor> islands = ScanIslands(w.Grid());
    int changed = 0;
    for (const HexCell* cell : w.Grid().cells) changed += cell->biome != before[static_cast<std::size_t>(cell->index)];
    // The built-in maps have no closed sea; generated islands may close a few cells.
    const bool builtIn = c.type == HexWorldTypeEnum::Europe || c.type == HexWorldTypeEnum::Earth;
    EXPECT_LE(changed, builtIn ? 0 : 60) << what;
    std::vector<int> owner = Owners(w.Grid(), islands);
    for (const HexIslandEditor& island : islands) {
      bool west = false, east = false;
      for (const HexCell* cell : island.cells) {
        west = west || cell->xPos == 0;
        east = east || cell->xPos == c.x - 1;
      }
      if (west && east) {
        // Only an island that spans the whole width may touch both edges.
        std::vector<char> columns(static_cast<std::size_t>(c.x), 0);
        for (const HexCell* cell : island.cells) columns[static_cast<std::size_t>(cell->xPos)] = 1;
        EXPECT_EQ(std::count(columns.begin(), columns.end(), 1), c.x) << what;
      }
    }
  }
}

}  // namespace
}  // namespace Kelvarin::Hex

namespace Kelvarin::Hex {
namespace {

// Generated islands take their outline from the island shape, not from their rectangle:
// with the shipped size classes, an island of a good size has no whole row of land along
// the top or bottom of its extent, nor a whole column along its left or right. Big
// islands must fit a 64 x 48 world, a little short of the whole shape, so now and then
// one touches its rectangle; small and medium ones never do.
TEST(GeneratedIslands, NoEdgeOfTheirExtentIsAStraightLineOfLand) {
  const std::filesystem::path data = std::filesystem::path(VDN_SOURCE_DIR) / "data";
  std::shared_ptr<Game::GameData> shipped = Game::LoadGameData(data / "rules");
  struct Case {
    HexWorldTypeEnum type;
    int x, z;
    std::uint32_t seed;
  };
  int checked = 0, straight = 0, bigChecked = 0, bigStraight = 0;
  std::string report;
  for (const Case& c : {Case{HexWorldTypeEnum::Continents, 128, 96, 7}, Case{HexWorldTypeEnum::Fractal, 128, 96, 3},
                        Case{HexWorldTypeEnum::Continents, 96, 72, 11}, Case{HexWorldTypeEnum::Fractal, 64, 48, 5},
                        Case{HexWorldTypeEnum::Fractal, 128, 96, 11}}) {
    HexWorldParam p;
    p.worldType = c.type;
    p.xSize = c.x;
    p.zSize = c.z;
    p.worldSeed = c.seed;
    if (c.type == HexWorldTypeEnum::Continents) {
      p.numExtraBigIslands = 100;
      p.numBigIslands = 100;
    } else {
      p.numMediumIslands = 64;
      p.numSmallIslands = 256;
    }
    TestWorld w(p);
    w.rules = shipped;
    Game::GameData::Install(shipped);
    ASSERT_TRUE(w.Generate());
    for (const HexIslandEditor& island : ScanIslands(w.Grid())) {
      if (island.cells.size() <= 60) continue;
      int x0 = 1 << 30, x1 = -1, z0 = 1 << 30, z1 = -1;
      for (const HexCell* cell : island.cells) {
        x0 = std::min(x0, cell->xPos), x1 = std::max(x1, cell->xPos);
        z0 = std::min(z0, cell->zPos), z1 = std::max(z1, cell->zPos);
      }
      std::map<int, int> rows, columns;
      for (const HexCell* cell : island.cells) ++rows[cell->zPos], ++columns[cell->xPos];
      const bool line = rows[z0] == x1 - x0 + 1 || rows[z1] == x1 - x0 + 1 || columns[x0] == z1 - z0 + 1 ||
                        columns[x1] == z1 - z0 + 1;
      const bool big = c.type == HexWorldTypeEnum::Continents;
      ++(big ? bigChecked : checked);
      if (line) {
        ++(big ? bigStraight : straight);
        report.append(" ").append(std::to_string(x0)).append(";").append(std::to_string(z0));
        report.append(" ").append(std::to_string(x1 - x0 + 1)).append("x").append(std::to_string(z1 - z0 + 1));
      }
    }
  }
  EXPECT_GT(checked, 10);
  EXPECT_GT(bigChecked, 5);
  EXPECT_EQ(straight, 0) << "islands with a straight edge:" << report;
  EXPECT_LE(bigStraight * 5, bigChecked) << "islands with a straight edge:" << report;
}

}  // namespace
}  // namespace Kelvarin::Hex
