#pragma once
// The one way the user's orders reach the game. Every order the interface gives (the
// map's taps, the orders bar, the city and trade screens, the end-of-turn button) comes
// through here: it is refused while the game is busy (checked once, here), applied
// through the world's map operations, sent to the other devices through the protocol
// hooks where those operations do not send it themselves, and the views it made stale
// are asked to refresh (`ViewRefresh`, once a frame).
//
// The orders act for the user; the computer players and received commands call the map
// operations directly.
#include <memory>
#include <string>

#include "model/Enums.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class City;
class DiplomacyProposition;
class Player;
class Spy;
class TradeRoute;
class Unit;
struct BuildingType;
struct TechnologyType;
struct UnitType;

// What keeps the game from taking an order now: the input lock (set for the whole of an
// end of turn, and while a network party waits for its players) and the busy flag (a
// fight, boarding or landing playing). The one reading of both that the game has.
struct GameBusy {
  bool locked = false;
  bool fighting = false;
  explicit operator bool() const { return locked || fighting; }
};
GameBusy Busy();

enum class OrderOutcome {
  Done,
  Refused,  // the game was busy: nothing changed
  Invalid,  // the order does not apply (no such target, no move points, ...): nothing changed
};

namespace Orders {

// ---- units ----
// Walks toward the cell as far as the move points reach; the walk is sent by the unit.
OrderOutcome Move(Unit& unit, Hex::HexCell& cell);
// A road to the cell, built by the end-of-turn processing; the unit does not move now.
OrderOutcome RoadTo(Unit& unit, Hex::HexCell& cell);
// At once to the cell, with no move points left.
OrderOutcome AirTransport(Unit& unit, Hex::HexCell& cell);
OrderOutcome Embark(Unit& unit, Unit& transport);
OrderOutcome Disembark(Unit& unit, Hex::HexCell& cell);
OrderOutcome Attack(Unit& attacker, Unit& defender);
OrderOutcome Attack(Unit& attacker, City& city);
// Nothing, Defend, Alert, Rest or Explore; the first three are sent to the others.
OrderOutcome StandingOrder(Unit& unit, UnitActionEnum action);
OrderOutcome Upgrade(Unit& unit, const UnitType& toType);
OrderOutcome Disband(Unit& unit);
// A city on the unit's cell (a floating one on water for a drone worker); the unit goes.
OrderOutcome FoundCity(Unit& unit);

// ---- cities ----
OrderOutcome Build(City& city, const BuildingType& building);
OrderOutcome Build(City& city, const UnitType& unit);
OrderOutcome Rename(City& city, const std::string& name);
OrderOutcome Manage(City& city, CityManageEnum manage);
OrderOutcome Sell(City& city, const BuildingType& building);

// ---- other players ----
// A route of the user's carrier between two cities.
OrderOutcome Trade(const std::shared_ptr<TradeRoute>& route);
OrderOutcome Offer(const DiplomacyProposition& proposition);

// ---- research, spies and the moon base ----
// The user's research; a technology not open to research yet (unknown requirements,
// already known) is invalid. Sent with the user's player in a network party.
OrderOutcome Research(const TechnologyType& tech);
// Whether the user's spy may take the order now: none while a mission runs, and in one
// of the user's own cities only DefendCity and MoveToCity.
bool SpyOrderAccepted(const Spy& spy, SpyActionEnum order);
// A new order for one of the user's spies; MoveToCity needs its target city. The spy
// sends itself in a network party.
OrderOutcome SpyOrder(Spy& spy, SpyActionEnum order, City* target);
// Whether the player's moon building in the slot can go: an energy building may not
// leave the base with less energy than it uses.
bool MoonBuildingRemovable(const Player& player, int slot);
// Empties the user's moon slot (its resource extractor leaves the map with it).
OrderOutcome DemolishMoonBuilding(int slot);

// ---- the turn ----
OrderOutcome EndTurn();
OrderOutcome LaunchSpaceRocket();

}  // namespace Orders

}  // namespace Kelvarin::Game
