#pragma once
// Which orders the orders bar offers a unit and where its targeting orders may land,
// worked out from the model alone (the bar only places the answers).
#include <optional>
#include <vector>

#include "model/EnumTypes.h"

namespace Kelvarin::Hex {
class HexCell;
class HexGrid;
}  // namespace Kelvarin::Hex

namespace Kelvarin::Game {
class Player;
class Unit;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

// The bar's order buttons, in the bar's order. Each is named exactly like its order's
// value name; "Ok" and "Cancel" follow them.
const std::vector<Game::UnitActionEnum>& OrderButtons();

// One order button as the bar decides it for a unit: shown or not, and its pressable
// state where the bar sets one (nothing: left as it is).
struct OfferedOrder {
  bool shown = false;
  std::optional<bool> enabled;
};
OfferedOrder DecideOrder(const Game::Unit& unit, Game::UnitActionEnum order, Hex::HexGrid& grid);

// The shown orders, in the bar's order, with whether each can be pressed (an order whose
// state the bar never sets counts as pressable).
struct ShownOrder {
  Game::UnitActionEnum order;
  bool enabled;
  bool operator==(const ShownOrder&) const = default;
};
std::vector<ShownOrder> OfferedOrders(const Game::Unit& unit, Hex::HexGrid& grid);

// A cell holding an enemy the unit's player is at war with: a cell with units is judged
// by its first unit only, one without by its city.
bool HoldsEnemyAtWar(const Game::Unit& unit, const Hex::HexCell& cell);
// The cells among `cells` that hold such an enemy, each once, in the given order.
std::vector<Hex::HexCell*> EnemyCells(const Game::Unit& unit, const std::vector<Hex::HexCell*>& cells);
// Where an air transport may land: the unit player's own cities with an airport (not the
// one it stands in), then its allies' airport cities the user sees.
std::vector<Hex::HexCell*> AirTransportTargets(const Game::Unit& unit, const Game::Player* user);

}  // namespace Kelvarin::UI
