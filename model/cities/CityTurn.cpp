// A city's end of turn, and the adding and removing of its buildings.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "model/cities/City.h"
#include "model/cities/CityInternal.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/units/Unit.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using namespace CityDetail;
using B = BuildingTypeEnum;

namespace {

// Looks the size up in the owner's current era, and gives null when the rules, the era or the
// entry is missing. The end of turn compares two results by address, so a changed pointer means
// the city has reached another stage.
const CitySize* StageOf(const Player& owner, int size) {
  const GameData* rules = Rules();
  const Era* era = rules ? rules->GetEra(owner.era) : nullptr;
  return era ? era->GetCitySize(size) : nullptr;
}

// Callers add in 64 bits and narrow here, because a signed int overflow is undefined while a
// clamped store merely stops at the limit.
int Saturated(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min();
  constexpr std::int64_t hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(v, lo, hi));
}

bool IsUnique(const BuildingType& b) { return b.isUniqueInCivilization || b.isUniqueInWorld; }

// Only civilians and bombs stand on the centre: nothing there can defend it.
bool Undefended(const Hex::HexCell* centre) {
  // A city without a centre cell counts as undefended.
  if (!centre) return true;
  for (const auto& h : centre->units) {
    const Unit* u = UnitOf(h);
    // A unit without a type cannot prove a defence, so it is passed over.
    if (!u || !u->type) continue;
    if (u->type->category != UnitCategoryEnum::Civilian && u->type->category != UnitCategoryEnum::Bomb)
      return false;
  }
  return true;
}

}  // namespace

// Cancels the same building in the other cities of the chosen scope and takes it off those
// players' lists of available buildings. This city is skipped, since its own order is left to the
// caller. Buildings are matched by type, not by address.
void City::StopSameConstructionElsewhere(const BuildingType& building, bool wholeWorld) {
  const Party* party = CurrentParty();
  auto stopIn = [&](Player& p) {
    for (const auto& h : p.cities) {
      City* c = h.Get();
      if (!c || c == this || c->constructionType != ConstructTypeEnum::Building ||
          !c->buildingInConstruction || c->buildingInConstruction->type != building.type)
        continue;
      c->constructionType = ConstructTypeEnum::Nothing;
      c->buildingInConstruction = nullptr;
      // The interrupted city keeps half its stored production, rounded down: 75 becomes 37.
      // Clearing the order first means a repeated call no longer matches the city and does not
      // halve it again.
      c->totalProduction /= 2;
    }
    std::erase_if(p.availableBuildings,
                  [&](const BuildingType* b) { return b && b->type == building.type; });
  };
  if (wholeWorld) {
    // The world scope takes in this city's own owner too; without a party it does nothing.
    if (party)
      for (const auto& p : party->players)
        if (p) stopIn(*p);
  } else if (player) {
    stopIn(*player);
  }
}

// Runs one turn in a fixed order: recovery, defence, construction, then culture, food and trade
// routes, and last the update to the others. Construction comes first, so a building finished now
// already counts in the food and culture steps below.
void City::DoEndOfTurn() {
  if (!player) return;
  Player& owner = *player;
  const Party* party = CurrentParty();

  movePoints = 1;
  SetCurrentHP(currentHP + 4);

  if (civilDisorderTurnsLeft > 0) {
    // The power of the disorder stays at full strength until the count reaches 0, and is cleared
    // in that same turn.
    civilDisorderTurnsLeft -= 1;
    if (civilDisorderTurnsLeft == 0) civilDisorderPower = 0;
  }

  if (owner.control == PlayerControlEnum::AI && isAttacked && Undefended(location.Get())) {
    if (CityWorldSlot* world = World()) world->EmergencyDefence(*this);
  }

  if (constructionType == ConstructTypeEnum::Unit && unitInConstruction) {
    totalProduction += production;
    const UnitType& type = *unitInConstruction;
    if (totalProduction >= type.constructionCost) {
      // Only the cost is taken, so the surplus goes to the next order: 35 stored plus 10 produced
      // against a cost of 40 leaves 5. At most one order is finished a turn.
      totalProduction -= type.constructionCost;
      if (CityWorldSlot* world = World()) {
        // A spy is placed in the city itself, so unlike other units it needs no centre cell.
        if (type.type == UnitTypeEnum::Spy) {
          world->PlaceSpy(*this, owner, std::nullopt, false);
        } else if (Hex::HexCell* centre = location.Get()) {
          Unit* unit = world->PlaceUnit(type, centre->xPos, centre->zPos, owner, std::nullopt, false);
          if (unit && !tactic.expired()) unit->tactic = tactic;
        }
      }
      constructionType = ConstructTypeEnum::Nothing;
      unitInConstruction = nullptr;
    }
  } else if (constructionType == ConstructTypeEnum::Building && buildingInConstruction &&
             buildingInConstruction->type != B::Wealth && buildingInConstruction->type != B::Science) {
    totalProduction += production;
    // This refers to the building type itself, not to the member pointer, so it stays usable after
    // buildingInConstruction is cleared below.
    const BuildingType& building = *buildingInConstruction;
    if (totalProduction >= building.constructionCost) {
      totalProduction -= building.constructionCost;
      AddBuilding(building, false);
      constructionType = ConstructTypeEnum::Nothing;
      buildingInConstruction = nullptr;
      // AddBuilding may already have stopped a world-unique building elsewhere, and then this pass
      // finds no order left to halve. It is still needed for moon buildings, where AddBuilding
      // returns early.
      if (building.isUniqueInWorld) StopSameConstructionElsewhere(building, true);
      else if (building.isUniqueInCivilization) StopSameConstructionElsewhere(building, false);
    }
  }

  if (owner.control != PlayerControlEnum::Barbarian) {
    if (!isFloating) {
      totalCulture += culture;
      // The threshold is read before nbCityExpansions goes up. Culture beyond it is kept, and the
      // borders grow at most once a turn.
      const int needed = GetRequiredCultureForExpand();
      if (totalCulture >= needed) {
        totalCulture -= needed;
        nbCityExpansions += 1;
        ExpandBorders();
      }
    }

    totalFood = Saturated(std::int64_t{totalFood} + food);
    const int need = GetRequiredFoodForGrowth();
    if (totalFood >= need) {
      // The old stage and the old need must both be taken before SetSize changes the size they
      // depend on.
      const CitySize* stage = StageOf(owner, size);
      SetSize(size + 1);
      // Hammam takes precedence over Aqueduct, they do not add up; MedicalLab adds to either. With
      // 60 food and a need of 50, no building keeps 10, while Hammam keeps 60 * 140 / 100 - 50 =
      // 34, if the next size needs that much.
      int keep = HasBuilding(B::Hammam) ? 140 : HasBuilding(B::Aqueduct) ? 125 : 100;
      if (HasBuilding(B::MedicalLab)) keep += 25;
      // The buildings' bonus share is kept, but never more than the next size needs: a
      // bonus on a store bigger than the city's need would compound turn after turn.
      const std::int64_t kept = std::int64_t{totalFood} * keep / 100 - need;
      totalFood = Saturated(std::min<std::int64_t>(kept, GetRequiredFoodForGrowth()));
      if (StageOf(owner, size) != stage) Update3DCity();
    } else if (totalFood < 0) {
      if (size <= 1) {
        // The last citizen starves: the turn routine razes the city. Choosing worked cells
        // for size 0 would send the other players a city about to vanish.
        owner.biggerScore -= size;
        SetSizeFromNet(0);
        isDestroyed = true;
        return;
      }
      SetSize(size - 1);
      // The size has already dropped, so the debt is taken from the smaller city's need: -5 with a
      // need of 30 leaves 25.
      totalFood = Saturated(std::int64_t{totalFood} + GetRequiredFoodForGrowth());
    }

    // Routes this city started; a copy, because ending one takes it out of the list.
    const auto routes = tradeRoutes;
    for (const auto& route : routes) {
      // A route that starts in another city is left to that city's turn, so it is not counted down
      // from both ends.
      if (!route || route->fromCity.city.Get() != this) continue;
      route->nbTurns -= 1;
      if (route->nbTurns < 1) {
        if (CityWorldSlot* world = World()) world->RemoveTradeRoute(route);
      }
    }

    UpdateNumbers();
  }

  // Tested after construction, so a barbarian city that has just finished a unit can order the
  // next one in the same turn.
  if (owner.control == PlayerControlEnum::Barbarian && constructionType == ConstructTypeEnum::Nothing &&
      units.size() <= 1 && party) {
    UnitTypeEnum kind = UnitTypeEnum::None;
    // Turn 49 still gives Barbarian, 50 to 149 Spearman, 150 to 249 Pikeman; from 250 on no unit
    // is ordered.
    if (party->turnNumber < 50) kind = UnitTypeEnum::Barbarian;
    else if (party->turnNumber < 150) kind = UnitTypeEnum::Spearman;
    else if (party->turnNumber < 250) kind = UnitTypeEnum::Pikeman;
    const GameData* rules = Rules();
    if (const UnitType* type = rules && kind != UnitTypeEnum::None ? rules->GetUnitType(kind) : nullptr)
      StartConstruction(*type);
  }
  SendUpdate();

  hasBought = false;
}

// Enters a finished building in the city's and the owner's lists, then applies its one-time
// effects. fromNet holds back only the notification, since the rest must happen on the receiving
// device as well.
void City::AddBuilding(const BuildingType& building, bool fromNet) {
  if (!player) return;
  Player& owner = *player;

  if (building.onlyOnMoon) {
    // A moon building takes the owner's first free slot and never joins the city's list, so it
    // changes neither the city's numbers nor its score. With all slots taken it is not stored.
    for (int slot = 0; slot < Player::kMoonSlots; ++slot) {
      auto& entry = owner.moonBuildings[static_cast<std::size_t>(slot)];
      if (entry) continue;
      entry = &building;
      if (IsUserPlayer(&owner))
        if (CityWorldSlot* world = World()) world->AddMoonBuilding(building, slot);
      break;
    }
    return;
  }

  // The lists keep the address, so the building type must outlive them.
  buildings.push_back(&building);
  if (IsUnique(building)) owner.uniqueBuildings.push_back(&building);

  CityWorldSlot* world = World();
  if (building.isUniqueInWorld && !Generating()) {
    StopSameConstructionElsewhere(building, true);
    if (!fromNet && world)
      world->SendNotification(NotificationTypeEnum::WonderBuilt, location.Get(), &owner, nullptr,
                              building.type, TechnologyTypeEnum::None, UnitTypeEnum::None);
  }

  UpdateNumbers();
  score += building.constructionCost;

  switch (building.type) {
    case B::HubbleTelescope:
      if (!Generating()) {
        if (const Party* party = CurrentParty())
          for (const auto& p : party->players)
            if (p) std::fill(p->visibility.begin(), p->visibility.end(), true);
      }
      break;
    case B::CityJet:
      if (world) world->PlaceCityJet(*this, building);
      break;
    case B::CityShield:
      if (world) world->PlaceCityShield(*this);
      break;
    default: break;
  }
}

// Removes one building of this type and undoes its score. If the city has none it returns at once,
// so the score is not reduced for a building that was never counted.
void City::RemoveBuilding(const BuildingType& building, bool fromNet) {
  auto it = std::find_if(buildings.begin(), buildings.end(),
                         [&](const BuildingType* b) { return b && b->type == building.type; });
  if (it == buildings.end()) return;
  buildings.erase(it);
  if (IsUnique(building) && player) {
    auto u = std::find_if(player->uniqueBuildings.begin(), player->uniqueBuildings.end(),
                          [&](const BuildingType* b) { return b && b->type == building.type; });
    if (u != player->uniqueBuildings.end()) player->uniqueBuildings.erase(u);
  }
  UpdateNumbers();
  score -= building.constructionCost;
  if (building.type == B::CityShield)
    if (CityWorldSlot* world = World()) world->DestroyCityShield(*this);
  // A removal that came from the network is not sent out again.
  if (!fromNet) SendUpdate();
}

}  // namespace Kelvarin::Game
