// The island layouts of the generated world types and the writing of one island into
// the grid. The world random decides which islands are tried and where; each island's
// biomes and resources come from its own random, seeded by the world random's draws.

#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"
#include "generator/HexWorldGenerator.h"
#include "generator/IslandBiomes.h"
#include "generator/Voronoi.h"
#include "generator/map/Graph.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/rules/GameData.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {

namespace {

// Throws rather than returning null, so callers can use the reference unchecked. In the layouts
// below the throw ends one island's attempt, not the whole generation.
const Game::GameData& Rules() {
  if (!Game::GameData::instance) throw std::logic_error("no rules catalogue installed");
  return *Game::GameData::instance;
}

void LogIslandFailure(Engine::Engine& engine, const std::exception& e) {
  engine.GetLog().Error(std::string("Crash: ") + e.what());
}

}  // namespace

// A size class absent from the catalogue arrives here as a null type and is turned into an
// exception before its bounds are read. Later steps, such as GenerateIsland, rely on that and use
// the type unchecked.
void HexWorldGenerator::DrawIslandSize(Random& random, HexIsland& island) const {
  if (!island.islandType) throw std::runtime_error("the rules catalogue has no island type for this size");
  island.xSize = random.NextIntRange(island.islandType->minSizeX, island.islandType->maxSizeX);
  island.zSize = random.NextIntRange(island.islandType->minSizeZ, island.islandType->maxSizeZ);
}

// The calls on the world random have a fixed order: islandSeed, seed, shape, then the x and z
// sizes. Reordering them, or adding one, changes every later island of the same world.
HexIsland HexWorldGenerator::DrawIsland(Random& random, HexIslandSizeEnum size) const {
  HexIsland island;
  island.islandSeed = random.NextInt();
  island.seed = random.NextInt();
  island.islandType = Rules().GetIslandType(size);
  island.shape = static_cast<HexIslandShapeEnum>(random.NextIntRange(1, 2));
  DrawIslandSize(random, island);
  return island;
}

// Islands are tried from the largest class to the smallest, while the sea is still mostly empty.
// Each gets one position; if that spot is taken the island is dropped without a retry, so a world
// can hold fewer islands than its parameters ask for.
Engine::Routine HexWorldGenerator::GenerateRandom(Random& random) {
  co_await Engine::EndOfFrame();
  std::vector<HexIslandSizeEnum> sizes;
  // A negative count cast to size_t would become a huge one, hence the clamp to 0.
  sizes.insert(sizes.end(), static_cast<std::size_t>(std::max(0, worldParam->numExtraBigIslands)), HexIslandSizeEnum::ExtraBig);
  sizes.insert(sizes.end(), static_cast<std::size_t>(std::max(0, worldParam->numBigIslands)), HexIslandSizeEnum::Big);
  sizes.insert(sizes.end(), static_cast<std::size_t>(std::max(0, worldParam->numMediumIslands)), HexIslandSizeEnum::Medium);
  sizes.insert(sizes.end(), static_cast<std::size_t>(std::max(0, worldParam->numSmallIslands)), HexIslandSizeEnum::Small);
  const int W = worldParam->xSize;
  const int H = worldParam->zSize;
  for (HexIslandSizeEnum size : sizes) {
    try {
      HexIsland island = DrawIsland(random, size);
      int xPos = random.NextIntRange(0, W - island.xSize - 1);
      // The bounds keep the island within the rows IsMapFree accepts. With H = 100 and zSize = 20
      // the range is 3 to 76, and 76 + 20 = 96 stays under the limit of 97.
      int zPos = random.NextIntRange(3, H - island.zSize - 4);
      if (IsMapFree(island, xPos, zPos)) AddIsland(island, xPos, zPos);
    } catch (const std::exception& e) {
      LogIslandFailure(GetEngine(), e);
    }
    // Counted whether the island was placed, rejected or failed, so progress still reaches the
    // total. The await stands outside the handler because C++ forbids co_await inside a catch
    // block.
    ++islandsDone;
    co_await Engine::EndOfFrame();
  }
}

// Fills the four corners with large islands first, then two rows of small ones, then scatters more
// small ones wherever they fit. The corners go first because every later island must find its
// whole rectangle still ocean.
Engine::Routine HexWorldGenerator::GenerateSeaInCenter(Random& random) {
  co_await Engine::EndOfFrame();
  islandsDone = 0;
  // 4 corners + 2 rows of 10 + 40 scattered tries = 64; this has to follow any change to the loops
  // below.
  numIslands = 64;
  const int W = worldParam->xSize;
  const int H = worldParam->zSize;
  for (int pos = 0; pos < 4; ++pos) {
    // Each attempt draws a completely new island, so a failed corner can still succeed with other
    // sizes. After five failures the corner stays empty.
    for (int attempt = 0; attempt < 5; ++attempt) {
      bool placed = false;
      try {
        placed = AddIslandForSeaCenter(random, pos);
      } catch (const std::exception& e) {
        LogIslandFailure(GetEngine(), e);
      }
      if (placed) break;
    }
    ++islandsDone;
    co_await Engine::NextFrame();
  }
  for (int z : {H - 12, 12}) {
    // Integer division: W = 128 gives a step of 12 and x from 8 to 116. In the row at H - 12 an
    // island deeper than 9 cells is rejected, since it would reach into the three rows kept free
    // at the edge.
    const int step = (W - 8) / 10;
    int x = 8;
    for (int i = 0; i < 10; ++i) {
      try {
        HexIsland island = DrawIsland(random, HexIslandSizeEnum::Small);
        if (IsMapFree(island, x, z)) AddIsland(island, x, z);
      } catch (const std::exception& e) {
        LogIslandFailure(GetEngine(), e);
      }
      x += step;
      ++islandsDone;
      co_await Engine::NextFrame();
    }
  }
  for (int i = 0; i < 40; ++i) {
    try {
      HexIsland island = DrawIsland(random, HexIslandSizeEnum::Small);
      int xPos = random.NextIntRange(0, W - island.xSize - 1);
      int zPos = random.NextIntRange(3, H - island.zSize - 4);
      if (IsMapFree(island, xPos, zPos)) AddIsland(island, xPos, zPos);
    } catch (const std::exception& e) {
      LogIslandFailure(GetEngine(), e);
    }
    ++islandsDone;
    co_await Engine::NextFrame();
  }
}

// Tries one corner with a Big island, then Medium, then Small, and returns false if none fits. Bit
// by bit, pos 0 and 1 are the low x side, 2 and 3 the high x side; even values take the low z
// side, odd ones the high z side.
bool HexWorldGenerator::AddIslandForSeaCenter(Random& random, int pos) {
  const int W = worldParam->xSize;
  const int H = worldParam->zSize;
  HexIsland island = DrawIsland(random, HexIslandSizeEnum::Big);
  // Captures the island by reference and must be called again after each size change, because the
  // high sides are anchored by the island's far edge.
  auto position = [&](int& x, int& z) {
    x = pos < 2 ? 2 : W - island.xSize - 2;
    z = pos % 2 == 0 ? 4 : H - island.zSize - 4;
  };
  int x = 0;
  int z = 0;
  position(x, z);
  for (HexIslandSizeEnum smaller : {HexIslandSizeEnum::Medium, HexIslandSizeEnum::Small}) {
    if (IsMapFree(island, x, z)) break;
    // The seeds and the shape stay; only the size class and its sizes change.
    island.islandType = Rules().GetIslandType(smaller);
    DrawIslandSize(random, island);
    position(x, z);
  }
  // The loop tests before it shrinks, so the Small size drawn in its last round has not been
  // tested yet.
  if (!IsMapFree(island, x, z)) return false;
  AddIsland(island, x, z);
  return true;
}

// Islands can only be placed on ocean cells, so this fill has to be complete before a layout runs.
// It yields after each row to spread the work over frames.
Engine::Routine HexWorldGenerator::GenerateWaterWorld() {
  co_await Engine::EndOfFrame();
  HexGrid& grid = Grid();
  for (int z = 0; z < worldParam->zSize; ++z) {
    for (int x = 0; x < worldParam->xSize; ++x)
      if (HexCell* cell = grid.GetCell(x, z)) cell->SetBiome(HexBiomeEnum::Ocean);
    co_await Engine::EndOfFrame();
  }
}

// Three rows stay free at both z edges, while x may reach the border. With H = 100 and zSize = 20,
// zPos may run from 3 to 77. Only the rectangle itself is tested, so islands may touch, and ocean
// left inside an earlier island's rectangle counts as free.
bool HexWorldGenerator::IsMapFree(const HexIsland& island, int xPos, int zPos) const {
  const int W = worldParam->xSize;
  const int H = worldParam->zSize;
  if (xPos + island.xSize > W || zPos < 3 || zPos + island.zSize > H - 3) return false;
  HexGrid& grid = Grid();
  for (int z = zPos; z < zPos + island.zSize; ++z) {
    for (int x = xPos; x < xPos + island.xSize; ++x) {
      HexCell* cell = grid.GetCell(x, z);
      if (!cell || cell->biome != HexBiomeEnum::Ocean) return false;
    }
  }
  return true;
}

// Yields one point per cell, row by row with x running fastest. AddIsland walks the cells in the
// same order and pairs them with polygons by index, so the two loops must stay in step.
std::vector<Engine::Vec2> HexWorldGenerator::GeneratePointyHexagon(const HexIsland& island, int width, int height) {
  std::vector<Engine::Vec2> points;
  points.reserve(static_cast<std::size_t>(std::max(0, island.xSize * island.zSize)));
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float xs = static_cast<float>(island.xSize);
  const float zs = static_cast<float>(island.zSize);
  for (int z = 0; z < island.zSize; ++z) {
    for (int x = 0; x < island.xSize; ++x) {
      // Edge columns are pinned to 0 and w. Inner ones shift by 0, 0.5, 1 and 1.5 cells over four
      // rows, plus 0.25. With xs = 10 and w = 80, x = 3 in row 1 gives (0.75 + 3) / 10 * 80 = 30;
      // the largest, x = 8 in row 3, gives 78 and stays inside.
      float px;
      if (x == 0)
        px = 0.0f;
      else if (x == island.xSize - 1)
        px = w;
      else
        px = ((std::fmod(static_cast<float>(z) * 0.5f, 2.0f) + 0.25f) + static_cast<float>(x)) / xs * w;
      float pz;
      if (z == 0)
        pz = 0.0f;
      else if (z == island.zSize - 1)
        pz = h;
      else
        pz = (static_cast<float>(z) + 0.5f) / zs * h;
      points.push_back({px, pz});
    }
  }
  return points;
}

// Works in a space of 8 units per cell. The two seeds have separate uses: seed drives the Voronoi
// step and islandSeed the graph.
std::unique_ptr<HexWorldGenerator::Graph> HexWorldGenerator::GenerateIsland(const HexIsland& island) {
  const int width = 8 * island.xSize;
  const int height = 8 * island.zSize;
  std::vector<Engine::Vec2> points = GeneratePointyHexagon(island, width, height);
  Generator::Voronoi voronoi(points,
                             Generator::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)},
                             island.seed);
  const float islandFactor = island.shape == HexIslandShapeEnum::Perlin ? 0.35f : 1.5f;
  return std::make_unique<Graph>(points, voronoi, width, height, 0.3f, island.islandType->islandSize,
                                 island.islandSeed, island.shape, 20.0f, islandFactor);
}

// Builds a bag holding each biome as often as its weight, so the weights need not add up to 100:
// desert 30 and plain 10 give 40 entries, indices 0 to 29 being desert. Only ocean polygons keep
// their kind; inland water is drawn like land.
bool HexWorldGenerator::AssignRandomBiomes(std::deque<Center>& centers, Random& random) const {
  const HexWorldParam& p = *worldParam;
  std::vector<HexBiomeEnum> bag;
  auto add = [&](int count, HexBiomeEnum biome) {
    if (count > 0) bag.insert(bag.end(), static_cast<std::size_t>(count), biome);
  };
  add(p.desertPercent, HexBiomeEnum::Desert);
  add(p.tundraPercent, HexBiomeEnum::Tundra);
  add(p.mountainPercent, HexBiomeEnum::Mountain);
  add(p.plainPercent, HexBiomeEnum::Plain);
  add(p.grassPercent, HexBiomeEnum::Grassland);
  add(p.forestPercent, HexBiomeEnum::Forest);
  add(p.junglePercent, HexBiomeEnum::Jungle);
  add(p.lakePercent, HexBiomeEnum::Lake);
  add(p.marshPercent, HexBiomeEnum::Marsh);
  // With every weight at 0 there is nothing to draw from: the island keeps the
  // climate's biomes instead.
  if (bag.empty()) return false;
  const double last = static_cast<double>(bag.size()) - 1;
  for (Center& centre : centers) {
    if (centre.ocean) {
      centre.biome = HexBiomeEnum::Ocean;
      continue;
    }
    int i = random.NextIntRange(0, last);
    centre.biome = bag[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(bag.size()) - 1))];
  }
  return true;
}

// Two stages: one roll against resourceAmount decides whether the cell gets a resource, a second
// picks which. A biome without resources returns before any roll and so uses up no random values.
void HexWorldGenerator::RollResource(HexCell& cell, HexBiomeEnum biome, Random& random) const {
  const Game::GameData& rules = Rules();
  const Game::TerrainResources* terrain = rules.GetTerrainResources(biome);
  if (!terrain || terrain->resourceTypes.empty()) return;
  const int a = random.NextIntRange(0, 100);
  if (a >= worldParam->resourceAmount) return;
  const std::size_t count = terrain->resourceTypes.size();
  std::size_t chosen = count;
  if (worldParam->useResourceRarity) {
    // The new game's own totals for this biome when it chose some, else the catalogue's.
    const std::vector<int>* rarity = &terrain->resourceRarity;
    for (const BiomeResourceRarity& own : worldParam->resourceRarities)
      if (own.biome == biome) {
        rarity = &own.totals;
        break;
      }
    // A negative last total would turn into a huge unsigned bound.
    if (rarity->empty() || rarity->back() < 0) return;
    const std::uint32_t r = random.NextUIntRange(0, static_cast<std::uint32_t>(rarity->back()));
    // The totals are cumulative upper limits. With 10, 30, 60 a roll of 9 picks the first
    // resource, 10 the second and 60 none; a total equal to the one before it gives its resource
    // no chance. The wide type keeps the comparison with the unsigned roll free of sign
    // conversion.
    long long previous = 0;
    for (std::size_t i = 0; i < count && i < rarity->size(); ++i) {
      const long long total = (*rarity)[i];
      if (previous <= r && r < total) {
        chosen = i;
        break;
      }
      previous = total;
    }
    if (chosen == count) return;  // the roll hit the last total: no resource
  } else {
    chosen = static_cast<std::size_t>(random.NextIntRange(0, static_cast<double>(count) - 1));
    if (chosen >= count) return;
  }
  cell.SetResourceType(rules.GetResourceType(terrain->resourceTypes[chosen]));
}

// Expects a position that IsMapFree has accepted. Biome draws and resource rolls share one random
// started from the island's own seed, so neither depends on the position or on later draws of the
// world random.
void HexWorldGenerator::AddIsland(const HexIsland& island, int xPos, int zPos) {
  Random random(island.seed);
  std::unique_ptr<Graph> graph = GenerateIsland(island);
  const bool drawn = worldParam->randomBiome && AssignRandomBiomes(graph->centers, random);
  HexGrid& grid = Grid();
  // An error in this loop is logged here and not passed on; cells already written keep their new
  // values.
  try {
    std::size_t k = 0;
    for (int z = zPos; z < zPos + island.zSize; ++z) {
      for (int x = xPos; x < xPos + island.xSize; ++x, ++k) {
        if (k >= graph->centers.size()) throw std::runtime_error("the island graph has fewer polygons than cells");
        const Center& centre = graph->centers[k];
        const HexBiomeEnum biome = drawn ? centre.biome : Utils::GetBiome(centre, worldParam->climat);
        HexCell* cell = grid.GetCell(x, z);
        if (!cell)
          throw std::out_of_range("island cell " + std::to_string(x) + ";" + std::to_string(z) +
                                  " lies outside the map");
        // Ocean polygons leave the cell's biome alone. On land the old resource is cleared first,
        // because RollResource writes only when a roll succeeds.
        if (biome != HexBiomeEnum::Ocean) {
          cell->SetBiome(biome);
          cell->SetResourceType(nullptr);
        }
        RollResource(*cell, biome, random);
      }
    }
  } catch (const std::exception& e) {
    LogIslandFailure(GetEngine(), e);
  }
}

}  // namespace Kelvarin::Hex
