// The numbers and texts the city screens show, worked out without any widget.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Assets.h"
#include "model/rules/Abilities.h"
#include "model/services/TranslationManager.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "tests/ui/screens/city/CityFixture.h"
#include "ui/screens/city/CityTexts.h"
#include "ui/screens/city/UICities.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI::Testing {
namespace {

using namespace CityTexts;
using Engine::Color;

// Checks the pure functions that turn rules numbers into the strings, colours and angles of the
// city screens, comparing results with fixed values. The first tests pass plain numbers, lambdas
// or hand-filled records, so they need no game. The info popup test also loads the English
// translations, since its expected labels are translated text. The last tests build a city through
// the fixture, then overwrite its public fields and call the text functions again, because each
// returned struct or list holds the values of the moment it was made.
TEST(CityTexts, TurnsShowATildeForNone) {
  EXPECT_EQ(Turns(-1), "~");
  EXPECT_EQ(Turns(-3), "-3") << "the panel's growth shows other negatives as they are";
  // The second argument widens the tilde from exactly -1 to other negatives such as -3.
  EXPECT_EQ(Turns(-3, true), "~");
  EXPECT_EQ(Turns(0), "0");
  EXPECT_EQ(Turns(12), "12");
  // Steps are stored in tenths: 20 gives 2 with no decimal, 15 gives 1.5. With -5 the whole part
  // is zero, so the minus sign can't come from it and has to be kept separately.
  EXPECT_EQ(MoveSteps(20), "2");
  EXPECT_EQ(MoveSteps(15), "1.5");
  EXPECT_EQ(MoveSteps(-5), "-0.5");
}

// The angle is 15 - 5 * happy, held between -90 and 90: -4 gives 35, 3 gives 0, and 30 would give
// -135 but stops at -90. The cases sit on both sides of the mood limits: -5 and below, -4 to -1, 0
// to 2, 3 to 5, 6 and above. The two extreme integers need the limit to hold even where
// multiplying by 5 in int would overflow.
TEST(CityTexts, TheHappinessGaugeTakesItsMoodColourAndTurnFromTheHappiness) {
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, yellow{1, 0.92156863f, 0.015686275f, 1}, orange{1, 0.5f, 0, 1},
      happy{0.57f, 1, 0.57f, 1};
  struct Case {
    int happy;
    Mood mood;
    Color arrow;
    float degrees;
  } cases[] = {
      {-15, Mood::VeryUnhappy, red, 90},  {-5, Mood::VeryUnhappy, red, 40}, {-4, Mood::Unhappy, orange, 35},
      {-1, Mood::Unhappy, orange, 20},    {0, Mood::Normal, yellow, 15},    {2, Mood::Normal, yellow, 5},
      {3, Mood::Happy, happy, 0},         {5, Mood::Happy, happy, -10},     {6, Mood::VeryHappy, green, -15},
      {21, Mood::VeryHappy, green, -90},  {30, Mood::VeryHappy, green, -90}, {2147483647, Mood::VeryHappy, green, -90},
      {-2147483647 - 1, Mood::VeryUnhappy, red, 90},
  };
  for (const Case& c : cases) {
    const Gauge g = HappinessGauge(c.happy);
    EXPECT_EQ(g.mood, c.mood) << c.happy;
    EXPECT_EQ(g.arrow, c.arrow) << c.happy;
    EXPECT_FLOAT_EQ(g.degrees, c.degrees) << c.happy;
  }
}

// The base price is 40 for each step beyond the first, so distance 1 is free. The discount takes
// off 50% and angkor 25%, and the two add up rather than multiply: at distance 4, 120 becomes 60,
// 90, or 30 with both, where multiplying would give 45.
TEST(CityTexts, ACellCostsByItsDistanceWithTheDiscountAndAngkorWat) {
  struct Case {
    int distance;
    bool discount, angkor;
    int price;
  } cases[] = {
      {1, false, false, 0},  {2, false, false, 40}, {3, false, false, 80}, {4, false, false, 120},
      {5, false, false, 160}, {2, true, false, 20}, {3, true, false, 40},  {4, true, false, 60},
      {5, true, false, 80},  {2, true, true, 10},   {3, true, true, 20},   {4, true, true, 30},
      {5, true, true, 40},   {4, false, true, 90},  {1, true, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CellPrice(c.distance, c.discount, c.angkor), c.price)
        << "distance " << c.distance << " discount " << c.discount << " angkor " << c.angkor;
}

TEST(CityTexts, YieldIconsAreCentredAndCappedAtTheFourthSprite) {
  // Each icon holds the yield's index, its amount capped at 4, and an offset. Zero yields take no
  // place, so three icons stand 4 apart around 0, and the 5 becomes 4.
  EXPECT_EQ(YieldIcons({2, 0, 5, 1}), (std::vector<YieldIcon>{{0, 2, -4}, {2, 4, 0}, {3, 1, 4}}));
  EXPECT_EQ(YieldIcons({1, 0, 0, 0}), (std::vector<YieldIcon>{{0, 1, 0}}));
  EXPECT_TRUE(YieldIcons({0, 0, 0, -2}).empty());
  // The text line keeps the real 5, as the cap is only for the sprites.
  EXPECT_EQ(YieldLine({2, 0, 5, 1}), "2F 5G 1R");
  EXPECT_EQ(YieldLine({}), "-");
}

TEST(CityTexts, ATypedNameIsTrimmedAndLosesItsApostrophes) {
  EXPECT_EQ(CleanName("  Port 'Royal'  "), "Port Royal");
  // Trimming must also cover the spaces behind the apostrophe: trimming only before its removal
  // would leave two spaces ahead of the name.
  EXPECT_EQ(CleanName("\t'  Lyon\n"), "Lyon");
  EXPECT_EQ(CleanName("'''"), "");
  EXPECT_EQ(CleanName("   "), "");
}

TEST(CityTexts, NextAndPreviousGoRoundToTheCitiesTheUserSees) {
  auto all = [](int) { return true; };
  EXPECT_EQ(NextCity(2, 3, all), 0) << "the last goes to the first";
  EXPECT_EQ(PrevCity(0, 3, all), 2) << "the first goes to the last";
  // The search comes back to its starting index last, which is why one visible city finds itself.
  EXPECT_EQ(NextCity(0, 1, all), 0) << "a single city shows itself again";
  auto notOne = [](int i) { return i != 1; };
  EXPECT_EQ(NextCity(0, 3, notOne), 2);
  EXPECT_EQ(PrevCity(2, 3, notOne), 0);
  // When the filter refuses even the starting city, the search must end with -1 instead of
  // circling on.
  EXPECT_EQ(NextCity(0, 3, [](int) { return false; }), -1);
  EXPECT_EQ(NextCity(5, 3, all), -1) << "a city not in the list";
}

TEST(CityTexts, TheInfoPopupsTellPercentsTransportsAndAbilities) {
  Game::BuildingType b;
  b.gold = 25;
  b.goldIsPercent = true;
  b.isUniqueInWorld = true;
  b.bonusProductionLandUnit = 2;
  // The assets are set before the language is loaded; the label texts expected below depend on
  // both.
  Utils::TranslationManager::SetAssets(Engine::Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
  Utils::TranslationManager::LoadJson("en");
  const std::string building = BuildingInfoText(b);
  EXPECT_NE(building.find("Gold: 25%"), std::string::npos) << building;
  EXPECT_NE(building.find("Unique: Once in the world"), std::string::npos) << building;
  EXPECT_NE(building.find("+2 production for land units"), std::string::npos) << building;
  EXPECT_NE(building.find("Floating cities only: false"), std::string::npos) << building;

  Game::UnitType u;
  u.transportCapacity = 3;
  u.transportUnitDimensions = {Game::UnitDimensionEnum::Land, Game::UnitDimensionEnum::Naval};
  u.constructionCost = 30;
  auto ability = std::make_shared<Game::UnitAbility>();
  ability->name = "Ambush";
  ability->power = 20;
  ability->powerIsPercent = true;
  u.abilities.push_back(ability);
  const std::string unit = UnitInfoText(u);
  EXPECT_NE(unit.find("Transport: 3 (Land, Naval troops)"), std::string::npos) << unit;
  // The gold price is four times the construction cost: 30 gives 120.
  EXPECT_NE(unit.find("Gold: 120"), std::string::npos) << unit;
  EXPECT_NE(unit.find("Ambush: P 20%"), std::string::npos) << unit;
}

// The texts of a real city, from the small game.
struct CityTextsOfAGame : CityFixture {};

TEST_F(CityTextsOfAGame, TheInfoAndRowTextsAreTheCitysNumbers) {
  SetUpCity(12, 3);
  const CityInfo i = Info(*city);
  EXPECT_EQ(i.name, "Avalon");
  EXPECT_EQ(i.size, "12");
  EXPECT_EQ(i.food, std::to_string(city->food));
  EXPECT_EQ(i.production, std::to_string(city->production));
  EXPECT_EQ(i.search, std::to_string(city->search));
  EXPECT_EQ(i.culture, std::to_string(city->culture));
  EXPECT_EQ(i.gold, std::to_string(city->gold));
  EXPECT_EQ(i.shield, std::to_string(city->defense));
  EXPECT_EQ(i.construction, "Nothing");
  EXPECT_EQ(i.constructionTurns, "~");
  // Writing the field directly leaves the rest of the city as it was, so only the growth text is
  // affected.
  city->food = 0;
  EXPECT_EQ(Info(*city).growthTurns, "~") << "no food, no growth";
  EXPECT_EQ(RowTexts(*city).growth, "~");
  city->food = 3;
  EXPECT_EQ(Info(*city).growthTurns, std::to_string(city->GetRequiredTimeToGrowth()));

  // What it builds, with the turns; none while it makes no production.
  const Game::UnitType* warrior = Game::GameData::instance->GetUnitType(Game::UnitTypeEnum::Warrior);
  city->StartConstruction(*warrior);
  EXPECT_EQ(RowTexts(*city).construction, "Warrior");
  // Production drops after the construction has started: the turns become unknown, but the name of
  // what is being built must stay.
  city->production = 0;
  EXPECT_EQ(RowTexts(*city).turns, "~");
  EXPECT_EQ(RowTexts(*city).construction, "Warrior");
}

TEST_F(CityTextsOfAGame, TheGoldBreakdownHasItsSignsAndColours) {
  SetUpCity(2, 0);
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, white{1, 1, 1, 1};
  city->isCapital = true;
  city->happy = -3;
  auto lines = Costs(*city);
  const Game::BuildingProductionInfo info = city->GetBuildingProductionInfo();
  // The exact amount holds only if no building adds gold or changes the percentage, so it is
  // checked under that condition.
  if (info.gold == 0 && info.goldPercent == 100) {
    EXPECT_EQ(lines[1].text, "3") << "a capital without gold buildings";
    EXPECT_EQ(lines[1].colour, green);
  }
  // Rows are read by position, so inserting or reordering one in Costs shifts these indices: 1 is
  // the capital's gold, 2 trade routes, 3 unit upkeep, 5 happiness.
  EXPECT_EQ(lines[5].text, "-30%");
  EXPECT_EQ(lines[5].colour, red);
  EXPECT_EQ(lines[3].text, "0") << "few units, no upkeep";
  EXPECT_EQ(lines[3].colour, white);
  // The bonus follows the gauge's moods: 4 is happy and gives +5%, 7 is very happy and gives +10%,
  // 1 is normal and gives a plain 0 without sign or percent.
  city->happy = 4;
  EXPECT_EQ(Costs(*city)[5].text, "+5%");
  city->happy = 7;
  EXPECT_EQ(Costs(*city)[5].text, "+10%");
  city->happy = 1;
  EXPECT_EQ(Costs(*city)[5].text, "0");
  EXPECT_EQ(Costs(*city)[2].text, "0") << "no trade routes";
  EXPECT_TRUE(TradeRouteLines(*city).empty());
  EXPECT_TRUE(SpyLines(*city).empty());
}

TEST_F(CityTextsOfAGame, ThePartyWithoutSpiesListsNoSpyRow) {
  SetUpCity(2, 0);
  const Game::GameData& rules = *Game::GameData::instance;
  auto hasSpy = [](const std::vector<const Game::UnitType*>& units) {
    return std::ranges::any_of(units, [](const Game::UnitType* u) { return u->type == Game::UnitTypeEnum::Spy; });
  };
  // The first check proves the rules do contain a spy; without it, the second could pass on a list
  // that never had one.
  EXPECT_TRUE(hasSpy(SortedUnits(rules, false)));
  EXPECT_FALSE(hasSpy(SortedUnits(rules, true)));
  const auto buildings = SortedBuildings(rules);
  // Sorting must not drop a building, which the order checks below would not notice.
  ASSERT_EQ(buildings.size(), rules.buildingTypes.size());
  for (std::size_t i = 1; i < buildings.size(); ++i) {
    EXPECT_LE(buildings[i - 1]->category, buildings[i]->category);
    // Cost orders buildings only within one category, so it may fall where a new category begins.
    if (buildings[i - 1]->category == buildings[i]->category) {
      EXPECT_LE(buildings[i - 1]->constructionCost, buildings[i]->constructionCost);
    }
  }
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
