// Where a unit may stand and what one step costs it.
#include <algorithm>
#include <cmath>

#include "model/hex/HexCell.h"
#include "model/rules/GameData.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using Hex::HexBiomeEnum;
using Hex::HexCell;

namespace {

// The first living unit on the cell, or null when none stands there.
const Unit* FirstLiving(const HexCell* cell) {
  for (const auto& h : cell->units)
    if (const Unit* u = UnitOf(h)) return u;
  return nullptr;
}

// A road kind that reduces nothing (no kind, or a divisor of 0 or less in the rules)
// counts as a plain half step rather than dividing by zero.
float RoadDivisor(const UrbanImprovementType* kind) {
  return kind && kind->moveCostReduce > 0 ? static_cast<float>(kind->moveCostReduce) : 1.0f;
}

// The float expression must stay one and the same for the step and for the cheapest
// step, so that the bound never rounds above a real step.
int RoadStep(int base, float fromDivisor, float toDivisor) {
  const float half = static_cast<float>(base) * 0.5f;
  return static_cast<int>(std::trunc(half / fromDivisor + half / toDivisor));
}

}  // namespace

int Unit::CheapestRoadStep(int base, const std::vector<const UrbanImprovementType*>& kinds) {
  // Each half shrinks as its divisor grows, so the dearest divisor at both ends gives
  // the least any pair of the kinds can give.
  float divisor = 1.0f;
  for (const UrbanImprovementType* kind : kinds) divisor = std::max(divisor, RoadDivisor(kind));
  return RoadStep(base, divisor, divisor);
}

bool Unit::MayEnterUnheld(HexBiomeEnum biome, bool river) const {
  if (!type) return false;
  switch (type->dimension) {
    case UnitDimensionEnum::Land:
      return biome != HexBiomeEnum::Mountain && biome != HexBiomeEnum::Snow;
    case UnitDimensionEnum::Naval:
      switch (biome) {
        case HexBiomeEnum::Ocean:
        case HexBiomeEnum::DeepOcean:
        case HexBiomeEnum::Lake:
          return true;
        case HexBiomeEnum::Mountain:
        case HexBiomeEnum::Snow:
          return false;
        default:
          return river && HasAbility(UnitAbilityTypeEnum::CanMoveOnRiver);
      }
    default:
      // An aircraft lands only in a city or on a carrier.
      return false;
  }
}

bool Unit::IsValidDestination(const HexCell* cell) const {
  if (!cell || !player || !type) return false;
  return MayEnterTerritoryOf(TerritoryOwner(cell)) && MayStandInside(cell);
}

bool Unit::MayEnterTerritoryOf(const Player* owner) const {
  if (!player) return false;
  if (!owner || owner == player) return true;
  return RelationOf(*player, owner) == DiplomacyTypeEnum::War || HasOpenBorders(*player, owner);
}

bool Unit::MayStandInside(const HexCell* cell) const {
  if (!cell || !player || !type) return false;
  const Unit* first = FirstLiving(cell);
  if (!first && !cell->city) return MayEnterUnheld(cell->biome, cell->HasRiver());
  switch (type->dimension) {
    case UnitDimensionEnum::Land: {
      if (cell->biome == HexBiomeEnum::Mountain || cell->biome == HexBiomeEnum::Snow) return false;
      return IsFriendly(*player, first ? first->player : CityOwnerOn(cell));
    }
    case UnitDimensionEnum::Air: {
      if (cell->city) return CityOwnerOn(cell) == player;
      for (const auto& h : cell->units) {
        const Unit* u = UnitOf(h);
        if (u && u->player == player && u->type && u->type->type == UnitTypeEnum::Carrier &&
            u->unitTransported.size() <= 7)
          return true;
      }
      return false;
    }
    case UnitDimensionEnum::Naval: {
      if (first) {
        if (first->player != player && !IsAlly(*player, first->player)) return false;
        // Units of its own or of an ally: the biome decides as on an empty cell.
        return MayEnterUnheld(cell->biome, cell->HasRiver());
      }
      return IsFriendly(*player, CityOwnerOn(cell));
    }
    default:
      return false;
  }
}

Unit::BiomeCosts Unit::GetBiomeCosts() {
  BiomeCosts costs;
  costs.fill(-1);
  const GameData* data = GameData::instance.get();
  if (!data) return costs;
  for (std::size_t b = 0; b < costs.size(); ++b)
    if (const TerrainResources* rules = data->GetTerrainResources(static_cast<HexBiomeEnum>(b)))
      costs[b] = rules->moveCost;
  return costs;
}

int Unit::GetMoveCost(const HexCell* fromCell, const HexCell* toCell,
                      Hex::HexDirection direction) const {
  return GetMoveCost(fromCell, toCell, direction, GetBiomeCosts());
}

int Unit::BaseMoveCost(HexBiomeEnum biome, const BiomeCosts& costs) const {
  if (HasAbility(UnitAbilityTypeEnum::IgnoreTerrainCost)) return 10;
  const auto b = static_cast<std::size_t>(biome);
  // A biome the rules do not price cannot be entered.
  return b < costs.size() && costs[b] >= 0 ? costs[b] : -1;
}

int Unit::GetMoveCost(const HexCell* fromCell, const HexCell* toCell, Hex::HexDirection direction,
                      const BiomeCosts& costs) const {
  if (!fromCell || !toCell || !IsValidDestination(toCell)) return -1;
  const int base = BaseMoveCost(toCell->biome, costs);
  if (base < 0) return -1;
  if (!fromCell->HasRoadThroughEdge(direction)) return base;
  return RoadStep(base, RoadDivisor(fromCell->urbanType()), RoadDivisor(toCell->urbanType()));
}

}  // namespace Kelvarin::Game
