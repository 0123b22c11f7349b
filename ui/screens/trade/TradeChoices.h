#pragma once
// What the trade window offers and reads, without widgets: the partner cities a carrier
// can reach, how much of each yield a side may give, the strategic resources worth
// giving, and the route made of the choices.
#include <memory>
#include <vector>

#include "model/EnumTypes.h"
#include "world/Orders.h"

namespace Kelvarin::Game {
class City;
class TradeRoute;
class Unit;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

// The most of one yield a route may carry each turn.
inline constexpr int kTradeMaxResources = Game::Orders::kTradeMostPerTurn;

// Coal, horses, oil, uranium, iron and aluminium.
bool IsStrategicResource(Game::ResourceTypeEnum resource);

// The partner cities of a route carried from `origin` by the user's carrier, nearest
// ring first: cities the user sees within the carrier's reach that may be partners.
std::vector<Game::City*> TradeCandidates(const Game::Unit& carrier, const Game::City& origin);

// How much of a yield the city makes per turn it may give: none without a surplus.
int Offerable(int perTurn, int most = kTradeMaxResources);

// The strategic resources `giver` has that `receiver` lacks, in the giver's order.
std::vector<Game::ResourceTypeEnum> ResourcesToOffer(const Game::City& giver, const Game::City& receiver);

// What one side of a route gives per turn.
struct TradeGift {
  int food = 0, production = 0, gold = 0;
  std::vector<Game::ResourceTypeEnum> resources;
  bool Empty() const { return food <= 0 && production <= 0 && gold <= 0 && resources.empty(); }
};

// The yield goes one way: once one side gives some of it, the other gives none.
void GiveOneWay(TradeGift& moved, TradeGift& other, Game::IconTypeEnum yield);

// The route of the choices, or null when neither side gives anything.
std::shared_ptr<Game::TradeRoute> BuildTradeRoute(Game::Unit& carrier, Game::City& from, Game::City& to,
                                                  const TradeGift& fromGives, const TradeGift& toGives, int nbTurns);

}  // namespace Kelvarin::UI
