/*
 * Tests what changes hands when a city is captured and when a floating city moves. SetOwner passes
 * the city to a new player and has to undo its ties to the old one: homed units, trade routes,
 * capital status, income and attack groups. MoveToHex shifts the city and its passengers on the
 * map at once, while the visible model catches up over later frames. The results are read from the
 * objects themselves and from the records kept by the world's cities helper, which are cleared
 * just before a step where earlier set-up could blur the count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/party/Tactic.h"
#include "model/units/Unit.h"
#include "tests/support/TestWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// Adds the unit to the owner's list as well, so both sides of the link exist. With a null cell the
// unit stays off the map, which is enough for carriers of trade routes.
Unit& MakeUnit(TestWorld& w, Player& owner, HexCell* cell, int id = 0) {
  Unit& u = w.engine().CreateObject("Unit").AddComponent<Unit>();
  u.id = id;
  u.player = &owner;
  owner.units.emplace_back(u);
  if (cell) u.SetLocation(cell);
  return u;
}

// Builds the route without attaching it to either city; the caller does that through AddTradeRoute
// or by adding it to a city's list.
std::shared_ptr<TradeRoute> Route(City& from, City& with, Unit* carrier) {
  auto r = std::make_shared<TradeRoute>();
  r->fromCity.city = Engine::Handle<City>(from);
  r->withCity.city = Engine::Handle<City>(with);
  r->unit = Engine::Handle<Unit>(carrier);
  r->nbTurns = 5;
  return r;
}

TEST(CityCapture, TheSameOwnerChangesNothing) {
  TestWorld w{WorldOptions::Cities()};
  w.party->mode = PartyModeEnum::Lan;
  City& city = w.Found(*w.ai, 3, 3);
  // Founding a city may already have sent messages, so the list is emptied to leave those of
  // SetOwner alone.
  w.cities->sent.clear();
  city.SetOwner(*w.ai, false);
  EXPECT_TRUE(w.cities->sent.empty());
  EXPECT_EQ(w.ai->cities.size(), 1u);
}

TEST(CityCapture, HomedUnitsAreReleasedAndTheCapitalMoves) {
  TestWorld w{WorldOptions::Cities()};
  w.party->mode = PartyModeEnum::Lan;
  City& capital = w.Found(*w.ai, 3, 3);
  City& second = w.Found(*w.ai, 10, 10);
  ASSERT_TRUE(capital.isCapital);
  std::vector<Unit*> homed;
  // With three homed units, a release that skips entries while the list shrinks would leave one of
  // them behind.
  for (int i = 0; i < 3; ++i) {
    Unit& u = MakeUnit(w, *w.ai, &w.Cell(3, 3), i + 1);
    u.cityHome = Engine::Handle<City>(capital);
    capital.units.emplace_back(u);
    homed.push_back(&u);
  }
  w.cities->sent.clear();
  capital.SetOwner(*w.human, false);
  EXPECT_TRUE(capital.units.empty());
  for (Unit* u : homed) EXPECT_FALSE(u->cityHome) << "the units live on without a home";
  // The lost capital is replaced by a remaining city of the old owner. Since the captured city
  // keeps isCapital, that flag alone does not identify a player's present capital; capitalCity
  // does.
  EXPECT_EQ(w.ai->capitalCity.Get(), &second);
  EXPECT_TRUE(second.isCapital);
  EXPECT_TRUE(capital.isCapital) << "a captured capital keeps its flag";
  EXPECT_EQ(capital.player, w.human);
  EXPECT_EQ(w.human->cities.size(), 1u);
  // A capture made here, with false as second argument, is announced once and followed by a check
  // whether the old owner is eliminated.
  EXPECT_EQ(w.cities->sent, std::vector<std::string>{"C30"});
  EXPECT_EQ(w.cities->eliminationChecks, std::vector<Player*>{w.ai});
  EXPECT_EQ(w.cities->Count("AddCityToList"), 1) << "the user's new city joins the list";
  EXPECT_EQ(w.cities->Count("CancelTactics"), 1);
  EXPECT_EQ(w.cities->Count("UpdateTerritory"), 1);
  EXPECT_EQ(w.human->goldPerTurn, capital.gold) << "the new owner's income holds the city once";
  EXPECT_EQ(w.ai->goldPerTurn, second.gold);

  second.SetOwner(*w.human, true);
  EXPECT_FALSE(w.ai->capitalCity) << "nothing left to be the capital";
  // The count is still 1 from the first capture: with true as second argument, no further check is
  // made even though the AI has lost its last city.
  EXPECT_EQ(w.cities->eliminationChecks.size(), 1u) << "a received capture is checked by its sender";
}

TEST(CityCapture, RoutesEndAndTheLostCitysCarriersDie) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.ai, 3, 3);
  City& partner = w.Found(*w.human, 10, 10);
  Unit& ours = MakeUnit(w, *w.ai, nullptr, 1);
  Unit& theirs = MakeUnit(w, *w.human, nullptr, 2);
  auto started = Route(city, partner, &ours);
  auto received = Route(partner, city, &theirs);
  w.cities->AddTradeRoute(started);
  w.cities->AddTradeRoute(received);
  // Both routes end, whichever city started them, but the carriers fare differently: the one of
  // the losing player is destroyed, while the human's carrier survives.
  city.SetOwner(*w.human, true);
  EXPECT_TRUE(city.tradeRoutes.empty());
  EXPECT_TRUE(partner.tradeRoutes.empty());
  EXPECT_EQ(w.cities->removedRoutes.size(), 2u);
  EXPECT_EQ(w.cities->destroyedUnits, std::vector<Unit*>{&ours});
}

TEST(CityCapture, EndsEvenWhenNoSceneDetachesTheRoutes) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.ai, 3, 3);
  City& partner = w.Found(*w.human, 10, 10);
  // The route is put straight into the city's list, and the helper that would normally detach it
  // is then destroyed. SetOwner must therefore empty the list by itself; a loop waiting for
  // someone else to shrink it would not end.
  city.tradeRoutes.push_back(Route(city, partner, nullptr));
  w.cities->GetObject().Destroy();
  w.engine().Frame();
  city.SetOwner(*w.human, true);
  EXPECT_TRUE(city.tradeRoutes.empty());
}

// What the city builds after the capture is the new owner's; the old owner's attack group
// neither waits for it nor receives it.
TEST(CityCapture, TheOldOwnersAttackGroupLetsGoOfTheCity) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.ai, 3, 3);
  City& other = w.Found(*w.ai, 10, 10);
  auto group = std::make_shared<AI::Tactic>();
  group->player = w.party->players[1];
  group->constructions = {Engine::Handle<City>(city), Engine::Handle<City>(other)};
  w.ai->tactics.push_back(group);
  city.tactic = group;
  other.tactic = group;

  city.SetOwner(*w.human, false);
  // The local pointer still keeps the group alive, so an expired reference means that the city's
  // link was reset, not that the group is gone.
  EXPECT_TRUE(city.tactic.expired());
  ASSERT_EQ(group->constructions.size(), 1u);
  EXPECT_EQ(group->constructions[0].Get(), &other);
  EXPECT_EQ(other.tactic.lock(), group) << "the old owner's other cities still build for it";
}

// A world that is all deep water with one human city afloat on it. The water is laid before the
// city is founded, and the fields that make it a floating city are then set by hand.
struct FloatingCity {
  TestWorld w{WorldOptions::Cities()};
  City* city = nullptr;
  explicit FloatingCity(int x = 6, int z = 6) {
    for (HexCell* c : w.grid().cells) w.SetWater(*c, HexBiomeEnum::DeepOcean);
    city = &w.Found(*w.human, x, z, 4, 0);
    city->isFloating = true;
    city->distanceToWater = 1;
    city->SetManage(CityManageEnum::Balanced);
  }
  void Settle() {
    // The limit of 1000 frames turns a move that never finishes into a failed check instead of a
    // hanging test.
    for (int i = 0; i < 1000 && city->isMoving; ++i) w.engine().Frame();
  }
};

TEST(CityMove, RefusedWithoutMovePointsOrWhileMoving) {
  FloatingCity f;
  HexCell& to = f.w.Cell(7, 6);
  f.city->movePoints = 0;
  EXPECT_FALSE(f.city->MoveToHex(to, 1, false));
  f.city->movePoints = 2;
  // The move points are restored first, so the refusal can come only from the move in progress. A
  // refused call must leave both location and points untouched.
  f.city->isMoving = true;
  EXPECT_FALSE(f.city->MoveToHex(to, 1, false));
  EXPECT_EQ(f.city->location.Get(), &f.w.Cell(6, 6));
  EXPECT_EQ(f.city->movePoints, 2);
}

TEST(CityMove, TheCityAndItsPassengersMoveAtOnceAndTheModelFollows) {
  FloatingCity f;
  f.w.party->mode = PartyModeEnum::Lan;
  HexCell& from = f.w.Cell(6, 6);
  HexCell& to = f.w.Cell(7, 6);
  Unit& a = MakeUnit(f.w, *f.w.human, &from);
  Unit& b = MakeUnit(f.w, *f.w.human, &from);
  f.w.cities->sent.clear();
  ASSERT_TRUE(f.city->MoveToHex(to, 1, false));
  EXPECT_EQ(f.city->movePoints, 0);
  EXPECT_TRUE(f.city->isMoving);
  // No frame has run yet: location, territory and passengers have changed with the call itself,
  // and isMoving refers to the model alone. Game logic may therefore rely on the new cell straight
  // away.
  EXPECT_EQ(f.city->location.Get(), &to);
  EXPECT_EQ(to.city.Get(), f.city);
  EXPECT_FALSE(from.city);
  EXPECT_FALSE(from.territory);
  EXPECT_EQ(f.city->territory.size(), 1u);
  EXPECT_EQ(a.location.Get(), &to);
  EXPECT_EQ(b.location.Get(), &to);
  // Passengers are hidden for the length of the journey and shown again once the model has
  // arrived.
  EXPECT_EQ(f.w.cities->Count("HideUnit"), 2);
  EXPECT_EQ(f.w.cities->Sent("C38"), 1);
  EXPECT_GE(f.w.cities->Sent("C26"), 1) << "the worked cells are chosen again and sent";
  f.Settle();
  EXPECT_FALSE(f.city->isMoving);
  EXPECT_EQ(f.w.cities->Count("ShowUnit"), 2);
  const Engine::Vec3 at = f.city->GetTransform().Position();
  const Engine::Vec3 cell = to.GetTransform().Position();
  // Height is left out of the comparison, since the model need not sit at the level of the cell's
  // origin.
  EXPECT_FLOAT_EQ(at.x, cell.x);
  EXPECT_FLOAT_EQ(at.z, cell.z);
  EXPECT_FALSE(f.city->MoveToHex(from, 1, true)) << "one move per turn";
}

// A cell inside another city's borders is given up by that city, as when a city is
// founded there: no cell is held by two cities.
TEST(CityMove, OntoAnotherCitysCellThatCityGivesItUp) {
  FloatingCity f;
  City& neighbour = f.w.Found(*f.w.ai, 9, 6, 1, 1);
  HexCell& to = f.w.Cell(8, 6);
  ASSERT_EQ(to.territory.Get(), &neighbour);
  // The cell is also made a worked one, because the neighbour has to drop it from both lists; a
  // leftover in either would let two cities count the same cell.
  neighbour.workingTerritory.emplace_back(to);
  f.w.cities->calls.clear();

  ASSERT_TRUE(f.city->MoveToHex(to, 1, true));
  EXPECT_EQ(to.territory.Get(), f.city);
  for (const auto& h : neighbour.territory) EXPECT_NE(h.Get(), &to);
  for (const auto& h : neighbour.workingTerritory) EXPECT_NE(h.Get(), &to);
  EXPECT_GE(f.w.cities->Count("UpdateTerritory"), 1) << "the neighbour's outline is drawn again";
  f.Settle();
}

TEST(CityMove, CrossingTheSeamStaysWithinOneCellWidth) {
  // Columns 15 and 0 are neighbours across the map's edge. A model that moved by plain coordinates
  // would cross the whole map instead of one cell.
  FloatingCity f(15, 6);
  HexCell& to = f.w.Cell(0, 6);
  ASSERT_TRUE(f.city->MoveToHex(to, 1, true));
  const float target = to.GetTransform().Position().x;
  float farthest = 0;
  for (int i = 0; i < 1000 && f.city->isMoving; ++i) {
    f.w.engine().Frame();
    farthest = std::max(farthest, std::abs(f.city->GetTransform().Position().x - target));
  }
  EXPECT_FALSE(f.city->isMoving);
  // The limit is one cell width of 17 with a little slack for rounding. The distance is sampled
  // after each frame, so a detour halfway would be caught as well.
  EXPECT_LE(farthest, 17.01f);
  EXPECT_GT(farthest, 1.0f) << "the model travels";
}

TEST(CityMove, CivilizationsSeenOnTheWayAreMet) {
  FloatingCity f;
  f.w.party->mode = PartyModeEnum::Online;
  MakeUnit(f.w, *f.w.ai, &f.w.Cell(8, 6));
  ASSERT_EQ(f.w.human->GetDiplomacy(*f.w.ai)->Type(), DiplomacyTypeEnum::Unknown);
  ASSERT_TRUE(f.city->MoveToHex(f.w.Cell(7, 6), 1, true));
  f.Settle();
  EXPECT_EQ(f.w.human->GetDiplomacy(*f.w.ai)->Type(), DiplomacyTypeEnum::None);
  EXPECT_EQ(f.w.cities->listedPlayers, std::vector<Player*>{f.w.ai});
  // The AI's unit stays in sight for the whole journey, so the meeting has to be recorded the
  // first time and not repeated. It is sent even though the move itself was made with true as last
  // argument.
  EXPECT_EQ(f.w.cities->Sent("C39"), 1) << "met once, however often seen";
  EXPECT_EQ(f.w.human->GetDiplomacy(*f.w.barbarians)->Type(), DiplomacyTypeEnum::Unknown);
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
