#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ai/UnitDecision.h"
#include "tests/ai/AutomationTestWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::AI::Testing {
namespace {

struct DecisionWorld : AutomationWorld {
  Player& ai = AddComputer(-1);
  Player& enemy = AddComputer(-2);
  Unit& me = AddUnit(UnitTypeEnum::Warrior, ai, 5, 5);  // power 2 + defence 1 + 10 hp = 13
  DecisionWorld() {
    Relate(ai, enemy, DiplomacyTypeEnum::War);
    SeeAll(ai);
  }
};

TEST(UnitDecision, ScoresAreFloatDivisionsByTheDistance) {
  DecisionWorld w;
  Unit& foe = w.AddUnit(UnitTypeEnum::Warrior, w.enemy, 7, 5);
  CountingCity& city = w.AddCity(w.enemy, {&w.Cell(8, 5)}, 9);
  city.currentHP = 20;
  city.maxHP = 20;
  city.defense = 5;
  Unit& friendUnit = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 5, 7);
  friendUnit.SetCurrentHitPoints(5);

  const UnitDecision attack = UnitDecision::AttackUnit(w.me, foe);
  EXPECT_EQ(attack.distance, 2);
  EXPECT_FLOAT_EQ(attack.point, (3.0f + 13.0f / 13.0f) / 2.0f);
  const UnitDecision siege = UnitDecision::AttackCity(w.me, city);
  EXPECT_EQ(siege.distance, 3);
  EXPECT_FLOAT_EQ(siege.point, (2.0f + 13.0f / 30.0f) / 3.0f);
  const UnitDecision help = UnitDecision::DefendUnit(w.me, friendUnit);
  EXPECT_FLOAT_EQ(help.point, 2.25f);  // (4 + 5 / 10) / 2: no integer division
  city.currentHP = 0;
  const UnitDecision rescue = UnitDecision::DefendCity(w.me, city);
  EXPECT_FLOAT_EQ(rescue.point, (5.0f + 25.0f / 1.0f) / 3.0f);
  const UnitDecision self = UnitDecision::DefendItSelf(w.me);
  EXPECT_EQ(self.distance, 0);
  EXPECT_FLOAT_EQ(self.point, 1.0f);
  EXPECT_EQ(self.targetCell.Get(), w.me.Location());
  EXPECT_EQ(UnitDecision::Explore(w.me, w.Cell(9, 9)).point, 0.0f);

  // On the unit's own cell the distance is 0: an infinite score, or NaN for 0 / 0.
  Unit& beside = w.AddUnit(UnitTypeEnum::Worker, w.ai, 5, 5);
  beside.SetCurrentHitPoints(0);
  beside.SetHitPoints(0);
  beside.defense = 0;
  EXPECT_TRUE(std::isnan(UnitDecision::DefendUnit(w.me, beside).point));
  beside.SetHitPoints(10);
  EXPECT_TRUE(std::isinf(UnitDecision::DefendUnit(w.me, beside).point));
}

TEST(UnitDecision, CandidatesOfTheReachableDisc) {
  DecisionWorld w;
  w.me.SetCurrentMovePoints(25);  // disc of radius 3
  w.ai.visibility.assign(w.grid().cells.size(), false);
  std::vector<UnitDecision> list = GetNextDecisions(w.me);
  EXPECT_EQ(list.size(), 37u);  // every unseen cell of radius 3 may be entered
  for (const auto& d : list) EXPECT_EQ(d.action, UnitActionEnum::Explore);

  // Without move points only self-defence and the launched tactic's city remain.
  w.SeeAll(w.ai);
  CountingCity& city = w.AddCity(w.enemy, {&w.Cell(15, 15)}, 9);
  auto tactic = w.NewTactic(w.ai, 1);
  tactic->SetTarget(&city);
  tactic->action = UnitActionEnum::Attack;
  tactic->AddUnit(w.me);
  LinkTactic(tactic);
  w.me.SetCurrentMovePoints(0);
  w.me.SetCurrentHitPoints(4);
  list = GetNextDecisions(w.me);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].action, UnitActionEnum::Defend);
  EXPECT_EQ(list[1].targetCity.Get(), &city);
}

TEST(UnitDecision, ChooseTakesTheBestReachableAndNeverItsOwnCell) {
  DecisionWorld w;
  // An attacked own unit two cells away beats a strong city three cells away:
  // (4 + 0.5) / 2 = 2.25 against (2 + 13 / 13) / 3 = 1.
  Unit& friendUnit = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 5, 7);
  friendUnit.SetCurrentHitPoints(5);
  friendUnit.isAttacked = true;
  CountingCity& city = w.AddCity(w.enemy, {&w.Cell(8, 5)}, 9);
  city.currentHP = 7;
  city.maxHP = 20;
  city.defense = 3;
  w.me.SetCurrentHitPoints(3);  // self-defence scores 1 but is never taken
  w.me.isAttacked = true;       // so is the defence of itself at distance 0 (infinite)
  ChooseNextAction(w.me);
  EXPECT_EQ(w.me.currentAction, UnitActionEnum::Defend);
  EXPECT_EQ(w.me.targetCell.Get(), friendUnit.Location());

  // Without the neighbour the city attack is taken.
  friendUnit.isAttacked = false;
  w.me.currentAction = UnitActionEnum::None;
  ChooseNextAction(w.me);
  EXPECT_EQ(w.me.currentAction, UnitActionEnum::Attack);
  EXPECT_EQ(w.me.targetCell.Get(), &w.Cell(8, 5));

  // Nothing worth doing: order and target stay.
  Unit& idle = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 15, 15);
  idle.currentAction = UnitActionEnum::Rest;
  ChooseNextAction(idle);
  EXPECT_EQ(idle.currentAction, UnitActionEnum::Rest);
}

TEST(UnitDecision, OnlyUnseenCellsAroundGiveARandomExploreTarget) {
  DecisionWorld w;
  w.ai.visibility.assign(w.grid().cells.size(), false);
  std::set<HexCell*> targets;
  for (int i = 0; i < 30; ++i) {
    w.me.currentAction = UnitActionEnum::None;
    w.me.targetCell.Reset();
    ChooseNextAction(w.me);
    ASSERT_EQ(w.me.currentAction, UnitActionEnum::Explore);
    ASSERT_TRUE(w.me.targetCell);
    targets.insert(w.me.targetCell.Get());
  }
  EXPECT_GT(targets.size(), 3u);
}

}  // namespace
}  // namespace Kelvarin::AI::Testing
