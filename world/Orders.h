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
#include <vector>

#include "model/EnumTypes.h"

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
struct TerrainImprovementType;
struct UnitPromotion;
struct UnitType;
struct UrbanImprovementType;

// What keeps the game from taking an order now: the input lock (set for the whole of an
// end of turn, and while a network party waits for its players) and the busy flag (a
// fight, boarding or landing playing). The one reading of both that the game has.
struct GameBusy {
  bool locked = false;
  bool fighting = false;
  explicit operator bool() const { return locked || fighting; }
};
GameBusy Busy();

// Whether every foreign holder of the zone's cells (a city, or else the cell's first unit)
// belongs to a player the user is at war with; own and empty cells pass.
bool ZoneAtWar(const Player& user, const std::vector<Hex::HexCell*>& zone);

enum class OrderOutcome {
  Done,
  Refused,  // the game was busy: nothing changed
  Invalid,  // the order does not apply (no such target, no move points, ...): nothing changed
};

namespace Orders {

// ---- units ----
// Walks toward the cell as far as the move points reach; the walk is sent by the unit.
OrderOutcome Move(Unit& unit, Hex::HexCell& cell);
// Why the unit gets no path to the cell, as the translation key of the text the map
// shows: the game is busy, no move left, another player there (an enemy: attack it
// instead), closed borders, a terrain the unit cannot stand on, or no way at all.
const char* MoveRefusal(const Unit& unit, const Hex::HexCell& cell);
// A road to the cell, built by the end-of-turn processing; the unit does not move now.
OrderOutcome RoadTo(Unit& unit, Hex::HexCell& cell);
// At once to the cell, with no move points left.
OrderOutcome AirTransport(Unit& unit, Hex::HexCell& cell);
OrderOutcome Embark(Unit& unit, Unit& transport);
OrderOutcome Disembark(Unit& unit, Hex::HexCell& cell);
// Both sides must still stand: a preview left open over a fight that ended answers
// Invalid.
OrderOutcome Attack(Unit& attacker, Unit& defender);
OrderOutcome Attack(Unit& attacker, City& city);
// Nothing, Defend, Alert, Rest or Explore; the first three are sent to the others.
OrderOutcome StandingOrder(Unit& unit, UnitActionEnum action);
// The worker improves on its own from the best cell it finds; Invalid when it finds none.
// Nothing is sent: each device's end of turn carries it out.
OrderOutcome AutoImprove(Unit& unit);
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
// The city is razed and a settler of its owner stands where it stood; the world's
// operations send both.
OrderOutcome Raze(City& city);
// A unit bought outright for its price in gold, once per city and turn; it stands on the
// city's centre (a spy inside the city). The placing sends the new unit to the others.
OrderOutcome Buy(City& city, const UnitType& unit);
// In the custom focus, the citizens start or stop working a cell of the city's
// territory: never the centre, never more cells than the size allows.
OrderOutcome WorkCell(City& city, Hex::HexCell& cell);
// A cell next to the territory, bought for its price; the worked cells are chosen again
// unless the focus is custom.
OrderOutcome BuyCell(City& city, Hex::HexCell& cell);
// The gold a cell `distance` steps from a city's centre costs: 0, 40, 80, 120, 160 for one
// to five steps, halved by the owner's tile discount, a quarter less again with Angkor Wat.
int CellPrice(int distance, bool discount50, bool angkorWat);
int CellPrice(const City& city, const Hex::HexCell& cell);
// Whether the city may buy the cell: in no territory, within five steps of the centre,
// next to one of the city's own cells.
bool CanBuyCell(const City& city, const Hex::HexCell& cell);
// The cells a floating city with a jet may move to: the neighbours of its centre, in
// direction order (north-east first), that are deep ocean with no city and no unit; none
// while it moves or has no move point left.
std::vector<Hex::HexCell*> CityMoveCells(const City& city);
// The floating city moves one step to such a cell, for a move point; the move sends itself.
OrderOutcome MoveCity(City& city, Hex::HexCell& cell);

// ---- other players ----
// What became of an offer the user made to another player.
enum class OfferAnswer {
  None,          // the order was not taken
  Accepted,      // applied
  Rejected,      // nothing changed
  Sent,          // on its way to another device; the answer comes back through the replay
  ForHumanHere,  // a human on this device answers it (the window shows it to him)
};

// How far a carrier looks for a partner city: 20 steps for a caravan, 30 for the others.
int TradeReach(const Unit& carrier);
// The most of one yield a side of a route sends each turn.
inline constexpr int kTradeMostPerTurn = 4;
// Whether `city` may be the partner of a route carried from `origin` by the user's
// carrier: in reach, another city, not yet linked to the origin, the user's own or of a
// player he is not at war with.
bool IsTradePartner(const Unit& carrier, const City& origin, const City& city);

// A route of the user's carrier from the city it stands in. A route between two of the
// user's cities is made at once; a computer partner (or any partner in a Standalone
// game) answers at once; a human here is left to answer through the window; a partner
// on another device gets the offer ("C36") and the turn timer pauses. Invalid for a
// partner out of reach, an empty route, or a side sending more than kTradeMostPerTurn of
// a yield or more than its city makes.
OrderOutcome Trade(const std::shared_ptr<TradeRoute>& route, OfferAnswer* answer = nullptr);
// The answer of the user (on this device) to a route offered to one of his cities: made
// here, or sent back ("C37") in a network game.
OrderOutcome AnswerTrade(const std::shared_ptr<TradeRoute>& route, bool accept);
// The user's proposition. A computer partner answers at once (its isAccepted is set) and
// an accepted one is applied; a refused one lowers the pair's affinity. In a network game
// it is sent ("C31") and the turn timer pauses; a human here answers through the window.
// Invalid when a side is to give gold it does not have or a technology it does not know.
OrderOutcome Offer(DiplomacyProposition& proposition, OfferAnswer* answer = nullptr);
// Why Offer would not take the proposition, as a translation key (the game is busy, a
// side gives gold it does not hold or a technology it does not know); nullptr when it
// would.
const char* OfferRefusal(const DiplomacyProposition& proposition);
// The user's answer to a proposition made to him: applied here when accepted, or sent
// back ("C32", with the war or alliance notification) in a network game. Taken during the
// end of a turn too, whose computer players wait for it; not while a fight plays.
OrderOutcome AnswerOffer(DiplomacyProposition& proposition, bool accept);
// The user has read the answer to his proposition: in a network game the partner's device
// is told the exchange ended ("C33"). Nothing to do elsewhere.
OrderOutcome EndExchange();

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

// ---- the user's moon buildings, by slot ----
// The rocket launcher of the slot fires one shot at each cell of the zone and is spent.
// Invalid when a foreign city or foreign first unit in the zone belongs to a player the
// user is not at war with.
OrderOutcome LaunchOrbitalStrike(int slot, const std::vector<Hex::HexCell*>& zone);
// The slot's resource extractor moves to the cell; Invalid on a cell that has one.
OrderOutcome PlaceResourceExtractor(int slot, Hex::HexCell& cell);

// ---- the unit panels' orders ----
// Whether the unit may join an army of the user's: his own, below his army size limit,
// neither a civilian nor a nuclear weapon.
bool MayJoinArmy(const Unit& unit, const Player& user);
// Whether `right` may merge into `left`: two units of one type record whose army sizes
// together stay within the limit of the left unit's player.
bool MayMerge(const Unit& left, const Unit& right);
// The right unit joins the left one's army (the map operations send both); the left
// unit leaves the units still to order. Invalid for a pair that may not merge.
OrderOutcome CreateArmy(Unit& left, Unit& right);
// The promotion, among those the unit may take now, with the unit fully healed after it.
OrderOutcome Promote(Unit& unit, const UnitPromotion& promotion);
// The turns a worker needs for an improvement or a road: 6, 3 for a modern worker, 1 for
// a drone worker, one less with Chichen Itza, never below 1.
int ImprovementTime(const Unit& unit);
// The worker starts the terrain improvement or the road (exactly one of the two given)
// on its cell. Choosing the work it already does keeps its progress (Done, nothing sent).
OrderOutcome Improve(Unit& unit, const TerrainImprovementType* improvement, const UrbanImprovementType* road);
// The worker turns its cell into the biome over `turns`; the same target again keeps it.
// Nothing is sent: each device's end of turn carries it out. The unit stays selected.
OrderOutcome Terraform(Unit& unit, Hex::HexBiomeEnum target, int turns);

// ---- the store ----
// A donation of the product: the purchasing service answers through the store's buttons
// (thanks, or why it failed); Invalid without a store or for a product it does not sell.
OrderOutcome Donate(const std::string& productId);
// The earlier donations bought again from the platform's store, where it restores them.
OrderOutcome RestorePurchases();
enum class VideoReward { Gold, Research };
// A rewarded video for the user: watched to its end it gives `amount` of gold or research
// points, once a turn. Invalid without a store or for a negative amount.
OrderOutcome WatchVideo(VideoReward reward, int amount);

}  // namespace Orders

}  // namespace Kelvarin::Game
