/*
 * Checks how a tactic keeps its power figures, decides that it is ready, travels as JSON and lets
 * go of its members. A tactic lists units and cities through handles, while each of those points
 * back with a weak pointer. AddUnit, a direct assignment to constructions and FromJson fill only
 * the tactic's side, so the tests set the back links by hand or through LinkTactic,
 * RestoreTacticLinks or MergeTactics before relying on them.
 */
#include <gtest/gtest.h>

#include "codec/Json.h"
#include "model/party/Tactic.h"
#include "tests/ai/AutomationTestWorld.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::AI::Testing {
namespace {

// Members are initialised in declaration order, so the players must stay above the cities and
// units that take them as owners. The city ids 7 and 3 and the player ids -1 and -2 reappear in
// the JSON expectations.
struct TacticWorld : AutomationWorld {
  Player& ai = AddComputer(-1);
  Player& enemy = AddComputer(-2);
  CountingCity& target = AddCity(enemy, {&Cell(10, 10)}, 7);
  CountingCity& home = AddCity(ai, {&Cell(2, 2)}, 3);
  CountingCity& other = AddCity(ai, {&Cell(2, 6)}, 4);
  Unit& a = AddUnit(UnitTypeEnum::Warrior, ai, 3, 3);
  Unit& b = AddUnit(UnitTypeEnum::Warrior, ai, 4, 3);
  TacticWorld() {
    // These two values produce the 165 expected as targetPower, both in the power test and in the
    // JSON text.
    target.maxHP = 200;
    target.defense = 10;
  }
};

TEST(Tactic, PowerFollowsTheTargetAndTheLivingMembers) {
  TacticWorld w;
  Tactic t;
  t.SetTarget(&w.target);
  EXPECT_EQ(t.targetPower, 165);  // (200 + 2 * 10) * 75 / 100
  t.AddUnit(w.a);
  t.AddUnit(w.b);
  // Each Warrior adds 2, so two members give 4 and one gives 2.
  EXPECT_EQ(t.currentPower, 4);
  t.RemoveUnit(w.a);
  t.RemoveUnit(w.a);  // no longer a member: nothing more to take off
  EXPECT_EQ(t.currentPower, 2);
  w.b.GetObject().Destroy();
  w.RunFrames(1);
  // The destroyed unit was never taken out with RemoveUnit; the recount leaves it out, and 2 falls
  // to 0.
  t.RefreshCalculations();
  EXPECT_EQ(t.currentPower, 0);
  t.SetTarget(nullptr);
  EXPECT_EQ(t.targetPower, 0);
}

TEST(Tactic, Readiness) {
  TacticWorld w;
  {
    Tactic t;  // nothing gathered, nothing building: ready whatever the power
    t.targetPower = 500;
    EXPECT_TRUE(t.IsReady());
    // IsReady is more than a query: a positive answer also sets the tactic's action.
    EXPECT_EQ(t.action, UnitActionEnum::TacticReady);
  }
  auto t = w.NewTactic(w.ai, 1);
  t->SetTarget(&w.target);
  t->AddUnit(w.a);
  t->constructions = {Engine::Handle<City>(&w.home), Engine::Handle<City>(&w.other)};
  // Assigning constructions does not touch the cities, so their back links are set here; otherwise
  // the later expired checks would pass without any release.
  w.home.tactic = t;
  w.other.tactic = t;
  // One Warrior gives 2 against 165. A refusal for lack of power leaves the cities linked.
  EXPECT_FALSE(t->IsReady());  // short of power with cities still building
  EXPECT_FALSE(w.home.tactic.expired());

  // The member's power is exactly 2, so equality already counts as enough.
  t->targetPower = 2;  // reached: both cities are released, but a is still walking
  EXPECT_FALSE(t->IsReady());
  EXPECT_TRUE(t->constructions.empty());
  EXPECT_TRUE(w.home.tactic.expired());
  EXPECT_TRUE(w.other.tactic.expired());
  EXPECT_EQ(t->action, UnitActionEnum::TacticMove);

  // Power alone does not suffice: the member must itself be in TacticReady before the tactic is.
  w.a.currentAction = UnitActionEnum::TacticReady;
  EXPECT_TRUE(t->IsReady());
  EXPECT_EQ(t->action, UnitActionEnum::TacticReady);
}

TEST(Tactic, JsonRoundTripAndLinksRestoredOnTheMainThreadOnly) {
  TacticWorld w;
  auto t = w.NewTactic(w.ai, 5);
  t->SetTarget(&w.target);
  t->AddUnit(w.a);
  t->AddUnit(w.b);
  t->constructions = {Engine::Handle<City>(&w.home)};
  const std::string json = t->ToJson();
  // The whole text is compared, so key order matters as well as values. Lists are ids joined by
  // semicolons, and action 21 reads back as TacticMove below.
  EXPECT_EQ(json,
            "{'id':5,'playerId':-1,'playerDeviceId':'device-1','action':21,'units':'" + std::to_string(w.a.id) +
                ";" + std::to_string(w.b.id) +
                "','constructions':'3','targetPower':165,'currentPower':4,'targetCityPlayerId':-2,"
                "'targetCityPlayerDeviceId':'device-2','targetCityId':7}");

  const auto back = Tactic::FromJson(Codec::ParseJson(json));
  EXPECT_EQ(back->id, 5);
  EXPECT_EQ(back->Owner(), &w.ai);
  ASSERT_EQ(back->units.size(), 2u);
  // Ids are resolved to the objects already in the world; no second unit is created.
  EXPECT_EQ(back->units[0].Get(), &w.a);
  EXPECT_EQ(back->constructions.at(0).Get(), &w.home);
  EXPECT_EQ(back->targetCity.Get(), &w.target);
  EXPECT_EQ(back->action, UnitActionEnum::TacticMove);
  EXPECT_EQ(back->targetPower, 165);
  // Reading sets no link; the restore does.
  EXPECT_TRUE(w.a.tactic.expired());
  // The restore takes a player, not a tactic, so the copy must be in the player's list first. It
  // replaces t there, and the links must then lead to the copy although t is still alive.
  w.ai.tactics = {back};
  RestoreTacticLinks(w.ai);
  EXPECT_EQ(w.a.tactic.lock(), back);
  EXPECT_EQ(w.home.tactic.lock(), back);
}

TEST(Tactic, JsonEdges) {
  TacticWorld w;
  Tactic bare;
  bare.player = w.Shared(w.ai);
  const std::string json = bare.ToJson();
  // Empty lists and a missing target are left out of the text, and reading must accept their
  // absence.
  EXPECT_EQ(json.find("units"), std::string::npos);
  EXPECT_EQ(json.find("constructions"), std::string::npos);
  EXPECT_EQ(json.find("targetCity"), std::string::npos);
  const auto back = Tactic::FromJson(Codec::ParseJson(json));
  EXPECT_TRUE(back->units.empty());
  EXPECT_TRUE(back->constructions.empty());
  EXPECT_FALSE(back->targetCity);

  // Ids that name nothing are dropped; an unknown owner gives an empty tactic.
  const auto stray = Tactic::FromJson(Codec::ParseJson("{'id':2,'playerId':-1,'units':'999;" +
                                                       std::to_string(w.b.id) + "','targetCityPlayerId':-2,'targetCityId':8}"));
  ASSERT_EQ(stray->units.size(), 1u);
  EXPECT_EQ(stray->units[0].Get(), &w.b);
  // The enemy's only city has id 7, so id 8 finds nothing and the target stays empty.
  EXPECT_FALSE(stray->targetCity);
  const auto orphan = Tactic::FromJson(Codec::ParseJson("{'id':2,'playerId':-9,'units':'1'}"));
  EXPECT_FALSE(orphan->Owner());
  EXPECT_TRUE(orphan->units.empty());

  // Received numbers are checked: an order the game does not have, a list piece that is
  // no number.
  EXPECT_THROW(Tactic::FromJson(Codec::ParseJson("{'id':1,'action':2147483647}")), Codec::CodecError);
  EXPECT_THROW(Tactic::FromJson(Codec::ParseJson("{'id':1,'units':'1;x'}")), Codec::CodecError);

  // In a Lan party the owner is found by device: of two players sharing one, the first.
  w.party->mode = PartyModeEnum::Lan;
  Player& twin = w.AddComputer(-3);
  twin.deviceId = w.ai.deviceId;
  const auto lan = Tactic::FromJson(Codec::ParseJson("{'id':1,'playerId':-3,'playerDeviceId':'device-1'}"));
  // The text names player -3, yet the shared device leads to player -1, which was added first.
  EXPECT_EQ(lan->Owner(), &w.ai);
}

TEST(Tactic, RemovedTacticIsNeverReadThroughItsUnitsAndCities) {
  TacticWorld w;
  auto t = w.NewTactic(w.ai, 1);
  t->SetTarget(&w.target);
  t->AddUnit(w.a);
  t->constructions = {Engine::Handle<City>(&w.home)};
  LinkTactic(t);
  std::weak_ptr<Tactic> watch = t;
  // The local pointer and the player's list are the two owners; both must go before the tactic can
  // expire, which shows that the links from unit and city do not keep it alive.
  t.reset();
  w.ai.tactics.clear();  // dropped without a cancel
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(w.a.tactic.expired());
  EXPECT_FALSE(w.a.tactic.lock());
  EXPECT_TRUE(w.home.tactic.expired());
  // The unit's turn reads its tactic: with it gone the unit plays as one without.
  w.a.currentAction = UnitActionEnum::TacticMove;
  w.EndOfTurn(w.a);
  EXPECT_NE(w.a.currentAction, UnitActionEnum::TacticReady);
}

TEST(Tactic, CancelAndTheCityGoing) {
  TacticWorld w;
  auto aimed = w.NewTactic(w.ai, 1);
  aimed->SetTarget(&w.target);
  aimed->AddUnit(w.a);
  aimed->constructions = {Engine::Handle<City>(&w.home)};
  auto elsewhere = w.NewTactic(w.ai, 2);
  elsewhere->SetTarget(&w.other);
  elsewhere->AddUnit(w.b);
  LinkTactic(aimed);
  LinkTactic(elsewhere);
  w.a.currentAction = UnitActionEnum::TacticMove;
  w.a.targetCell = &w.Cell(8, 8);

  // Only the city is passed in; the tactics aimed at it are found from there, and the one with
  // another target must survive untouched.
  CancelTacticsAimedAt(w.target);
  ASSERT_EQ(w.ai.tactics.size(), 1u);
  EXPECT_EQ(w.ai.tactics[0], elsewhere);
  // The local pointer still holds the cancelled tactic, so an expired link here means it was
  // cleared explicitly.
  EXPECT_TRUE(w.a.tactic.expired());
  EXPECT_FALSE(w.a.targetCell);
  EXPECT_EQ(w.a.currentAction, UnitActionEnum::None);
  EXPECT_TRUE(w.home.tactic.expired());
  EXPECT_FALSE(aimed->targetCity);
  EXPECT_EQ(aimed->units.size(), 1u);  // the lists stay as they are
  EXPECT_EQ(w.b.tactic.lock(), elsewhere);
}

TEST(Tactic, NetworkMergeKeepsObjectsAndReleasesWhatTheCopyLacks) {
  TacticWorld w;
  auto kept = w.NewTactic(w.ai, 1);
  kept->AddUnit(w.a);
  auto dropped = w.NewTactic(w.ai, 2);
  dropped->AddUnit(w.b);
  dropped->constructions = {Engine::Handle<City>(&w.other)};
  RestoreTacticLinks(w.ai);

  auto received1 = std::make_shared<Tactic>();
  received1->id = 1;
  // Unit b moves from tactic 2 to tactic 1 within one merge. Releasing the members of tactic 2
  // after linking those of tactic 1 would wipe b's new link.
  received1->units = {Engine::Handle<Unit>(&w.b)};
  received1->action = UnitActionEnum::Attack;
  received1->targetCity = Engine::Handle<City>(&w.target);
  auto received3 = std::make_shared<Tactic>();
  received3->id = 3;
  received3->constructions = {Engine::Handle<City>(&w.home)};
  // Tactics are matched by id: 1 exists on both sides and is updated in place, 2 is absent from
  // the copy and is released, 3 is new and the received object itself is adopted.
  MergeTactics(w.ai, {received1, received3});

  ASSERT_EQ(w.ai.tactics.size(), 2u);
  EXPECT_EQ(w.ai.tactics[0], kept);
  EXPECT_EQ(w.ai.tactics[1], received3);
  EXPECT_EQ(kept->action, UnitActionEnum::Attack);
  EXPECT_EQ(kept->targetCity.Get(), &w.target);
  EXPECT_TRUE(w.a.tactic.expired());
  EXPECT_EQ(w.b.tactic.lock(), kept);
  EXPECT_EQ(w.home.tactic.lock(), received3);
  EXPECT_TRUE(w.other.tactic.expired());
}

}  // namespace
}  // namespace Kelvarin::AI::Testing
