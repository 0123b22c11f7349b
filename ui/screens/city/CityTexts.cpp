/*
 * Turns the state of a city, its buildings, units, cells, trade routes and spies into the strings,
 * colours and row states that the city screens show. The functions read the model and the rules
 * and return fresh values, changing neither. The row functions decide whether an entry is shown
 * and enabled, and why not, from the city, its player and the production mode. Prices and yields
 * come from shared functions, so a row, its gold test and its info text agree on a number. The
 * info texts at the end are built line by line, each line ending in a newline.
 */
#include "ui/screens/city/CityTexts.h"

#include <algorithm>
#include <cctype>

#include "model/cities/CellYields.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "world/Orders.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI::CityTexts {

using Engine::Color;
using Game::BuildingType;
using Game::City;
using Game::UICityProductionModeEnum;
using Game::UnitType;
using Utils::TranslationManager;

namespace {

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kWhite{1, 1, 1, 1};
const Color kYellow{1, 0.92156863f, 0.015686275f, 1}, kOrange{1, 0.5f, 0, 1}, kHappy{0.57f, 1, 0.57f, 1};

// Zero is white, so a cost line that amounts to nothing stays neutral.
Color BySign(int v) { return v > 0 ? kGreen : v < 0 ? kRed : kWhite; }

template <class T>
bool Contains(const std::vector<const T*>& list, const T& item) {
  // An entry matches by address or by type, so a record that is another copy of the same type
  // still counts. Null entries are passed over.
  return std::ranges::any_of(list, [&](const T* t) { return t == &item || (t && t->type == item.type); });
}

}  // namespace

// A count of -1 reads "~", for no known end. With `anyNegative` every count below zero does: -3
// gives "~" with it and "-3" without.
std::string Turns(int turns, bool anyNegative) {
  if (turns == -1 || (anyNegative && turns < 0)) return "~";
  return std::to_string(turns);
}

// The construction type and its pointer are checked together: a city set to Building with no
// building chosen falls through to "Nothing", as does a city that constructs neither a building
// nor a unit.
std::string ConstructionName(const City& city) {
  switch (city.constructionType) {
    case Game::ConstructTypeEnum::Building:
      if (city.buildingInConstruction) return TranslationManager::GetTranslationOrKey(city.buildingInConstruction->name);
      break;
    case Game::ConstructTypeEnum::Unit:
      if (city.unitInConstruction) return TranslationManager::GetTranslationOrKey(city.unitInConstruction->name);
      break;
    default:
      break;
  }
  return TranslationManager::GetTranslationOrKey("Nothing");
}

// Follows the same type and pointer checks as ConstructionName, so a city that reads "Nothing"
// there reads "~" here. Negative times also read "~".
std::string ConstructionTurns(const City& city) {
  if (city.constructionType == Game::ConstructTypeEnum::Building && city.buildingInConstruction)
    return Turns(city.GetRequiredTimeToConstruct(*city.buildingInConstruction), true);
  if (city.constructionType == Game::ConstructTypeEnum::Unit && city.unitInConstruction)
    return Turns(city.GetRequiredTimeToConstruct(*city.unitInConstruction), true);
  return "~";
}

CityInfo Info(const City& city) {
  CityInfo i;
  i.name = city.cityName;
  i.size = std::to_string(city.size);
  i.food = std::to_string(city.food);
  i.production = std::to_string(city.production);
  i.search = std::to_string(city.search);
  i.culture = std::to_string(city.culture);
  i.gold = std::to_string(city.gold);
  i.hp = std::to_string(city.currentHP);
  i.shield = std::to_string(city.defense);
  i.growthTurns = Turns(city.GetRequiredTimeToGrowth());
  i.expansionTurns = Turns(city.GetRequiredTimeToExpand());
  i.construction = ConstructionName(city);
  i.constructionTurns = ConstructionTurns(city);
  return i;
}

// The result points into the rules' own list, so it holds as long as that list is neither changed
// nor destroyed.
std::vector<const BuildingType*> SortedBuildings(const Game::GameData& rules) {
  std::vector<const BuildingType*> out;
  // Taken by reference on purpose: the address of a copy would dangle after each turn of the loop.
  for (const BuildingType& b : rules.buildingTypes) out.push_back(&b);
  // Category comes first and cost second, so a building of cost 200 in an earlier category stands
  // before one of cost 50 in a later one. The stable sort keeps equal entries in the rules' order.
  std::ranges::stable_sort(out, [](const BuildingType* a, const BuildingType* b) {
    if (a->category != b->category) return a->category < b->category;
    return a->constructionCost < b->constructionCost;
  });
  return out;
}

// The same order and the same borrowed pointers as SortedBuildings. `noSpy` leaves the spy out
// before the sort.
std::vector<const UnitType*> SortedUnits(const Game::GameData& rules, bool noSpy) {
  std::vector<const UnitType*> out;
  for (const UnitType& u : rules.unitTypes)
    if (!(noSpy && u.type == Game::UnitTypeEnum::Spy)) out.push_back(&u);
  std::ranges::stable_sort(out, [](const UnitType* a, const UnitType* b) {
    if (a->category != b->category) return a->category < b->category;
    return a->constructionCost < b->constructionCost;
  });
  return out;
}

// These are fixed English words that do not go through the translations.
const char* RefusalName(RowRefusal why) {
  switch (why) {
    case RowRefusal::None: return "offered";
    case RowRefusal::AlreadyBuilt: return "already built";
    case RowRefusal::NotAvailable: return "not unlocked";
    case RowRefusal::FloatingOnly: return "floating cities only";
    case RowRefusal::NoCaravanAfloat: return "no caravan afloat";
    case RowRefusal::Obsolete: return "obsolete";
    case RowRefusal::CannotBuild: return "requirements not met";
    case RowRefusal::NotInThisMode: return "not in this mode";
    case RowRefusal::NotOwned: return "not owned";
    case RowRefusal::Unique: return "unique";
    case RowRefusal::ShortOfGold: return "short of gold";
  }
  // Reached for a value outside the enum. The switch has no default, so a compiler can warn when a
  // new reason is not named here.
  return "";
}

// The mode decides the question. Buy has no building rows, Home lists what the city owns, and the
// remaining case lists what it could construct.
RowState BuildingRow(const City& city, const BuildingType& building, UICityProductionModeEnum mode) {
  RowState s;
  const bool owned = city.HasBuilding(building.type);
  if (mode == UICityProductionModeEnum::Buy) {
    s.why = RowRefusal::NotInThisMode;
    return s;
  }
  if (mode == UICityProductionModeEnum::Home) {
    s.shown = owned;
    s.why = owned ? RowRefusal::None : RowRefusal::NotOwned;
    // An owned building that is unique in the world or in the civilization is still shown at home,
    // but not enabled, and the reason changes to Unique.
    s.enabled = owned && !building.isUniqueInWorld && !building.isUniqueInCivilization;
    if (owned && !s.enabled) s.why = RowRefusal::Unique;
    return s;
  }
  // The tests run from the plainest reason to the narrowest, and the first that holds is the one
  // reported. A city without a player has nothing available.
  if (owned) s.why = RowRefusal::AlreadyBuilt;
  else if (!city.player || !Contains(city.player->availableBuildings, building)) s.why = RowRefusal::NotAvailable;
  else if (building.onlyForFloatingCity && !city.isFloating) s.why = RowRefusal::FloatingOnly;
  if (s.why != RowRefusal::None) return s;
  // From here the row is shown whatever comes next. CanConstructBuilding decides only whether it
  // is enabled, so a player can see a building whose requirements are not yet met, along with its
  // time.
  s.shown = true;
  s.enabled = city.CanConstructBuilding(building);
  if (!s.enabled) s.why = RowRefusal::CannotBuild;
  s.time = Turns(city.GetRequiredTimeToConstruct(building));
  return s;
}

RowState UnitRow(const City& city, const UnitType& unit, UICityProductionModeEnum mode, bool showObsolete) {
  RowState s;
  if (mode == UICityProductionModeEnum::Home) {
    s.why = RowRefusal::NotInThisMode;
    return s;
  }
  // This test also guards the later reads of `city.player`: a city without a player gets
  // NotAvailable and returns before its gold is looked at.
  if (!city.player || !Contains(city.player->availableUnits, unit)) s.why = RowRefusal::NotAvailable;
  else if (unit.type == Game::UnitTypeEnum::Caravan && city.isFloating) s.why = RowRefusal::NoCaravanAfloat;
  else if (!showObsolete && Contains(city.player->obsoleteUnits, unit)) s.why = RowRefusal::Obsolete;
  if (s.why != RowRefusal::None) return s;
  s.shown = true;
  s.enabled = city.CanConstructUnit(unit);
  // Unmet requirements outrank a lack of gold, because the gold test below looks only at rows that
  // are still enabled.
  if (!s.enabled) s.why = RowRefusal::CannotBuild;
  if (mode == UICityProductionModeEnum::Buy) {
    // In Buy mode the time field carries the price in gold instead of turns, and `goldIcon` tells
    // the screen which of the two it holds.
    s.goldIcon = true;
    s.time = std::to_string(BuyPrice(unit));
    // A unit the owner cannot pay for looks it, rather than doing nothing when tapped.
    if (s.enabled && city.player->gold < BuyPrice(unit)) {
      // Gold equal to the price is enough: at a price of 120, a player with 120 can buy and one
      // with 119 cannot.
      s.enabled = false;
      s.why = RowRefusal::ShortOfGold;
    }
  } else {
    s.time = Turns(city.GetRequiredTimeToConstruct(unit));
  }
  return s;
}

// The one place where a construction cost becomes gold. A cost of 40 at a ratio of 3 gives 120, in
// the row, in the gold test and in the unit's info text alike.
int BuyPrice(const UnitType& unit) { return unit.constructionCost * Game::Global::constructCostRatio; }

// Takes tenths and writes a fraction only when there is one: 25 gives "2.5" and 20 gives "2".
std::string MoveSteps(int tenths) {
  std::string s = std::to_string(tenths / 10);
  // The remainder of a negative number is negative in C++, so without abs -15 would give "-1.-5"
  // instead of "-1.5".
  if (int rest = std::abs(tenths % 10); rest != 0) s += "." + std::to_string(rest);
  // From -9 to -1 the whole part is 0 and loses its sign, so the minus is put back by hand: -5
  // becomes "0.5" and then "-0.5".
  if (tenths < 0 && tenths > -10) s = "-" + s;
  return s;
}

// The tests climb from the unhappiest, so each upper limit also closes the step below it: -5 is
// very unhappy, -4 to -1 unhappy, 0 to 2 normal, 3 to 5 happy and 6 or more very happy. The angle
// of 0 is filled in afterwards.
Gauge HappinessGauge(int happy) {
  Gauge g;
  if (happy <= -5) g = {Mood::VeryUnhappy, kRed, 0};
  else if (happy <= -1) g = {Mood::Unhappy, kOrange, 0};
  else if (happy <= 2) g = {Mood::Normal, kYellow, 0};
  else if (happy <= 5) g = {Mood::Happy, kHappy, 0};
  else g = {Mood::VeryHappy, kGreen, 0};
  // Computed in 64 bits: a happiness read from a saved game may be anything.
  const long long degrees = 15 - 5 * static_cast<long long>(happy);
  // The needle stands at 0 for a happiness of 3 and turns 5 degrees a point: 0 gives 15 and -5
  // gives 40. It stops at 90 from -15 down and at -90 from 21 up.
  g.degrees = static_cast<float>(std::clamp(degrees, -90LL, 90LL));
  return g;
}

// The places in the array are fixed: land, buildings, trade, units beyond the free number, upkeep,
// and the effect of happiness. Each place gets a text on every path.
std::array<CostLine, 6> Costs(const City& city) {
  std::array<CostLine, 6> lines;
  // Adds up the gold of the worked cells as the city's player would get it. Without a player the
  // land counts as 0, and handles to cells that are gone are skipped.
  int land = 0;
  if (city.player)
    for (const auto& h : city.workingTerritory)
      if (const Hex::HexCell* c = h.Get()) land += CellYields(*c, *city.player).gold;
  lines[0] = {std::to_string(land), BySign(land)};

  const Game::BuildingProductionInfo info = city.GetBuildingProductionInfo();
  // A capital counts 3 gold on top of its buildings, so the line shows at least that much when
  // they yield none.
  const int gold = info.gold + (city.isCapital ? 3 : 0);
  // The percentage is based on 100, so 100 means no bonus. With 5 gold and 125 the line reads "5 /
  // +25%", and with no gold "+25%". A figure below 100 is not shown.
  const int percent = info.goldPercent - 100;
  if (gold >= 1)
    lines[1] = {std::to_string(gold) + (percent >= 1 ? " / +" + std::to_string(percent) + "%" : ""), kGreen};
  else if (percent >= 1)
    lines[1] = {"+" + std::to_string(percent) + "%", kGreen};
  else
    lines[1] = {"0", kWhite};

  int trade = 0;
  for (const auto& r : city.tradeRoutes) {
    if (!r) continue;
    // The city's share is the partner's gold less its own, whichever end it is on. With 4 at the
    // start and 6 at the end, the first city counts +2 and the other -2.
    if (r->fromCity.city.Get() == &city) trade += r->withCity.gold - r->fromCity.gold;
    else if (r->withCity.city.Get() == &city) trade += r->fromCity.gold - r->withCity.gold;
  }
  lines[2] = {std::to_string(trade), BySign(trade)};

  // A city carries its size plus 5 units for free. At size 3 that is 8, so 10 units show "-2" and
  // 8 or fewer show "0". The cast to int keeps the subtraction signed.
  const int units = static_cast<int>(city.units.size()) - (city.size + 5);
  lines[3] = units > 0 ? CostLine{"-" + std::to_string(units), kRed} : CostLine{"0", kWhite};
  lines[4] = info.goldMaintenance != 0 ? CostLine{"-" + std::to_string(info.goldMaintenance), kRed}
                                       : CostLine{"0", kWhite};
  // Unhappiness costs 10% a point, so -3 shows "-30%". Happiness pays in two steps instead:
  // nothing up to 2, 5% from 3 to 5 and 10% above.
  if (city.happy < 0) lines[5] = {std::to_string(city.happy * 10) + "%", kRed};
  else if (city.happy <= 2) lines[5] = {"0", kWhite};
  else if (city.happy <= 5) lines[5] = {"+5%", kGreen};
  else lines[5] = {"+10%", kGreen};
  return lines;
}

// The yields are passed as references for the call to fill. They depend on the player as well as
// the cell, so the same cell can give two players different figures.
Yields CellYields(const Hex::HexCell& cell, const Game::Player& player) {
  Yields y;
  Hex::GetResourceProduction(cell, y.food, y.production, y.gold, y.search, player);
  return y;
}

std::vector<YieldIcon> YieldIcons(const Yields& y) {
  std::vector<YieldIcon> icons;
  // The place in this array becomes the icon's kind, so the order of food, production, gold and
  // search is one the drawing side has to share.
  const int amounts[4] = {y.food, y.production, y.gold, y.search};
  for (int k = 0; k < 4; ++k)
    if (amounts[k] >= 1) icons.push_back({k, std::min(amounts[k], 4), 0});
  // The icons stand 4 apart and centred on 0: three of them at -4, 0 and 4, four at -6, -2, 2 and
  // 6. The size is made an int first, because subtracting 1 from an unsigned 0 would wrap round.
  const float first = -2.0f * static_cast<float>(static_cast<int>(icons.size()) - 1);
  for (std::size_t i = 0; i < icons.size(); ++i) icons[i].x = first + 4.0f * static_cast<float>(i);
  return icons;
}

// Zero yields are left out and negative ones kept: 2 food and 1 gold give "2F 1G". With nothing to
// tell the line is "-".
std::string YieldLine(const Yields& y) {
  std::string s;
  auto add = [&](int v, const char* tag) {
    if (v == 0) return;
    if (!s.empty()) s += ' ';
    s += std::to_string(v) + tag;
  };
  add(y.food, "F");
  add(y.production, "P");
  add(y.gold, "G");
  add(y.search, "R");
  return s.empty() ? "-" : s;
}

// The price rule lives in Orders and is only passed on, so the screens keep no second copy that
// could drift from it.
int CellPrice(int distance, bool discount50, bool angkorWat) {
  return Game::Orders::CellPrice(distance, discount50, angkorWat);
}

int CellPrice(const City& city, const Hex::HexCell& cell) { return Game::Orders::CellPrice(city, cell); }

// The cells belong to the grid and the list merely points at them. A city without a location has
// no candidates.
std::vector<Hex::HexCell*> BuyCandidates(const City& city, Hex::HexGrid& grid) {
  std::vector<Hex::HexCell*> out;
  Hex::HexCell* centre = city.location.Get();
  if (!centre) return out;
  // The radius of 5 limits the search, and CanBuyCell then decides on each cell in it.
  for (Hex::HexCell* c : grid.GetCellsInRadius(centre, 5))
    if (c && Game::Orders::CanBuyCell(city, *c)) out.push_back(c);
  return out;
}

// Apostrophes go first, wherever they stand, and the blanks at both ends after them, so blanks
// that were inside quotes are trimmed too: "' Rome '" becomes "Rome".
std::string CleanName(const std::string& typed) {
  std::string s;
  for (char ch : typed)
    if (ch != '\'') s += ch;
  // Takes an unsigned char because isspace is undefined for negative values, which the bytes of
  // accented letters can be in a plain char.
  auto blank = [](unsigned char ch) { return std::isspace(ch) != 0; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t start = 0;
  while (start < s.size() && blank(static_cast<unsigned char>(s[start]))) ++start;
  // A name of nothing but blanks and apostrophes is empty by now, and the result is an empty
  // string for the caller to deal with.
  return s.substr(start);
}

// Looks past the current city first and then wraps round: from 3 of 5 it tries 4, 0, 1, 2 and 3.
// The current city comes last, so it is returned when it alone qualifies.
int NextCity(int current, int count, const std::function<bool(int)>& qualifies) {
  if (count <= 0 || current < 0 || current >= count) return -1;
  for (int i = current + 1; i < count; ++i)
    if (qualifies(i)) return i;
  for (int i = 0; i <= current; ++i)
    if (qualifies(i)) return i;
  // No city qualifies. The same -1 answers an empty list or a `current` outside it.
  return -1;
}

// The mirror of NextCity: from 1 of 5 it tries 0, 4, 3, 2 and 1, again ending on the current city.
int PrevCity(int current, int count, const std::function<bool(int)>& qualifies) {
  if (count <= 0 || current < 0 || current >= count) return -1;
  for (int i = current - 1; i >= 0; --i)
    if (qualifies(i)) return i;
  for (int i = count - 1; i >= current; --i)
    if (qualifies(i)) return i;
  return -1;
}

std::vector<std::string> TradeRouteLines(const City& city) {
  std::vector<std::string> lines;
  for (const auto& r : city.tradeRoutes) {
    if (!r) continue;
    // A route stores both ends, and this works out which is ours. A city that is not the starting
    // end is taken to be the other.
    const bool from = r->fromCity.city.Get() == &city;
    const Game::TradeCity& mine = from ? r->fromCity : r->withCity;
    const Game::TradeCity& theirs = from ? r->withCity : r->fromCity;
    // The partner may be gone while the route still stands; its name is then "?".
    const City* partner = theirs.city.Get();
    // The partner's figures are what the city gains and its own gold is what it gives, so a line
    // begins like "Rome: +4G +2F +1P, -3G, 10", followed by the words for turns left.
    std::string line = (partner ? partner->cityName : std::string("?")) + ": +" + std::to_string(theirs.gold) + "G +" +
                       std::to_string(theirs.food) + "F +" + std::to_string(theirs.production) + "P, -" +
                       std::to_string(mine.gold) + "G, " + std::to_string(r->nbTurns) + " " +
                       TranslationManager::GetTranslationOrKey("CityTurnsLeft");
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> SpyLines(const City& city) {
  std::vector<std::string> lines;
  for (const auto& s : city.spies) {
    // Foreign spies hide: only the owner's own are told.
    if (!s || s->player != city.player) continue;
    // A line reads as the spy's name with the level in brackets, the word for level coming from
    // the translations.
    lines.push_back(s->name + " (" + TranslationManager::GetTranslationOrKey("CitySpyLevel") + " " +
                    std::to_string(s->level) + ")");
  }
  return lines;
}

}  // namespace Kelvarin::UI::CityTexts

namespace Kelvarin::UI::CityTexts {

std::string Amount(int value, bool isPercent) { return std::to_string(value) + (isPercent ? "%" : ""); }

namespace {

// The newline is part of each line, so callers simply join the results.
std::string Line(std::string_view key, const std::string& value) {
  return TranslationManager::GetTranslationOrKey(key) + ": " + value + "\n";
}

// Null until the rules are loaded, so each use below tests it first.
const Game::GameData* Rules() { return Game::GameData::instance.get(); }

// `none` stands in when no building is required, when there are no rules, or when the rules do not
// know the type. The building text passes "-" and the unit text an empty string.
std::string BuildingName(Game::BuildingTypeEnum t, const char* none) {
  const Game::BuildingType* b = Rules() && t != Game::BuildingTypeEnum::None ? Rules()->GetBuildingType(t) : nullptr;
  return b ? TranslationManager::GetTranslationOrKey(b->name) : none;
}

// Falls back on the enum's own name, untranslated, when the rules cannot supply one.
std::string ResourceName(Game::ResourceTypeEnum t) {
  const Game::ResourceType* r = Rules() ? Rules()->GetResourceType(t) : nullptr;
  return r ? TranslationManager::GetTranslationOrKey(r->name) : std::string(EnumName(t));
}

}  // namespace

// Every line is written even when it has nothing to tell, with 0, "-" or "false", so the texts of
// two buildings can be compared line by line.
std::string BuildingInfoText(const BuildingType& b) {
  std::string s;
  s += Line("CityUpkeep", std::to_string(b.maintenanceCost));
  s += Line("Gold", Amount(b.gold, b.goldIsPercent)) + Line("Production", Amount(b.production, b.productionIsPercent)) +
       Line("Research", Amount(b.search, b.searchIsPercent)) + Line("CityFood", Amount(b.food, b.foodIsPercent)) +
       Line("CityHappiness", Amount(b.happy, b.happyIsPercent)) +
       Line("Culture", Amount(b.culture, b.cultureIsPercent)) +
       Line("CityDefence", Amount(b.defense, b.defenseIsPercent)) + Line("CityHitPoints", Amount(b.hp, b.hpIsPercent));
  s += Line("CitySpyDefence", std::to_string(b.spyDefense)) + Line("CityExperience", std::to_string(b.expPoints)) +
       Line("CityEnergy", std::to_string(b.energy)) +
       Line("CityEnergyRequired", std::to_string(b.energyRequired));
  s += Line("CityBuildingRequired", BuildingName(b.buildingRequired, "-"));
  std::string resources;
  // The separator goes before each name but the first, so two resources read "A / B".
  for (Game::ResourceTypeEnum r : b.resourceRequired) resources += (resources.empty() ? "" : " / ") + ResourceName(r);
  s += Line("CityResourceRequired", resources.empty() ? "-" : resources);
  const Game::TerrainImprovementType* imp =
      Rules() && b.improvementRequired != Game::TerrainImprovementTypeEnum::None
          ? Rules()->GetTerrainImprovementType(b.improvementRequired)
          : nullptr;
  s += Line("CityImprovementRequired", imp ? TranslationManager::GetTranslationOrKey(imp->name) : "-");
  s += Line("CityFloatingOnly", b.onlyForFloatingCity ? "true" : "false");
  std::string xp = "-";
  // The bonus may name a dimension, a category or both. Both are joined by " / ", one stands
  // alone, and with neither the dash remains.
  if (b.expDimension != Game::UnitDimensionEnum::None) {
    xp = std::string(EnumName(b.expDimension));
    if (b.expCategory != Game::UnitCategoryEnum::None) xp += " / " + std::string(EnumName(b.expCategory));
  } else if (b.expCategory != Game::UnitCategoryEnum::None) {
    xp = std::string(EnumName(b.expCategory));
  }
  s += Line("CityExperienceBonus", xp);
  // One bonus fits on the line, and the tests run air, land, naval: a building with both an air
  // and a land bonus shows the air one.
  std::string bonus = "-";
  if (b.bonusProductionAirUnit > 0)
    bonus = "+" + std::to_string(b.bonusProductionAirUnit) + " " +
            TranslationManager::GetTranslationOrKey("Production for Air Units");
  else if (b.bonusProductionLandUnit > 0)
    bonus = "+" + std::to_string(b.bonusProductionLandUnit) + " " +
            TranslationManager::GetTranslationOrKey("Production for Land Units");
  else if (b.bonusProductionNavalUnit > 0)
    bonus = "+" + std::to_string(b.bonusProductionNavalUnit) + " " +
            TranslationManager::GetTranslationOrKey("Production for Naval Units");
  s += Line("CityProductionBonus", bonus);
  // Unique in the world is tested first, because it is the stricter rule and covers the
  // civilization as well.
  s += Line("CityUnique", b.isUniqueInWorld          ? TranslationManager::GetTranslationOrKey("In the world")
                          : b.isUniqueInCivilization ? TranslationManager::GetTranslationOrKey("In the civilization")
                                                     : "-");
  return s;
}

std::string UnitInfoText(const UnitType& u) {
  std::string s;
  // Moves are kept in tenths and go through MoveSteps. Production is the plain construction cost,
  // while Gold is the price BuyPrice makes of it.
  s += Line("CityPower", std::to_string(u.power)) + Line("CityDefence", std::to_string(u.defense)) +
       Line("CityHitPoints", std::to_string(u.hitPoints)) + Line("CityMoves", MoveSteps(u.movePoints)) +
       Line("CityVisibility", std::to_string(u.visibilityRange)) + Line("CityRange", std::to_string(u.attackRange)) +
       Line("Production", std::to_string(u.constructionCost)) + Line("Gold", std::to_string(BuyPrice(u)));
  s += Line("CityBuildingRequired", BuildingName(u.buildingRequired, ""));
  s += Line("CityResourceRequired", u.resourceRequired == Game::ResourceTypeEnum::None ? "" : ResourceName(u.resourceRequired));
  // A unit that carries nothing gets no transport line at all.
  if (u.transportCapacity > 0) {
    std::string t = std::to_string(u.transportCapacity) + " (";
    // Dimensions take precedence, and the list of unit types is read only when there are none. A
    // capacity of 4 with two dimensions reads like "4 (Land, Naval Troops)", and with types like
    // "4 (A, B)".
    if (!u.transportUnitDimensions.empty()) {
      for (std::size_t i = 0; i < u.transportUnitDimensions.size(); ++i)
        t += TranslationManager::GetTranslationOrKey(EnumName(u.transportUnitDimensions[i])) +
             (i + 1 < u.transportUnitDimensions.size() ? ", " : " ");
      t += TranslationManager::GetTranslationOrKey("Troops") + ")";
    } else {
      for (std::size_t i = 0; i < u.transportUnitTypes.size(); ++i)
        t += (i ? ", " : "") + TranslationManager::GetTranslationOrKey(EnumName(u.transportUnitTypes[i]));
      t += ")";
    }
    s += Line("CityTransport", t);
  }
  // Three abilities at most, each with up to two of its power, defence and value.
  for (std::size_t i = 0; i < u.abilities.size() && i < 3; ++i) {
    const auto& a = u.abilities[i];
    // An empty entry is skipped but still uses up one of the three places.
    if (!a) continue;
    std::string slots;
    int filled = 0;
    // A zero takes no slot, so a later figure can move up. Power 10%, defence 0 and value 5 give
    // "P 10%, = 5"; with all three set, the value is the one left out.
    auto slot = [&](int v, bool percent, const char* tag) {
      if (v == 0 || filled == 2) return;
      slots += (filled ? ", " : "") + std::string(tag) + " " + Amount(v, percent);
      ++filled;
    };
    slot(a->power, a->powerIsPercent, "P");
    slot(a->defense, a->defenseIsPercent, "D");
    slot(a->value, a->valueIsPerent, "=");
    // An ability without figures is named alone, without the colon.
    s += TranslationManager::GetTranslationOrKey(a->name) + (slots.empty() ? "" : ": " + slots) + "\n";
  }
  return s;
}

}  // namespace Kelvarin::UI::CityTexts
