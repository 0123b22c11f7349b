/*
 * Drives units over small maps and checks what a move leaves behind: the unit's cell and points,
 * revealed cells, animation triggers, first contacts and network messages. MoveTo takes a target
 * and finds the path itself, while Move takes a ready path whose first cell is the one the unit
 * stands on. A fast move is complete when the call returns; a walk needs frames to run until
 * isMoving turns false. A move flagged as replayed changes the local state but sends nothing. Each
 * test builds its own world, so no unit or map state passes between tests.
 */
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexBiomeEnum;
using Hex::HexCell;
using Testing::RecordingProtocol;
using Testing::TestWorld;
using Testing::WorldOptions;

// Keeps the triggers in the order they fire, so that the first and the last can be compared with
// the unit's moveId and idleId.
class RecordingAnimator : public UnitAnimator {
 public:
  std::vector<int> triggers;
  void SetTrigger(int id) override { triggers.push_back(id); }
};

// Leaves one straight lane, columns 0 to lastX of the row, and turns the rest of the map into
// mountains, which a Warrior cannot enter. That includes the cells across the east-west seam, so
// there is no second way round and the step costs can be added up by hand.
void Corridor(TestWorld& w, int row, int lastX) {
  for (HexCell* c : w.grid().cells)
    if (c->zPos != row || c->xPos > lastX) c->SetBiome(HexBiomeEnum::Mountain);
}

// The order of the columns is kept, because Move reads the list as a route: {0, 1, 2} starts on 0,
// passes 1 and ends on 2.
std::vector<HexCell*> Row(TestWorld& w, int row, std::vector<int> columns) {
  std::vector<HexCell*> out;
  for (int x : columns) out.push_back(&w.Cell(x, row));
  return out;
}

TEST(UnitMovement, MoveToSpendsWhatTheKeptStepsCost) {
  // Steps of 10 then 20 along row 0.
  struct Case {
    // Both steps together cost 10 + 20 = 30. With 30 points the unit reaches column 2 with nothing
    // left, with 40 it keeps 10. With 5 it cannot pay for the first step: it stays on column 0
    // with its 5 points, and MoveTo still returns true.
    int points;
    int endColumn;
    int pointsLeft;
  } cases[] = {{25, 1, -5}, {30, 2, 0}, {40, 2, 10}, {5, 0, 5}};
  for (const Case& c : cases) {
    TestWorld w;
    Corridor(w, 0, 2);
    w.Cell(2, 0).SetBiome(HexBiomeEnum::Forest);
    Player& p = w.AddPlayer(1);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
    u.SetCurrentMovePoints(c.points);
    EXPECT_TRUE(u.MoveTo(&w.Cell(2, 0), true)) << c.points;
    EXPECT_EQ(u.Location(), &w.Cell(c.endColumn, 0)) << c.points;
    EXPECT_EQ(u.CurrentMovePoints(), c.pointsLeft) << c.points;
    EXPECT_FALSE(u.isMoving);
  }
}

TEST(UnitMovement, MoveToWithoutAPathIsRefused) {
  TestWorld w;
  Corridor(w, 0, 2);
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
  EXPECT_FALSE(u.MoveTo(&w.Cell(6, 6), true));
  // This target lies in the lane, so the refusal comes from the points alone. Zero points differ
  // from too few: in the test above, 5 points do not cover a step either, yet the order is
  // accepted.
  u.SetCurrentMovePoints(0);
  EXPECT_FALSE(u.MoveTo(&w.Cell(2, 0), true));
  EXPECT_EQ(u.Location(), &w.Cell(0, 0));
}

TEST(UnitMovement, AFastMoveRevealsAfterEachStepAndSendsOneCommand) {
  TestWorld w;
  w.party->mode = PartyModeEnum::Lan;
  RecordingProtocol net;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 3);
  auto& animator = u.GetObject().AddComponent<RecordingAnimator>();
  u.animator = &animator;
  const auto path = Row(w, 3, {0, 1, 2});
  u.Move(path, true, false);
  EXPECT_FALSE(u.isMoving);
  EXPECT_EQ(u.Location(), &w.Cell(2, 3));
  EXPECT_TRUE(w.Cell(0, 3).units.empty());
  // Three cells make two steps, and the start cell is not revealed again. The assertion is fatal
  // because the next lines index the vector.
  ASSERT_EQ(w.units->revealed.size(), 2u);
  EXPECT_EQ(w.units->revealed[0], w.grid().GetVisibleCells(&w.Cell(1, 3), 1));
  EXPECT_EQ(w.units->revealed[1], w.grid().GetVisibleCells(&w.Cell(2, 3), 1));
  ASSERT_EQ(net.moves.size(), 1u);
  EXPECT_EQ(net.moves[0].unitId, u.id);
  EXPECT_EQ(net.moves[0].path, path);
  EXPECT_TRUE(animator.triggers.empty()) << "no idle after a fast move";
  EXPECT_EQ(u.GetTransform().Position(), w.Cell(2, 3).GetTransform().Position());

  // A replayed move sends nothing back.
  u.Move(Row(w, 3, {2, 3}), true, true);
  EXPECT_EQ(net.moves.size(), 1u);
}

TEST(UnitMovement, MovesAreSentOnlyInNetworkParties) {
  for (auto mode : {PartyModeEnum::Standalone, PartyModeEnum::LocalMultiplayer,
                    PartyModeEnum::Lan, PartyModeEnum::Online}) {
    TestWorld w;
    w.party->mode = mode;
    RecordingProtocol net;
    Player& p = w.AddPlayer(1);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 3);
    u.Move(Row(w, 3, {0, 1}), true, false);
    const bool networked = mode == PartyModeEnum::Lan || mode == PartyModeEnum::Online;
    EXPECT_EQ(net.moves.size(), networked ? 1u : 0u) << static_cast<int>(mode);
  }
}

TEST(UnitMovement, PassengersAndBoatsFollowTheTransport) {
  TestWorld w;
  // The sea begins at column 3. The ship's route from 4 to 6 stays on water, while the walker's
  // step from 2 to 3 and back crosses the shore both ways.
  for (HexCell* c : w.grid().cells)
    if (c->xPos >= 3) w.SetWater(*c);
  Player& p = w.AddPlayer(1);
  Unit& ship = w.AddUnit(UnitTypeEnum::Trireme, p, 4, 4);
  Unit& passenger = w.AddUnit(UnitTypeEnum::Warrior, p, 4, 4);
  w.Carry(ship, passenger);
  ship.Move(Row(w, 4, {4, 5, 6}), true, false);
  EXPECT_EQ(passenger.Location(), &w.Cell(6, 4));
  Unit& walker = w.AddUnit(UnitTypeEnum::Warrior, p, 2, 2);
  walker.Move(Row(w, 2, {2, 3}), true, false);
  walker.Move(Row(w, 2, {3, 2}), true, false);
  // Ids count up per owner: ship 1, passenger 2, walker 3. Comparing the whole list also proves
  // that the carried warrior, already at sea, causes no boat change of its own.
  EXPECT_EQ(w.units->calls, (std::vector<std::string>{"boat 3", "land 3"}));
}

TEST(UnitMovement, TheWalkArrivesAndIdles) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 3);
  auto& animator = u.GetObject().AddComponent<RecordingAnimator>();
  u.animator = &animator;
  w.RunFrames(1);  // the unit starts and takes its trigger hashes
  u.Move(Row(w, 3, {0, 1, 2}), false, false);
  EXPECT_TRUE(u.isMoving);
  EXPECT_EQ(u.Location(), &w.Cell(0, 3)) << "a walking unit keeps its cell until it arrives";
  // The limit turns a walk that never ends into a failure instead of a hang.
  ASSERT_TRUE(w.engine().RunUntil([&] { return !u.isMoving; }, 2000));
  EXPECT_EQ(u.Location(), &w.Cell(2, 3));
  ASSERT_EQ(w.Cell(2, 3).units.size(), 1u);
  EXPECT_TRUE(w.Cell(0, 3).units.empty());
  EXPECT_TRUE(u.pathToTravel.empty());
  EXPECT_FALSE(u.currentTravelLocation);
  EXPECT_EQ(u.GetTransform().Position(), w.Cell(2, 3).GetTransform().Position());
  // Fatal, because front and back of an empty vector are undefined. Triggers between the first and
  // the last are left open.
  ASSERT_FALSE(animator.triggers.empty());
  EXPECT_EQ(animator.triggers.front(), u.moveId);
  EXPECT_EQ(animator.triggers.back(), u.idleId);
  EXPECT_NEAR(u.Orientation(), 90.0f, 1.0f) << "facing east along the row";
}

TEST(UnitMovement, AStoppedWalkLeavesTheUnitFree) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 3);
  u.Move(Row(w, 3, {0, 1, 2}), false, false);
  // Five frames start the walk without finishing it; the assertion that follows proves there is a
  // walk to interrupt.
  w.RunFrames(5);
  ASSERT_TRUE(u.isMoving);
  u.GetObject().SetActive(false);  // hidden, as a trade route's carrier is
  w.RunFrames(1);
  // If the flag stayed set, the unit would remain busy with no walk left to clear it. Its cell has
  // not changed yet, so it must reappear on (0, 3) and not somewhere between cells.
  EXPECT_FALSE(u.isMoving);
  u.GetObject().SetActive(true);
  EXPECT_EQ(u.GetTransform().Position(), w.Cell(0, 3).GetTransform().Position())
      << "shown again on its cell";
}

TEST(UnitMovement, AHiddenUnitArrivesAtOnce) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 3);
  u.GetObject().SetActive(false);
  // The fast flag is false and no frame runs afterwards, so for a hidden unit Move itself has to
  // complete the journey.
  u.Move(Row(w, 3, {0, 1}), false, false);
  EXPECT_FALSE(u.isMoving);
  EXPECT_EQ(u.Location(), &w.Cell(1, 3));
}

TEST(UnitMovement, AWalkAcrossTheSeamSkipsTheTurnAndComesFromTheEdge) {
  // Walks one step in a new world and returns the number of frames used, adding the x position
  // after each frame if xs is given. A walk still going after 2000 frames leaves the loop and
  // fails the location check.
  auto framesToWalk = [](int fromX, int toX, std::vector<float>* xs) {
    TestWorld w;
    Player& p = w.AddPlayer(1);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, fromX, 2);
    u.Move({&w.Cell(fromX, 2), &w.Cell(toX, 2)}, false, false);
    int frames = 0;
    while (u.isMoving && frames < 2000) {
      w.RunFrames(1);
      ++frames;
      if (xs) xs->push_back(u.GetTransform().Position().x);
    }
    EXPECT_EQ(u.Location(), &w.Cell(toX, 2));
    return frames;
  };
  std::vector<float> xs;
  // Both walks go one column west, 0 to 15 over the seam and 5 to 4 inside the map, so distance
  // does not explain a difference in frames.
  const int seam = framesToWalk(0, 15, &xs);
  const int plain = framesToWalk(5, 4, nullptr);
  EXPECT_LT(seam, plain) << "the plain walk first turns to face west";
  TestWorld w;
  const float lastX = w.Cell(15, 2).GetTransform().Position().x;
  for (float x : xs) EXPECT_GE(x, lastX - 0.01f) << "never walks back across the map";
}

TEST(UnitMovement, FirstContactMeetsWhoeverTheUnitSees) {
  TestWorld w;
  w.party->mode = PartyModeEnum::Online;
  RecordingProtocol net;
  Player& user = w.AddPlayer(1);
  Player& q = w.AddPlayer(2);
  Player& r = w.AddPlayer(3);
  Diplomacy& uq = w.Relate(user, q, DiplomacyTypeEnum::Unknown);
  Diplomacy& ur = w.Relate(user, r, DiplomacyTypeEnum::Unknown);
  w.AddUnit(UnitTypeEnum::Warrior, q, 5, 3);  // seen from column 4
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, user, 2, 3);
  u.Move(Row(w, 3, {2, 3, 4}), false, false);
  ASSERT_TRUE(w.engine().RunUntil([&] { return !u.isMoving; }, 2000));
  EXPECT_EQ(uq.Type(), DiplomacyTypeEnum::None);
  EXPECT_EQ(ur.Type(), DiplomacyTypeEnum::Unknown);
  EXPECT_EQ(std::count(w.units->calls.begin(), w.units->calls.end(), "list 2"), 1);
  // One contact gives one message, with the id of the moving unit's owner first.
  EXPECT_EQ(net.other, std::vector<std::string>{"meet 1 2"});

  // A player who has seen the cell the unit ends on meets it too.
  r.visibility[static_cast<std::size_t>(w.Cell(5, 4).index)] = true;
  u.Move({&w.Cell(4, 3), &w.Cell(5, 4)}, true, false);
  EXPECT_EQ(ur.Type(), DiplomacyTypeEnum::None);
}

// A move replayed from another device meets whoever it meets here too, but the device
// that moved the unit has already told the others: sending it again would echo.
TEST(UnitMovement, AReplayedMoveMeetsWithoutTellingTheOthers) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "walked");
    TestWorld w;
    w.party->mode = PartyModeEnum::Online;
    RecordingProtocol net;
    Player& mover = w.AddPlayer(1);
    Player& q = w.AddPlayer(2);
    Player& r = w.AddPlayer(3);
    Diplomacy& mq = w.Relate(mover, q, DiplomacyTypeEnum::Unknown);
    Diplomacy& mr = w.Relate(mover, r, DiplomacyTypeEnum::Unknown);
    w.AddUnit(UnitTypeEnum::Warrior, q, 5, 3);
    r.visibility[static_cast<std::size_t>(w.Cell(4, 3).index)] = true;
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, mover, 2, 3);
    u.Move(Row(w, 3, {2, 3, 4}), fast, true);
    // After a fast move the condition already holds, so both variants can share this line.
    ASSERT_TRUE(w.engine().RunUntil([&] { return !u.isMoving; }, 2000));
    // A walk meets what it sees on the way; any move meets who has seen where it ends.
    if (!fast) {
      EXPECT_EQ(mq.Type(), DiplomacyTypeEnum::None);
    }
    EXPECT_EQ(mr.Type(), DiplomacyTypeEnum::None);
    // The streamed front() is evaluated only when the assertion fails, and then the vector has an
    // element.
    EXPECT_TRUE(net.other.empty()) << net.other.front();
    EXPECT_TRUE(net.moves.empty());
  }
}

}  // namespace
}  // namespace Kelvarin::Game
