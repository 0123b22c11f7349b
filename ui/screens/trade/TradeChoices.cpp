/*
 * Finds whom a carrier can trade with and what the two cities can give, then turns the choices
 * into a route. The functions keep no state between calls: they read the map, the user's sight and
 * the cities' figures afresh. BuildTradeRoute just hands the route back; giving it as an order is
 * left to the caller.
 */
#include "ui/screens/trade/TradeChoices.h"

#include <algorithm>

#include "model/cities/City.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Player.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "world/Orders.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::UI {

using Game::ResourceTypeEnum;

bool IsStrategicResource(ResourceTypeEnum r) {
  switch (r) {
    case ResourceTypeEnum::Coal:
    case ResourceTypeEnum::Horse:
    case ResourceTypeEnum::Oil:
    case ResourceTypeEnum::Uranium:
    case ResourceTypeEnum::Iron:
    case ResourceTypeEnum::Aluminium:
      return true;
    default:
      return false;
  }
}

std::vector<Game::City*> TradeCandidates(const Game::Unit& carrier, const Game::City& origin) {
  std::vector<Game::City*> out;
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  const Game::Player* user = Game::UserPlayer();
  Hex::HexCell* at = carrier.Location();
  if (!grid || !user || !at) return out;
  const std::vector<Hex::HexCell*> cells = grid->GetCellsInRadius(at, Game::Orders::TradeReach(carrier));
  // Starts at 1 to pass over the carrier's own cell, which counts on the centre coming first in
  // the list.
  for (std::size_t i = 1; i < cells.size(); ++i) {
    const Hex::HexCell* cell = cells[i];
    // Tested before the cast, since a negative index would turn into a huge unsigned one.
    if (!cell || cell->index < 0) continue;
    const auto index = static_cast<std::size_t>(cell->index);
    // A cell beyond the end of the visibility list counts as unseen.
    if (index >= user->visibility.size() || !user->visibility[index]) continue;
    Game::City* city = cell->city.Get();
    if (city && Game::Orders::IsTradePartner(carrier, origin, *city)) out.push_back(city);
  }
  return out;
}

// With a limit of 4, a yield of 7 offers 4, a yield of 3 offers 3 and a yield of -2 offers 0.
int Offerable(int perTurn, int most) { return std::max(0, std::min(most, perTurn)); }

std::vector<ResourceTypeEnum> ResourcesToOffer(const Game::City& giver, const Game::City& receiver) {
  std::vector<ResourceTypeEnum> out;
  for (ResourceTypeEnum r : giver.resourcesAvailable) {
    // The giver's list may name a resource more than once; it is offered a single time.
    if (!IsStrategicResource(r) || std::ranges::find(out, r) != out.end()) continue;
    if (std::ranges::find(receiver.resourcesAvailable, r) == receiver.resourcesAvailable.end()) out.push_back(r);
  }
  return out;
}

// Acts when the moved side is above zero: food 2 against food 3 clears the 3, while moving back to
// 0 leaves the other side as it is.
void GiveOneWay(TradeGift& moved, TradeGift& other, Game::IconTypeEnum yield) {
  switch (yield) {
    case Game::IconTypeEnum::Food:
      if (moved.food > 0) other.food = 0;
      break;
    case Game::IconTypeEnum::Production:
      if (moved.production > 0) other.production = 0;
      break;
    case Game::IconTypeEnum::Gold:
      if (moved.gold > 0) other.gold = 0;
      break;
    default:
      break;
  }
}

std::shared_ptr<Game::TradeRoute> BuildTradeRoute(Game::Unit& carrier, Game::City& from, Game::City& to,
                                                  const TradeGift& fromGives, const TradeGift& toGives, int nbTurns) {
  if (fromGives.Empty() && toGives.Empty()) return nullptr;
  auto route = std::make_shared<Game::TradeRoute>();
  route->unit = &carrier;
  route->nbTurns = nbTurns;
  const auto fill = [](Game::TradeCity& side, Game::City& city, const TradeGift& g) {
    side.city = &city;
    // Negatives are cut to 0 here because Empty() lets them through beside a real gift: food -1
    // with gold 4 makes a route of food 0 and gold 4.
    side.food = std::max(0, g.food);
    side.production = std::max(0, g.production);
    side.gold = std::max(0, g.gold);
    side.resources = g.resources;
  };
  fill(route->fromCity, from, fromGives);
  fill(route->withCity, to, toGives);
  return route;
}

}  // namespace Kelvarin::UI
