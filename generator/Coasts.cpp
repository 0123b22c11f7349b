// Polar ice, coast flags and deep ocean: the finishing steps that work on the whole map
// once the islands are in place.

#include "engine/Engine.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/rules/GameData.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {

namespace {

void MakeIce(HexCell& cell) {
  cell.SetBiome(HexBiomeEnum::Ice);
  cell.SetElevation(3);
  cell.SetResourceType(nullptr);
}

}  // namespace

// The outer row at each pole is all ice, the two rows inside it half ice. The ice is
// drawn from the engine's own generator, not the world seed.
void HexWorldGenerator::PlaceIce() {
  HexGrid& grid = Grid();
  Engine::RandomGenerator& dice = GetEngine().Random();
  const int W = grid.cellCountX;
  const int H = grid.cellCountZ;
  auto row = [&](int z, bool whole) {
    if (z < 0 || z >= H) return;
    for (int x = 0; x < W; ++x) {
      HexCell* cell = grid.GetCell(x, z);
      if (whole || dice.RangeInt(0, 2) == 1) MakeIce(*cell);
    }
  };
  row(0, true);
  row(1, false);
  row(2, false);
  row(H - 1, true);
  row(H - 2, false);
  row(H - 3, false);
}

void HexWorldGenerator::DefineBorders() {
  if (bordersDefined) return;
  for (HexCell* cell : Grid().cells) {
    const HexBiomeEnum b = cell->biome;
    if (b != HexBiomeEnum::Ocean && b != HexBiomeEnum::DeepOcean && b != HexBiomeEnum::Lake) continue;
    for (std::size_t j = 0; j < cell->neighbors.size(); ++j) {
      const HexCell* n = cell->neighbors[j];
      const bool shore = n && n->biome != HexBiomeEnum::Ocean && n->biome != HexBiomeEnum::Lake &&
                         b != HexBiomeEnum::DeepOcean;
      cell->isCoast[j] = shore;
      if (shore) cell->SetCoast(true);
    }
  }
  bordersDefined = true;
}

// Open sea becomes deep ocean, and a sea resource it had may be swapped for one of the
// deep ocean's. The world random advances only for such cells, in index order.
void HexWorldGenerator::DefineDeepOcean(Random& random) {
  const Game::GameData* rules = Game::GameData::instance.get();
  const Game::TerrainResources* deep = rules ? rules->GetTerrainResources(HexBiomeEnum::DeepOcean) : nullptr;
  for (HexCell* cell : Grid().cells) {
    if (cell->biome != HexBiomeEnum::Ocean || cell->coast) continue;
    cell->SetTerrainTypeIndex(13);
    cell->SetBiome(HexBiomeEnum::DeepOcean);
    if (!cell->GetResourceTypeForAdmin() || !deep || deep->resourceTypes.empty()) continue;
    const int a = random.NextIntRange(0, 100);
    if (a > worldParam->resourceAmount) continue;
    const int i = random.NextIntRange(0, static_cast<double>(deep->resourceTypes.size()) - 1);
    const Game::ResourceType* t = rules->GetResourceType(deep->resourceTypes[static_cast<std::size_t>(i)]);
    const int b = random.NextIntRange(0, 100);
    if (t && b <= t->rarity) cell->SetResourceType(t);
  }
}

}  // namespace Kelvarin::Hex
