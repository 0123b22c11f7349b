// How far a carrier reaches for a trade partner, and who may be one, on a map wide
// enough for both reaches: the candidates the trade window lists and the routes the
// place for orders makes agree, cell for cell.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/cities/TradeRoute.h"
#include "model/services/ViewRefresh.h"
#include "tests/support/TestWorld.h"
#include "ui/screens/trade/TradeChoices.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::DiplomacyTypeEnum;
using Game::OrderOutcome;
using Game::UnitTypeEnum;
namespace Orders = Game::Orders;

// Each test builds its own scene: a map of 80 by 40 cells, two human players and the carrier
// types, with every cell seen by the user. The tests then add cities and carriers through w and
// hold two answers side by side, the cities TradeCandidates lists and the outcome Orders::Trade
// gives for a route to the same city.
struct ReachScene {
  Game::Testing::TestWorld w{Game::Testing::WorldOptions::Units(80, 40)};
  // These pointers own nothing. They point at objects made through w, so they must not be used
  // once the scene is gone.
  Game::HexWorld* world = nullptr;
  Game::Player* user = nullptr;
  Game::Player* other = nullptr;
  ReachScene() {
    // The carriers, which the unit tests' rules leave out; no unit holds a type yet.
    for (auto [key, dimension] : {std::pair{UnitTypeEnum::Caravan, Game::UnitDimensionEnum::Land},
                                  std::pair{UnitTypeEnum::CargoShip, Game::UnitDimensionEnum::Naval}}) {
      Game::UnitType t;
      t.type = key;
      t.dimension = dimension;
      t.movePoints = 20;
      t.hitPoints = 10;
      // The types go in before any AddUnit, because a growing list can move its elements and leave
      // a unit pointing at the old place.
      w.rules->unitTypes.push_back(t);
    }
    Engine::Engine& e = w.engine();
    e.CreateObject("ViewRefresh").AddComponent<Game::ViewRefresh>();
    world = &e.CreateObject("HexWorld").AddComponent<Game::HexWorld>();
    world->uiEndOfTurn = &e.CreateObject("UIEndOfTurn").AddComponent<Game::UIEndOfTurn>();
    user = &w.AddPlayer(1);
    other = &w.AddPlayer(2);
    user->control = Game::PlayerControlEnum::Human;
    other->control = Game::PlayerControlEnum::Human;
    // One flag for each cell, looked up by the cell's index. A test hides a city by clearing the
    // flag of its cell.
    user->visibility.assign(w.grid().cells.size(), true);
  }
  // The from city gives 2 gold for 10 turns and gets nothing back. Callers give that city at least
  // 2 gold first, so a refusal comes from reach, war, an existing link or the carrier's place, not
  // from the gift.
  std::shared_ptr<Game::TradeRoute> Route(Game::Unit& carrier, Game::City& from, Game::City& to) {
    TradeGift gold;
    gold.gold = 2;
    return BuildTradeRoute(carrier, from, to, gold, {}, 10);
  }
};

// The cases sit on both sides of each limit: 20 and 21 steps for the caravan, 30 and 31 for the
// cargo ship. The ship's 21 also shows that the shorter reach is the caravan's alone.
TEST(TradeReach, ACaravanReachesTwentyStepsAndOtherCarriersThirty) {
  struct Case {
    UnitTypeEnum carrier;
    int steps;
    bool inReach;
  } const cases[] = {
      {UnitTypeEnum::Caravan, 1, true},    {UnitTypeEnum::Caravan, 19, true},   {UnitTypeEnum::Caravan, 20, true},
      {UnitTypeEnum::Caravan, 21, false},  {UnitTypeEnum::Caravan, 30, false},  {UnitTypeEnum::CargoShip, 21, true},
      {UnitTypeEnum::CargoShip, 30, true}, {UnitTypeEnum::CargoShip, 31, false}, {UnitTypeEnum::CargoShip, 35, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.carrier)) + " at " + std::to_string(c.steps));
    // A fresh scene for each case, so that cities and routes of an earlier case cannot change the
    // result.
    ReachScene s;
    Game::City& from = s.w.AddCity(*s.user, {&s.w.Cell(2, 20)}, 1);
    from.gold = 5;
    // Both cities lie in row 20, so the column difference is the number of steps. At the largest,
    // 35, the way round the map's edge would be 80 - 35 = 45 steps, so it can never be the shorter
    // one.
    Game::City& to = s.w.AddCity(*s.user, {&s.w.Cell(2 + c.steps, 20)}, 2);
    Game::Unit& carrier = s.w.AddUnit(c.carrier, *s.user, 2, 20);
    EXPECT_EQ(Orders::TradeReach(carrier), c.carrier == UnitTypeEnum::Caravan ? 20 : 30);
    // The candidates are read before the order is given, because a city that is linked by a route
    // drops out of the list.
    const std::vector<Game::City*> found = TradeCandidates(carrier, from);
    EXPECT_EQ(std::ranges::find(found, &to) != found.end(), c.inReach);
    EXPECT_EQ(Orders::Trade(s.Route(carrier, from, to)), c.inReach ? OrderOutcome::Done : OrderOutcome::Invalid);
    EXPECT_EQ(from.tradeRoutes.size(), c.inReach ? 1u : 0u);
  }
}

// One scene goes through three states in turn: no war, war with the other player, then a first
// route made. Each step builds on the one before, so the order of the blocks matters.
TEST(TradeReach, TheCandidatesAreSeenCitiesNotAtWarNotYetLinkedNearestFirst) {
  ReachScene s;
  Game::City& from = s.w.AddCity(*s.user, {&s.w.Cell(10, 10)}, 1);
  from.gold = 5;
  Game::City& near = s.w.AddCity(*s.user, {&s.w.Cell(12, 10)}, 2);
  Game::City& peace = s.w.AddCity(*s.other, {&s.w.Cell(16, 10)}, 3);
  Game::City& far = s.w.AddCity(*s.user, {&s.w.Cell(24, 10)}, 4);
  // Four steps from the origin, so if it were listed it would stand second, between near at 2
  // steps and peace at 6. The exact list below would then fail.
  Game::City& unseen = s.w.AddCity(*s.user, {&s.w.Cell(10, 14)}, 5);
  // The city is the user's own and within reach. Only the hidden cell keeps it out.
  s.user->visibility[static_cast<std::size_t>(s.w.Cell(10, 14).index)] = false;
  Game::Unit& caravan = s.w.AddUnit(UnitTypeEnum::Caravan, *s.user, 10, 10);
  Game::Diplomacy& relation = s.w.Relate(*s.user, *s.other, DiplomacyTypeEnum::None);
  EXPECT_EQ(TradeCandidates(caravan, from), (std::vector<Game::City*>{&near, &peace, &far}));
  (void)unseen;

  // Nothing but the relation changes, so the loss of the other player's city can only come from
  // the war.
  relation.diplomacy = Game::GameData::instance->GetDiplomacyType(DiplomacyTypeEnum::War);
  EXPECT_EQ(TradeCandidates(caravan, from), (std::vector<Game::City*>{&near, &far}));
  EXPECT_EQ(Orders::Trade(s.Route(caravan, from, peace)), OrderOutcome::Invalid) << "no trade with an enemy";

  // An ASSERT, since the checks after it mean nothing unless near is really linked.
  ASSERT_EQ(Orders::Trade(s.Route(caravan, from, near)), OrderOutcome::Done);
  Game::Unit& second = s.w.AddUnit(UnitTypeEnum::Caravan, *s.user, 10, 10);
  EXPECT_EQ(TradeCandidates(second, from), (std::vector<Game::City*>{&far})) << "one route between two cities";
  EXPECT_EQ(Orders::Trade(s.Route(second, from, near)), OrderOutcome::Invalid);
  // An empty route, or a carrier away from the city it would start from, is no route.
  EXPECT_EQ(Orders::Trade(BuildTradeRoute(second, from, far, {}, {}, 10)), OrderOutcome::Invalid);
  // The carrier stands at 11, 11 while the route starts from the city at 10, 10. The gift and the
  // partner would be fine otherwise.
  Game::Unit& away = s.w.AddUnit(UnitTypeEnum::Caravan, *s.user, 11, 11);
  EXPECT_EQ(Orders::Trade(s.Route(away, from, far)), OrderOutcome::Invalid);
}

// The limit for a yield is the smaller of four and what the city makes. With 10 gold that is 4,
// with 2 food it is 2, with 3 production it is 3, and it holds for both sides of the route.
TEST(TradeReach, ASideSendsAtMostFourOfAYieldAndNoMoreThanItsCityMakes) {
  ReachScene s;
  Game::City& from = s.w.AddCity(*s.user, {&s.w.Cell(10, 10)}, 1);
  Game::City& to = s.w.AddCity(*s.user, {&s.w.Cell(13, 10)}, 2);
  from.gold = 10;
  from.food = 2;
  to.production = 3;
  struct Case {
    const char* name;
    // The numbers in a gift are food, production and gold, in that order, followed by the
    // resources.
    TradeGift fromGives, toGives;
    OrderOutcome outcome;
  } const cases[] = {
      {"four gold of ten", {0, 0, 4, {}}, {}, OrderOutcome::Done},
      {"five gold", {0, 0, 5, {}}, {}, OrderOutcome::Invalid},
      {"three food of two", {3, 0, 0, {}}, {}, OrderOutcome::Invalid},
      {"their three production", {}, {0, 3, 0, {}}, OrderOutcome::Done},
      {"their four production of three", {}, {0, 4, 0, {}}, OrderOutcome::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a carrier standing in the origin city, and a route that was made has taken
    // the previous one.
    Game::Unit& carrier = s.w.AddUnit(UnitTypeEnum::Caravan, *s.user, 10, 10);
    const auto route = BuildTradeRoute(carrier, from, to, c.fromGives, c.toGives, 10);
    // A negative amount is read as none by the builder; the order refuses one made by hand.
    EXPECT_EQ(Orders::Trade(route), c.outcome);
    // Two cities can share only one route, so a route left over would make the next case fail for
    // the wrong reason. The loop walks a copy because the removal changes the city's own list.
    for (const auto& r : std::vector(from.tradeRoutes)) s.world->RemoveTradeRoute(r);
  }
  Game::Unit& carrier = s.w.AddUnit(UnitTypeEnum::Caravan, *s.user, 10, 10);
  auto negative = BuildTradeRoute(carrier, from, to, {0, 0, 2, {}}, {}, 10);
  // Set on the finished route, since the builder would turn -3 into none. The 2 gold from the
  // other side keep the route from being empty, so the negative food is what gets it refused.
  negative->withCity.food = -3;
  EXPECT_EQ(Orders::Trade(negative), OrderOutcome::Invalid);
}

// Gold is tested at the exact purse and one above it: 10 and 11 for the user, 20 and 21 for the
// other player. Neither player is given Optics, so offering it must fail from either side.
TEST(OffersThroughTheOrders, NobodyGivesGoldHeHasNotOrATechnologyHeDoesNotKnow) {
  ReachScene s;
  s.w.Relate(*s.user, *s.other, DiplomacyTypeEnum::None);
  s.user->gold = 10;
  s.other->gold = 20;
  const Game::TechnologyType* optics = Game::GameData::instance->GetTechnology(Game::TechnologyTypeEnum::Optics);
  struct Case {
    const char* name;
    int fromGold, toGold;
    bool fromTech, toTech;
    OrderOutcome outcome;
  } const cases[] = {
      {"his own gold", 10, 20, false, false, OrderOutcome::Done}, {"more than his gold", 11, 0, false, false, OrderOutcome::Invalid},
      {"more than theirs", 0, 21, false, false, OrderOutcome::Invalid}, {"negative", -1, 0, false, false, OrderOutcome::Invalid},
      {"an unknown technology", 0, 0, true, false, OrderOutcome::Invalid},
      {"theirs, unknown to them", 0, 0, false, true, OrderOutcome::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game::DiplomacyProposition p;
    p.fromPlayer = s.w.Shared(*s.user);
    p.toPlayer = s.w.Shared(*s.other);
    p.fromPlayerGold = c.fromGold;
    p.toPlayerGold = c.toGold;
    if (c.fromTech) p.fromPlayerTech = optics;
    if (c.toTech) p.toPlayerTech = optics;
    EXPECT_EQ(Orders::Offer(p), c.outcome);
    // The purse stays at 10 even after an offer that went through: making an offer moves no gold
    // by itself.
    EXPECT_EQ(s.user->gold, 10);
  }
  // Only the user makes offers through the orders.
  Game::DiplomacyProposition theirs;
  theirs.fromPlayer = s.w.Shared(*s.other);
  theirs.toPlayer = s.w.Shared(*s.user);
  EXPECT_EQ(Orders::Offer(theirs), OrderOutcome::Invalid);
}

TEST(TradeChoicesOfACity, AtMostFourOfEachYieldAndOnlyTheStrategicResourcesThePartnerLacks) {
  // The amount is held between 0 and 4, so 10 becomes 4 and -3 becomes 0.
  EXPECT_EQ(Offerable(2), 2);
  EXPECT_EQ(Offerable(10), 4);
  EXPECT_EQ(Offerable(0), 0);
  EXPECT_EQ(Offerable(-3), 0);
  Game::City a, b;
  a.resourcesAvailable = {Game::ResourceTypeEnum::Iron, Game::ResourceTypeEnum::Horse, Game::ResourceTypeEnum::Wine,
                          Game::ResourceTypeEnum::Coal};
  b.resourcesAvailable = {Game::ResourceTypeEnum::Coal, Game::ResourceTypeEnum::Oil};
  // Coal falls out because b has it too, and Wine because it is not strategic. What remains keeps
  // the order of a's list.
  EXPECT_EQ(ResourcesToOffer(a, b), (std::vector<Game::ResourceTypeEnum>{Game::ResourceTypeEnum::Iron,
                                                                         Game::ResourceTypeEnum::Horse}));
  EXPECT_EQ(ResourcesToOffer(b, a), std::vector<Game::ResourceTypeEnum>{Game::ResourceTypeEnum::Oil});
  TradeGift mine{3, 0, 0, {}}, theirs{2, 1, 0, {}};
  // The first gift wins: its food stays and the second gift's food goes to 0. Other yields are
  // left alone, so the production of 1 survives.
  GiveOneWay(mine, theirs, Game::IconTypeEnum::Food);
  EXPECT_EQ(theirs.food, 0);
  EXPECT_EQ(theirs.production, 1);
}

}  // namespace
}  // namespace Kelvarin::UI
