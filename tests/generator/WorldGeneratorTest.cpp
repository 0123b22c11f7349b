/*
 * Runs the whole world generator on small maps and checks rules that a finished map must keep,
 * rather than comparing it with stored maps. A test builds its parameters, hands them to a
 * TestWorld, generates, and then scans the cells or compares map texts. The parameterized tests
 * repeat this over several pairs of layout and climate, while the others fix one setting each. One
 * test steps the engine frame by frame instead, to watch progress while generation is still
 * running.
 */
#include <gtest/gtest.h>

#include <set>

#include "generator/HexMapEditor.h"
#include "tests/generator/TestWorld.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {
namespace {

using Testing::ScatteredWorld;
using Testing::TestWorld;

// Ice counts as sea here, while Lake and Snow count as land.
bool IsLandBiome(HexBiomeEnum b) {
  return b != HexBiomeEnum::Ocean && b != HexBiomeEnum::DeepOcean && b != HexBiomeEnum::Ice;
}

int CountBiome(const HexGrid& grid, HexBiomeEnum biome) {
  int n = 0;
  for (const HexCell* c : grid.cells) n += c->biome == biome;
  return n;
}

struct Layout {
  const char* name;
  HexWorldTypeEnum type;
  HexWorldClimatEnum climat;
};

class EveryLayout : public ::testing::TestWithParam<Layout> {
 protected:
  // Starts from the scattered world and replaces layout and climate. SeaInCenter also gets a
  // larger map of 96 x 72 cells; the other layouts stay at 64 x 48.
  HexWorldParam Param(std::uint32_t seed) const {
    HexWorldParam p = ScatteredWorld(seed);
    p.worldType = GetParam().type;
    p.climat = GetParam().climat;
    if (p.worldType == HexWorldTypeEnum::SeaInCenter) {
      p.xSize = 96;
      p.zSize = 72;
    }
    return p;
  }
};

TEST_P(EveryLayout, SameSeedSameMapOtherSeedOtherMap) {
  // Each world lives in its own block, so its globals are cleared before the next one is built.
  // All three use the same engine seed, which leaves the world seed as the one input that differs.
  std::string first, again, other;
  {
    TestWorld w(Param(12345));
    ASSERT_TRUE(w.Generate());
    first = w.MapText();
  }
  {
    TestWorld w(Param(12345));
    ASSERT_TRUE(w.Generate());
    again = w.MapText();
  }
  {
    TestWorld w(Param(999));
    ASSERT_TRUE(w.Generate());
    other = w.MapText();
  }
  EXPECT_EQ(first, again);
  // The Water layout is not required to change with the seed.
  if (GetParam().type != HexWorldTypeEnum::Water) {
    EXPECT_NE(first, other);
  }
}

TEST_P(EveryLayout, IslandsKeepOutOfThePolarRowsAndTheMapEnds) {
  TestWorld w(Param(4242));
  ASSERT_TRUE(w.Generate());
  const HexGrid& g = w.Grid();
  for (const HexCell* c : g.cells) {
    // Three rows at either end: with 48 rows these are 0 to 2 and 45 to 47. The outermost row must
    // be ice, while the two inside it may also be sea.
    const bool polar = c->zPos < 3 || c->zPos >= g.cellCountZ - 3;
    if (polar) { EXPECT_FALSE(IsLandBiome(c->biome)) << c->xPos << ";" << c->zPos; }
    if (c->zPos == 0 || c->zPos == g.cellCountZ - 1) { EXPECT_EQ(c->biome, HexBiomeEnum::Ice); }
    if (c->biome == HexBiomeEnum::Ice) { EXPECT_EQ(c->Elevation(), 3); }
  }
  // After the deep-ocean pass every shallow sea cell lies on a coast.
  if (GetParam().type != HexWorldTypeEnum::Water) {
    for (const HexCell* c : g.cells)
      if (c->biome == HexBiomeEnum::Ocean) { EXPECT_TRUE(c->coast); }
    int land = 0;
    for (const HexCell* c : g.cells) land += IsLandBiome(c->biome);
    // Guards the checks above, which a map without land could pass trivially.
    EXPECT_GT(land, 0);
  }
}

// Five chosen pairs, not the full product; each layout and each climate listed appears once. The
// lambda turns the name into part of the test name, so it must be unique and free of spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(
    Layouts, EveryLayout,
    ::testing::Values(Layout{"RandomNormal", HexWorldTypeEnum::Random, HexWorldClimatEnum::Normal},
                      Layout{"ContinentsBarren", HexWorldTypeEnum::Continents, HexWorldClimatEnum::Barren},
                      Layout{"FractalWet", HexWorldTypeEnum::Fractal, HexWorldClimatEnum::Wet},
                      Layout{"SeaInCenterRandom", HexWorldTypeEnum::SeaInCenter, HexWorldClimatEnum::Random},
                      Layout{"WaterCustom", HexWorldTypeEnum::Water, HexWorldClimatEnum::Custom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorldGenerator, RiversAreLongEnoughAndNeverShareACell) {
  int rivers = 0;
  for (std::uint32_t seed : {1u, 77u, 2024u, 65535u}) {
    HexWorldParam p = ScatteredWorld(seed);
    p.climat = HexWorldClimatEnum::Wet;
    TestWorld w(p);
    ASSERT_TRUE(w.Generate());
    // Holds the river id for each cell of this map, or -1 for none. Ids keep counting across
    // seeds, but the table starts afresh with each world.
    std::vector<int> owner(w.Grid().cells.size(), -1);
    for (const HexCell* source : w.Grid().cells) {
      if (!source->RiverBegin()) continue;
      const int id = rivers++;
      int length = 0;
      // Follows the river downstream until a cell has no outflow or no neighbour on that side. The
      // length counts cells, including the source and the last one. A river that ran back into
      // itself would also fail the owner check, since its own id is no longer -1.
      for (const HexCell* c = source; c; c = c->HasOutgoingRiver() ? c->GetNeighbor(c->OutgoingRiver()) : nullptr) {
        ASSERT_EQ(owner[static_cast<std::size_t>(c->index)], -1) << "river " << id << " meets another";
        owner[static_cast<std::size_t>(c->index)] = id;
        ++length;
        ASSERT_LE(length, 22);
      }
      EXPECT_GE(length, 3);
      EXPECT_TRUE(source->biome == HexBiomeEnum::Mountain || source->biome == HexBiomeEnum::Snow);
    }
    EXPECT_FLOAT_EQ(w.Generator().RiversProgression(), 1.0f);
  }
  // The walk proves nothing if no seed yields a river.
  EXPECT_GT(rivers, 0);
}

TEST(WorldGenerator, NoResourcesWhenTheAmountIsZero) {
  HexWorldParam p = ScatteredWorld(31337);
  p.resourceAmount = 0;
  TestWorld w(p);
  ASSERT_TRUE(w.Generate());
  for (const HexCell* c : w.Grid().cells) EXPECT_EQ(c->GetResourceTypeForAdmin(), nullptr);

  // With every roll won and rarities on, the world does get resources.
  HexWorldParam rich = ScatteredWorld(31337);
  rich.resourceAmount = 100;
  rich.useResourceRarity = true;
  TestWorld w2(rich);
  ASSERT_TRUE(w2.Generate());
  EXPECT_GT(Summarize(w2.Grid()).resources, 0);
}

TEST(WorldGenerator, TheMapEditorGetsNoDeepOceanForestsResourcesOrRivers) {
  for (HexWorldTypeEnum type : {HexWorldTypeEnum::Water, HexWorldTypeEnum::Random}) {
    HexWorldParam p = ScatteredWorld(5);
    p.worldType = type;
    p.resourceAmount = 0;  // island rolls are the layout's own; the editor adds none
    TestWorld w(p, HeadlessGeneration::Scene::MapEditor);
    ASSERT_TRUE(w.Generate());
    WorldSummary s = Summarize(w.Grid());
    EXPECT_EQ(s.biomeCells[static_cast<int>(HexBiomeEnum::DeepOcean)], 0);
    EXPECT_EQ(s.rivers, 0);
    EXPECT_EQ(s.resources, 0);
    HexWorldGenerator& g = w.Generator();
    // Phases that leave nothing on the map must still report 1, or a display waiting for them
    // would never finish.
    EXPECT_FLOAT_EQ(g.ForestsProgression(), 1.0f);
    EXPECT_FLOAT_EQ(g.PlaceResourcesProgression(), 1.0f);
    EXPECT_FLOAT_EQ(g.RiversProgression(), 1.0f);
    EXPECT_TRUE(g.gridLinesOn);
    EXPECT_FALSE(w.gen.editor->isGenerating);
  }
}

// The loading panel shows the first phase below 1 in a fixed order; watched frame by
// frame, that phase never moves backwards and the run ends with every phase complete.
TEST(WorldGenerator, ProgressReachesOneInOrder) {
  TestWorld w(ScatteredWorld(8));
  HexWorldGenerator& g = w.Generator();
  HexGrid& grid = w.Grid();
  // Gives the index of the first unfinished phase, or 6 when all are complete. For values 1, 1,
  // 0.4, 0, 0, 0 the result is 2.
  auto phase = [&] {
    const float values[] = {grid.ChunksGenerationProgress(), grid.CellGenerationProgress(),
                            g.GenerationProgression(), g.ForestsProgression(),
                            g.PlaceResourcesProgression(), g.RiversProgression()};
    for (int i = 0; i < 6; ++i)
      if (values[i] < 1.0f) return i;
    return 6;
  };
  // Started by hand rather than through w.Generate(), so that the loop can look at the progress
  // after each frame.
  Engine::RoutineHandle run = g.StartRoutine(g.Generate());
  int last = 0;
  std::set<int> seen;
  while (run.IsRunning()) {
    w.engine.Frame();
    int now = phase();
    // The state after the last frame is left out, so seen holds phases observed while the routine
    // was still running.
    if (run.IsRunning()) seen.insert(now);
    for (float v : {g.GenerationProgression(), g.ForestsProgression(), g.RiversProgression()}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
    EXPECT_GE(now, last);
    last = std::max(last, now);
  }
  EXPECT_EQ(phase(), 6);
  // Generation, forests, resources and rivers must each be caught unfinished in at least one
  // frame. The two grid phases, 0 and 1, are not required.
  EXPECT_TRUE(seen.count(2) && seen.count(3) && seen.count(4) && seen.count(5));
}

TEST(WorldGenerator, ASeedOfZeroIsDrawnAndKept) {
  HexWorldParam p = ScatteredWorld(0);
  TestWorld w(p);
  ASSERT_TRUE(w.Generate());
  // Read from the party, because p still holds 0. The upper limit is 2^31 - 2.
  EXPECT_GE(w.Param().worldSeed, 1u);
  EXPECT_LE(w.Param().worldSeed, 2147483646u);
}

// Coasts belong to the map they were found on: a second world made by the same
// generator has its own, so its open sea is not all deep ocean nor its coast all sea.
TEST(WorldGenerator, ASecondWorldGetsItsOwnCoasts) {
  TestWorld w(ScatteredWorld(11));
  ASSERT_TRUE(w.Generate());
  // Changes the party's parameters in place, so the second run uses the same generator and grid
  // objects with a new seed.
  w.Param().worldSeed = 12;
  ASSERT_TRUE(w.Generate());
  EXPECT_GT(CountBiome(w.Grid(), HexBiomeEnum::Ocean), 0);
  for (const HexCell* c : w.Grid().cells)
    if (c->biome == HexBiomeEnum::Ocean) { EXPECT_TRUE(c->coast); }
}

TEST(WorldGenerator, RandomBiomesComeFromTheWeightsOrTheClimateWhenAllAreZero) {
  HexWorldParam p = ScatteredWorld(3);
  p.randomBiome = true;
  // Plain is weighted 3 to 1 over forest, so about three in four draws should give plain. The
  // check asks for no more than a majority, as the exact share depends on the seed.
  p.plainPercent = 3;
  p.forestPercent = 1;
  TestWorld w(p);
  ASSERT_TRUE(w.Generate());
  for (const HexCell* c : w.Grid().cells)
    if (IsLandBiome(c->biome)) { EXPECT_TRUE(c->biome == HexBiomeEnum::Plain || c->biome == HexBiomeEnum::Forest); }
  const int plain = CountBiome(w.Grid(), HexBiomeEnum::Plain);
  const int forest = CountBiome(w.Grid(), HexBiomeEnum::Forest);
  EXPECT_GT(plain, forest);
  EXPECT_GT(forest, 0);

  // No weights are set here, so the map must match, character for character, one made with
  // randomBiome left at its default.
  HexWorldParam none = ScatteredWorld(3);
  none.randomBiome = true;
  TestWorld byClimate(none);
  ASSERT_TRUE(byClimate.Generate());
  HexWorldParam table = ScatteredWorld(3);
  TestWorld plainTable(table);
  ASSERT_TRUE(plainTable.Generate());
  // Both texts are taken after the two runs; each is built from its own world's grid and river
  // steps, not from the parameters in the shared party.
  EXPECT_EQ(byClimate.MapText(), plainTable.MapText());
}

}  // namespace
}  // namespace Kelvarin::Hex
