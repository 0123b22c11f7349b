#pragma once
// What the city screens show, worked out from the model without any widget: the info
// lines of a city, the state of each production row, the happiness gauge, the gold
// breakdown, the price of a cell, a cell's yield icons, the trade routes and spies of a
// city, the cleaning of a typed name and the previous/next city. The screens only place
// these.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Hex {
class HexCell;
class HexGrid;
}  // namespace Kelvarin::Hex

namespace Kelvarin::Game {
class City;
class GameData;
class Player;
struct BuildingType;
struct UnitType;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI::CityTexts {

// A number of turns: "~" for -1 (or, with `anyNegative`, for every negative value).
std::string Turns(int turns, bool anyNegative = false);

// The info panel of a city.
struct CityInfo {
  std::string name, size, food, production, search, culture, gold, hp, shield;
  std::string growthTurns, expansionTurns;
  std::string construction, constructionTurns;
};
CityInfo Info(const Game::City& city);

// What the city builds, as the list row shows it: the name and the turns ("~" for none).
std::string ConstructionName(const Game::City& city);
std::string ConstructionTurns(const Game::City& city);

// The catalogue's building and unit types in the order the production list shows them:
// by category, then cost; the spy type left out in a party without spies.
std::vector<const Game::BuildingType*> SortedBuildings(const Game::GameData& rules);
std::vector<const Game::UnitType*> SortedUnits(const Game::GameData& rules, bool noSpy);

// Why a row is hidden or disabled.
enum class RowRefusal {
  None,
  AlreadyBuilt,     // the city owns the building
  NotAvailable,     // the owner has not unlocked it
  FloatingOnly,     // a floating city's building in a land city
  NoCaravanAfloat,  // caravans are not built in a floating city
  Obsolete,         // the owner has made the unit obsolete (and obsolete units are hidden)
  CannotBuild,      // listed, but the city does not meet its requirements: disabled
  NotInThisMode,    // the list's mode does not list this kind of row
  NotOwned,         // home mode: the city does not own the building
  Unique,           // home mode: a unique building cannot be demolished: disabled
  ShortOfGold,      // buy mode: the owner has less gold than the price: disabled
};
const char* RefusalName(RowRefusal why);

struct RowState {
  bool shown = false;
  bool enabled = false;
  std::string time;  // the turns, or the gold price in buy mode
  bool goldIcon = false;
  RowRefusal why = RowRefusal::None;
};
RowState BuildingRow(const Game::City& city, const Game::BuildingType& building, Game::UICityProductionModeEnum mode);
RowState UnitRow(const Game::City& city, const Game::UnitType& unit, Game::UICityProductionModeEnum mode,
                 bool showObsolete);

// The full definition of a building type and of a unit type, as their info popups show
// it, one "label: value" line each.
std::string BuildingInfoText(const Game::BuildingType& building);
std::string UnitInfoText(const Game::UnitType& unit);
// A building's number as the popup shows it: with "%" when it is a percent.
std::string Amount(int value, bool isPercent);

// The gold a unit costs to buy.
int BuyPrice(const Game::UnitType& unit);
// The catalogue's move points (tenths of a step) as a number of steps ("2", "1.5").
std::string MoveSteps(int tenths);

// The happiness gauge.
enum class Mood { VeryUnhappy, Unhappy, Normal, Happy, VeryHappy };
struct Gauge {
  Mood mood = Mood::Normal;
  Engine::Color arrow;
  float degrees = 0;  // the arrow's turn about the axis out of the screen
};
Gauge HappinessGauge(int happy);

// The six lines of the gold breakdown: land, buildings, trade, units' upkeep,
// buildings' upkeep, happiness.
struct CostLine {
  std::string text;
  Engine::Color colour;
};
std::array<CostLine, 6> Costs(const Game::City& city);

// A cell's four yields for a player.
struct Yields {
  int food = 0, production = 0, gold = 0, search = 0;
  bool operator==(const Yields&) const = default;
};
Yields CellYields(const Hex::HexCell& cell, const Game::Player& player);
// The icons a cell's marker shows: one per yield of 1 or more (food, production, gold,
// research), its sprite level 1 to 4 (4 for four or more) and its place across, the
// row centred on 0 with icons 4 units apart.
struct YieldIcon {
  int kind = 0;  // 0 food, 1 production, 2 gold, 3 research
  int level = 0;
  float x = 0;
  bool operator==(const YieldIcon&) const = default;
};
std::vector<YieldIcon> YieldIcons(const Yields& y);
// One short line of the yields: "2F 1P 3G 1R" (zeros left out; "-" for none).
std::string YieldLine(const Yields& y);

// The gold a cell at `distance` steps from the centre costs.
int CellPrice(int distance, bool discount50, bool angkorWat);
int CellPrice(const Game::City& city, const Hex::HexCell& cell);
// The cells the city may buy: within 5 steps of its centre, in no city's territory,
// next to one of this city's cells; in the grid's radius order.
std::vector<Hex::HexCell*> BuyCandidates(const Game::City& city, Hex::HexGrid& grid);

// A typed name as the city takes it: trimmed, apostrophes removed.
std::string CleanName(const std::string& typed);

// Previous and next among `count` cities from `current`: the first index for which
// `qualifies` holds, going on from the next (or previous) one and wrapping round to
// `current` itself; -1 when none qualifies.
int NextCity(int current, int count, const std::function<bool(int)>& qualifies);
int PrevCity(int current, int count, const std::function<bool(int)>& qualifies);

// The trade routes of a city, one line each: the partner and what each side sends.
std::vector<std::string> TradeRouteLines(const Game::City& city);
// The owner's spies standing in the city, one line each (foreign ones stay hidden).
std::vector<std::string> SpyLines(const Game::City& city);

}  // namespace Kelvarin::UI::CityTexts
