// Spies on a generated world with the shipped rules and the real scene controller: an
// operation run to its end through the owner's turns changes its target city, and a
// razed city's spies travel to their owner's nearest city or go; what each sends in a
// network party.
#include <gtest/gtest.h>

#include <deque>

#include "model/cities/Spy.h"
#include "net/VDNClient.h"
#include "tests/support/GameWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

using A = SpyActionEnum;

class QueuedDraws : public Engine::XorShiftRandom {
 public:
  std::deque<int> ints;
  int RangeInt(int a, int b) override {
    if (ints.empty()) return XorShiftRandom::RangeInt(a, b);
    const int v = ints.front();
    ints.pop_front();
    return v;
  }
};

struct SpyScene {
  GameWorld s{SmallWorld(99173), PartyModeEnum::Lan};
  Net::VDNClient client;
  QueuedDraws* draws = nullptr;
  City* home = nullptr;
  City* target = nullptr;

  SpyScene() {
    EXPECT_TRUE(s.generated);
    s.AddPlayers(2);
    auto [a, b] = s.FarApart();
    home = s.Found(s.P(0), *a);
    target = s.Found(s.P(1), *b);
    auto r = std::make_unique<QueuedDraws>();
    draws = r.get();
    s.engine.SetRandom(std::move(r));
  }

  std::vector<std::string> Codes() {
    std::vector<std::string> out;
    for (const auto& c : client.sent) out.push_back(c.code);
    client.sent.clear();
    return out;
  }

  // The user's spy on an operation in the target city, run through six of his turns; it
  // leaves the game afterwards so that it sends nothing more.
  void RunOperation(A order, int level, std::deque<int> lastTurnDraws) {
    Spy& spy = *s.world->PlaceSpy(*target, s.P(0), std::nullopt, false);
    spy.level = level;
    spy.ChangeAction(order, nullptr);
    for (int turn = 1; turn < Spy::GetTimeForAction(order); ++turn) DoSpiesEndOfTurn(s.P(0));
    EXPECT_EQ(spy.nbTurnsLeft, 1);
    Codes();
    draws->ints = std::move(lastTurnDraws);
    DoSpiesEndOfTurn(s.P(0));
    EXPECT_EQ(Codes(), (std::vector<std::string>{"C43", "C41"})) << "the result, then the spy";
    EXPECT_EQ(spy.currentAction, A::Nothing);
    s.world->DestroySpy(spy, true);
  }
};

TEST(SpyOperations, EachFinishedOperationChangesItsTargetCity) {
  SpyScene g;
  Player& thief = g.s.P(0);
  Player& victim = g.s.P(1);
  City& city = *g.target;
  ASSERT_GE(city.size, 1);

  city.totalProduction = 30;
  g.RunOperation(A::Sabotage, 2, {0, 7});
  EXPECT_EQ(city.totalProduction, 16);
  g.RunOperation(A::Sabotage, 5, {0, 9});
  EXPECT_EQ(city.totalProduction, 0) << "never below nothing";

  const int power = city.civilDisorderPower, turns = city.civilDisorderTurnsLeft;
  g.RunOperation(A::CivilDisorder, 3, {0, 5});
  EXPECT_EQ(city.civilDisorderPower, power + 15);
  EXPECT_EQ(city.civilDisorderTurnsLeft, turns + 3);

  thief.gold = 10;
  victim.gold = 200;
  g.RunOperation(A::Corruption, 2, {0, 1});
  const int taken = 4 + 50 + 2 * (1 + city.size / 5);
  EXPECT_EQ(thief.gold, 10 + taken);
  EXPECT_EQ(victim.gold, 200 - taken);

  const std::vector<const TechnologyType*> next = thief.GetTechnologiesToResearch();
  ASSERT_FALSE(next.empty());
  const TechnologyType& prize = *next.back();
  victim.AddTechnology(prize);
  for (const TechnologyType* t : next) {
    ASSERT_TRUE(t == &prize || !victim.KnowsTechnology(t->type)) << "one thing worth stealing";
  }
  g.RunOperation(A::StealTechnology, 1, {0});
  EXPECT_TRUE(thief.KnowsTechnology(prize.type));
  g.s.ExpectListsInStep();
}

TEST(SpyOperations, ARazedCitysSpiesTravelToTheirOwnersNearestCityOrGo) {
  SpyScene g;
  Player& user = g.s.P(0);
  Player& other = g.s.P(1);
  Spy* traveller = g.s.world->PlaceSpy(*g.target, user, std::nullopt, false);
  g.s.world->PlaceSpy(*g.target, other, std::nullopt, false);
  const int travel = traveller->TimeToArriveAtCity(*g.home);
  ASSERT_GT(travel, 1) << "the two cities are far apart";
  g.Codes();

  g.s.world->DestroyCity(*g.target, false);
  g.s.engine.Frame();
  EXPECT_EQ(traveller->city.Get(), g.home);
  EXPECT_EQ(traveller->currentAction, A::MoveToCity);
  EXPECT_EQ(traveller->nbTurnsLeft, travel);
  ASSERT_EQ(g.home->spies.size(), 1u);
  EXPECT_EQ(g.home->spies[0].get(), traveller);
  EXPECT_TRUE(other.spies.empty()) << "its owner has no city left";
  const auto sent = g.Codes();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "C41"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "C42"), 1);

  // The journey ends with a standing order in the new city.
  for (int turn = 0; turn < travel; ++turn) DoSpiesEndOfTurn(user);
  EXPECT_EQ(traveller->currentAction, A::Nothing);
  EXPECT_EQ(traveller->city.Get(), g.home);
}

// Draws the top of every range: every roll a spy makes fails, and a failure is an arrest
// wherever the city's defence makes one certain.
class TopDraws : public Engine::XorShiftRandom {
 public:
  int RangeInt(int a, int b) override { return b > a ? b - 1 : a; }
};

// The spies' part of their owner's end of turn, played by the scene's own turn routine.
TEST(SpyTurns, TheOwnersTurnsMoveTrainAndLoseItsSpies) {
  GameWorld s{SmallWorld(99173)};
  ASSERT_TRUE(s.generated);
  s.AddPlayers(2);
  auto [a, b] = s.FarApart();
  City* home = s.Found(s.P(0), *a);
  City* target = s.Found(s.P(1), *b);
  ASSERT_TRUE(home && target);
  const std::shared_ptr<Player> owner = s.party->players.front();
  auto playTurn = [&] {
    Engine::RoutineHandle turn = s.world->StartRoutine(s.world->EndOfTurn_Player(owner));
    ASSERT_TRUE(s.engine.RunUntil([&] { return !turn.IsRunning(); }, 5000));
  };

  std::shared_ptr<Spy> spy;
  {
    Spy* placed = s.world->PlaceSpy(*home, *owner, std::nullopt, false);
    ASSERT_NE(placed, nullptr);
    spy = owner->spies.back();
    ASSERT_EQ(spy.get(), placed);
  }
  spy->ChangeAction(A::MoveToCity, target);
  const int travel = spy->nbTurnsLeft;
  ASSERT_GT(travel, 1);
  for (int turn = 1; turn < travel; ++turn) {
    playTurn();
    EXPECT_EQ(spy->currentAction, A::MoveToCity);
    EXPECT_EQ(spy->nbTurnsLeft, travel - turn);
  }
  playTurn();
  EXPECT_EQ(spy->currentAction, A::Nothing) << "arrived";
  EXPECT_EQ(spy->city.Get(), target);

  spy->ChangeAction(A::Surveillance, nullptr);
  playTurn();
  EXPECT_EQ(spy->xp, 1) << "a watching spy learns";

  spy->level = 1;
  spy->ChangeAction(A::Sabotage, nullptr);
  for (int turn = 1; turn < Spy::GetTimeForAction(A::Sabotage); ++turn) playTurn();
  EXPECT_EQ(spy->nbTurnsLeft, 1);
  target->spyDefense = 20;
  s.engine.SetRandom(std::make_unique<TopDraws>());
  playTurn();
  EXPECT_TRUE(owner->spies.empty()) << "caught";
  EXPECT_TRUE(target->spies.empty());
  s.ExpectListsInStep();
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
