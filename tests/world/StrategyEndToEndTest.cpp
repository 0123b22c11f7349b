// A computer player's empire-wide choices on a generated world with the shipped rules:
// idle cities start something, research starts, a weak neighbour at war draws an attack
// group, and an offer the player gains from is taken.
#include <gtest/gtest.h>

#include "ai/ComputerPlayer.h"
#include "ai/Offers.h"
#include "ai/WarPlanning.h"
#include "model/party/Diplomacy.h"
#include "model/party/Tactic.h"
#include "tests/support/GameWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// Works in two stages on one world: DoEndOfTurn must fill the idle city's construction and the
// empty research, then CheckTactics must turn a war into a tactic that claims the same city and
// has it build a unit.
TEST(StrategyEndToEnd, IdleCitiesBuildResearchStartsAndAWeakNeighbourAtWarDrawsATactic) {
  GameWorld s{SmallWorld(4242)};
  s.AddPlayers(3);
  auto [home, away] = s.FarApart();
  ASSERT_TRUE(home && away);
  Player& ai = s.P(1);
  Player& weak = s.P(2);
  City* city = s.Found(ai, *home);
  City* enemyCity = s.Found(weak, *away);
  ASSERT_TRUE(city && enemyCity);
  // Without this, the check after DoEndOfTurn could pass on a city that was busy from the start.
  ASSERT_EQ(city->constructionType, ConstructTypeEnum::Nothing);

  AI::DoEndOfTurn(ai);
  EXPECT_NE(city->constructionType, ConstructTypeEnum::Nothing) << "an idle city picked nothing";
  EXPECT_NE(ai.currentResearch, nullptr) << "no research started";

  // Three warriors on one side; the test places none for the other, which makes it the weak one.
  for (int i = 0; i < 3; ++i) s.Place(UnitTypeEnum::Warrior, *home, ai);
  std::shared_ptr<Diplomacy> relation = ai.GetDiplomacy(weak);
  ASSERT_NE(relation, nullptr);
  relation->diplomacy = s.rules->GetDiplomacyType(DiplomacyTypeEnum::War);
  s.party->turnNumber = 50;
  Engine::RoutineHandle h = city->StartRoutine(AI::CheckTactics(s.party->players[1]));
  // The routine advances with the engine's frames. The limit of 2000 turns a routine that does not
  // end into a failed ASSERT instead of a hang.
  for (int i = 0; i < 2000 && h.IsRunning(); ++i) s.engine.Frame();
  ASSERT_FALSE(h.IsRunning());
  ASSERT_EQ(ai.tactics.size(), 1u) << "no war planned against the weak neighbour";
  const auto& tactic = ai.tactics.front();
  EXPECT_EQ(tactic->targetCity.Get(), enemyCity);
  EXPECT_GT(tactic->targetPower, 0);
  EXPECT_EQ(tactic->constructions.size(), 1u) << "no city builds for the attack";
  // The city refers to its tactic by weak pointer; it must be the very object in the player's
  // list.
  EXPECT_EQ(city->tactic.lock(), tactic);
  EXPECT_EQ(city->constructionType, ConstructTypeEnum::Unit);
}

TEST(StrategyEndToEnd, AnOfferThePlayerGainsFromIsAccepted) {
  GameWorld s{SmallWorld(4242)};
  s.AddPlayers(3);
  Player& ai = s.P(1);
  // A gift of 40 gold with no other term set. Each round builds a new proposition, so an answer
  // left from the round before cannot count, and a missing answer fails as well.
  for (int i = 0; i < 20; ++i) {
    DiplomacyProposition gift;
    gift.fromPlayer = s.party->players[2];
    gift.toPlayer = s.party->players[1];
    gift.fromPlayerGold = 40;
    AI::ReceiveDiplomacyProposition(ai, gift);
    EXPECT_EQ(gift.isAccepted, std::optional<bool>(true));
  }
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
