// What a city may build, and starting a construction.
#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/cities/CityInternal.h"
#include "model/cities/Spy.h"
#include "model/hex/HexCell.h"
#include "model/rules/Records.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using namespace CityDetail;
using B = BuildingTypeEnum;

namespace {

// Null entries are skipped, so a list with empty places can be searched as it is.
bool HasKind(const std::vector<const BuildingType*>& list, BuildingTypeEnum kind) {
  return std::any_of(list.begin(), list.end(),
                     [kind](const BuildingType* b) { return b && b->type == kind; });
}

}  // namespace

// This drops only what the city already has; prerequisites, terrain and energy are left to
// CanConstructBuilding, so an entry returned here may still be refused there.
std::vector<const BuildingType*> City::GetAvailableBuildings() const {
  std::vector<const BuildingType*> out;
  if (!player) return out;
  for (const BuildingType* b : player->availableBuildings)
    if (b && !HasBuilding(b->type)) out.push_back(b);
  return out;
}

// Returns a copy of the owner's whole list, with no test of this city; CanConstructUnit decides
// for each type. A city without an owner gets an empty list.
std::vector<const UnitType*> City::GetAvailableUnits() const {
  return player ? player->availableUnits : std::vector<const UnitType*>{};
}

// Each block can only refuse, so a building is allowed when it gets past all of them. The cheap
// list lookups come before the scans of the territory.
bool City::CanConstructBuilding(const BuildingType& b) const {
  if (!player) return false;
  const Player& owner = *player;
  if (HasKind(owner.uniqueBuildings, b.type) || HasBuilding(b.type)) return false;

  // The city's buildings are searched directly rather than through HasBuilding, because one that
  // replaces the required kind counts as well as the kind itself.
  if (b.buildingRequired != B::None) {
    const bool has = std::any_of(buildings.begin(), buildings.end(), [&](const BuildingType* own) {
      return own && (own->type == b.buildingRequired || own->replaceBuilding == b.buildingRequired);
    });
    if (!has) return false;
  }

  // One of the listed resources is enough: with two listed, a city that has just the second
  // passes.
  if (!b.resourceRequired.empty()) {
    const bool has = std::any_of(b.resourceRequired.begin(), b.resourceRequired.end(), [&](ResourceTypeEnum r) {
      return std::find(resourcesAvailable.begin(), resourcesAvailable.end(), r) != resourcesAvailable.end();
    });
    if (!has) return false;
  }

  // Handles that no longer lead to a cell are passed over, and a city with no territory fails each
  // test made through this helper.
  auto anyCell = [this](auto&& test) {
    return std::any_of(territory.begin(), territory.end(), [&](const CellHandle& h) {
      const Hex::HexCell* c = h.Get();
      return c && test(*c);
    });
  };

  if (b.improvementRequired != TerrainImprovementTypeEnum::None &&
      !anyCell([&](const Hex::HexCell& c) {
        return c.improvementType && c.improvementType->type == b.improvementRequired;
      }))
    return false;

  switch (b.type) {
    case B::Lighthouse:
    case B::Harbor:
    case B::SeaPort:
    case B::GreatLighthouse:
      // Distances 0 and 1 pass; 2 is already too far.
      if (distanceToWater >= 2) return false;
      break;
    case B::Observatory:
      if (!anyCell([](const Hex::HexCell& c) {
            return c.biome == Hex::HexBiomeEnum::Mountain || c.biome == Hex::HexBiomeEnum::Snow;
          }))
        return false;
      break;
    case B::HydroPlant:
      if (!anyCell([](const Hex::HexCell& c) { return c.HasRiver(); })) return false;
      break;
    case B::SolarPlant:
    case B::Pyramids:
      if (!anyCell([](const Hex::HexCell& c) { return c.biome == Hex::HexBiomeEnum::Desert; }))
        return false;
      break;
    case B::Ironworks:
      // This looks at the owner's whole realm, not just this city: with three cities and two
      // Workshops the answer is still no.
      for (const auto& h : owner.cities) {
        const City* c = h.Get();
        if (c && !c->HasBuilding(B::Workshop)) return false;
      }
      break;
    default: break;
  }

  if (b.onlyOnMoon) {
    bool freeSlot = false;
    int spare = 0;
    // A null entry is a free slot, and a filled one adds its energy balance. Two buildings giving
    // 5 and 0 and needing 0 and 2 leave 3 spare, enough for a building that needs 3 but not for
    // one that needs 4.
    for (const BuildingType* slot : owner.moonBuildings) {
      if (!slot) freeSlot = true;
      else spare += slot->energy - slot->energyRequired;
    }
    if (!freeSlot) return false;
    // A building that needs no energy is not held back by a negative balance.
    if (b.energyRequired > 0 && spare < b.energyRequired) return false;
  }
  return true;
}

bool City::CanConstructUnit(const UnitType& u) const {
  if (!player) return false;
  // Away from the water a naval unit needs both a river on the city's own cell and the ability to
  // move on rivers; a river elsewhere in the territory does not count.
  if (u.dimension == UnitDimensionEnum::Naval && distanceToWater > 1) {
    const Hex::HexCell* centre = location.Get();
    const bool river = centre && centre->HasRiver();
    const bool riverBoat = std::any_of(u.abilities.begin(), u.abilities.end(), [](const auto& a) {
      return a && a->type == UnitAbilityTypeEnum::CanMoveOnRiver;
    });
    if (!river || !riverBoat) return false;
  }
  if (u.resourceRequired != ResourceTypeEnum::None &&
      std::find(resourcesAvailable.begin(), resourcesAvailable.end(), u.resourceRequired) ==
          resourcesAvailable.end())
    return false;
  if (u.buildingRequired != B::None) {
    const GameData* rules = Rules();
    const BuildingType* required = rules ? rules->GetBuildingType(u.buildingRequired) : nullptr;
    // A unique building is looked up among the player's unique buildings, so it need not stand in
    // this city. An ordinary one must, and so must one whose record can't be found.
    if (required && (required->isUniqueInCivilization || required->isUniqueInWorld)) {
      if (!HasKind(player->uniqueBuildings, u.buildingRequired)) return false;
    } else if (!HasBuilding(u.buildingRequired)) {
      return false;
    }
  }
  return true;
}

namespace {

// Foreign spies watching the city may give away a dangerous start: each foreign owner is
// told at most once per start.
void WarnWatchingSpies(City& city, BuildingTypeEnum building, UnitTypeEnum unit) {
  if (city.spies.empty()) return;
  CityWorldSlot* world = World();
  Engine::Engine* engine = Engine::Engine::Current();
  std::vector<const Player*> warned;
  for (const auto& spy : city.spies) {
    if (!spy || !spy->player || spy->player == city.player) continue;
    if (std::find(warned.begin(), warned.end(), spy->player) != warned.end()) continue;
    if (spy->currentAction != SpyActionEnum::Surveillance) continue;
    // Without an engine the roll is 100, which a spy needs a level above 10 to beat. Otherwise a
    // level 3 spy gives the warning on rolls below 30.
    const int r = engine ? engine->Random().RangeInt(0, 100) : 100;
    if (r < 10 * spy->level) {
      if (world)
        world->SendNotification(NotificationTypeEnum::SpySurveillance, city.location.Get(),
                                spy->player, city.player, building, TechnologyTypeEnum::None, unit);
      // An owner is listed only after a successful roll, so when one spy fails, another spy of the
      // same owner still gets its own try.
      warned.push_back(spy->player);
    }
  }
}

}  // namespace

// The city keeps the address of the type, so the record must outlive the construction. The
// building pointer is cleared so that just one of the two is set, in step with constructionType.
void City::StartConstruction(const UnitType& u) {
  buildingInConstruction = nullptr;
  unitInConstruction = &u;
  constructionType = ConstructTypeEnum::Unit;
  RefreshRow();
  if (u.type == UnitTypeEnum::NuclearMissile || u.type == UnitTypeEnum::AtomicBomb)
    WarnWatchingSpies(*this, B::None, u.type);
  SendUpdate();
}

void City::StartConstruction(const BuildingType& b) {
  buildingInConstruction = &b;
  unitInConstruction = nullptr;
  constructionType = ConstructTypeEnum::Building;
  RefreshRow();
  if (b.isUniqueInWorld) WarnWatchingSpies(*this, b.type, UnitTypeEnum::None);
  // The figures are recomputed before the update goes out, so that the others don't receive the
  // old ones.
  UpdateNumbers();
  SendUpdate();
}

}  // namespace Kelvarin::Game
