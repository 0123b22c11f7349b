/*
 * Works out what a cell yields to a player and changes what stands on the cell.
 * GetResourceProduction starts from a fixed biome table and adds the improvement, the player's
 * abilities and the owning city's buildings in turn; City::SetBaseNumbers sums its results over
 * the worked cells. The availability functions build a candidate list and then strike entries from
 * it, leaving cell and player untouched. DestroyResource and DestroyForest do change shared state:
 * the first makes the owning city recount, the second rewrites a mesh that the cells of a chunk
 * share and shifts their spans to match. The rest prepares improvement records and sorted
 * candidate lists for ranking.
 */
#include "model/cities/CellYields.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Renderers.h"
#include "model/cities/City.h"
#include "model/cities/CityInternal.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGridChunk.h"
#include "model/rules/Records.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"

namespace Kelvarin::Hex {

using Game::BuildingTypeEnum;
using Game::CivilizationAbilityEnum;
using Game::ResourceTypeEnum;
using Game::TerrainImprovementTypeEnum;

namespace {

struct BiomeYield {
  // The braces in BaseYield fill these by position, so {1, 0, 1} means one food and one gold.
  // HexCellProductionInfo has gold before production, so values can't be passed across in this
  // order.
  int food, production, gold;
};

BiomeYield BaseYield(HexBiomeEnum biome) {
  switch (biome) {
    case HexBiomeEnum::Ocean:
    case HexBiomeEnum::DeepOcean: return {1, 0, 1};
    case HexBiomeEnum::Plain: return {1, 1, 0};
    case HexBiomeEnum::Grassland: return {2, 0, 0};
    case HexBiomeEnum::Forest: return {1, 1, 0};
    case HexBiomeEnum::Jungle: return {2, 1, 0};
    // The one negative entry: a river lifts a marsh to 0 food, and without other bonuses a dry one
    // costs its city a food when worked.
    case HexBiomeEnum::Marsh: return {-1, 0, 0};
    case HexBiomeEnum::Tundra: return {1, 0, 0};
    case HexBiomeEnum::Lake: return {2, 0, 1};
    default: return {0, 0, 0};  // Mountain, Ice, Desert, Snow, None
  }
}

// ResourceTypeEnum::None stands in none of the lists passed here, so a cell without a visible
// resource fails each of these tests without a check of its own.
bool IsAny(ResourceTypeEnum r, std::initializer_list<ResourceTypeEnum> kinds) {
  return std::find(kinds.begin(), kinds.end(), r) != kinds.end();
}

// Only the first ability of a kind counts for callers of this, so a second one adds nothing. The
// improvement loop in GetResourceProduction differs: it adds up every matching ability. The
// pointer belongs to the player's list.
const Game::CivilizationAbility* FirstAbility(const Game::Player& player,
                                              CivilizationAbilityEnum kind) {
  for (const auto& a : player.abilities)
    if (a && a->ability == kind) return a.get();
  return nullptr;
}

}  // namespace

void GetResourceProduction(const HexCell& cell, int& food, int& production, int& gold,
                           int& search, const Game::Player& player) {
  // The outputs are overwritten here, not added to, so a caller that sums several cells needs
  // separate variables for each call.
  const BiomeYield base = BaseYield(cell.biome);
  food = base.food;
  production = base.production;
  gold = base.gold;
  search = 0;

  if (cell.HasRiver()) food += 1;
  if (cell.city) {
    food += 1;
    production += 1;
  }

  // Only a resource this player can see counts. An unseen one leaves r at None, so that the yield
  // doesn't give away what lies there.
  const Game::ResourceType* seen = cell.GetResourceType(player);
  const ResourceTypeEnum r = seen ? seen->type : ResourceTypeEnum::None;
  // The cell may lie in the territory of a city whose owner is not `player`. Abilities below are
  // taken from `player`, but buildings and the farming technology from this city.
  const Game::City* owningCity = cell.territory.Get();

  if (const Game::TerrainImprovementType* imp = cell.improvementType) {
    food += imp->food;
    production += imp->production;
    gold += imp->gold;
    search += imp->search;
    // One gold for working the resource with a fitting improvement. The break keeps it at one even
    // if the record lists the improvement twice.
    if (seen) {
      for (const auto& exploited : seen->improvements) {
        if (exploited.type == imp->type) {
          gold += 1;
          break;
        }
      }
    }
    if (imp->type == TerrainImprovementTypeEnum::Farm && owningCity && owningCity->player &&
        owningCity->player->KnowsTechnology(Game::TechnologyTypeEnum::Vertical_Farming))
      food += 1;
    // All of these bonuses need an improvement on the cell, the forest and jungle one included. A
    // CityBonus that names no improvement is passed over here, because
    // City::GetBuildingProductionInfo counts it for buildings.
    for (const auto& a : player.abilities) {
      if (!a) continue;
      if (a->ability == CivilizationAbilityEnum::CityBonus &&
          a->improvementType != TerrainImprovementTypeEnum::None &&
          a->improvementType == imp->type) {
        gold += a->gold;
        production += a->production;
        food += a->food;
        search += a->search;
      } else if (a->ability == CivilizationAbilityEnum::ForestJungleBonus &&
                 (cell.biome == HexBiomeEnum::Forest || cell.biome == HexBiomeEnum::Jungle)) {
        production += a->production;
      } else if (a->ability == CivilizationAbilityEnum::CustomFreeThought &&
                 imp->type == TerrainImprovementTypeEnum::TradingPost) {
        search += a->search;
      }
    }
  }

  // Fixed amounts, whatever numbers the ability holds. A bare desert with visible oil goes from
  // 0/0/0 to one production and one gold; the oil part holds on other biomes too.
  if (FirstAbility(player, CivilizationAbilityEnum::DesertMaster)) {
    if (cell.biome == HexBiomeEnum::Desert) production += 1;
    if (r == ResourceTypeEnum::Oil) gold += 1;
  }

  // The strategic and luxury lists share no resource, so one cell gains from at most one of these
  // two abilities.
  if (seen) {
    if (const auto* a = FirstAbility(player, CivilizationAbilityEnum::StrategicResourceBonus)) {
      if (IsAny(r, {ResourceTypeEnum::Coal, ResourceTypeEnum::Horse, ResourceTypeEnum::Oil,
                    ResourceTypeEnum::Uranium, ResourceTypeEnum::Iron,
                    ResourceTypeEnum::Aluminium})) {
        production += a->production;
        gold += a->gold;
        search += a->search;
        food += a->food;
      }
    }
    if (const auto* a = FirstAbility(player, CivilizationAbilityEnum::LuxuryResourceBonus)) {
      if (IsAny(r, {ResourceTypeEnum::Wine, ResourceTypeEnum::Gold, ResourceTypeEnum::Sugar,
                    ResourceTypeEnum::Gems, ResourceTypeEnum::Marble, ResourceTypeEnum::Ivory,
                    ResourceTypeEnum::Citrus})) {
        gold += a->gold;
        production += a->production;
        search += a->search;
        food += a->food;
      }
    }
  }

  if (owningCity) {
    const bool water = Game::CityDetail::IsWater(cell.biome);
    // Each building adds its own bonus, so they stack: a horse cell of a city with both a Stable
    // and a DucalStable gains two production, and a fish cell gains two food from a Lighthouse.
    for (const Game::BuildingType* b : owningCity->buildings) {
      if (!b) continue;
      switch (b->type) {
        case BuildingTypeEnum::Granary:
          if (IsAny(r, {ResourceTypeEnum::Wheat, ResourceTypeEnum::Banana, ResourceTypeEnum::Meat}))
            food += 1;
          break;
        case BuildingTypeEnum::StoneWorks:
          if (IsAny(r, {ResourceTypeEnum::Stone, ResourceTypeEnum::Marble})) production += 1;
          break;
        case BuildingTypeEnum::Lighthouse:
          if (water) {
            food += 1;
            if (r == ResourceTypeEnum::Fish) food += 1;
          }
          break;
        case BuildingTypeEnum::Mint:
          if (r == ResourceTypeEnum::Gold) gold += 2;
          break;
        case BuildingTypeEnum::Stable:
        case BuildingTypeEnum::DucalStable:
          if (IsAny(r, {ResourceTypeEnum::Meat, ResourceTypeEnum::Horse, ResourceTypeEnum::Sheep}))
            production += 1;
          break;
        case BuildingTypeEnum::Forge:
          if (r == ResourceTypeEnum::Iron) production += 1;
          break;
        case BuildingTypeEnum::SeaPort:
          if (water) {
            production += 1;
            gold += 1;
          }
          break;
        case BuildingTypeEnum::HydroPlant:
          if (cell.HasRiver()) production += 1;
          break;
        case BuildingTypeEnum::University:
          if (cell.biome == HexBiomeEnum::Jungle) search += 2;
          break;
        case BuildingTypeEnum::Feitoria:
          if (water) gold += 1;
          break;
        default: break;
      }
    }
  }

  // Must stay last, since it raises only yields that are already positive after every other bonus.
  // A lake with 2 food, 0 production and 1 gold becomes 3, 0 and 2; research is not raised.
  if (cell.resExtract > 0) {
    if (gold > 0) gold += 1;
    if (production > 0) production += 1;
    if (food > 0) food += 1;
  }
}

std::vector<TerrainImprovementTypeEnum> GetAvailableImprovements(const HexCell& cell,
                                                                 const Game::Player& player) {
  std::vector<TerrainImprovementTypeEnum> list;
  const Game::GameData* rules = Game::CityDetail::Rules();
  if (rules) {
    if (const auto* terrain = rules->GetTerrainResources(cell.biome))
      list = terrain->improvementTypes;
  }
  // Duplicates are kept out because many kinds can come from both the biome and the resource.
  // Without rules the list starts empty and the resource alone fills it.
  if (const Game::ResourceType* res = cell.GetResourceTypeForAdmin()) {
    for (const auto& imp : res->improvements)
      if (std::find(list.begin(), list.end(), imp.type) == list.end()) list.push_back(imp.type);
  }
  if (cell.improvementType) {
    auto it = std::find(list.begin(), list.end(), cell.improvementType->type);
    if (it != list.end()) list.erase(it);
  }
  const bool underwater = cell.IsUnderwater();
  // Runs after both sources are merged, so that kinds offered by the resource pass the same
  // technology and water tests as those of the biome.
  std::erase_if(list, [&](TerrainImprovementTypeEnum t) {
    if (std::find(player.availableImprovements.begin(), player.availableImprovements.end(), t) ==
        player.availableImprovements.end())
      return true;
    if (!underwater && t == TerrainImprovementTypeEnum::OffshorePlatform) return true;
    if (underwater &&
        (t == TerrainImprovementTypeEnum::OilWell || t == TerrainImprovementTypeEnum::Dome))
      return true;
    return false;
  });
  return list;
}

std::vector<Game::UrbanImprovementTypeEnum> GetAvailableUrbanImprovements(
    const HexCell& cell, const Game::Player& player) {
  if (cell.IsUnderwater() || cell.biome == HexBiomeEnum::Mountain ||
      cell.biome == HexBiomeEnum::Snow)
    return {};
  // A copy, so striking the present kind leaves the player's own list whole.
  std::vector<Game::UrbanImprovementTypeEnum> list = player.availableUrbans;
  if (const Game::UrbanImprovementType* present = cell.urbanType()) {
    auto it = std::find(list.begin(), list.end(), present->type);
    if (it != list.end()) list.erase(it);
  }
  return list;
}

void DestroyResource(HexCell& cell) {
  if (!cell.GetResourceTypeForAdmin()) return;
  if (Engine::Object* obj = cell.resourceObj.Get()) obj->Destroy();
  cell.resourceObj.Reset();
  // A farm stays, as it can work the land without the resource. For other kinds the object and the
  // type go together, so that the cell no longer yields for an improvement that isn't drawn.
  if (cell.improvementType && cell.improvementType->type != TerrainImprovementTypeEnum::Farm) {
    if (Engine::Object* obj = cell.improvementObj.Get()) obj->Destroy();
    cell.improvementObj.Reset();
    cell.improvementType = nullptr;
  }
  if (Engine::Object* obj = cell.shadowObj.Get()) obj->Destroy();
  cell.shadowObj.Reset();
  // The resource goes first so that the owning city's new numbers no longer count it.
  cell.SetResourceType(nullptr);
  if (Game::City* city = cell.territory.Get()) city->UpdateNumbers();
}

// Each missing link (object, mesh filter, mesh) ends in nullptr. The raw pointer holds no share in
// the mesh, so it should be used at once and not stored.
Engine::Mesh* TreeMeshOf(HexGridChunk& chunk, bool jungle) {
  Engine::Object* obj = (jungle ? chunk.allJunglesObj : chunk.allForestsObj).Get();
  Engine::MeshFilter* filter = obj ? obj->GetComponent<Engine::MeshFilter>() : nullptr;
  return filter ? filter->SharedMesh().get() : nullptr;
}

void DestroyForest(HexCell& cell) {
  const bool jungle = cell.biome == HexBiomeEnum::Jungle;
  if (cell.biome != HexBiomeEnum::Forest && !jungle) return;
  if (!cell.chunk) return;
  Engine::Mesh* mesh = TreeMeshOf(*cell.chunk, jungle);
  if (!mesh) return;

  // Start and count are in vertices of the chunk's mesh. The biome chose that mesh above, so a
  // caller must change the cell's biome only after this function has run.
  const int start = cell.treeVertexIndex;
  const int count = cell.treeVertexCount;
  // Works on its own copy, so the mesh stays intact until the setters below. Both ends are
  // clamped: a run of 20 from 90 in a list of 100 removes only the last 10, and a negative count
  // removes nothing.
  auto cut = [](auto list, int from, int n) {
    const auto size = static_cast<long>(list.size());
    const long a = std::clamp<long>(from, 0, size);
    const long b = std::clamp<long>(static_cast<long>(from) + n, a, size);
    list.erase(list.begin() + a, list.begin() + b);
    return list;
  };
  std::vector<Engine::Vec3> vertices = cut(mesh->Vertices(), start, count);
  std::vector<Engine::Vec3> normals = cut(mesh->Normals(), start, count);
  std::vector<Engine::Vec2> uv = cut(mesh->Uv(0), start, count);
  // Trees are taken to use six indices for every four vertices, in the same order as the vertices.
  // A run of 40 vertices from 80 therefore owns the 60 indices from 120.
  const int triStart = static_cast<int>(start * 1.5);
  const int triCount = static_cast<int>(count * 1.5);
  std::vector<std::uint32_t> triangles = cut(mesh->Indices(), triStart, triCount);
  // Triangles behind the cut point at vertices that have moved down by count, so with a run of 40
  // the index 120 becomes 80. An index below count wraps to a huge unsigned number, which the
  // range check below catches.
  for (std::size_t i = static_cast<std::size_t>(std::max(triStart, 0)); i < triangles.size(); ++i)
    triangles[i] -= static_cast<std::uint32_t>(count);
  // A run that does not match the mesh (a span from another mesh) leaves indices past
  // the end; the mesh refuses them, and the trees are dropped rather than drawn wrong.
  const std::size_t n = vertices.size();
  if (std::any_of(triangles.begin(), triangles.end(), [n](std::uint32_t t) { return t >= n; }) ||
      triangles.size() % 3 != 0)
    triangles.clear();
  // The old triangles are emptied first, since they could point past the end of the shortened
  // vertex list while the new arrays are being set.
  mesh->SetIndices({});
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUv(0, std::move(uv));
  mesh->SetIndices(std::move(triangles));

  // Only cells of the same biome share this mesh. With runs of 40 at 0, 40 and 80, cutting the
  // middle one moves the last to 40 and leaves the first alone.
  for (HexCell* other : cell.chunk->cells) {
    if (other && other != &cell && other->biome == cell.biome && other->treeVertexIndex > start)
      other->treeVertexIndex -= count;
  }
  // The run is gone: cut again, the cell must not take the next cell's trees.
  cell.treeVertexCount = 0;
}

void AddForest(HexCell& cell) {
  if (TreeGrowthSlot* trees = TreeGrowthSlot::Instance()) trees->AddForestToCell(cell);
}

void AddJungle(HexCell& cell) {
  if (TreeGrowthSlot* trees = TreeGrowthSlot::Instance()) trees->AddJungleToCell(cell);
}

}  // namespace Kelvarin::Hex

namespace Kelvarin::Utils {

std::vector<std::shared_ptr<Game::TerrainImprovementType>> GenerateImprovementTypes(
    const std::vector<Game::TerrainImprovementTypeEnum>& improvements,
    Game::ResourceTypeEnum resource) {
  std::vector<std::shared_ptr<Game::TerrainImprovementType>> copies;
  const Game::GameData* rules = Game::CityDetail::Rules();
  if (!rules) return copies;
  for (auto kind : improvements)
    if (const auto* record = rules->GetTerrainImprovementType(kind))
      copies.push_back(record->GetCopy());
  const Game::ResourceType* res = rules->GetResourceType(resource);
  if (!res) return copies;
  // A bonus for an improvement that wasn't asked for finds no copy and is dropped. Otherwise it
  // goes to the first copy of its kind.
  for (const auto& bonus : res->improvements) {
    for (auto& copy : copies) {
      if (copy->type == bonus.type) {
        copy->food += bonus.food;
        copy->production += bonus.production;
        copy->search += bonus.search;
        copy->gold += bonus.gold;
        break;
      }
    }
  }
  return copies;
}

namespace {

// The member pointers are the sort keys, compared in turn; research is not among them. The stable
// sort keeps the incoming order of full ties, so equal cells rank the same way each time. The
// comparison has to stay strict, as std::stable_sort requires.
template <int Hex::HexCellProductionInfo::*A, int Hex::HexCellProductionInfo::*B,
          int Hex::HexCellProductionInfo::*C>
CellInfos SortedBy(const CellInfos& list) {
  CellInfos out = list;
  std::stable_sort(out.begin(), out.end(),
                   [](const Hex::HexCellProductionInfo& x, const Hex::HexCellProductionInfo& y) {
                     if (x.*A != y.*A) return x.*A > y.*A;
                     if (x.*B != y.*B) return x.*B > y.*B;
                     return x.*C > y.*C;
                   });
  return out;
}

using I = Hex::HexCellProductionInfo;

}  // namespace

// The template arguments must follow the order in the function's name. A cell with 3 food, 1 gold
// and 0 production precedes one with 3, 0 and 5 here, but follows it in
// SortDescendingFoodProdGold.
CellInfos SortDescendingFoodGoldProd(const CellInfos& l) { return SortedBy<&I::food, &I::gold, &I::prod>(l); }
CellInfos SortDescendingGoldFoodProd(const CellInfos& l) { return SortedBy<&I::gold, &I::food, &I::prod>(l); }
CellInfos SortDescendingFoodProdGold(const CellInfos& l) { return SortedBy<&I::food, &I::prod, &I::gold>(l); }
CellInfos SortDescendingProdFoodGold(const CellInfos& l) { return SortedBy<&I::prod, &I::food, &I::gold>(l); }
CellInfos SortDescendingGoldProdFood(const CellInfos& l) { return SortedBy<&I::gold, &I::prod, &I::food>(l); }
CellInfos SortDescendingProdGoldFood(const CellInfos& l) { return SortedBy<&I::prod, &I::gold, &I::food>(l); }

}  // namespace Kelvarin::Utils
