/*
 * Checks what a single end of turn does to a city: food, production, culture, healing, trade
 * routes and messages. A test builds a fresh TurnCity, fixes its yields with Set, writes stores
 * such as totalFood directly, calls DoEndOfTurn and then reads the city and the scene's log. The
 * CityBuildings tests skip the turn and call AddBuilding and RemoveBuilding themselves. Since each
 * TurnCity holds its own world, cases in a loop cannot affect one another.
 */
#include <gtest/gtest.h>

#include "model/units/Unit.h"
#include "tests/support/TestWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// A city working only its centre, whose food after eating and production the test sets
// through one building's flat amounts.
struct TurnCity {
  TestWorld w{WorldOptions::Cities()};
  City* city = nullptr;
  BuildingType bonus;

  // Radius 0 leaves the city its centre cell alone, and Custom is the focus that does not choose
  // cells. `bonus` is put straight into the list, past AddBuilding, so it brings no score or
  // message. The city keeps a pointer to this member, so a TurnCity must not be copied or moved.
  explicit TurnCity(int size = 1, Player* owner = nullptr) {
    city = &w.Found(owner ? *owner : *w.human, 3, 3, size, 0, CityManageEnum::Custom);
    bonus.type = B::Monument;
    city->buildings.push_back(&bonus);
    city->UpdateNumbers();
  }
  // Shifts the bonus by the gap between the wanted and the current yield: with food at 2 and 5
  // wanted, it gains 3. The gap comes from the last computed numbers, so whatever alters yields,
  // such as a new building or size, has to come before this call.
  void Set(int food, int production) {
    bonus.food += food - city->food;
    bonus.production += production - city->production;
    city->UpdateNumbers();
  }
};

TEST(CityTurn, GrowthKeepsAShareOfTheFood) {
  struct Case {
    std::vector<B> buildings;
    int kept;
  };
  // The store reaches 25 + 5 = 30 and growth from size 3 costs 29, so 1 is left without buildings.
  // The shares add up and are cut to whole numbers: an Aqueduct makes it 125 %, 37 - 29 = 8, and a
  // Hammam 140 %, 42 - 29 = 13. With a MedicalLab these become 150 % and 165 %, which leaves 16
  // and 20.
  const Case cases[] = {{{}, 1}, {{B::Aqueduct}, 8}, {{B::Hammam}, 13}, {{B::Hammam, B::MedicalLab}, 20},
                        {{B::Aqueduct, B::MedicalLab}, 16}};
  for (const Case& c : cases) {
    TurnCity t(3);
    for (B b : c.buildings) t.city->buildings.push_back(&t.w.Building(b));
    t.Set(5, 1);
    t.city->totalFood = 25;
    t.city->DoEndOfTurn();
    EXPECT_EQ(t.city->size, 4);
    EXPECT_EQ(t.city->totalFood, c.kept);
  }
}

// The bonus share of a store far above the city's need would multiply it every turn; what
// is kept is bounded by the next size's need, and nothing near the limits overflows.
TEST(CityTurn, GrowthKeepsNoMoreThanTheNextSizeNeeds) {
  struct Case {
    const char* name;
    int stored;
    int food;
    int kept;
  };
  // Size 3 (need 29) with a Hammam and a MedicalLab keeps 165 %; size 4 needs 36.
  const Case cases[] = {{"a store just above the need keeps the whole share", 25, 5, 20},
                        {"a share above the next need keeps that need", 100, 0, 36},
                        {"a huge store keeps that need", 2'000'000'000, 0, 36},
                        {"a sum past the limit saturates instead of wrapping", 2'147'483'000, 5'000, 36}};
  for (const Case& c : cases) {
    TurnCity t(3);
    t.city->buildings.push_back(&t.w.Building(B::Hammam));
    t.city->buildings.push_back(&t.w.Building(B::MedicalLab));
    t.Set(c.food, 1);
    t.city->totalFood = c.stored;
    t.city->DoEndOfTurn();
    EXPECT_EQ(t.city->size, 4) << c.name;
    EXPECT_EQ(t.city->totalFood, c.kept) << c.name;
  }

  // Turn after turn at +60 food the store stays bounded while the city grows each turn.
  TurnCity t(3);
  t.city->buildings.push_back(&t.w.Building(B::Aqueduct));
  t.city->buildings.push_back(&t.w.Building(B::MedicalLab));
  t.Set(60, 1);
  t.city->totalFood = 1000;
  for (int turn = 0; turn < 24; ++turn) {
    // Each growth changes what the city eats, so the yield is set back to 60 every turn. The limit
    // checked below is the need of the size just reached, not of the one before.
    t.Set(60, 1);
    t.city->DoEndOfTurn();
    EXPECT_LE(t.city->totalFood, t.city->GetRequiredFoodForGrowth()) << "turn " << turn;
  }
}

TEST(CityTurn, GrowingIntoANewStageChangesTheModel) {
  TurnCity t(3);
  // Registered after the city was founded, so a CityMedium model can only come from the growth to
  // size 4. The template is empty because only its parent matters here.
  t.w.engine().RegisterTemplate("CityMedium", [](Engine::Object&) {});
  t.Set(5, 1);
  t.city->totalFood = 30;
  t.city->DoEndOfTurn();
  ASSERT_TRUE(t.city->city3dObject);
  EXPECT_EQ(t.city->city3dObject->Parent(), &t.city->GetObject());
}

TEST(CityTurn, StarvationShrinksOrDestroys) {
  TurnCity two(2);
  two.Set(-5, 1);
  two.city->totalFood = 2;
  two.city->DoEndOfTurn();
  // The store falls to 2 - 5 = -3. Going below zero costs one size, and 15 is then added, so the
  // smaller city starts again with 12.
  EXPECT_EQ(two.city->size, 1);
  EXPECT_EQ(two.city->totalFood, -3 + 15);
  EXPECT_FALSE(two.city->isDestroyed);

  // A focus that chooses worked cells would send the city on every change of size.
  for (CityManageEnum focus : {CityManageEnum::Custom, CityManageEnum::Balanced}) {
    TurnCity one(1);
    // In a networked mode changes to a city are sent, so an empty log at the end proves that the
    // dying city stayed silent. The log is cleared just before the turn to drop messages from the
    // setup.
    one.w.party->mode = PartyModeEnum::Lan;
    // Gives the Balanced focus a second cell to choose, without which its case would be no
    // different from Custom. `manage` is then assigned directly, so no choice of cells happens
    // before the turn.
    one.city->territory.emplace_back(one.w.Cell(4, 3));
    one.city->manage = focus;
    one.Set(-5, 1);
    one.city->hasBought = true;
    const int bigger = one.w.human->biggerScore;
    one.w.cities->sent.clear();
    one.city->DoEndOfTurn();
    EXPECT_TRUE(one.city->isDestroyed);
    EXPECT_EQ(one.city->size, 0);
    EXPECT_EQ(one.w.human->biggerScore, bigger - 1);
    EXPECT_TRUE(one.city->hasBought) << "the step ends at once";
    EXPECT_TRUE(one.w.cities->sent.empty()) << static_cast<int>(focus);
  }
}

TEST(CityTurn, ProductionCompletesAndKeepsTheExcess) {
  // The cost is 30: 23 + 7 meets it exactly and leaves 0, 23 + 14 = 37 leaves 7, and 0 + 7 falls
  // short, so the unit stays under construction with 7 stored.
  for (auto [stored, production, kept] : {std::tuple{23, 7, 0}, {23, 14, 7}, {0, 7, 7}}) {
    TurnCity t;
    t.city->StartConstruction(t.w.UnitKind(U::Warrior));  // costs 30
    t.Set(0, production);
    t.city->totalProduction = stored;
    t.city->DoEndOfTurn();
    const bool done = stored + production >= 30;
    EXPECT_EQ(t.w.cities->placedUnits.size(), done ? 1u : 0u);
    EXPECT_EQ(t.city->totalProduction, done ? kept : stored + production);
    EXPECT_EQ(t.city->constructionType, done ? ConstructTypeEnum::Nothing : ConstructTypeEnum::Unit);
  }
  // A finished spy goes through PlaceSpy with its city and must not turn up among the ordinary
  // units as well.
  TurnCity spy;
  spy.city->StartConstruction(spy.w.UnitKind(U::Spy));
  spy.Set(0, 40);
  spy.city->DoEndOfTurn();
  EXPECT_EQ(spy.w.cities->placedSpies, std::vector<City*>{spy.city});
  EXPECT_TRUE(spy.w.cities->placedUnits.empty());

  TurnCity granary;
  granary.city->StartConstruction(granary.w.Building(B::Granary));
  granary.Set(0, 40);
  granary.city->DoEndOfTurn();
  EXPECT_TRUE(granary.city->HasBuilding(B::Granary));
  EXPECT_EQ(granary.city->totalProduction, 0);
  EXPECT_EQ(granary.city->buildingInConstruction, nullptr);
}

TEST(CityTurn, WealthAndScienceNeverStoreProduction) {
  TurnCity t;
  t.city->StartConstruction(t.w.Building(B::Wealth));
  t.Set(0, 20);
  t.city->totalProduction = 6;
  t.city->DoEndOfTurn();
  // Neither the 20 made this turn is added nor the 6 stored before is spent, and the construction
  // goes on instead of completing.
  EXPECT_EQ(t.city->totalProduction, 6);
  EXPECT_EQ(t.city->constructionType, ConstructTypeEnum::Building);
}

TEST(CityTurn, AFinishedWonderStopsEveryOtherBuilderOfIt) {
  TurnCity t;
  const BuildingType& pyramids = t.w.Building(B::Pyramids);
  City& rival = t.w.Found(*t.w.ai, 10, 10);
  City& mine = t.w.Found(*t.w.human, 12, 3);
  for (City* c : {&rival, &mine}) {
    c->StartConstruction(pyramids);
    // An odd amount shows the rounding: a builder that is stopped keeps half, and 31 / 2 gives 15.
    // One city belongs to a rival and one to the same owner, since a world wonder stops both.
    c->totalProduction = 31;
  }
  for (Player* p : {t.w.human, t.w.ai}) p->availableBuildings = {&pyramids, &t.w.Building(B::Granary)};
  t.city->StartConstruction(pyramids);
  t.Set(0, 100);
  t.city->DoEndOfTurn();
  EXPECT_TRUE(t.city->HasBuilding(B::Pyramids));
  for (City* c : {&rival, &mine}) {
    EXPECT_EQ(c->constructionType, ConstructTypeEnum::Nothing);
    EXPECT_EQ(c->totalProduction, 15);
  }
  for (Player* p : {t.w.human, t.w.ai}) EXPECT_EQ(p->availableBuildings.size(), 1u);
  EXPECT_EQ(t.w.human->uniqueBuildings, std::vector<const BuildingType*>{&pyramids});
  // Exactly one announcement is expected, however many builders were stopped.
  EXPECT_EQ(t.w.cities->notifications, std::vector<NotificationTypeEnum>{NotificationTypeEnum::WonderBuilt});
}

TEST(CityTurn, ANationalWonderStopsOnlyTheOwnersOtherBuilders) {
  TurnCity t;
  const BuildingType& epic = t.w.Building(B::NationalEpic);
  City& rival = t.w.Found(*t.w.ai, 10, 10);
  City& mine = t.w.Found(*t.w.human, 12, 3);
  for (City* c : {&rival, &mine}) {
    c->StartConstruction(epic);
    c->totalProduction = 9;
  }
  t.city->StartConstruction(epic);
  t.Set(0, 60);
  t.city->DoEndOfTurn();
  // The owner's second city is halved from 9 to 4, while the rival keeps all 9 and nothing is
  // announced.
  EXPECT_EQ(mine.totalProduction, 4);
  EXPECT_EQ(mine.constructionType, ConstructTypeEnum::Nothing);
  EXPECT_EQ(rival.totalProduction, 9);
  EXPECT_TRUE(t.w.cities->notifications.empty());
}

TEST(CityTurn, OnlyTheStartingCityAgesItsRoutes) {
  TurnCity t;
  City& partner = t.w.Found(*t.w.ai, 10, 10);
  auto mine = std::make_shared<TradeRoute>();
  mine->fromCity.city = Engine::Handle<City>(*t.city);
  mine->withCity.city = Engine::Handle<City>(partner);
  mine->nbTurns = 2;
  auto theirs = std::make_shared<TradeRoute>();
  theirs->fromCity.city = Engine::Handle<City>(partner);
  theirs->withCity.city = Engine::Handle<City>(*t.city);
  // With a single turn left, this route would vanish in the first turn if the receiving city aged
  // it too. It stays at 1 throughout because its starting city, the partner, never ends a turn
  // here.
  theirs->nbTurns = 1;
  for (auto& r : {mine, theirs}) {
    t.city->tradeRoutes.push_back(r);
    partner.tradeRoutes.push_back(r);
  }
  t.city->DoEndOfTurn();
  EXPECT_EQ(mine->nbTurns, 1);
  EXPECT_EQ(theirs->nbTurns, 1);
  EXPECT_TRUE(t.w.cities->removedRoutes.empty());
  t.city->DoEndOfTurn();
  EXPECT_EQ(t.w.cities->removedRoutes, std::vector<std::shared_ptr<TradeRoute>>{mine});
  EXPECT_EQ(t.city->tradeRoutes.size(), 1u);
}

TEST(CityTurn, HealsResetsAndCountsDownDisorder) {
  TurnCity t;
  t.city->SetCurrentHP(10);
  t.city->movePoints = 0;
  t.city->hasBought = true;
  t.city->civilDisorderTurnsLeft = 1;
  t.city->civilDisorderPower = 4;
  t.city->DoEndOfTurn();
  // Healing adds 4 points, 10 to 14. From 24 the same step would give 28, so the later check finds
  // the cap of 25.
  EXPECT_EQ(t.city->currentHP, 14);
  EXPECT_EQ(t.city->movePoints, 1);
  EXPECT_FALSE(t.city->hasBought);
  // The last turn of disorder has run out, and its power is cleared along with it.
  EXPECT_EQ(t.city->civilDisorderPower, 0);
  t.city->SetCurrentHP(24);
  t.city->DoEndOfTurn();
  EXPECT_EQ(t.city->currentHP, 25);
}

TEST(CityTurn, CultureGrowsTheBorders) {
  TurnCity t;
  // One point below the first border cost of 15. The city ends with 14 + culture - 15, hence the
  // expected culture - 1, and its territory goes from the centre alone to two cells.
  t.city->totalCulture = 14;
  t.city->culture = 0;
  t.bonus.culture = 1;
  t.city->UpdateNumbers();
  t.city->DoEndOfTurn();
  EXPECT_EQ(t.city->nbCityExpansions, 1);
  EXPECT_EQ(t.city->territory.size(), 2u);
  EXPECT_EQ(t.city->totalCulture, t.city->culture - 1);
}

TEST(CityTurn, AnAttackedComputerCityWithoutDefenderCallsForOne) {
  TurnCity t(1, nullptr);
  t.city->SetOwner(*t.w.ai, true);
  t.city->isAttacked = true;
  t.city->DoEndOfTurn();
  EXPECT_EQ(t.w.cities->Count("EmergencyDefence"), 1);
  t.city->isAttacked = false;
  t.city->DoEndOfTurn();
  // The log is not cleared between the turns, so a count still at 1 means that no second call was
  // made.
  EXPECT_EQ(t.w.cities->Count("EmergencyDefence"), 1);
}

TEST(CityTurn, BarbarianCampsRaiseTroopsByTurn) {
  struct Case {
    int turn;
    U expected;
  };
  // Pairs of turns on either side of each change pin the limits: Barbarian through 49, Spearman
  // from 50, Pikeman from 150, and nothing new from 250 on.
  const Case cases[] = {{1, U::Barbarian}, {49, U::Barbarian}, {50, U::Spearman},
                        {149, U::Spearman}, {150, U::Pikeman}, {249, U::Pikeman}, {250, U::None}};
  for (const Case& c : cases) {
    TurnCity t(1);
    t.city->SetOwner(*t.w.barbarians, true);
    t.w.party->turnNumber = c.turn;
    const int food = t.city->totalFood;
    t.city->DoEndOfTurn();
    EXPECT_EQ(t.city->totalFood, food) << "camps never grow";
    if (c.expected == U::None) {
      EXPECT_EQ(t.city->constructionType, ConstructTypeEnum::Nothing) << c.turn;
    } else {
      ASSERT_NE(t.city->unitInConstruction, nullptr) << c.turn;
      EXPECT_EQ(t.city->unitInConstruction->type, c.expected) << c.turn;
    }
  }
}

TEST(CityBuildings, CopiesScoreAndUniqueness) {
  TurnCity t;
  const BuildingType& granary = t.w.Building(B::Granary);
  const int score = t.city->score;
  t.city->AddBuilding(granary, false);
  t.city->AddBuilding(granary, false);
  EXPECT_EQ(std::count(t.city->buildings.begin(), t.city->buildings.end(), &granary), 2);
  // Each copy adds 40 to the score, and removing one takes back one copy and its 40, not both.
  EXPECT_EQ(t.city->score, score + 80);
  t.city->RemoveBuilding(granary, false);
  EXPECT_EQ(std::count(t.city->buildings.begin(), t.city->buildings.end(), &granary), 1);
  EXPECT_EQ(t.city->score, score + 40);

  t.w.party->mode = PartyModeEnum::Lan;
  t.w.cities->sent.clear();
  t.city->RemoveBuilding(t.w.Building(B::Library), false);
  EXPECT_TRUE(t.w.cities->sent.empty()) << "nothing to remove, nothing sent";
  t.city->RemoveBuilding(granary, true);
  EXPECT_TRUE(t.w.cities->sent.empty()) << "a received removal is not sent back";

  const BuildingType& epic = t.w.Building(B::NationalEpic);
  t.city->AddBuilding(epic, false);
  EXPECT_EQ(t.w.human->uniqueBuildings.size(), 1u);
  t.city->RemoveBuilding(epic, false);
  EXPECT_TRUE(t.w.human->uniqueBuildings.empty());
  // The log was last cleared before the epic was added, so adding and removing it together account
  // for a single C26.
  EXPECT_EQ(t.w.cities->Sent("C26"), 1);
}

TEST(CityBuildings, ShieldJetAndTheTelescope) {
  TurnCity t;
  t.city->AddBuilding(t.w.Building(B::CityShield), false);
  EXPECT_EQ(t.w.cities->Count("PlaceCityShield"), 1);
  t.city->RemoveBuilding(t.w.Building(B::CityShield), true);
  EXPECT_EQ(t.w.cities->Count("DestroyCityShield"), 1);

  BuildingType jet;
  jet.type = B::CityJet;
  t.city->AddBuilding(jet, false);
  EXPECT_EQ(t.w.cities->Count("PlaceCityJet"), 1);

  BuildingType hubble;
  hubble.type = B::HubbleTelescope;
  hubble.isUniqueInWorld = true;
  // Passing true marks the wonder as received from another player: its effect still applies,
  // revealing the map to all three players, but it is not announced.
  t.city->AddBuilding(hubble, true);
  for (Player* p : {t.w.human, t.w.ai, t.w.barbarians})
    EXPECT_TRUE(std::all_of(p->visibility.begin(), p->visibility.end(), [](bool v) { return v; }));
  EXPECT_TRUE(t.w.cities->notifications.empty()) << "a received wonder is not announced again";
}

TEST(CityBuildings, MoonBuildingsTakeTheFirstFreeSlot) {
  TurnCity t;
  const BuildingType& habitat = t.w.Building(B::LunarHabitat);
  // Slot 0 is taken beforehand, so the new habitat must go to slot 1, and the scene is told that
  // number.
  t.w.human->moonBuildings[0] = &habitat;
  t.city->AddBuilding(habitat, false);
  EXPECT_EQ(t.w.human->moonBuildings[1], &habitat);
  EXPECT_EQ(t.w.cities->Count("AddMoonBuilding 1"), 1);
  EXPECT_FALSE(t.city->HasBuilding(B::LunarHabitat)) << "moon buildings stand on the moon";
  t.w.human->moonBuildings.fill(&habitat);
  t.city->AddBuilding(habitat, false);
  // With every slot full the building is dropped without a word to the scene, so the earlier call
  // remains the only one.
  EXPECT_EQ(t.w.cities->calls.size(), 1u);
}

TEST(CityTurn, ANetworkedCityIsSentAtTheEnd) {
  TurnCity t;
  t.w.party->mode = PartyModeEnum::Online;
  t.w.cities->sent.clear();
  t.city->DoEndOfTurn();
  EXPECT_EQ(t.w.cities->Sent("C26"), 1);
  // The log keeps its first C26, so the count stays at 1 only if this second turn sends nothing.
  t.w.cities->generating = true;
  t.city->DoEndOfTurn();
  EXPECT_EQ(t.w.cities->Sent("C26"), 1) << "nothing is sent while the world is built";
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
