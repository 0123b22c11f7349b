/*
 * Carries out the orders the user gives to units, cities, spies, trade, diplomacy, research and
 * the moon. Nearly all pass through Give, which turns them away while an end of turn or a fight
 * runs; the order then checks its own conditions, changes the model or calls the world or the
 * combat system, and where needed sends the result to a network party. Last come the views: the
 * selection and the end-of-turn button, whose lists of units and cities still to decide must not
 * keep what was just settled. AnswerOffer and EndExchange stay outside Give, since they belong to
 * exchanges that can run during an end of turn.
 */
#include "world/Orders.h"

#include <algorithm>
#include <utility>

#include "ai/CombatSystem.h"
#include "ai/UnitAutomation.h"
#include "ai/Offers.h"
#include "engine/Object.h"
#include "model/cities/City.h"
#include "model/cities/CitySlots.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/rules/Abilities.h"
#include "model/services/Global.h"
#include "model/party/Diplomacy.h"
#include "model/party/MapProtocolSlots.h"
#include "model/party/Party.h"
#include "model/party/SceneSlots.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/ViewRefresh.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/units/UnitSlots.h"
#include "world/HexWorld.h"
#include "world/MapPanelSlots.h"
#include "world/ScreenSlots.h"
#include "world/TurnProtocolSlots.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

// A world or combat system that does not exist counts as not busy. The two states are kept apart
// because AnswerOffer is held back by a fight alone.
GameBusy Busy() {
  const HexWorld* world = HexWorld::Instance();
  const CombatSystem* combat = CombatSystem::Instance();
  return {world && world->isEndOfTurn, combat && combat->isAttacking};
}

// True when no cell of the zone belongs to a player the user is not at war with. Empty cells, null
// entries and the user's own do not count, so a zone of bare land passes, while two enemy cells
// and one ally's cell fail as a whole.
bool ZoneAtWar(const Player& user, const std::vector<Hex::HexCell*>& zone) {
  for (const Hex::HexCell* c : zone) {
    if (!c) continue;
    const Player* other = nullptr;
    // Another player's city decides for its cell. Otherwise the first unit alone speaks for the
    // cell, whatever stands behind it.
    if (const City* city = c->city.Get(); city && city->player != &user)
      other = city->player;
    else if (!c->units.empty())
      if (const auto* first = dynamic_cast<const Unit*>(c->units.front().Get()); first && first->player != &user)
        other = first->player;
    if (other && RelationOf(user, other) != DiplomacyTypeEnum::War) return false;
  }
  return true;
}

namespace Orders {

namespace {

// Null when there is no world or it has no button, so the callers test the result before use.
UIEndOfTurn* EndOfTurnButton() {
  HexWorld* world = HexWorld::Instance();
  return world ? world->uiEndOfTurn.Get() : nullptr;
}

// Every order goes through here: refused while the game is busy, else applied. The views
// follow from the changes themselves: the model's setters and the world's map operations
// mark what they touch.
template <class Apply>
OrderOutcome Give(Apply&& apply) {
  // Busy is asked before apply runs, so a Refused order has changed nothing. A false from apply
  // becomes Invalid, which is why an order should make its checks ahead of its first change.
  if (Busy()) return OrderOutcome::Refused;
  if (!apply()) return OrderOutcome::Invalid;
  return OrderOutcome::Done;
}

// The first test keeps a unit without an owner from matching when there is no user player and both
// pointers are null.
bool OwnedByUser(const Unit& unit) { return unit.player && unit.player == UserPlayer(); }

// Sends the unit as it stands at the call, so it belongs after the last change of an order.
// Outside a network party it does nothing.
void SendUnit(const Unit& unit) {
  if (!IsNetworkParty()) return;
  if (UnitProtocolSlot* net = UnitProtocolSlot::Instance()) net->UpdateUnit(unit);
}

void SendCity(const City& city) {
  if (!IsNetworkParty()) return;
  if (CityProtocolSlot* net = CityProtocolSlot::Instance()) net->UpdateCity(city);
}

// A unit whose order is given leaves the units still to order this turn and the
// selection; the end-of-turn button moves on to the next decision.
void Completed(Unit& unit) {
  // The unit leaves the list before the refresh, or the button could offer it again as the next
  // decision.
  if (UIEndOfTurn* button = EndOfTurnButton()) button->RemoveUnitToCheck(unit);
  if (UnitSelectionSlot* selection = UnitSelectionSlot::Instance()) selection->UnSelectUnit();
  if (UIEndOfTurn* button = EndOfTurnButton()) button->RequestRefresh(false);
}

}  // namespace

OrderOutcome Move(Unit& unit, Hex::HexCell& cell) {
  return Give([&] {
    // A carried unit has to leave its transport through Disembark before it can take an order of
    // its own on the map.
    if (unit.IsCarried()) return false;
    // Action and target are set before MoveTo, so that whatever it reads from the unit already
    // describes this order.
    unit.SetCurrentAction(UnitActionEnum::Move);
    unit.targetCell = &cell;
    unit.MoveTo(&cell, false);
    Completed(unit);
    return true;
  });
}

OrderOutcome RoadTo(Unit& unit, Hex::HexCell& cell) {
  return Give([&] {
    if (unit.IsCarried()) return false;
    // Only the action and the target are recorded here; unlike Move, the order does not itself set
    // the unit in motion.
    unit.SetCurrentAction(UnitActionEnum::RoadTo);
    unit.targetCell = &cell;
    Completed(unit);
    return true;
  });
}

OrderOutcome AirTransport(Unit& unit, Hex::HexCell& cell) {
  return Give([&] {
    if (unit.IsCarried()) return false;
    // The jump is made at once: any earlier standing order is dropped, the unit is set down on the
    // cell and its remaining moves are taken, so it cannot walk on this turn. The unit is sent
    // after all three changes, so the others receive the final state.
    unit.SetCurrentAction(UnitActionEnum::Nothing);
    unit.SetLocation(&cell);
    unit.SetCurrentMovePoints(0);
    SendUnit(unit);
    Completed(unit);
    return true;
  });
}

OrderOutcome Embark(Unit& unit, Unit& transport) {
  return Give([&] {
    CombatSystem* combat = CombatSystem::Instance();
    // A unit cannot be its own transport. Everything else about boarding is left to the combat
    // system, which also handles the reverse step in Disembark.
    if (!combat || &unit == &transport) return false;
    combat->EmbarkUnit(unit, transport, false, false);
    Completed(unit);
    return true;
  });
}

OrderOutcome Disembark(Unit& unit, Hex::HexCell& cell) {
  return Give([&] {
    CombatSystem* combat = CombatSystem::Instance();
    if (!combat || !unit.IsCarried()) return false;
    combat->DisembarkUnit(unit, cell, false, false);
    Completed(unit);
    return true;
  });
}

OrderOutcome Attack(Unit& attacker, Unit& defender) {
  return Give([&] {
    CombatSystem* combat = CombatSystem::Instance();
    // Both sides must still exist and have different owners, the attacker must be at rest, and the
    // defender needs a cell to be attacked on. Completed is not called after the attack, so this
    // order does not itself drop the selection or take the attacker off the units still to order.
    if (!combat || attacker.player == defender.player || attacker.IsDestroyed() || defender.IsDestroyed() ||
        attacker.isMoving || !defender.Location())
      return false;
    combat->Attack(attacker, defender, false);
    return true;
  });
}

OrderOutcome Attack(Unit& attacker, City& city) {
  return Give([&] {
    CombatSystem* combat = CombatSystem::Instance();
    // The same conditions as against a unit, with the city's destroyed flag and centre cell in
    // place of the defender's.
    if (!combat || attacker.player == city.player || attacker.IsDestroyed() || city.isDestroyed ||
        attacker.isMoving || !city.location)
      return false;
    combat->Attack(attacker, city, false);
    return true;
  });
}

OrderOutcome StandingOrder(Unit& unit, UnitActionEnum action) {
  return Give([&] {
    if (unit.isMoving) return false;
    // Only these five actions can be given this way. Any other leaves through the default before
    // the unit is touched; orders that need a target or a record have their own functions.
    switch (action) {
      case UnitActionEnum::Nothing:
        unit.Idle();
        break;
      // Alert makes the same call as Defend; what tells them apart is the action stored below.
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
    // Set after Idle or Defend, so the action asked for is the one that stays, whatever those
    // calls set themselves. An Alert therefore ends as Alert although it went through Defend.
    unit.SetCurrentAction(action);
    Completed(unit);
    if (action == UnitActionEnum::Nothing || action == UnitActionEnum::Defend || action == UnitActionEnum::Alert)
      SendUnit(unit);
    return true;
  });
}

OrderOutcome AutoImprove(Unit& unit) {
  return Give([&] {
    if (unit.isMoving || !unit.player || !OwnedByUser(unit)) return false;
    // The place is looked for before anything changes, so a unit with nothing to improve keeps its
    // present order and the result is Invalid.
    Hex::HexCell* place = AI::FindBestPlaceToImprove(unit);
    if (!place) return false;
    unit.targetCell = place;
    unit.SetCurrentAction(UnitActionEnum::AutoImprove);
    auto& automated = unit.player->autoImproveUnits;
    // Giving the order a second time finds the unit already listed and adds no second handle.
    if (std::ranges::none_of(automated, [&](const auto& h) { return h.Get() == &unit; })) automated.emplace_back(&unit);
    Completed(unit);
    return true;
  });
}

OrderOutcome Disband(Unit& unit) {
  return Give([&] {
    HexWorld* world = HexWorld::Instance();
    if (!world || unit.isMoving) return false;
    // The button's list and the selection both refer to the unit, so they let go of it before it
    // is destroyed. After DestroyUnit the reference must not be used; the refresh below does not
    // need it.
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RemoveUnitToCheck(unit);
    if (UnitSelectionSlot* selection = UnitSelectionSlot::Instance()) selection->UnSelectUnit();
    world->DestroyUnit(unit, false);
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RequestRefresh(false);
    return true;
  });
}

OrderOutcome FoundCity(Unit& unit) {
  return Give([&] {
    HexWorld* world = HexWorld::Instance();
    Hex::HexCell* cell = unit.Location();
    if (!world || !cell || !unit.player || unit.isMoving || !OwnedByUser(unit)) return false;
    Player& owner = *unit.player;
    // A drone worker passes 4 instead of 1 to PlaceCity, the same number every floating city gets
    // below.
    const bool drone = unit.type && unit.type->type == UnitTypeEnum::DroneWorker;
    City* city = nullptr;
    // A city on land is tried first and a floating one only when that is not possible. If neither
    // is allowed, city stays null and the order is Invalid.
    if (unit.CanBuildCity(nullptr)) {
      city = world->PlaceCity(owner, drone ? 4 : 1, owner.GetNextCityName(), cell->xPos, cell->zPos,
                              CityManageEnum::Balanced, false);
      if (city) world->NewTerritory(*city);
    } else if (unit.CanBuildFloatingCity(nullptr)) {
      city = world->PlaceFloatingCity(owner, 4, owner.GetNextCityName(), cell->xPos, cell->zPos, false);
      const GameData* rules = GameData::instance.get();
      // A floating city starts with these two buildings. One that has no record in the rules is
      // skipped and the city is kept.
      if (city && rules)
        for (BuildingTypeEnum b : {BuildingTypeEnum::AutonomousCenterLevel1, BuildingTypeEnum::AutonomousFactoryLevel1})
          if (const BuildingType* record = rules->GetBuildingType(b)) city->AddBuilding(*record, false);
    }
    // The founding unit is given up only once the city exists, so a failed founding does not cost
    // the unit.
    if (!city) return false;
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RemoveUnitToCheck(unit);
    if (UnitSelectionSlot* selection = UnitSelectionSlot::Instance()) selection->UnSelectUnit();
    world->DestroyUnit(unit, false);
    if (UIEndOfTurn* button = EndOfTurnButton()) {
      // The new city joins the decisions still to take this turn; Decided removes it again once
      // something is being built.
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
    // Handles whose city is gone are swept out in the same pass, so the button does not stop at a
    // city that no longer exists.
    std::erase_if(button->citiesToCheck, [&](const auto& h) { return !h || h.Get() == &city; });
    button->RequestRefresh(false);
  }
}

// As with units, a city without an owner is not the user's, even when there is no user player.
bool UserCity(const City& city) { return city.player && city.player == UserPlayer(); }

}  // namespace

// The city itself judges whether the building is possible, and that answer is asked for again at
// the moment of the order, so a choice that has become outdated since the list was shown is
// Invalid. Only then does the city leave the decisions still to take.
OrderOutcome Build(City& city, const BuildingType& building) {
  return Give([&] {
    if (!UserCity(city) || !city.CanConstructBuilding(building)) return false;
    city.StartConstruction(building);
    Decided(city);
    return true;
  });
}

// The same path as for a building, with the city's own test for units.
OrderOutcome Build(City& city, const UnitType& unit) {
  return Give([&] {
    if (!UserCity(city) || !city.CanConstructUnit(unit)) return false;
    city.StartConstruction(unit);
    Decided(city);
    return true;
  });
}

OrderOutcome Rename(City& city, const std::string& name) {
  return Give([&] {
    // An empty name or the present one is Invalid, so nothing is sent for a change that is none.
    if (!UserCity(city) || name.empty() || name == city.cityName) return false;
    city.SetCityName(name);
    SendCity(city);
    return true;
  });
}

OrderOutcome Manage(City& city, CityManageEnum manage) {
  return Give([&] {
    if (!UserCity(city)) return false;
    // SetManage picks the worked cells again and sends the city, so no SendCity follows here.
    city.SetManage(manage);
    return true;
  });
}

OrderOutcome Sell(City& city, const BuildingType& building) {
  return Give([&] {
    if (!UserCity(city) || !city.HasBuilding(building.type)) return false;
    city.RemoveBuilding(building, false);
    return true;
  });
}

OrderOutcome Raze(City& city) {
  return Give([&] {
    HexWorld* world = HexWorld::Instance();
    const GameData* rules = GameData::instance.get();
    // The settler's record is fetched before anything is destroyed: without it the city would be
    // lost and nothing put in its place.
    const UnitType* settler = rules ? rules->GetUnitType(UnitTypeEnum::Settler) : nullptr;
    Hex::HexCell* centre = city.location.Get();
    if (!world || !settler || !centre || !UserCity(city) || city.isFloating) return false;
    // Owner and position are taken while the city still stands, because after DestroyCity it can
    // no longer be asked for them.
    Player& owner = *city.player;
    const int column = centre->xPos, row = centre->zPos;
    world->DestroyCity(city, false);
    world->PlaceUnit(*settler, column, row, owner, std::nullopt, false);
    return true;
  });
}

OrderOutcome Buy(City& city, const UnitType& unit) {
  return Give([&] {
    HexWorld* world = HexWorld::Instance();
    Hex::HexCell* centre = city.location.Get();
    // One purchase for a city until hasBought is cleared again; the flag is set at the end, for a
    // spy as well as for a unit.
    if (!world || !centre || !UserCity(city) || city.hasBought || !city.CanConstructUnit(unit)) return false;
    Player& owner = *city.player;
    // Multiplied in 64 bits so a large cost cannot overflow. A cost of 50 at a ratio of 4 would be
    // 200. Once the price is known to be no more than the owner's gold, an int, the cast back
    // below loses nothing.
    const long long price = static_cast<long long>(unit.constructionCost) * Global::constructCostRatio;
    if (price < 0 || owner.gold < price) return false;
    owner.gold -= static_cast<int>(price);
    owner.ShowsChanged();
    // A spy does not stand on the map as a unit does: it is placed with the city and shown in the
    // list of spies, while any other purchase appears on the centre cell and is selected.
    if (unit.type == UnitTypeEnum::Spy) {
      world->PlaceSpy(city, owner, std::nullopt, false);
      if (SpiesListSlot* spies = SpiesListSlot::Instance()) spies->Show();
    } else if (Unit* placed = world->PlaceUnit(unit, centre->xPos, centre->zPos, owner, std::nullopt, false)) {
      if (UnitSelectionSlot* selection = UnitSelectionSlot::Instance()) selection->SelectUnit(*placed);
    }
    city.hasBought = true;
    return true;
  });
}

OrderOutcome WorkCell(City& city, Hex::HexCell& cell) {
  return Give([&] {
    // The user picks cells by hand only under Custom; under any other setting the city chooses
    // them itself. A floating city has none to pick.
    if (!UserCity(city) || city.isFloating || city.manage != CityManageEnum::Custom) return false;
    if (cell.territory.Get() != &city || cell.city) return false;  // the centre is always worked
    // The order is a switch: a cell already worked is released, any other is added if there is
    // room. A city of size 3 holds four entries with its centre, so three can be chosen, and a
    // fourth is Invalid until one is released.
    auto worked = std::ranges::find_if(city.workingTerritory, [&](const auto& h) { return h.Get() == &cell; });
    if (worked != city.workingTerritory.end()) {
      city.workingTerritory.erase(worked);
    } else {
      // The centre counts among the size + 1 cells a city works.
      if (static_cast<long long>(city.workingTerritory.size()) >= static_cast<long long>(city.size) + 1) return false;
      city.workingTerritory.emplace_back(cell);
    }
    // The yields are reckoned again before the city is sent, so its record carries numbers that
    // match the new cells.
    city.UpdateNumbers();
    // The worked cells travel with the city's record; the others would not see them else.
    SendCity(city);
    return true;
  });
}

// Each step beyond the first costs 40 at full price: distance 3 gives (100 * 80 + 80) / 100 =
// 80.8, so 80. A cell next to the centre gives 0.8 and so costs 0. The reductions are taken from
// the base one after the other, not multiplied: with both it is 100 - 50 - 25 = 25, and distance 3
// costs 20.
int CellPrice(int distance, bool discount50, bool angkorWat) {
  float base = discount50 ? 50.0f : 100.0f;
  if (angkorWat) base -= 25.0f;
  // Single precision, truncated toward zero: the price as it has always been reckoned.
  const float price = (base * (40.0f * static_cast<float>(distance) - 40.0f) + 80.0f) / 100.0f;
  return static_cast<int>(price);
}

int CellPrice(const City& city, const Hex::HexCell& cell) {
  const Hex::HexCell* centre = city.location.Get();
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  // The 0 here is not an offer of a free cell: CanBuyCell is false for the same two reasons, and
  // BuyCell asks it before the price.
  if (!centre || !grid) return 0;
  const bool discount = city.player && std::ranges::any_of(city.player->abilities, [](const auto& a) {
                          return a && a->ability == CivilizationAbilityEnum::DiscountTile50;
                        });
  return CellPrice(grid->Distance(centre->coordinates, cell.coordinates), discount,
                   city.HasBuilding(BuildingTypeEnum::AngkorWat));
}

// A cell can be bought when it is nobody's territory, lies at most 5 from the centre and touches a
// cell the city already holds, so the territory grows without gaps. At distance 5 the full price
// is 160.
bool CanBuyCell(const City& city, const Hex::HexCell& cell) {
  const Hex::HexCell* centre = city.location.Get();
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!centre || !grid || cell.territory || grid->Distance(centre->coordinates, cell.coordinates) > 5) return false;
  return std::ranges::any_of(cell.neighbors, [&](const Hex::HexCell* n) { return n && n->territory.Get() == &city; });
}

// Only a floating city with a CityJet moves, and one order takes it no further than a neighbouring
// cell of deep ocean that holds neither a city nor a unit. An empty result means it cannot move
// now.
std::vector<Hex::HexCell*> CityMoveCells(const City& city) {
  std::vector<Hex::HexCell*> cells;
  const Hex::HexCell* centre = city.location.Get();
  // A move under way or none left this turn: nowhere to go until the next one.
  if (!centre || !city.isFloating || !city.HasBuilding(BuildingTypeEnum::CityJet) || city.isMoving ||
      city.movePoints <= 0)
    return cells;
  for (Hex::HexCell* n : centre->neighbors)
    if (n && n->biome == Hex::HexBiomeEnum::DeepOcean && !n->city && n->units.empty()) cells.push_back(n);
  return cells;
}

OrderOutcome MoveCity(City& city, Hex::HexCell& cell) {
  return Give([&] {
    // The list is worked out again at the moment of the order, so a cell that has been taken since
    // it was offered is Invalid.
    const std::vector<Hex::HexCell*> cells = CityMoveCells(city);
    if (!UserCity(city) || std::ranges::find(cells, &cell) == cells.end()) return false;
    return city.MoveToHex(cell, 1, false);
  });
}

OrderOutcome BuyCell(City& city, Hex::HexCell& cell) {
  return Give([&] {
    HexWorld* world = HexWorld::Instance();
    if (!world || !UserCity(city) || city.isFloating || !CanBuyCell(city, cell)) return false;
    Player& owner = *city.player;
    const int price = CellPrice(city, cell);
    if (price < 0 || owner.gold < price) return false;
    owner.gold -= price;
    owner.ShowsChanged();
    // Ownership is kept on both sides, in the cell's territory and in the city's list, and the two
    // must change together. CanBuyCell and WorkCell read the cell's side. The map's borders are
    // updated only after both are set.
    cell.SetTerritory(&city);
    city.territory.emplace_back(cell);
    if (CityWorldSlot* cities = CityWorldSlot::Instance()) cities->UpdateTerritory(city);
    world->SetVisibility(&cell, owner, true);
    // Under Custom the user's own choice of worked cells is left as it is, and the new cell can be
    // added later through WorkCell. Under the other settings the city may choose the new cell at
    // once.
    if (city.manage != CityManageEnum::Custom) {
      city.SetManage(city.manage);  // chooses the worked cells again and sends the city
    } else {
      city.UpdateNumbers();
      // The territory travels with the city's record; the others would not see it else.
      SendCity(city);
    }
    return true;
  });
}

namespace {

// A route counts as empty only when neither side sends anything, so a gift in one direction is a
// valid route.
bool RouteIsEmpty(const TradeRoute& route) {
  for (const TradeCity* side : {&route.fromCity, &route.withCity})
    if (side->food > 0 || side->production > 0 || side->gold > 0 || !side->resources.empty()) return false;
  return true;
}

// Each side sends at most kTradeMostPerTurn of a yield and no more than its city makes.
bool WithinMeans(const TradeCity& side) {
  const City* city = side.city.Get();
  if (!city) return false;
  // Sending nothing is allowed even when the city makes less than nothing: with gold at -3 a share
  // of 0 passes and a share of 1 does not.
  for (auto [sent, made] : {std::pair{side.food, city->food}, std::pair{side.production, city->production},
                            std::pair{side.gold, city->gold}})
    if (sent < 0 || sent > kTradeMostPerTurn || (sent > 0 && sent > made)) return false;
  return true;
}

// Used when an offer goes out to another player of a network party, so the user's turn does not
// run out while he waits for the answer.
void PauseTurnTimer() {
  if (UIEndOfTurn* button = EndOfTurnButton()) button->PauseTimer();
}

// The carrier leaves the map and the units still to order; the route joins both cities.
void MakeRoute(const std::shared_ptr<TradeRoute>& route) {
  HexWorld* world = HexWorld::Instance();
  if (!world) return;
  // The carrier is taken out of the button's list and the selection before the world takes over
  // the route. The selection is dropped only for the user's own carrier, since an accepted offer
  // can come from another player's.
  if (Unit* carrier = route->unit.Get()) {
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RemoveUnitToCheck(*carrier);
    if (carrier->player == UserPlayer())
      if (UnitSelectionSlot* selection = UnitSelectionSlot::Instance()) selection->UnSelectUnit();
  }
  world->AddTradeRoute(route);
  if (UIEndOfTurn* button = EndOfTurnButton()) button->RequestRefresh(false);
}

PartyModeEnum Mode() {
  const Party* party = CurrentParty();
  // Without a party the game counts as Standalone, so Trade does not look for a second person at
  // this machine.
  return party ? party->mode : PartyModeEnum::Standalone;
}

}  // namespace

int TradeReach(const Unit& carrier) {
  return carrier.type && carrier.type->type == UnitTypeEnum::Caravan ? 20 : 30;
}

// Tells whether the carrier can open a route from origin to city. The user's own cities qualify as
// well as those of anyone he is not at war with. The distance is measured from where the carrier
// stands; Trade separately requires that to be the origin's own cell.
bool IsTradePartner(const Unit& carrier, const City& origin, const City& city) {
  const Player* user = UserPlayer();
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  const Hex::HexCell* at = carrier.Location();
  const Hex::HexCell* there = city.location.Get();
  if (!user || !grid || !at || !there || &city == &origin || !city.player) return false;
  // Steps as the rings around the carrier count them, across the east-west seam too.
  if (at->coordinates.StepsTo(there->coordinates, grid->Wrap()) > TradeReach(carrier)) return false;
  if (city.player != user && RelationOf(*user, city.player) == DiplomacyTypeEnum::War) return false;
  // A route joins two cities whichever of them opened it, so one from A to B also rules out one
  // from B to A.
  for (const auto& r : origin.tradeRoutes) {
    if (!r) continue;
    const City* f = r->fromCity.city.Get();
    const City* w = r->withCity.city.Get();
    if ((f == &origin && w == &city) || (f == &city && w == &origin)) return false;
  }
  return true;
}

OrderOutcome Trade(const std::shared_ptr<TradeRoute>& route, OfferAnswer* answer) {
  // Set first, so an order that is Refused or Invalid leaves None and not an answer from an
  // earlier call.
  if (answer) *answer = OfferAnswer::None;
  return Give([&] {
    HexWorld* world = HexWorld::Instance();
    Unit* carrier = route ? route->unit.Get() : nullptr;
    City* from = route ? route->fromCity.city.Get() : nullptr;
    City* with = route ? route->withCity.city.Get() : nullptr;
    if (!world || !carrier || !OwnedByUser(*carrier) || !from || !with || from->player != carrier->player) return false;
    // The carrier must stand on the centre of the city it trades for. IsTradePartner also makes
    // sure that the other city has an owner, which the code below relies on.
    if (carrier->Location() != from->location.Get() || !IsTradePartner(*carrier, *from, *with) || RouteIsEmpty(*route))
      return false;
    if (!WithinMeans(route->fromCity) || !WithinMeans(route->withCity)) return false;
    Player* partner = with->player;
    // Who owns the other city decides what happens. The user's own city is joined at once, and a
    // computer player answers at once. In a network party the offer is only sent, and for a person
    // at the same machine it is only reported, so in both cases no route exists yet.
    OfferAnswer outcome = OfferAnswer::Accepted;
    if (partner == carrier->player) {
      MakeRoute(route);
    } else if (IsNetworkParty()) {
      if (TurnProtocolSlot* net = TurnProtocolSlot::Instance()) net->SendTradeOffer(*route);
      PauseTurnTimer();
      outcome = OfferAnswer::Sent;
    } else if (Mode() == PartyModeEnum::LocalMultiplayer && partner->control == PlayerControlEnum::Human) {
      outcome = OfferAnswer::ForHumanHere;
    } else if (AI::ReceiveTradeRouteOffer(*partner, *route)) {
      MakeRoute(route);
    } else {
      outcome = OfferAnswer::Rejected;
    }
    // A rejected offer still ends as Done, because the order was carried out; the caller learns
    // the result from answer.
    if (answer) *answer = outcome;
    return true;
  });
}

OrderOutcome AnswerTrade(const std::shared_ptr<TradeRoute>& route, bool accept) {
  return Give([&] {
    const City* with = route ? route->withCity.city.Get() : nullptr;
    if (!route || !route->fromCity.city || !with || !with->player) return false;
    // Answered by a person for one of his cities, once.
    if (with->player->control != PlayerControlEnum::Human) return false;
    // A route already held by the receiving city has been accepted before, so a second answer
    // cannot add it again.
    if (std::find(with->tradeRoutes.begin(), with->tradeRoutes.end(), route) != with->tradeRoutes.end()) return false;
    // In a network party only the answer is sent, and no route is made here. Locally a yes makes
    // the route, and a no needs no change at all.
    if (IsNetworkParty()) {
      if (TurnProtocolSlot* net = TurnProtocolSlot::Instance()) net->SendTradeResult(*route, accept);
    } else if (accept) {
      MakeRoute(route);
    }
    return true;
  });
}

// These conditions match those OfferRefusal turns into a text. If one is changed, the other has to
// follow, or an offer could fail without a fitting reason being shown.
OrderOutcome Offer(DiplomacyProposition& proposition, OfferAnswer* answer) {
  if (answer) *answer = OfferAnswer::None;
  return Give([&] {
    HexWorld* world = HexWorld::Instance();
    Player* from = proposition.fromPlayer.get();
    Player* to = proposition.toPlayer.get();
    if (!world || !from || !to || from == to || from != UserPlayer()) return false;
    // Nobody gives what he does not have.
    if (proposition.fromPlayerGold < 0 || proposition.fromPlayerGold > from->gold || proposition.toPlayerGold < 0 ||
        proposition.toPlayerGold > to->gold)
      return false;
    // A null technology means that side gives none. A named one must be known to the side that
    // gives it.
    if ((proposition.fromPlayerTech && !from->KnowsTechnology(proposition.fromPlayerTech->type)) ||
        (proposition.toPlayerTech && !to->KnowsTechnology(proposition.toPlayerTech->type)))
      return false;
    OfferAnswer outcome = OfferAnswer::Sent;
    if (IsNetworkParty()) {
      world->SendDiplomacyOffer(proposition);
      PauseTurnTimer();
    } else if (to->control == PlayerControlEnum::Human) {
      outcome = OfferAnswer::ForHumanHere;
    } else {
      // The computer player writes its answer into the proposition. The comparison with true also
      // treats an answer left unset as a refusal.
      AI::ReceiveDiplomacyProposition(*to, proposition);
      if (proposition.isAccepted == true) {
        world->AcceptDiplomacyProposition(proposition);
        outcome = OfferAnswer::Accepted;
      } else {
        // A refusal costs one point of affinity in the user's relation with that player, so
        // repeated offers wear it down.
        if (const std::shared_ptr<Diplomacy> d = from->GetDiplomacy(*to)) d->affinity -= 1;
        outcome = OfferAnswer::Rejected;
      }
    }
    if (answer) *answer = outcome;
    return true;
  });
}

OrderOutcome AnswerOffer(DiplomacyProposition& proposition, bool accept) {
  // The end of a turn holds the input lock while its computer players wait for this.
  if (Busy().fighting) return OrderOutcome::Refused;
  HexWorld* world = HexWorld::Instance();
  // isAccepted has a value once an answer is given, true or false, so a proposition can be
  // answered only once, and only for a player controlled by a person.
  if (!world || !proposition.fromPlayer || !proposition.toPlayer || proposition.isAccepted.has_value() ||
      proposition.toPlayer->control != PlayerControlEnum::Human)
    return OrderOutcome::Invalid;
  // Stored before sending, because the proposition itself carries the answer to the others.
  proposition.isAccepted = accept;
  if (IsNetworkParty()) {
    if (TurnProtocolSlot* net = TurnProtocolSlot::Instance()) net->SendDiplomacyResult(proposition);
    // War and alliance concern everyone, so they are announced as well. Other agreements, and a
    // refusal, stay between the two players.
    if (accept && (proposition.diplomacy == DiplomacyTypeEnum::War || proposition.diplomacy == DiplomacyTypeEnum::Ally))
      world->SendNotification(
          proposition.diplomacy == DiplomacyTypeEnum::War ? NotificationTypeEnum::War : NotificationTypeEnum::Ally,
          nullptr, proposition.fromPlayer.get(), proposition.toPlayer.get(), BuildingTypeEnum::None,
          TechnologyTypeEnum::None, UnitTypeEnum::None);
  } else if (accept) {
    world->AcceptDiplomacyProposition(proposition);
  }
  return OrderOutcome::Done;
}

// Does not ask Busy, so an exchange can also be closed while a turn is ending. Outside a network
// party there is nobody to tell, and the order is Invalid.
OrderOutcome EndExchange() {
  if (!IsNetworkParty()) return OrderOutcome::Invalid;
  if (TurnProtocolSlot* net = TurnProtocolSlot::Instance()) net->SendDiplomacyEnd();
  return OrderOutcome::Done;
}

OrderOutcome Research(const TechnologyType& tech) {
  return Give([&] {
    Player* user = UserPlayer();
    if (!user) return false;
    const std::vector<const TechnologyType*> open = user->GetTechnologiesToResearch();
    // Compared by address, so tech must be the very record the player's list points to; an equal
    // copy would be Invalid.
    if (std::find(open.begin(), open.end(), &tech) == open.end()) return false;
    user->StartResearch(tech);
    if (IsNetworkParty())
      if (MapProtocolSlot* net = MapProtocolSlot::Instance()) net->UpdatePlayer(*user);
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RequestRefresh(false);
    return true;
  });
}

bool SpyOrderAccepted(const Spy& spy, SpyActionEnum order) {
  // A spy still counting down turns takes no new order until the count has run out.
  if (spy.nbTurnsLeft > 0) return false;
  // The range relies on DefendCity being the last action: one added after it in the enumeration
  // would be rejected here.
  if (ToInt(order) < 0 || ToInt(order) > ToInt(SpyActionEnum::DefendCity)) return false;
  const City* at = spy.city.Get();
  const bool inOwnCity = at && at->player && at->player == spy.player;
  // In a city of its own side a spy can only defend or move on. Anywhere else, or with no city at
  // all, every action in the range is accepted.
  return !inOwnCity || order == SpyActionEnum::DefendCity || order == SpyActionEnum::MoveToCity;
}

OrderOutcome SpyOrder(Spy& spy, SpyActionEnum order, City* target) {
  return Give([&] {
    if (!spy.player || spy.player != UserPlayer() || !SpyOrderAccepted(spy, order)) return false;
    if (order == SpyActionEnum::MoveToCity && (!target || target == spy.city.Get())) return false;
    // The target is passed on only for a move, so a city given along with another action has no
    // effect.
    spy.ChangeAction(order, order == SpyActionEnum::MoveToCity ? target : nullptr);
    return true;
  });
}

// Removing a building must not leave the others short of energy. With two producers of 5 and a
// need of 6, taking one leaves 5 and is not allowed; with a need of 5 it is. A building that
// produces nothing can go at any time, even when energy is already short.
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
  return Give([&] {
    Player* user = UserPlayer();
    if (!user || !MoonBuildingRemovable(*user, slot)) return false;
    const auto i = static_cast<std::size_t>(slot);
    // The record is kept before the slot is emptied, because its type still decides whether an
    // extractor has to leave the map. Both tables use the same slot number.
    const BuildingType* building = user->moonBuildings[i];
    user->moonBuildings[i] = nullptr;
    if (IsNetworkParty())
      if (MapProtocolSlot* net = MapProtocolSlot::Instance()) net->UpdatePlayer(*user);
    if (building->type == BuildingTypeEnum::ResourceExtractor)
      if (Hex::HexCell* cell = user->resourcesExtractors[i].Get()) SceneSlots::RemoveResourcesExtractor(*cell);
    // The slot's next building starts without an extractor on the map.
    user->resourcesExtractors[i] = {};
    return true;
  });
}

// Since this too goes through Give, a second press while the turn is already ending is Refused and
// does not start another one.
OrderOutcome EndTurn() {
  return Give([] {
    UIEndOfTurn* button = EndOfTurnButton();
    if (!button) return false;
    button->DoEndOfTurn();
    return true;
  });
}

OrderOutcome LaunchSpaceRocket() {
  return Give([] {
    HexWorld* world = HexWorld::Instance();
    if (!world) return false;
    world->LaunchSpaceRocket();
    return true;
  });
}

namespace {

void SendUser(const Player& user) {
  if (!IsNetworkParty()) return;
  if (MapProtocolSlot* net = MapProtocolSlot::Instance()) net->UpdatePlayer(user);
}

// Checked before a slot is cast to an unsigned index, where a negative number would become a huge
// one.
bool MoonSlot(int slot) { return slot >= 0 && slot < Player::kMoonSlots; }

}  // namespace

OrderOutcome LaunchOrbitalStrike(int slot, const std::vector<Hex::HexCell*>& zone) {
  return Give([&] {
    Player* user = UserPlayer();
    CombatSystem* combat = CombatSystem::Instance();
    if (!user || !combat || !MoonSlot(slot) || zone.empty()) return false;
    const BuildingType* launcher = user->moonBuildings[static_cast<std::size_t>(slot)];
    // The slot must hold a launcher, and one cell of a player not at war with the user is enough
    // to stop the whole strike.
    if (!launcher || launcher->type != BuildingTypeEnum::SpaceRocketLauncher || !ZoneAtWar(*user, zone)) return false;
    // The launcher is used up by the strike: its slot is emptied, sent and taken off the list
    // before the attack begins, so one launcher gives one strike.
    user->moonBuildings[static_cast<std::size_t>(slot)] = nullptr;
    SendUser(*user);
    if (MoonBuildingListSlot* list = MoonBuildingListSlot::Instance()) list->RemoveBuilding(slot);
    combat->SpaceAttack(*user, WeaponTypeEnum::SpaceRocket, zone, static_cast<int>(zone.size()), 150);
    return true;
  });
}

OrderOutcome PlaceResourceExtractor(int slot, Hex::HexCell& cell) {
  return Give([&] {
    Player* user = UserPlayer();
    HexWorld* world = HexWorld::Instance();
    // A cell that already has an extractor is Invalid, including the one this slot holds now.
    if (!user || !world || !MoonSlot(slot) || world->resourcesExtractors.contains(&cell)) return false;
    auto& held = user->resourcesExtractors[static_cast<std::size_t>(slot)];
    // A slot has at most one extractor on the map, so the earlier one is taken away before the new
    // cell is recorded; afterwards its position would be lost.
    if (Hex::HexCell* old = held.Get()) world->RemoveResourcesExtractor(*old);
    world->PlaceResourcesExtractor(cell);
    held = &cell;
    SendUser(*user);
    return true;
  });
}

// ---- the unit panels' orders ----

namespace {

bool HasUniqueBuilding(const Player* player, BuildingTypeEnum building) {
  return player && std::ranges::any_of(player->uniqueBuildings,
                                       [&](const BuildingType* b) { return b && b->type == building; });
}

// The unit's order is given but it stays in the player's hands: it leaves the units still
// to order and the end-of-turn button moves on.
void Ordered(Unit& unit) {
  // Unlike Completed, this leaves the selection alone, so the player can go on with the unit.
  if (UIEndOfTurn* button = EndOfTurnButton()) {
    button->RemoveUnitToCheck(unit);
    button->RequestRefresh(false);
  }
}

}  // namespace

// Tells whether a unit can take part at all: the user's own, below the largest army size, not
// civilian and neither of the two nuclear weapons. Whether two such units fit together is for
// MayMerge.
bool MayJoinArmy(const Unit& unit, const Player& user) {
  if (unit.player != &user || unit.armySize >= user.maxArmySize || !unit.type) return false;
  return unit.type->category != UnitCategoryEnum::Civilian && unit.type->type != UnitTypeEnum::AtomicBomb &&
         unit.type->type != UnitTypeEnum::NuclearMissile;
}

// Both must share the same type record, and their sizes together must stay within the limit. With
// a limit of 3, sizes 2 and 1 merge while 2 and 2 do not, although each alone passes MayJoinArmy.
bool MayMerge(const Unit& left, const Unit& right) {
  return &left != &right && left.type && left.type == right.type && left.player &&
         left.armySize + right.armySize <= left.player->maxArmySize;
}

OrderOutcome CreateArmy(Unit& left, Unit& right) {
  return Give([&] {
    HexWorld* world = HexWorld::Instance();
    const Player* user = UserPlayer();
    if (!world || !user || left.IsDestroyed() || right.IsDestroyed() || left.isMoving || right.isMoving) return false;
    if (!MayJoinArmy(left, *user) || !MayJoinArmy(right, *user) || !MayMerge(left, right)) return false;
    // The two must stand on the same cell, and the first test keeps two units without a cell from
    // passing as equal.
    if (!left.Location() || left.Location() != right.Location()) return false;
    world->CreateArmy(left, right);
    Ordered(left);
    return true;
  });
}

OrderOutcome Promote(Unit& unit, const UnitPromotion& promotion) {
  return Give([&] {
    if (unit.IsDestroyed() || !OwnedByUser(unit) || !unit.CanPromote()) return false;
    const auto offered = unit.GetAvailablePromotions();
    // The promotion must be one of the records offered to this unit now, compared by address.
    if (std::ranges::find(offered, &promotion) == offered.end()) return false;
    unit.AddPromotion(promotion);
    // A promotion also restores the unit fully. This comes after AddPromotion, so that any hit
    // points the promotion adds are included, and before SendUnit, so the others receive both
    // changes.
    unit.SetCurrentHitPoints(unit.HitPoints());
    SendUnit(unit);
    Ordered(unit);
    return true;
  });
}

OrderOutcome Upgrade(Unit& unit, const UnitType& toType) {
  return Give([&] {
    HexWorld* world = HexWorld::Instance();
    // CanUpgrade names the one type open to the unit now, so a toType chosen earlier that no
    // longer matches is Invalid.
    if (!world || unit.IsDestroyed() || unit.isMoving || !OwnedByUser(unit) || unit.CanUpgrade() != &toType)
      return false;
    if (UnitSelectionSlot* selection = UnitSelectionSlot::Instance()) selection->UnSelectUnit();
    world->UpgradeUnit(unit, toType, false);
    Ordered(unit);
    return true;
  });
}

// Three turns for a modern worker, one for a drone and six for any other unit. ChichenItza takes
// one off, giving 2, 1 and 5: the drone would reach 0 but is held at 1.
int ImprovementTime(const Unit& unit) {
  const UnitTypeEnum kind = unit.type ? unit.type->type : UnitTypeEnum::None;
  int turns = kind == UnitTypeEnum::ModernWorker ? 3 : kind == UnitTypeEnum::DroneWorker ? 1 : 6;
  if (HasUniqueBuilding(unit.player, BuildingTypeEnum::ChichenItza)) --turns;
  return std::max(turns, 1);
}

OrderOutcome Improve(Unit& unit, const TerrainImprovementType* improvement, const UrbanImprovementType* road) {
  return Give([&] {
    // Exactly one of the two must be given; both or neither is Invalid.
    if ((improvement == nullptr) == (road == nullptr)) return false;
    if (unit.IsDestroyed() || !OwnedByUser(unit) || !unit.Location()) return false;
    // The chooser shows copies with the resource's bonuses; the work keeps the catalogue's
    // record, which outlives the chooser and is what the cell gets.
    const GameData* rules = GameData::instance.get();
    if (improvement) improvement = rules ? rules->GetTerrainImprovementType(improvement->type) : nullptr;
    if (road) road = rules ? rules->GetUrbanImprovementType(road->type) : nullptr;
    if (!improvement && !road) return false;
    const bool improving = unit.currentAction == UnitActionEnum::Improve;
    // Compared by type and not by address, so the same work is recognised even when the unit holds
    // a different copy of the record.
    const bool same = improving && (improvement ? unit.currentImprovement && unit.currentImprovement->type == improvement->type
                                                : unit.currentUrban && unit.currentUrban->type == road->type);
    // The work already under way keeps its progress; any other replaces it at the full time.
    if (!same) {
      if (!improving) unit.Improve();
      // Both fields are written, one of them with null, so a road replaces a terrain improvement
      // and the other way round, and the unit never keeps two works.
      unit.currentImprovement = improvement;
      unit.currentUrban = road;
      unit.improvementTime = ImprovementTime(unit);
      SendUnit(unit);
    }
    if (UnitSelectionSlot* selection = UnitSelectionSlot::Instance()) selection->UnSelectUnit();
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RequestRefresh(false);
    return true;
  });
}

OrderOutcome Terraform(Unit& unit, Hex::HexBiomeEnum target, int turns) {
  return Give([&] {
    if (unit.IsDestroyed() || !OwnedByUser(unit) || !unit.CanTerraform(unit.Location()) || turns < 1) return false;
    // Asking again for the same target is Done but changes nothing, so the turns already worked
    // are kept. Another target starts over with the full number of turns given by the caller.
    if (unit.currentAction == UnitActionEnum::Terraform && unit.currentTerraforming == target) return true;
    unit.SetCurrentAction(UnitActionEnum::Terraform);
    unit.currentTerraforming = target;
    unit.improvementTime = turns;
    if (UIEndOfTurn* button = EndOfTurnButton()) button->RequestRefresh(false);
    return true;
  });
}

}  // namespace Orders

}  // namespace Kelvarin::Game
