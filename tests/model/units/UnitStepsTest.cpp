/*
 * Tests two answers a unit gives about the map: whether it may stand on a cell, and what the step
 * from one cell to the next costs. IsValidDestination weighs territory, occupants, cities, terrain
 * and the unit's own kind, so the maps are laid out to let one of these decide at a time.
 * GetMoveCost takes both cells and the direction between them, and returns -1 for a step that is
 * not allowed.
 */
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexBiomeEnum;
using Hex::HexCell;
using Hex::HexDirection;
using Testing::TestWorld;
using Testing::WorldOptions;

// War opens foreign land by itself, while the other relations listed need open borders. Ally
// appears with and without them to show that an alliance alone is not enough.
TEST(UnitSteps, ForeignTerritoryNeedsWarOrOpenBorders) {
  struct Case {
    DiplomacyTypeEnum relation;
    bool openBorders;
    bool valid;
  } cases[] = {
      {DiplomacyTypeEnum::War, false, true},     {DiplomacyTypeEnum::None, true, true},
      {DiplomacyTypeEnum::Ally, false, false},   {DiplomacyTypeEnum::Ally, true, true},
      {DiplomacyTypeEnum::Friend, false, false}, {DiplomacyTypeEnum::Unknown, false, false},
  };
  for (const Case& c : cases) {
    TestWorld w;
    Player& p = w.AddPlayer(1);
    Player& q = w.AddPlayer(2);
    w.Relate(p, q, c.relation, c.openBorders);
    City& city = w.AddCity(q, {&w.Cell(6, 6)});
    // The tested cell holds no city and no unit, only the other player's territory, so nothing but
    // the relation can decide.
    w.Cell(5, 6).SetTerritory(&city);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 4, 6);
    EXPECT_EQ(u.IsValidDestination(&w.Cell(5, 6)), c.valid)
        << static_cast<int>(c.relation) << " open " << c.openBorders;
  }
}

TEST(UnitSteps, LandUnitsStandWithThemselvesAndAllies) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Player& ally = w.AddPlayer(2);
  Player& other = w.AddPlayer(3);
  // Open borders are needed because the ally's city in column 5 is also the ally's territory,
  // which is refused without them. War with the third player lifts the territory rule in column 4,
  // which leaves the city itself as the reason for refusal.
  w.Relate(p, ally, DiplomacyTypeEnum::Ally, true);
  w.Relate(p, other, DiplomacyTypeEnum::War);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 0, 0);
  w.AddUnit(UnitTypeEnum::Warrior, p, 1, 1);
  w.AddUnit(UnitTypeEnum::Warrior, ally, 2, 1);
  w.AddUnit(UnitTypeEnum::Warrior, other, 3, 1);
  w.AddCity(other, {&w.Cell(4, 1)});
  w.AddCity(ally, {&w.Cell(5, 1)}, 2);
  w.Cell(6, 1).SetBiome(HexBiomeEnum::Mountain);
  w.Cell(7, 1).SetBiome(HexBiomeEnum::Snow);
  std::vector<bool> valid;
  for (int x = 0; x <= 8; ++x) valid.push_back(u.IsValidDestination(&w.Cell(x, 1)));
  // By column: 0 empty, 1 own unit, 2 ally's unit, 3 enemy unit, 4 enemy city, 5 ally's city, 6
  // mountain, 7 snow, 8 empty.
  EXPECT_EQ(valid, (std::vector<bool>{true, true, true, false, false, true, false, false, true}));
}

TEST(UnitSteps, AircraftLandInOwnCitiesAndOnCarriersWithRoom) {
  TestWorld w;
  for (HexCell* c : w.grid().cells)
    if (c->xPos >= 4) w.SetWater(*c);
  Player& p = w.AddPlayer(1);
  Player& q = w.AddPlayer(2);
  w.Relate(p, q, DiplomacyTypeEnum::Ally);
  Unit& fighter = w.AddUnit(UnitTypeEnum::Fighter, p, 1, 1);
  w.AddCity(p, {&w.Cell(2, 2)});
  w.AddCity(q, {&w.Cell(3, 2)}, 2);
  Unit& carrier7 = w.AddUnit(UnitTypeEnum::Carrier, p, 5, 2);
  Unit& carrier8 = w.AddUnit(UnitTypeEnum::Carrier, p, 6, 2);
  // Each fighter is placed on the carrier's cell and then linked to it. A carrier has room for 8,
  // so seven passengers leave one place and eight leave none.
  for (int i = 0; i < 7; ++i) w.Carry(carrier7, w.AddUnit(UnitTypeEnum::Fighter, p, 5, 2));
  for (int i = 0; i < 8; ++i) w.Carry(carrier8, w.AddUnit(UnitTypeEnum::Fighter, p, 6, 2));
  // This carrier is empty, so a lack of room cannot be why it is refused.
  w.AddUnit(UnitTypeEnum::Carrier, q, 7, 2);
  EXPECT_TRUE(fighter.IsValidDestination(&w.Cell(2, 2)));
  EXPECT_FALSE(fighter.IsValidDestination(&w.Cell(3, 2))) << "an ally's city";
  EXPECT_TRUE(fighter.IsValidDestination(&w.Cell(5, 2))) << "carrier with 7";
  EXPECT_FALSE(fighter.IsValidDestination(&w.Cell(6, 2))) << "carrier with 8";
  EXPECT_FALSE(fighter.IsValidDestination(&w.Cell(7, 2))) << "an ally's carrier";
  EXPECT_FALSE(fighter.IsValidDestination(&w.Cell(1, 3))) << "open land";
}

TEST(UnitSteps, ShipsEnterOwnEmptyCitiesButNotLandWithUnits) {
  TestWorld w;
  for (HexCell* c : w.grid().cells)
    if (c->xPos >= 3) w.SetWater(*c);
  Player& p = w.AddPlayer(1);
  Player& q = w.AddPlayer(2);
  w.Relate(p, q, DiplomacyTypeEnum::None);
  Unit& ship = w.AddUnit(UnitTypeEnum::Trireme, p, 3, 2);
  w.AddCity(p, {&w.Cell(2, 2)});
  w.AddCity(p, {&w.Cell(2, 4)}, 2);
  w.AddUnit(UnitTypeEnum::Warrior, p, 2, 4);
  w.AddCity(q, {&w.Cell(2, 6)}, 3);
  w.AddUnit(UnitTypeEnum::Trireme, q, 4, 4);
  w.Cell(2, 8).hasOutgoingRiver = true;
  EXPECT_TRUE(ship.IsValidDestination(&w.Cell(2, 2))) << "own empty city";
  // Must be asked before this cell gets its river further down, which reverses the answer.
  EXPECT_FALSE(ship.IsValidDestination(&w.Cell(2, 4))) << "own city with a land unit";
  EXPECT_FALSE(ship.IsValidDestination(&w.Cell(2, 6))) << "a neutral city";
  EXPECT_FALSE(ship.IsValidDestination(&w.Cell(4, 4))) << "a neutral ship";
  EXPECT_TRUE(ship.IsValidDestination(&w.Cell(5, 5))) << "open sea";
  EXPECT_FALSE(ship.IsValidDestination(&w.Cell(2, 8))) << "a river without the ability";
  ship.abilities.push_back(w.Ability(UnitAbilityTypeEnum::CanMoveOnRiver));
  EXPECT_TRUE(ship.IsValidDestination(&w.Cell(2, 8))) << "a river with the ability";
  // The river rule wins over the occupant rule: the same city with the same warrior inside is now
  // accepted, because the ship has the ability.
  w.Cell(2, 4).hasOutgoingRiver = true;
  EXPECT_TRUE(ship.IsValidDestination(&w.Cell(2, 4))) << "own city with a land unit, by river";
}

TEST(UnitSteps, RoadStepsAndTheirDivisors) {
  using U = UrbanImprovementTypeEnum;
  // The price comes from the entered cell and is split into halves, one divided by the road of the
  // cell left, the other by the road of the cell entered. The fraction of the sum is dropped:
  // Roads to MagneticRoads gives 10 x 0.5 / 2 + 10 x 0.5 = 7.5, so 7.
  struct Case {
    HexBiomeEnum toBiome;
    U from, to;
    bool ignoreTerrain;
    int cost;
  } cases[] = {
      {HexBiomeEnum::Forest, U::None, U::None, false, 20},
      {HexBiomeEnum::Forest, U::None, U::None, true, 10},
      {HexBiomeEnum::Forest, U::Roads, U::Roads, false, 10},    // 20 x 0.5 / 2, twice
      {HexBiomeEnum::Plain, U::Railroads, U::Railroads, false, 3},  // 1.67 + 1.67
      {HexBiomeEnum::Plain, U::Roads, U::Railroads, false, 4},      // 2.5 + 1.67
      // A road kind that divides by nothing reduces nothing.
      {HexBiomeEnum::Plain, U::MagneticRoads, U::MagneticRoads, false, 10},
      {HexBiomeEnum::Plain, U::Roads, U::MagneticRoads, false, 7},
  };
  for (const Case& c : cases) {
    TestWorld w;
    Player& p = w.AddPlayer(1);
    Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 3, 3);
    if (c.ignoreTerrain) u.abilities.push_back(w.Ability(UnitAbilityTypeEnum::IgnoreTerrainCost));
    HexCell& from = w.Cell(3, 3);
    HexCell& to = w.Cell(4, 3);
    to.SetBiome(c.toBiome);
    // None leaves the cell as it was made, without looking up an improvement type.
    if (c.from != U::None) from.SetUrbanType(w.rules->GetUrbanImprovementType(c.from));
    if (c.to != U::None) to.SetUrbanType(w.rules->GetUrbanImprovementType(c.to));
    // The direction has to fit the pair of cells: (4, 3) is the eastern neighbour of (3, 3).
    EXPECT_EQ(u.GetMoveCost(&from, &to, HexDirection::E), c.cost)
        << static_cast<int>(c.from) << "->" << static_cast<int>(c.to);
  }
}

// A caller that adds up steps must test for -1 first, since it would lower the sum instead of
// blocking the way.
TEST(UnitSteps, ForbiddenStepsCostMinusOne) {
  TestWorld w;
  Player& p = w.AddPlayer(1);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 3, 3);
  w.Cell(4, 3).SetBiome(HexBiomeEnum::Mountain);
  EXPECT_EQ(u.GetMoveCost(&w.Cell(3, 3), &w.Cell(4, 3), HexDirection::E), -1);
}

}  // namespace
}  // namespace Kelvarin::Game
