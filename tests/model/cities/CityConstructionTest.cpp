/*
 * Tests which buildings and units a city may construct and what starting a construction sets off.
 * The rules look beyond the city: at its territory and distance to water, at the owner's other
 * cities, wonders and moon buildings, and at the resources available. StartConstruction then
 * switches the city's current project, keeps the stored production and sends the new state.
 * Starting certain projects also lets foreign spies in the city warn their owners, which depends
 * on random draws; FixedRandom replaces the engine's generator to make those draws predictable.
 */
#include <gtest/gtest.h>

#include "engine/Random.h"
#include "model/cities/Spy.h"
#include "tests/support/TestWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

TEST(CityConstruction, BuildingRules) {
  struct Case {
    const char* label;
    B building;
    std::function<void(TestWorld&, City&)> setUp;
    bool allowed;
  };
  // Rows often come in pairs that differ in one condition, so a wrong result points to that rule.
  // The set-up runs after the city at (3, 3) is founded and may change the city or the whole
  // world.
  const std::vector<Case> cases = {
      {"plain", B::Granary, [](TestWorld&, City&) {}, true},
      {"already built", B::Granary, [](TestWorld& w, City& c) { c.buildings.push_back(&w.Building(B::Granary)); }, false},
      {"a wonder built elsewhere", B::Pyramids,
       [](TestWorld& w, City&) { w.human->uniqueBuildings.push_back(&w.Building(B::Pyramids)); }, false},
      {"required building missing", B::University, [](TestWorld&, City&) {}, false},
      {"required building present", B::University,
       [](TestWorld& w, City& c) { c.buildings.push_back(&w.Building(B::Library)); }, true},
      {"required building replaced", B::Armory,
       [](TestWorld& w, City& c) { c.buildings.push_back(&w.Building(B::Castle)); }, true},
      {"no resource", B::Stable, [](TestWorld&, City&) {}, false},
      {"one of its resources", B::Stable, [](TestWorld&, City& c) { c.resourcesAvailable = {R::Meat}; }, true},
      {"no mine", B::Mint, [](TestWorld&, City&) {}, false},
      {"a mine in the territory", B::Mint,
       [](TestWorld& w, City&) { w.Cell(4, 3).improvementType = w.Improvement(I::Mine); }, true},
      {"harbour two cells from the sea", B::Harbor, [](TestWorld&, City& c) { c.distanceToWater = 2; }, false},
      {"harbour by the sea", B::Harbor, [](TestWorld&, City& c) { c.distanceToWater = 1; }, true},
      {"observatory without heights", B::Observatory, [](TestWorld&, City&) {}, false},
      {"observatory by a mountain", B::Observatory,
       [](TestWorld& w, City&) { w.Cell(2, 3).SetBiome(HexBiomeEnum::Mountain); }, true},
      {"ironworks, one city without workshop", B::Ironworks,
       [](TestWorld& w, City& c) {
         // The building city has its Workshop, but the second city does not, and that alone blocks
         // the Ironworks. In the next row the same city is the owner's only one, so the condition
         // holds.
         c.buildings.push_back(&w.Building(B::Workshop));
         w.Found(*w.human, 10, 10);
       },
       false},
      {"ironworks, workshops everywhere", B::Ironworks,
       [](TestWorld& w, City& c) { c.buildings.push_back(&w.Building(B::Workshop)); }, true},
      {"moon, no energy to spare", B::LunarLab,
       [](TestWorld& w, City&) { w.human->moonBuildings[0] = &w.Building(B::EnergyModule); }, false},
      {"moon, enough energy", B::LunarLab,
       [](TestWorld& w, City&) {
         // One module was not enough in the row above; the second leaves sufficient energy for the
         // lab. The habitat further down needs none and is stopped only by a full moon.
         w.human->moonBuildings[0] = &w.Building(B::EnergyModule);
         w.human->moonBuildings[1] = &w.Building(B::EnergyModule);
       },
       true},
      {"moon, no energy needed", B::LunarHabitat, [](TestWorld&, City&) {}, true},
      {"moon full", B::LunarHabitat,
       [](TestWorld& w, City&) { w.human->moonBuildings.fill(&w.Building(B::LunarHabitat)); }, false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh world, because the set-ups leave buildings, cities and terrain behind
    // that would change the outcome of later rows.
    TestWorld w{WorldOptions::Cities()};
    City& city = w.Found(*w.human, 3, 3);
    c.setUp(w, city);
    EXPECT_EQ(city.CanConstructBuilding(w.Building(c.building)), c.allowed) << c.label;
  }
}

// One city is used throughout and its conditions add up, so the order matters: the river has to be
// tested before distanceToWater is lowered, or the Galley would no longer be refused.
TEST(CityConstruction, UnitRules) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.human, 3, 3);
  EXPECT_TRUE(city.CanConstructUnit(w.UnitKind(U::Warrior)));
  EXPECT_FALSE(city.CanConstructUnit(w.UnitKind(U::Galley))) << "inland";
  EXPECT_FALSE(city.CanConstructUnit(w.UnitKind(U::Trireme))) << "inland, no river";
  w.Cell(3, 3).hasIncomingRiver = true;
  EXPECT_TRUE(city.CanConstructUnit(w.UnitKind(U::Trireme))) << "a river boat on the city's river";
  EXPECT_FALSE(city.CanConstructUnit(w.UnitKind(U::Galley)));
  city.distanceToWater = 1;
  EXPECT_TRUE(city.CanConstructUnit(w.UnitKind(U::Galley)));

  EXPECT_FALSE(city.CanConstructUnit(w.UnitKind(U::Swordsman)));
  // Resources are looked up in the city's own list, whereas the wonder below is found through the
  // player.
  city.resourcesAvailable.push_back(R::Iron);
  EXPECT_TRUE(city.CanConstructUnit(w.UnitKind(U::Swordsman)));

  EXPECT_FALSE(city.CanConstructUnit(w.UnitKind(U::Knight)));
  w.human->uniqueBuildings.push_back(&w.Building(B::Pyramids));
  EXPECT_TRUE(city.CanConstructUnit(w.UnitKind(U::Knight))) << "a wonder counts anywhere in the empire";
}

TEST(CityConstruction, AvailableListsFollowTheOwner) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.human, 3, 3);
  w.human->availableBuildings = {&w.Building(B::Granary), &w.Building(B::Library)};
  city.buildings.push_back(&w.Building(B::Granary));
  // The owner's list sets what is possible and the city removes what it cannot build, here the
  // Granary it already has. The result points into the catalogue, so comparing addresses is
  // enough.
  EXPECT_EQ(city.GetAvailableBuildings(), std::vector<const BuildingType*>{&w.Building(B::Library)});
  w.human->availableUnits = {&w.UnitKind(U::Warrior)};
  EXPECT_EQ(city.GetAvailableUnits(), w.human->availableUnits);
}

TEST(CityConstruction, SwitchingKeepsTheStoreAndRecomputesForBuildings) {
  TestWorld w{WorldOptions::Cities()};
  w.party->mode = PartyModeEnum::Lan;
  City& city = w.Found(*w.human, 3, 3);
  // An arbitrary amount already stored; it must survive both switches, or changing projects would
  // cost the player production.
  city.totalProduction = 17;
  w.cities->sent.clear();
  city.StartConstruction(w.UnitKind(U::Warrior));
  EXPECT_EQ(city.constructionType, ConstructTypeEnum::Unit);
  EXPECT_EQ(city.totalProduction, 17);
  city.StartConstruction(w.Building(B::Wealth));
  EXPECT_EQ(city.constructionType, ConstructTypeEnum::Building);
  // Starting a building clears the unit. The two must not be set together, as the city works on
  // one project at a time.
  EXPECT_EQ(city.unitInConstruction, nullptr);
  EXPECT_EQ(city.totalProduction, 17);
  EXPECT_EQ(w.cities->Sent("C26"), 2);
  const std::string& last = w.cities->sentCities.back();
  // The message names the project by its enum number, 81 for Wealth, and leaves out the field of
  // the other kind when it is empty.
  EXPECT_NE(last.find("'buildingInConstruction':81"), std::string::npos) << last;
  EXPECT_EQ(last.find("unitInConstruction"), std::string::npos) << last;
}

// A generator whose draws the test chooses.
class FixedRandom : public Engine::RandomGenerator {
 public:
  // Consumed from the front, one per RangeInt call, so the order in which the code draws decides
  // which value goes where.
  std::vector<int> ints;
  float RangeFloat(float a, float) override { return a; }
  int RangeInt(int a, int b) override {
    // With nothing left the lowest value is returned. For the spies that is the draw most likely
    // to warn, so an unplanned draw tends to show up as an extra notification.
    if (ints.empty()) return a;
    int v = ints.front();
    ints.erase(ints.begin());
    // The upper bound is exclusive, as the clamp to b - 1 shows: for a range of 0 to 100, a listed
    // 150 would come out as 99.
    return std::clamp(v, a, b - 1);
  }
  Engine::RandomState State() const override { return {}; }
  void SetState(const Engine::RandomState&) override {}
  void Seed(std::int32_t) override {}
};

TEST(CityConstruction, WatchingSpiesMayGiveAwayANuclearStart) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.human, 3, 3);
  auto random = std::make_unique<FixedRandom>();
  // The reference is taken before the pointer is moved. The move hands over ownership but leaves
  // the object in place, so the draws can still be set while the engine holds the generator.
  FixedRandom& draws = *random;
  w.engine().SetRandom(std::move(random));
  auto spy = [&](Player* owner, int level, SpyActionEnum order) {
    auto s = std::make_shared<Spy>();
    s->player = owner;
    s->level = level;
    s->currentAction = order;
    // The order of the list is the order in which the spies are asked, so it has to match the
    // order of the draws.
    city.spies.push_back(s);
  };
  spy(w.human, 5, SpyActionEnum::Surveillance);  // the city's own: never warns
  spy(w.ai, 0, SpyActionEnum::Surveillance);     // level 0: never
  spy(w.ai, 2, SpyActionEnum::Surveillance);     // warns on a draw below 20
  spy(w.ai, 9, SpyActionEnum::Surveillance);     // same owner: already warned
  spy(w.barbarians, 9, SpyActionEnum::DefendCity);
  // The first 0 goes to the level 0 spy, whose limit is 0, so even the lowest draw fails. The 19
  // goes to the level 2 spy, just under its limit of 20. Its owner is then warned, and the level 9
  // spy adds no second notification.
  draws.ints = {0, 19, 0};
  city.StartConstruction(w.UnitKind(U::NuclearMissile));
  EXPECT_EQ(w.cities->notifications,
            std::vector<NotificationTypeEnum>{NotificationTypeEnum::SpySurveillance});
  w.cities->notifications.clear();
  // Now the level 2 spy draws exactly its limit and fails, so the level 9 spy of the same owner
  // gets its turn and needs the third value: 95 against a limit of 90.
  draws.ints = {0, 20, 95};
  city.StartConstruction(w.Building(B::Pyramids));
  EXPECT_EQ(w.cities->notifications.size(), 0u) << "20 is not below 20, 95 not below 90";
  // With the draws used up, the generator would return its lowest value and the level 2 spy would
  // warn. Silence therefore means that an ordinary unit does not bring the spies into play.
  city.StartConstruction(w.UnitKind(U::Warrior));
  EXPECT_TRUE(w.cities->notifications.empty());
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
