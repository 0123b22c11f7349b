#include <gtest/gtest.h>

#include <algorithm>

#include "ai/UnitAutomation.h"
#include "ai/UnitTurn.h"
#include "tests/ai/AutomationTestWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::AI::Testing {
namespace {

struct TurnWorld : AutomationWorld {
  Player& ai = AddComputer(-1);
  CountingCity& city = AddCity(ai, grid().GetCellsInRadius(&Cell(8, 8), 3), 1);
  // Frames the last end of turn took.
  int frames = 0;

  void Run(Unit& u) {
    Engine::RoutineHandle h = hooks->StartRoutine(DoEndOfTurn(Engine::Handle<Unit>(&u)));
    for (frames = 0; frames < 400 && h.IsRunning(); ++frames) RunFrames(1);
    ASSERT_FALSE(h.IsRunning());
  }
};

TEST(UnitTurn, WorkerCycleImprovesOneCellAfterAnotherOnItsOwn) {
  TurnWorld w;
  HexCell& ore = *w.grid().GetCellsInRadius(&w.Cell(8, 8), 3).back();
  ore.SetResourceType(w.Resource(ResourceTypeEnum::Iron));
  Unit& worker = w.AddUnit(UnitTypeEnum::Worker, w.ai, 8, 8);

  w.Run(worker);  // no order: automatic improvement, a target, the walk starts
  EXPECT_EQ(worker.currentAction, UnitActionEnum::AutoImprove);
  EXPECT_EQ(worker.targetCell.Get(), &ore);
  if (worker.Location() != &ore) {  // stopped short: listed as on its way
    EXPECT_EQ(w.ai.autoImproveUnits.size(), 1u);
    w.Run(worker);
  }
  ASSERT_EQ(worker.Location(), &ore);
  EXPECT_TRUE(w.ai.autoImproveUnits.empty());
  EXPECT_FALSE(worker.targetCell);
  ASSERT_TRUE(worker.currentImprovement);
  EXPECT_EQ(worker.currentImprovement->type, TerrainImprovementTypeEnum::Mine);
  EXPECT_EQ(worker.improvementTime, 6);

  for (int turn = 0; turn < 5; ++turn) w.Run(worker);
  EXPECT_EQ(w.hooks->Count("improve"), 0);
  EXPECT_EQ(worker.improvementTime, 1);
  w.Run(worker);  // the mine is placed, and the same turn a new cell is chosen
  EXPECT_EQ(w.hooks->calls.front(), "improve " + std::to_string(ore.index));
  EXPECT_EQ(ore.improvementType->type, TerrainImprovementTypeEnum::Mine);
  EXPECT_EQ(worker.currentAction, UnitActionEnum::AutoImprove);
  EXPECT_TRUE(worker.targetCell || worker.currentImprovement);
  EXPECT_NE(worker.targetCell.Get(), &ore);
}

TEST(UnitTurn, WorkerWithNothingToImproveGoesIdle) {
  TurnWorld w;
  for (HexCell* c : w.grid().GetCellsInRadius(&w.Cell(8, 8), 3))
    c->improvementType = w.rules->GetTerrainImprovementType(TerrainImprovementTypeEnum::Mine);
  Unit& worker = w.AddUnit(UnitTypeEnum::Worker, w.ai, 8, 8);
  w.Run(worker);
  EXPECT_EQ(worker.currentAction, UnitActionEnum::None);  // Nothing turns back to None at the close
  EXPECT_FALSE(worker.targetCell);
  EXPECT_TRUE(w.ai.autoImproveUnits.empty());
}

TEST(UnitTurn, WorkboatUsedUpEndsTheRoutineAtOnce) {
  TurnWorld w;
  RecordingProtocol net;
  w.party->mode = PartyModeEnum::Lan;
  HexCell& sea = *w.grid().GetCellsInRadius(&w.Cell(8, 8), 1).back();
  w.SetWater(sea);
  Unit& boat = w.AddUnit(UnitTypeEnum::Workboat, w.ai, sea.xPos, sea.zPos);
  boat.currentAction = UnitActionEnum::Improve;
  boat.currentImprovement = w.rules->GetTerrainImprovementType(TerrainImprovementTypeEnum::Farm);
  boat.improvementTime = 1;
  w.Run(boat);
  EXPECT_EQ(w.hooks->calls, (std::vector<std::string>{"improve " + std::to_string(sea.index), "destroy 1"}));
  EXPECT_TRUE(net.other.empty());  // no closing step, no update sent
}

TEST(UnitTurn, HealingAndTheClose) {
  TurnWorld w;
  RecordingProtocol net;
  w.party->mode = PartyModeEnum::Online;
  struct Case {
    UnitActionEnum order;
    int hp;
    bool regeneration;
    int expected;
  };
  BuildingType regen;
  regen.type = BuildingTypeEnum::RegenerationCenter;
  for (const Case c : {Case{UnitActionEnum::Nothing, 10, false, 10}, {UnitActionEnum::Rest, 5, false, 7},
                       {UnitActionEnum::Rest, 5, true, 9}, {UnitActionEnum::Nothing, 3, false, 4}}) {
    w.city.buildings.clear();
    if (c.regeneration) w.city.buildings.push_back(&regen);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, *w.user, 8, 8);
    u.currentAction = c.order;
    u.SetCurrentHitPoints(c.hp);
    u.SetCurrentMovePoints(0);
    u.nbTurnDefending = 4;
    w.Run(u);
    EXPECT_EQ(u.CurrentHitPoints(), c.expected) << static_cast<int>(c.order) << " from " << c.hp;
    EXPECT_EQ(u.CurrentMovePoints(), u.MovePoints());
    EXPECT_EQ(u.nbTurnDefending, 0);
    if (c.order == UnitActionEnum::Nothing) {
      EXPECT_EQ(u.currentAction, UnitActionEnum::None);
    }
  }
  EXPECT_EQ(net.other.size(), 4u);  // one update per unit
  Unit& guard = w.AddUnit(UnitTypeEnum::Warrior, *w.user, 8, 8);
  guard.currentAction = UnitActionEnum::Defend;
  w.Run(guard);
  EXPECT_EQ(guard.nbTurnDefending, 1);
}

TEST(UnitTurn, AtMostTenDecisionPassesOneFrameEach) {
  TurnWorld w;
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 8, 8);
  u.currentAction = UnitActionEnum::Embark;  // a pass that only ends
  w.Run(u);
  EXPECT_EQ(w.frames, 10);
  EXPECT_EQ(u.currentAction, UnitActionEnum::Embark);
}

Engine::Routine EndOfTurnAsWork(Engine::Handle<Unit> unit) {
  const Engine::WorkScope work;  // as the world's end of turn runs it
  co_await DoEndOfTurn(unit);
}

// A computer's attack on the player's unit is shown; inside the end of turn's work it
// is drawn step by step, at the pace it has with one step a frame, however large the
// frame's budget, and not spun through steps in which no time passes.
TEST(UnitTurn, AWatchedFightInsideTheWorkIsDrawnEveryStepAtItsOwnPace) {
  struct Fight {
    bool fast;
    double seconds;
    std::uint64_t steps, shown;
  };
  auto play = [](double budget) {
    TurnWorld w;
    w.engine().SetWorkBudget(budget);
    w.hooks->fightSeconds = 0.5;
    w.Relate(w.ai, *w.user, DiplomacyTypeEnum::War);
    w.AddUnit(UnitTypeEnum::Warrior, *w.user, 9, 8);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 8, 8);
    u.attackRange = 1;
    u.currentAction = UnitActionEnum::Attack;
    u.targetCell = Engine::Handle<HexCell>(&w.Cell(9, 8));
    Engine::RoutineHandle h = w.hooks->StartRoutine(EndOfTurnAsWork(Engine::Handle<Unit>(&u)));
    for (int i = 0; i < 400 && h.IsRunning(); ++i) w.RunFrames(1);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(w.hooks->Count("attack "), 1);
    const RecordingAutomation& r = *w.hooks;
    return Fight{r.fightFast, r.fightEnd - r.fightStart, r.stepsAtEnd - r.stepsAtStart, r.shownAtEnd - r.shownAtStart};
  };
  const Fight oneStep = play(0);
  ASSERT_FALSE(oneStep.fast) << "the player's unit is attacked in view";
  ASSERT_GT(oneStep.steps, 10u);
  EXPECT_EQ(oneStep.shown, oneStep.steps);
  for (const double budget : {Engine::Engine::kFrameWorkBudget, 0.25}) {
    SCOPED_TRACE(budget);
    const Fight stepped = play(budget);
    EXPECT_FALSE(stepped.fast);
    EXPECT_DOUBLE_EQ(stepped.seconds, oneStep.seconds);
    EXPECT_EQ(stepped.steps, oneStep.steps);
    EXPECT_EQ(stepped.shown, stepped.steps) << "a step of the fight went undrawn";
  }
}

// A route search that finds nothing walks the whole map; from the same cell it finds
// nothing on every later pass either, so the attacker's turn ends at the first.
TEST(UnitTurn, AnAttackerWithNoRouteToItsTargetSearchesOnce) {
  TurnWorld w;
  Player& enemy = w.AddComputer(-2);
  w.Relate(w.ai, enemy, DiplomacyTypeEnum::War);
  CountingCity& target = w.AddCity(enemy, {&w.Cell(16, 8)}, 9);
  for (HexCell* c : w.grid().GetCellsInRadius(&w.Cell(16, 8), 1, 1)) c->SetBiome(HexBiomeEnum::Mountain);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 10, 8);
  u.currentAction = UnitActionEnum::Attack;
  u.targetCell = target.location;
  w.Run(u);
  EXPECT_LE(w.frames, 2);
  EXPECT_EQ(u.Location(), &w.Cell(10, 8));
  EXPECT_EQ(u.currentAction, UnitActionEnum::Attack);
  EXPECT_EQ(u.targetCell.Get(), &w.Cell(16, 8));
}

TEST(UnitTurn, SettlerWithoutASiteHeadsForTheFarthestReachableRingCell) {
  TurnWorld w;
  Unit& settler = w.AddUnit(UnitTypeEnum::Settler, w.ai, 8, 8);
  for (HexCell* c : w.grid().GetCellsInRadius(&w.Cell(8, 8), 5)) c->SetTerritory(&w.city);
  const std::vector<HexCell*> rings = w.grid().GetCellsInRadius(&w.Cell(8, 8), 5, 8);
  w.Run(settler);
  EXPECT_EQ(settler.currentAction, UnitActionEnum::Move);
  EXPECT_EQ(settler.targetCell.Get(), rings.back());
}

TEST(UnitTurn, SettlerFoundsItsCityOnArrival) {
  TurnWorld w;
  Unit& settler = w.AddUnit(UnitTypeEnum::Settler, w.ai, 18, 18);
  w.Run(settler);
  for (int turn = 0; turn < 5 && w.hooks->Count("city") == 0; ++turn) w.Run(settler);
  ASSERT_EQ(w.hooks->Count("city 1 "), 1);
  EXPECT_EQ(w.hooks->Count("territory"), 0);  // the stand-in placed no city to outline
  EXPECT_EQ(w.hooks->Count("destroy"), 1);
}

// With no site in reach a settler wanders to a far cell and founds where it arrives; on
// ice that city starved on its next turn.
TEST(UnitTurn, SettlerArrivingOnACellThatCannotFeedACitizenFoundsNothing) {
  TurnWorld w;
  Unit& settler = w.AddUnit(UnitTypeEnum::Settler, w.ai, 18, 18);
  w.Cell(18, 18).SetBiome(HexBiomeEnum::Ice);
  settler.targetCell = &w.Cell(18, 18);
  settler.currentAction = UnitActionEnum::Move;
  w.Run(settler);
  EXPECT_EQ(w.hooks->Count("city"), 0);
  EXPECT_EQ(w.hooks->Count("destroy"), 0);
  // Next turn it looks for a site from there, and founds on one that feeds (the settler
  // is gone then).
  for (int turn = 0; turn < 6 && w.hooks->Count("city") == 0; ++turn) w.Run(settler);
  ASSERT_EQ(w.hooks->Count("city 1 "), 1);
  EXPECT_EQ(w.hooks->Count("city 1 18,18"), 0);
}

TEST(UnitTurn, TacticMoveStagesOutsideTheTargetsTerritoryThenWaitsReady) {
  TurnWorld w;
  Player& enemy = w.AddComputer(-2);
  w.Relate(w.ai, enemy, DiplomacyTypeEnum::War);
  CountingCity& target = w.AddCity(enemy, w.grid().GetCellsInRadius(&w.Cell(16, 8), 1), 9);
  auto tactic = w.NewTactic(w.ai, 1);
  tactic->SetTarget(&target);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, w.ai, 12, 8);
  tactic->AddUnit(u);
  LinkTactic(tactic);
  u.currentAction = UnitActionEnum::TacticMove;
  for (int turn = 0; turn < 4 && u.currentAction != UnitActionEnum::TacticReady; ++turn) w.Run(u);
  EXPECT_EQ(u.currentAction, UnitActionEnum::TacticReady);
  EXPECT_NE(u.Location()->territory.Get(), &target);
  EXPECT_EQ(w.grid().Distance(u.Location()->coordinates, w.Cell(16, 8).coordinates), 2);
  EXPECT_TRUE(tactic->IsReady());
}

}  // namespace
}  // namespace Kelvarin::AI::Testing
