#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/TestWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexBiomeEnum;
using Hex::HexCell;
using Hex::HexDirection;
using Testing::TestWorld;
using Testing::WorldOptions;

// Walls every cell off with mountains except the listed row, from column 0 to `lastX`.
void Corridor(TestWorld& w, int row, int lastX) {
  for (HexCell* c : w.grid().cells)
    if (c->zPos != row || c->xPos > lastX) c->SetBiome(HexBiomeEnum::Mountain);
}

TEST(PathSearch, AStepThatDoesNotFitTheTurnStartsTheNextOne) {
  // Road steps of 5 up to column 3, then a plain step of 10 into column 4; speed 20.
  struct Case {
    int startX;
    int expected;  // distance at column 4
  } cases[] = {{0, 30}, {1, 20}, {2, 15}};
  for (const Case& c : cases) {
    TestWorld w;
    Corridor(w, 0, 4);
    const UrbanImprovementType* roads = w.rules->GetUrbanImprovementType(UrbanImprovementTypeEnum::Roads);
    for (int x = 0; x <= 3; ++x) w.Cell(x, 0).SetUrbanType(roads);
    Player& p = w.AddPlayer(1);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, c.startX, 0);
    ASSERT_TRUE(Hex::Search(w.grid(), u.Location(), &w.Cell(4, 0), u, 20));
    EXPECT_EQ(w.Cell(4, 0).distance, c.expected) << "from column " << c.startX;
    EXPECT_EQ(w.Cell(4, 0).cost, 10);
  }
}

TEST(PathSearch, SpeedZeroAddsPlainCostsAndLabelsEveryCellTurnZero) {
  TestWorld w;
  Corridor(w, 0, 4);
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
  u.SetMovePoints(0);
  ASSERT_TRUE(Hex::FindPathMaxPoints(w.grid(), u.Location(), &w.Cell(4, 0), u, true));
  EXPECT_EQ(w.Cell(4, 0).distance, 40);
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(w.Cell(x, 0).txtMovePoint, "0") << x;
}

TEST(PathSearch, ShowPathLabelsTurnsAndMarksTheEnds) {
  TestWorld w;
  Corridor(w, 0, 5);
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
  ASSERT_TRUE(Hex::FindPath(w.grid(), u.Location(), &w.Cell(5, 0), u, true));
  std::vector<std::string> labels;
  for (int x = 1; x <= 5; ++x) labels.push_back(w.Cell(x, 0).txtMovePoint);
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "0", "1", "1", "2"}));
  EXPECT_EQ(w.Cell(0, 0).imgHighlight, (Hex::HexColor{0, 0, 1, 1}));
  EXPECT_EQ(w.Cell(5, 0).imgHighlight, (Hex::HexColor{1, 0, 0, 1}));
  EXPECT_EQ(w.Cell(3, 0).imgHighlight, (Hex::HexColor{1, 1, 1, 1}));
  EXPECT_TRUE(w.Cell(3, 0).HighlightShown());
  EXPECT_EQ(w.units->calls, std::vector<std::string>{"clear targets"});

  // No points left: no path, and the shown one is gone.
  u.SetCurrentMovePoints(0);
  EXPECT_FALSE(Hex::FindPath(w.grid(), u.Location(), &w.Cell(5, 0), u, true));
  EXPECT_FALSE(Hex::HasPath(w.grid()));
  EXPECT_TRUE(Hex::GetPath(w.grid(), true).empty());
  EXPECT_FALSE(w.Cell(3, 0).HighlightShown());
  EXPECT_EQ(w.Cell(3, 0).txtMovePoint, "");
}

TEST(PathSearch, AFailedSearchStillMarksStartAndTarget) {
  TestWorld w;
  Corridor(w, 0, 2);
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
  EXPECT_FALSE(Hex::FindPath(w.grid(), u.Location(), &w.Cell(8, 8), u, true));
  EXPECT_EQ(w.Cell(0, 0).imgHighlight, (Hex::HexColor{0, 0, 1, 1}));
  EXPECT_EQ(w.Cell(8, 8).imgHighlight, (Hex::HexColor{1, 0, 0, 1}));
  EXPECT_TRUE(w.Cell(8, 8).HighlightShown());
}

TEST(PathSearch, PathToTheOwnCellIsThatCell) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 3, 3);
  ASSERT_TRUE(Hex::Search(w.grid(), u.Location(), u.Location(), u, 20));
  EXPECT_EQ(Hex::GetPath(w.grid(), true), std::vector<HexCell*>{u.Location()});
}

TEST(PathSearch, EitherOfTwoEquallyCheapRoutesWillDo) {
  // Two cheapest routes to the cell north-east then east: via the north-east neighbour
  // or the east one. Which one the search takes is its own affair; the path must be one
  // of them, with the origin first only when asked.
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 4, 4);
  HexCell* s = u.Location();
  HexCell* east = s->GetNeighbor(HexDirection::E);
  HexCell* northEast = s->GetNeighbor(HexDirection::NE);
  HexCell* target = northEast->GetNeighbor(HexDirection::E);
  ASSERT_EQ(east->GetNeighbor(HexDirection::NE), target);
  ASSERT_TRUE(Hex::Search(w.grid(), s, target, u, 20));
  const auto path = Hex::GetPath(w.grid(), true);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_TRUE(path[1] == east || path[1] == northEast);
  EXPECT_EQ(path[0], s);
  EXPECT_EQ(target->distance, 20);
  const auto reversed = Hex::GetPath(w.grid(), false);
  EXPECT_EQ(reversed.front(), target);
  EXPECT_EQ(reversed.back(), s);
}

// Move points as a peer or a saved game may give them: embarking and landing cost the
// full points, and those steps must neither wrap the distances nor stop the search.
TEST(PathSearch, HugeMovePointsSaturateTheDistancesInsteadOfWrapping) {
  struct Case {
    int movePoints;
    int speed;
  } cases[] = {{INT_MAX, INT_MAX}, {INT_MAX, 20}, {INT_MAX - 5, 0}, {1 << 30, 1 << 30}};
  for (const Case& c : cases) {
    TestWorld w;
    // Sea both ways round the welded map, so that every path embarks.
    for (HexCell* cell : w.grid().cells)
      if ((cell->xPos >= 3 && cell->xPos <= 5) || cell->xPos >= 12) w.SetWater(*cell);
    Player& p = w.AddPlayer(1);
    w.Learn(p, TechnologyTypeEnum::Astronomy);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 1, 4);
    u.SetMovePoints(c.movePoints);
    const std::string name = std::to_string(c.movePoints) + " points, speed " + std::to_string(c.speed);
    ASSERT_TRUE(Hex::Search(w.grid(), u.Location(), &w.Cell(8, 4), u, c.speed)) << name;
    int last = -1;
    for (HexCell* cell : Hex::GetPath(w.grid(), true)) {
      EXPECT_GE(cell->distance, last) << name << " at column " << cell->xPos;
      EXPECT_GE(cell->cost, 0) << name;
      last = cell->distance;
    }
    EXPECT_EQ(w.Cell(8, 4).distance, INT_MAX) << name;
  }
}

// Island A in columns 0-2, island B in columns 8-10, sea elsewhere; the sea cells next
// to land are coast, and row 5 may be made a coastal lane across.
struct Islands {
  explicit Islands(TestWorld& w, bool coastLane) {
    for (HexCell* c : w.grid().cells) {
      const int x = c->xPos;
      const bool land = x <= 2 || (x >= 8 && x <= 10);
      if (land) continue;
      const bool coast = x == 3 || x == 7 || x == 11 || x == 15 || (coastLane && c->zPos == 5);
      w.SetWater(*c, HexBiomeEnum::Ocean, coast);
    }
  }
};

TEST(PathSearch, LandUnitsCrossTheSeaOnlyWithTheTechnologies) {
  struct Case {
    const char* name;
    std::vector<TechnologyTypeEnum> techs;
    bool coastLane;
    bool found;
  } cases[] = {
      {"no technology", {}, true, false},
      {"optics, no coastal lane", {TechnologyTypeEnum::Optics}, false, false},
      {"optics along the coast", {TechnologyTypeEnum::Optics}, true, true},
      {"astronomy on the open sea", {TechnologyTypeEnum::Astronomy}, false, true},
  };
  for (const Case& c : cases) {
    TestWorld w;
    Islands islands(w, c.coastLane);
    Player& p = w.AddPlayer(1);
    for (auto t : c.techs) w.Learn(p, t);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 2, 5);
    const bool found = Hex::Search(w.grid(), u.Location(), &w.Cell(8, 5), u, 20);
    EXPECT_EQ(found, c.found) << c.name;
    if (!found) continue;
    const auto path = Hex::GetPath(w.grid(), true);
    // Embarking and landing each cost the full move points.
    EXPECT_EQ(path[1]->cost, 20) << c.name;
    EXPECT_EQ(path.back()->cost, 20) << c.name;
    if (c.techs == std::vector{TechnologyTypeEnum::Optics})
      for (HexCell* cell : path)
        if (cell->IsUnderwater()) {
          EXPECT_TRUE(cell->coast) << c.name << " at " << cell->xPos;
        }
  }
}

TEST(PathSearch, RiverShipsEnterLandOnlyUpTheRiver) {
  struct Case {
    const char* name;
    bool ability;
    bool mouthOnThisEdge;
    bool found;
  } cases[] = {
      {"river ship up the river", true, true, true},
      {"river ship, river elsewhere", true, false, false},
      {"sea ship", false, true, false},
  };
  for (const Case& c : cases) {
    TestWorld w;
    for (HexCell* cell : w.grid().cells)
      if (cell->xPos >= 3) w.SetWater(*cell);
    HexCell& sea = w.Cell(3, 4);
    HexCell& land = w.Cell(2, 4);
    land.hasOutgoingRiver = true;
    land.outgoingRiver = c.mouthOnThisEdge ? HexDirection::E : HexDirection::NW;
    if (c.mouthOnThisEdge) {
      sea.hasIncomingRiver = true;
      sea.incomingRiver = HexDirection::W;
    }
    Player& p = w.AddPlayer(1);
    Unit& ship = w.AddUnit(UnitTypeEnum::Trireme, p, 3, 4);
    if (c.ability) ship.abilities.push_back(w.Ability(UnitAbilityTypeEnum::CanMoveOnRiver));
    EXPECT_EQ(Hex::Search(w.grid(), &sea, &land, ship, 30), c.found) << c.name;
  }
}

TEST(PathSearch, ShipsSpendAllTheirPointsEnteringACity) {
  TestWorld w;
  for (HexCell* cell : w.grid().cells)
    if (cell->xPos >= 3) w.SetWater(*cell);
  Player& p = w.AddPlayer(1);
  w.AddCity(p, {&w.Cell(2, 4)});
  Unit& ship = w.AddUnit(UnitTypeEnum::Trireme, p, 5, 4);
  ASSERT_TRUE(Hex::Search(w.grid(), ship.Location(), &w.Cell(2, 4), ship, 30));
  EXPECT_EQ(w.Cell(2, 4).cost, 30);
  // 20 spent at sea; the city step does not fit the first turn and ends the second.
  EXPECT_EQ(w.Cell(2, 4).distance, 30 + 30);
}

TEST(PathSearch, RouteSearchAvoidsBarrenLandAndClosedBorders) {
  // A corridor in row 0; column 3 is changed per case.
  struct Case {
    const char* name;
    HexBiomeEnum biome;
    int owner;  // 0: nobody; 2: a neutral player; 3: the target's owner; 4: at war
    bool openBorders;
    bool found;
  } cases[] = {
      {"open land", HexBiomeEnum::Plain, 0, false, true},
      {"mountain", HexBiomeEnum::Mountain, 0, false, false},
      {"ice", HexBiomeEnum::Ice, 0, false, false},
      {"snow", HexBiomeEnum::Snow, 0, false, false},
      {"neutral territory", HexBiomeEnum::Plain, 2, false, false},
      {"neutral territory with open borders", HexBiomeEnum::Plain, 2, true, true},
      {"the target owner's territory", HexBiomeEnum::Plain, 3, false, true},
      {"an enemy's territory", HexBiomeEnum::Plain, 4, false, true},
  };
  for (const Case& c : cases) {
    TestWorld w;
    Corridor(w, 0, 6);
    Player& p = w.AddPlayer(1);
    Player& neutral = w.AddPlayer(2);
    Player& target = w.AddPlayer(3);
    Player& enemy = w.AddPlayer(4);
    w.Relate(p, neutral, DiplomacyTypeEnum::None, c.openBorders);
    w.Relate(p, target, DiplomacyTypeEnum::None);
    w.Relate(p, enemy, DiplomacyTypeEnum::War);
    w.AddCity(target, {&w.Cell(6, 0)}, 30);
    w.Cell(3, 0).SetBiome(c.biome);
    if (c.owner != 0) {
      Player& owner = *w.party->players[static_cast<std::size_t>(c.owner - 1)];
      City& city = w.AddCity(owner, {&w.Cell(3, 1)}, 40);
      w.Cell(3, 0).SetTerritory(&city);
    }
    const bool found = Hex::Search(w.grid(), &w.Cell(0, 0), &w.Cell(6, 0), p);
    EXPECT_EQ(found, c.found) << c.name;
    if (found) {
      EXPECT_EQ(w.Cell(6, 0).distance, 60) << c.name;
    }
  }
}

}  // namespace
}  // namespace Kelvarin::Game
