/*
 * Checks where a unit may board a carrier and where it may leave one. CanEmbark and CanDisembark
 * give the yes or no, while the GetPlaces calls list the cells, and the two can differ when a
 * transport is full. Each test builds a small coast, places units and cities, then changes one
 * condition at a time, so later checks rest on the state the earlier ones left. Land units look at
 * neighbouring cells, aircraft at cells within their range.
 */
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexBiomeEnum;
using Hex::HexCell;
using Testing::Indices;
using Testing::TestWorld;
using Testing::WorldOptions;

// Land in columns 0-4, sea from column 5 on.
void Coast(TestWorld& w) {
  for (HexCell* c : w.grid().cells)
    if (c->xPos >= 5) w.SetWater(*c);
}

TEST(UnitEmbark, AFullTransportCanBeBoardedButOffersNoPlace) {
  TestWorld w;
  Coast(w);
  Player& p = w.AddPlayer(1);
  Unit& ship = w.AddUnit(UnitTypeEnum::Trireme, p, 5, 4);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 4, 4);
  EXPECT_TRUE(u.CanEmbark());
  EXPECT_EQ(u.GetPlacesToEmbark(), std::vector<HexCell*>{&w.Cell(5, 4)});
  EXPECT_EQ(u.GetUnitsToEmbark(&w.Cell(5, 4)), std::vector<Unit*>{&ship});
  // Two passengers fill the ship. CanEmbark stays true because it does not ask for room, but the
  // lists of cells and of ships do and become empty.
  w.Carry(ship, w.AddUnit(UnitTypeEnum::Warrior, p, 5, 4));
  w.Carry(ship, w.AddUnit(UnitTypeEnum::Warrior, p, 5, 4));
  EXPECT_TRUE(u.CanEmbark());
  EXPECT_TRUE(u.GetPlacesToEmbark().empty());
  EXPECT_TRUE(u.GetUnitsToEmbark(&w.Cell(5, 4)).empty());
  u.SetCurrentMovePoints(0);
  EXPECT_FALSE(u.CanEmbark());
}

TEST(UnitEmbark, OnlyOwnTransportsThatTakeTheUnit) {
  TestWorld w;
  Coast(w);
  Player& p = w.AddPlayer(1);
  Player& q = w.AddPlayer(2);
  w.AddUnit(UnitTypeEnum::Trireme, q, 5, 4);
  w.AddUnit(UnitTypeEnum::Carrier, p, 5, 5);  // takes aircraft only
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 4, 4);
  EXPECT_FALSE(u.CanEmbark());
  EXPECT_TRUE(u.GetPlacesToEmbark().empty());
}

TEST(UnitEmbark, AircraftReachCarriersWithinTheirRangeAndMissilesOneCell) {
  TestWorld w{WorldOptions::Units(32, 16)};
  for (HexCell* c : w.grid().cells)
    if (c->xPos >= 3) w.SetWater(*c);
  Player& p = w.AddPlayer(1);
  Unit& carrier = w.AddUnit(UnitTypeEnum::Carrier, p, 8, 4);
  Unit& fighter = w.AddUnit(UnitTypeEnum::Fighter, p, 2, 4);
  Unit& missile = w.AddUnit(UnitTypeEnum::GuidedMissile, p, 2, 4);
  // Six cells apart: within the fighter's first range, outside the 5 set below, and too far for
  // the missile. Moving the carrier to column 3 leaves one cell between columns 2 and 3, which the
  // missile can reach.
  ASSERT_EQ(w.grid().Distance(fighter.Location()->coordinates, carrier.Location()->coordinates), 6);
  EXPECT_TRUE(fighter.CanEmbark());
  EXPECT_EQ(fighter.GetPlacesToEmbark(), std::vector<HexCell*>{&w.Cell(8, 4)});
  EXPECT_FALSE(missile.CanEmbark());
  fighter.attackRange = 5;
  EXPECT_FALSE(fighter.CanEmbark());
  carrier.SetLocation(&w.Cell(3, 4));
  EXPECT_TRUE(missile.CanEmbark());
}

TEST(UnitEmbark, LandingPlaces) {
  TestWorld w;
  Coast(w);
  Player& p = w.AddPlayer(1);
  Player& ally = w.AddPlayer(2);
  Player& neutral = w.AddPlayer(3);
  w.Relate(p, ally, DiplomacyTypeEnum::Ally);
  w.Relate(p, neutral, DiplomacyTypeEnum::None);
  Unit& ship = w.AddUnit(UnitTypeEnum::Trireme, p, 5, 4);
  Unit& u = w.AddUnit(UnitTypeEnum::Warrior, p, 5, 4);
  w.Carry(ship, u);
  // The ship's land neighbours are (4,4), (4,5) and (4,3); the last is a mountain.
  HexCell& west = w.Cell(4, 4);
  HexCell& northWest = w.Cell(4, 5);
  w.Cell(4, 3).SetBiome(HexBiomeEnum::Mountain);
  EXPECT_EQ(Indices(u.GetPlacesToDisembark()), (std::vector<int>{west.index, northWest.index}));

  // The first cell is the city itself, the second only its territory. That leaves one landing
  // place of the two.
  City& allyCity = w.AddCity(ally, {&west, &northWest});
  EXPECT_EQ(u.GetPlacesToDisembark(), std::vector<HexCell*>{&northWest})
      << "an ally's city cell is no landing place, the rest of its territory is";
  EXPECT_TRUE(u.CanDisembark());

  // Takes the cell over from the ally for a neutral without open borders. The other cell is still
  // the ally's city, so nothing remains.
  City& neutralCity = w.AddCity(neutral, {&w.Cell(3, 6)}, 2);
  northWest.SetTerritory(&neutralCity);
  EXPECT_TRUE(u.GetPlacesToDisembark().empty()) << "a neutral's closed territory";

  northWest.SetTerritory(nullptr);
  northWest.SetBiome(HexBiomeEnum::Snow);
  EXPECT_EQ(u.GetPlacesToDisembark(), std::vector<HexCell*>{&northWest}) << "snow will do";
  w.AddUnit(UnitTypeEnum::Warrior, neutral, 4, 5);
  EXPECT_TRUE(u.GetPlacesToDisembark().empty()) << "a neutral unit stands there";
  EXPECT_FALSE(u.CanDisembark());
  (void)allyCity;

  // Frees the cell again so that a landing place exists. The checks below then depend only on the
  // move points and on being carried.
  northWest.ClearUnits();
  u.SetCurrentMovePoints(0);
  EXPECT_FALSE(u.CanDisembark()) << "no move points";
  u.SetCurrentMovePoints(10);
  EXPECT_TRUE(u.CanDisembark());
  // The carrier lists its cargo and the cargo points to its carrier, so taking the unit off by
  // hand means clearing both sides.
  ship.unitTransported.clear();
  u.transportedInUnit.Reset();
  EXPECT_FALSE(u.CanDisembark()) << "not carried";
}

TEST(UnitEmbark, AircraftLandInFriendlyCitiesInRange) {
  TestWorld w;
  Coast(w);
  Player& p = w.AddPlayer(1);
  Player& ally = w.AddPlayer(2);
  Player& neutral = w.AddPlayer(3);
  w.Relate(p, ally, DiplomacyTypeEnum::Ally);
  w.Relate(p, neutral, DiplomacyTypeEnum::None);
  Unit& carrier = w.AddUnit(UnitTypeEnum::Carrier, p, 8, 4);
  Unit& fighter = w.AddUnit(UnitTypeEnum::Fighter, p, 8, 4);
  w.Carry(carrier, fighter);
  // Four cells from the carrier and so in range, but a neutral's city does not count. The ally's
  // city added next is five cells away and does.
  w.AddCity(neutral, {&w.Cell(4, 4)}, 1);
  EXPECT_FALSE(fighter.CanDisembark());
  w.AddCity(ally, {&w.Cell(3, 4)}, 2);
  EXPECT_TRUE(fighter.CanDisembark());
  EXPECT_EQ(fighter.GetPlacesToDisembark(), std::vector<HexCell*>{&w.Cell(3, 4)});
}

}  // namespace
}  // namespace Kelvarin::Game
