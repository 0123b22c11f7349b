#include "world/Orders.h"

#include <algorithm>
#include <utility>

#include "ai/CombatSystem.h"
#include "engine/Object.h"
#include "model/cities/City.h"
#include "model/cities/CityServices.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/party/Diplomacy.h"
#include "model/party/MapProtocolHooks.h"
#include "model/party/Party.h"
#include "model/party/SceneHooks.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/ViewRefresh.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/units/UnitServices.h"
#include "world/HexWorld.h"
#include "world/Panels.h"
#include "world/UIEndOfTurn.h"

namespace Kelvarin::Game {

GameBusy Busy() {
  const HexWorld* world = HexWorld::Instance();
  const CombatSystem* combat = CombatSystem::Instance();
  return {world && world->isEndOfTurn, combat && combat->isAttacking};
}

namespace Orders {

namespace {

UIEndOfTurn* EndOfTurnButton() {
  HexWorld* world = HexWorld::Instance();
  return world ? world->uiEndOfTurn.Get() : nullptr;
}

// Every order goes through here: refused while the game is busy, else applied; an order
// that applied asks for its views.
template <class Apply>
OrderOutcome Give(std::initializer_list<View> stale, Apply&& apply) {
  if (Busy()) return OrderOutcome::Refused;
  if (!apply()) return OrderOutcome::Invalid;
  for (View v : stale) ViewRefresh::Request(v);
  return OrderOutcome::Done;
}

bool OwnedByUser(const Unit& unit) { return unit.player && unit.player == UserPlayer(); }

void SendUnit(const Unit& unit) {
  if (!IsNetworkParty()) return;
  if (UnitProtocolHooks* net = UnitProtocolHooks::Instance()) net->UpdateUnit(unit);
}

void SendCity(const City& city) {
  if (!IsNetworkParty()) return;
  if (CityProtocolHooks* net = CityProtocolHooks::Instance()) net->UpdateCity(city);
}

// A unit whose order is given leaves the units still to order this turn and the
// selection; the end-of-turn button moves on to the next decision.
void Completed(Unit& unit) {
  if (UIEndOfTurn* button = EndOfTurnButton()) button->RemoveUnitToCheck(unit);
  if (UnitSelectionHooks* selection = UnitSelectionHooks::Instance()) selection->UnSelectUnit();
  if (UIEndOfTurn* button = EndOfTurnButton()) button->RequestRefresh(false);
}

}  // namespace

OrderOutcome Move(Unit& unit, Hex::HexCell& cell) {
  return Give({View::UnitCard, View::Map}, [&] {
    if (unit.IsCarried()) return false;
    unit.currentAction = UnitActionEnum::Move;
    unit.targetCell = &cell;
    unit.MoveTo(&cell, false);
    Completed(unit);
    return true;
  });
}

OrderOutcome RoadTo(Unit& unit, Hex::HexCell& cell) {
  return Give({View::UnitCard, View::Map}, [&] {
    if (unit.IsCarried()) return false;
    unit.currentAction = UnitActionEnum::RoadTo;
    unit.targetCell = &cell;
    Completed(unit);
    return true;
  });
}

OrderOutcome AirTransport(Unit& unit, Hex::HexCell& cell) {
  return Give({View::UnitCard, View::Map}, [&] {
    if (unit.IsCarried()) return false;
    unit.currentAction = UnitActionEnum::Nothing;
    unit.SetLocation(&cell);
    unit.SetCurrentMovePoints(0);
    SendUnit(unit);
    Completed(unit);
    return true;
  });
}

OrderOutcome Embark(Unit& unit, Unit& transport) {
  return Give({View::UnitCard, View::Map}, [&] {
    CombatSystem* combat = CombatSystem::Instance();
    if (!combat || &unit == &transport) return false;
    combat->EmbarkUnit(unit, transport, false, false);
    Completed(unit);
    return true;
  });
}

OrderOutcome Disembark(Unit& unit, Hex::HexCell& cell) {
  return Give({View::UnitCard, View::Map}, [&] {
    CombatSystem* combat = CombatSystem::Instance();
    if (!combat || !unit.IsCarried()) return false;
    combat->DisembarkUnit(unit, cell, false, false);
    Completed(unit);
    return true;
  });
}

OrderOutcome Attack(Unit& attacker, Unit& defender) {
  return Give({View::UnitCard}, [&] {
    CombatSystem* combat = CombatSystem::Instance();
    if (!combat || attacker.player == defender.player) return false;
    combat->Attack(attacker, defender, false);
    return true;
  });
}

OrderOutcome Attack(Unit& attacker, City& city) {
  return Give({View::UnitCard}, [&] {
    CombatSystem* combat = CombatSystem::Instance();
    if (!combat || attacker.player == city.player) return false;
    combat->Attack(attacker, city, false);
    return true;
  });
}

OrderOutcome StandingOrder(Unit& unit, UnitActionEnum action) {
  return Give({View::UnitCard, View::UnitList}, [&] {
    if (unit.isMoving) return false;
    switch (action) {
      case UnitActionEnum::Nothing:
        unit.Idle();
        break;
      case UnitActionEnum::Defend:
      case UnitActionEnum::Alert:
        unit.Defend();
        break;
      case UnitActionEnum::Rest:
      case UnitActionEnum::Explore:
        break;
      default:
        return false;
    }
    unit.currentAction = action;
    Completed(unit);
    if (action == UnitActionEnum::Nothing || action == UnitActionEnum::Defend || action == UnitActionEnum::Alert)
      SendUnit(unit);
    return true;
  });
}

OrderOutcome Disband(Unit& unit) {
  return Give({View::UnitCard, View::UnitList, View::ResourceBar}, [&] {
    HexWorld* world = HexWorld::Instance();
    if (!world || unit.isMoving) return false;
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RemoveUnitToCheck(unit);
    if (UnitSelectionHooks* selection = UnitSelectionHooks::Instance()) selection->UnSelectUnit();
    world->DestroyUnit(unit, false);
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RequestRefresh(false);
    return true;
  });
}

OrderOutcome FoundCity(Unit& unit) {
  return Give({View::UnitCard, View::CityList, View::UnitList, View::ResourceBar, View::Map}, [&] {
    HexWorld* world = HexWorld::Instance();
    Hex::HexCell* cell = unit.Location();
    if (!world || !cell || !unit.player || unit.isMoving || !OwnedByUser(unit)) return false;
    Player& owner = *unit.player;
    const bool drone = unit.type && unit.type->type == UnitTypeEnum::DroneWorker;
    City* city = nullptr;
    if (unit.CanBuildCity(nullptr)) {
      city = world->PlaceCity(owner, drone ? 4 : 1, owner.GetNextCityName(), cell->xPos, cell->zPos,
                              CityManageEnum::Balanced, false);
      if (city) world->NewTerritory(*city);
    } else if (unit.CanBuildFloatingCity(nullptr)) {
      city = world->PlaceFloatingCity(owner, 4, owner.GetNextCityName(), cell->xPos, cell->zPos, false);
      const GameData* rules = GameData::instance.get();
      if (city && rules)
        for (BuildingTypeEnum b : {BuildingTypeEnum::AutonomousCenterLevel1, BuildingTypeEnum::AutonomousFactoryLevel1})
          if (const BuildingType* record = rules->GetBuildingType(b)) city->AddBuilding(*record, false);
    }
    if (!city) return false;
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RemoveUnitToCheck(unit);
    if (UnitSelectionHooks* selection = UnitSelectionHooks::Instance()) selection->UnSelectUnit();
    world->DestroyUnit(unit, false);
    if (UIEndOfTurn* button = EndOfTurnButton()) {
      button->citiesToCheck.emplace_back(city);
      button->RequestRefresh(true);
    }
    return true;
  });
}

namespace {

// A city of the user's that now has something to build is no longer a decision to take.
void Decided(City& city) {
  if (UIEndOfTurn* button = EndOfTurnButton()) {
    std::erase_if(button->citiesToCheck, [&](const auto& h) { return !h || h.Get() == &city; });
    button->RequestRefresh(false);
  }
}

bool UserCity(const City& city) { return city.player && city.player == UserPlayer(); }

}  // namespace

OrderOutcome Build(City& city, const BuildingType& building) {
  return Give({View::CityScreen, View::CityList}, [&] {
    if (!UserCity(city) || !city.CanConstructBuilding(building)) return false;
    city.StartConstruction(building);
    Decided(city);
    return true;
  });
}

OrderOutcome Build(City& city, const UnitType& unit) {
  return Give({View::CityScreen, View::CityList}, [&] {
    if (!UserCity(city) || !city.CanConstructUnit(unit)) return false;
    city.StartConstruction(unit);
    Decided(city);
    return true;
  });
}

OrderOutcome Rename(City& city, const std::string& name) {
  return Give({View::CityScreen, View::CityList, View::Map}, [&] {
    if (!UserCity(city) || name.empty() || name == city.cityName) return false;
    city.SetCityName(name);
    SendCity(city);
    return true;
  });
}

OrderOutcome Manage(City& city, CityManageEnum manage) {
  return Give({View::CityScreen, View::ResourceBar}, [&] {
    if (!UserCity(city)) return false;
    city.SetManage(manage);
    return true;
  });
}

OrderOutcome Sell(City& city, const BuildingType& building) {
  return Give({View::CityScreen, View::ResourceBar}, [&] {
    if (!UserCity(city) || !city.HasBuilding(building.type)) return false;
    city.RemoveBuilding(building, false);
    return true;
  });
}

OrderOutcome Trade(const std::shared_ptr<TradeRoute>& route) {
  return Give({View::CityScreen, View::UnitList, View::ResourceBar}, [&] {
    HexWorld* world = HexWorld::Instance();
    Unit* carrier = route ? route->unit.Get() : nullptr;
    if (!world || !carrier || !OwnedByUser(*carrier) || !route->fromCity.city || !route->withCity.city) return false;
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RemoveUnitToCheck(*carrier);
    if (UnitSelectionHooks* selection = UnitSelectionHooks::Instance()) selection->UnSelectUnit();
    world->AddTradeRoute(route);
    return true;
  });
}

OrderOutcome Offer(const DiplomacyProposition& proposition) {
  return Give({}, [&] {
    HexWorld* world = HexWorld::Instance();
    if (!world) return false;
    world->SendDiplomacyOffer(proposition);
    return true;
  });
}

OrderOutcome Research(const TechnologyType& tech) {
  return Give({View::EndOfTurn, View::ResourceBar}, [&] {
    Player* user = UserPlayer();
    if (!user) return false;
    const std::vector<const TechnologyType*> open = user->GetTechnologiesToResearch();
    if (std::find(open.begin(), open.end(), &tech) == open.end()) return false;
    user->StartResearch(tech);
    if (IsNetworkParty())
      if (MapProtocolHooks* net = MapProtocolHooks::Instance()) net->UpdatePlayer(*user);
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RequestRefresh(false);
    return true;
  });
}

bool SpyOrderAccepted(const Spy& spy, SpyActionEnum order) {
  if (spy.nbTurnsLeft > 0) return false;
  if (ToInt(order) < 0 || ToInt(order) > ToInt(SpyActionEnum::DefendCity)) return false;
  const City* at = spy.city.Get();
  const bool inOwnCity = at && at->player && at->player == spy.player;
  return !inOwnCity || order == SpyActionEnum::DefendCity || order == SpyActionEnum::MoveToCity;
}

OrderOutcome SpyOrder(Spy& spy, SpyActionEnum order, City* target) {
  return Give({}, [&] {
    if (!spy.player || spy.player != UserPlayer() || !SpyOrderAccepted(spy, order)) return false;
    if (order == SpyActionEnum::MoveToCity && (!target || target == spy.city.Get())) return false;
    spy.ChangeAction(order, order == SpyActionEnum::MoveToCity ? target : nullptr);
    return true;
  });
}

bool MoonBuildingRemovable(const Player& player, int slot) {
  if (slot < 0 || slot >= Player::kMoonSlots) return false;
  const BuildingType* building = player.moonBuildings[static_cast<std::size_t>(slot)];
  if (!building) return false;
  int total = 0, used = 0;
  for (const BuildingType* b : player.moonBuildings)
    if (b) {
      total += b->energy;
      used += b->energyRequired;
    }
  return building->energy <= 0 || total - building->energy >= used;
}

OrderOutcome DemolishMoonBuilding(int slot) {
  return Give({}, [&] {
    Player* user = UserPlayer();
    if (!user || !MoonBuildingRemovable(*user, slot)) return false;
    const auto i = static_cast<std::size_t>(slot);
    const BuildingType* building = user->moonBuildings[i];
    user->moonBuildings[i] = nullptr;
    if (IsNetworkParty())
      if (MapProtocolHooks* net = MapProtocolHooks::Instance()) net->UpdatePlayer(*user);
    if (building->type == BuildingTypeEnum::ResourceExtractor)
      if (Hex::HexCell* cell = user->resourcesExtractors[i].Get()) SceneHooks::RemoveResourcesExtractor(*cell);
    // The slot's next building starts without an extractor on the map.
    user->resourcesExtractors[i] = {};
    return true;
  });
}

OrderOutcome EndTurn() {
  return Give({View::EndOfTurn}, [] {
    UIEndOfTurn* button = EndOfTurnButton();
    if (!button) return false;
    button->DoEndOfTurn();
    return true;
  });
}

OrderOutcome LaunchSpaceRocket() {
  return Give({}, [] {
    HexWorld* world = HexWorld::Instance();
    if (!world) return false;
    world->LaunchSpaceRocket();
    return true;
  });
}

}  // namespace Orders

}  // namespace Kelvarin::Game
