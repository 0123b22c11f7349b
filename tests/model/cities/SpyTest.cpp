// Spies on a headless map: chances and their outcome, arrest, levels, travel, orders, the
// end-of-turn walk over a player's spies and the record form.
#include <gtest/gtest.h>

#include <deque>

#include "engine/Random.h"
#include "model/cities/Spy.h"
#include "model/cities/SpySlots.h"
#include "model/party/MapProtocolSlots.h"
#include "model/rules/Records.h"
#include "model/services/ViewRefresh.h"
#include "tests/support/TestWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

using A = SpyActionEnum;
using N = NotificationTypeEnum;
using T = TechnologyTypeEnum;

// Hands out the queued draws (clamped into the asked range), then the lowest value.
class QueuedRandom : public Engine::RandomGenerator {
 public:
  // Front is drawn first, so tests list draws in the order the code asks for them: success roll,
  // then value, pick or arrest roll.
  std::deque<int> ints;
  float RangeFloat(float a, float) override { return a; }
  int RangeInt(int a, int b) override {
    // An empty queue means the lowest value. For a success roll from 0 that is a success, which
    // lets tests without scripted draws finish an operation.
    if (ints.empty()) return a;
    const int v = ints.front();
    ints.pop_front();
    // The upper bound is exclusive. A scripted 99 passes unchanged through a roll over 0 to 100,
    // but would become 1 in a pick between two candidates.
    return std::clamp(v, a, b - 1);
  }
  Engine::RandomState State() const override { return {}; }
  void SetState(const Engine::RandomState&) override {}
  void Seed(std::int32_t) override {}
};

// A copy of what the scene was told at the moment of the call. The spy's own order is back to
// Nothing once its turn ends, so it has to be captured here.
struct Outcome {
  Spy* spy;
  int value;
  bool discovered;
  A order;
};

// The scene side as spies see it: records every call; DestroySpy unlists the spy.
class SpyScene : public Engine::Component, public SpyWorldSlot, public ComputerPlayerSlot {
 public:
  std::vector<Outcome> outcomes;
  // Kept apart from the next list because the tests tell the two routes apart: an arrest goes
  // through SendNotification, while a failed operation or an arrival goes through AddNotification.
  std::vector<N> sent;   // SendNotification
  std::vector<N> shown;  // AddNotification
  std::vector<Spy*> destroyed;
  std::vector<Spy*> asked;  // ChooseNextActionForSpy
  // Runs inside the choice of an order, so a test can change the player's spy list while the
  // end-of-turn walk is still going over it.
  std::function<void(Spy&)> onChoose;

  void DestroySpy(Spy& spy, bool) override {
    // Recorded before Unlist, which takes the spy out of the lists that own it. Afterwards the
    // address is good for comparing, not for reading, unless somebody else still holds the spy.
    destroyed.push_back(&spy);
    spy.Unlist();
  }
  void EndSpyAction(Spy& spy, int value, bool discovered, bool) override {
    outcomes.push_back({&spy, value, discovered, spy.currentAction});
  }
  void SendNotification(N type, Hex::HexCell*, Player*, Player*, BuildingTypeEnum, TechnologyTypeEnum,
                        UnitTypeEnum) override {
    sent.push_back(type);
  }
  void AddNotification(N type, Hex::HexCell*, Player*, Player*, int) override { shown.push_back(type); }
  void ChooseNextActionForSpy(Player&, Spy& spy) override {
    asked.push_back(&spy);
    if (onChoose) onChoose(spy);
  }

 protected:
  // The component registers itself in both slots when created and leaves them when destroyed, so
  // destroying its object is enough to test play without a scene.
  void OnCreate() override {
    SpyWorldSlot::SetInstance(*this);
    ComputerPlayerSlot::SetInstance(this);
  }
  void OnDestroy() override {
    SpyWorldSlot::ClearInstance(this);
    ComputerPlayerSlot::ClearInstance(this);
  }
};

class SentSpies : public MapProtocolSlot {
 public:
  std::vector<std::string> updates;
  // Registered for the lifetime of the object. A test declares one before the first order it wants
  // recorded, and the slot is released at the end of its scope.
  SentSpies() { SetInstance(this); }
  ~SentSpies() override { ClearInstance(this); }
  void CreateSpy(const Spy&) override {}
  // Stored as text at once, so later changes to the spy can't alter what the test sees as sent.
  void UpdateSpy(const Spy& spy) override { updates.push_back(spy.ToJson()); }
  void DeleteSpy(const Spy&) override {}
  void EndActionSpy(const Spy&, int, bool) override {}
  void UpdateCell(const Hex::HexCell&) override {}
  void UpdatePlayer(const Player&) override {}
  void SendNotification(N, const Hex::HexCell*, const Player*, const Player*, BuildingTypeEnum, TechnologyTypeEnum,
                        UnitTypeEnum) override {}
};

// A spy's row as the interface keeps one: it listens for its spy; each frame's batch
// that found it stale counts one refresh.
struct CountingRow {
  // The callback captures this, so a row must stay where it was built: a copied or moved row would
  // leave the listener counting on the old address.
  explicit CountingRow(const Spy& spy)
      : listening(ViewRefresh::Listen(View::SpyList, &spy, [this] { ++refreshes; })) {}
  int refreshes = 0;
  Engine::Registration listening;
};

// A 40 by 24 map (wide enough for long journeys): the user's city, a computer player's
// target city and the scene recorder; draws come from the queue.
struct SpyWorld {
  // Declared first and therefore destroyed last. The raw pointers below refer to objects that this
  // world or its engine owns.
  TestWorld w{WorldOptions::Cities(40, 24)};
  SpyScene* scene = nullptr;
  QueuedRandom* random = nullptr;
  City* home = nullptr;
  City* target = nullptr;

  SpyWorld() {
    // Growing past 64 entries would move the vector's storage and leave the pointers in each
    // player's technology list dangling.
    w.rules->technologies.reserve(64);  // players point into it
    scene = &w.engine().CreateObject("Spies").AddComponent<SpyScene>();
    auto r = std::make_unique<QueuedRandom>();
    // The raw pointer is taken before ownership moves to the engine. Tests script draws through it
    // for as long as the engine keeps this generator.
    random = r.get();
    w.engine().SetRandom(std::move(r));
    home = &w.Found(*w.human, 2, 5);
    target = &w.Found(*w.ai, 16, 5);
  }

  // Placed as the world scene places a spy: listed by its owner and its city.
  Spy& Place(Player& owner, City& city, int level = 0, A order = A::DefendCity, int turns = 0) {
    // The two lists pushed to below hold the shared pointers. The returned reference stays valid
    // while at least one of them, or another holder, keeps the spy.
    auto spy = std::make_shared<Spy>();
    // Ids count up per owner, so spies of different players can share one. A test that compares a
    // whole record relies on the first spy of the user getting 1.
    spy->id = ++owner.unitId;
    spy->player = &owner;
    spy->city = Engine::Handle<City>(&city);
    spy->level = level;
    spy->currentAction = order;
    spy->nbTurnsLeft = turns;
    owner.spies.push_back(spy);
    city.spies.push_back(spy);
    return *spy;
  }

  // Finds the technology or appends it, so asking twice for one type gives the same address. The
  // order of first calls is also the order of the rules list.
  const TechnologyType& Tech(T type) {
    for (const TechnologyType& t : w.rules->technologies)
      if (t.type == type) return t;
    TechnologyType t;
    t.type = type;
    w.rules->technologies.push_back(t);
    return w.rules->technologies.back();
  }
  void Learn(Player& p, T type) { p.technologies.push_back(&Tech(type)); }
};

// Compares addresses rather than ids, since ids repeat between owners. It doesn't read the spy
// passed in, so it also works for one that has been destroyed.
bool Holds(const std::vector<std::shared_ptr<Spy>>& list, const Spy& spy) {
  return std::any_of(list.begin(), list.end(), [&](const auto& s) { return s.get() == &spy; });
}

// ---- chances ----

TEST(Spy, ChanceOfAnOperation) {
  // The defender cases show a price of 3 points per defending level: three spies of level 2 make 6
  // levels, so 69 falls by 18 to 51. At that rate two of level 9 would take 54 from a chance near
  // 50, and the floor of 10 holds.
  struct Case {
    const char* label;
    int level, spyDefense, size;
    std::vector<int> defenderLevels;  // spies defending the target, of any owner
    int chance;
  };
  const std::vector<Case> cases = {
      {"a novice against no defence", 0, 0, 1, {}, 50},
      {"levels and size raise it", 4, 1, 9, {}, 69},
      {"three defenders of level 2 take 18", 4, 1, 9, {2, 2, 2}, 51},
      {"never below 10", 0, 10, 1, {}, 10},
      {"never above 90", 20, 0, 30, {}, 90},
      {"defenders push it to the floor", 0, 0, 0, {9, 9}, 10},
  };
  for (const Case& c : cases) {
    SpyWorld s;
    s.target->spyDefense = c.spyDefense;
    s.target->size = c.size;
    Spy& spy = s.Place(*s.w.human, *s.target, c.level, A::Sabotage, 6);
    // Owners alternate, starting with the user. The first defender thus belongs to the same player
    // as the attacking spy and still lowers the chance.
    for (std::size_t i = 0; i < c.defenderLevels.size(); ++i)
      s.Place(i % 2 ? *s.w.ai : *s.w.human, *s.target, c.defenderLevels[i], A::DefendCity);
    // Placed in every case. At 3 points a level a counted level 9 would take 27, turning the first
    // case's 50 into 23.
    s.Place(*s.w.barbarians, *s.target, 9, A::Surveillance);  // watching is no defence
    EXPECT_EQ(spy.GetChanceForAction(), c.chance) << c.label;
  }
}

// Chance 40 throughout: level 0 against a spy defence of 2 in a city of size 1.
TEST(Spy, OutcomeOfTheRollAndArrest) {
  // A roll below the chance succeeds, so 39 does and 40 doesn't. The margin decides discovery: 35
  // leaves 5 and is seen, 29 leaves 11 and is not. A failure draws again for the arrest, where 55
  // catches and 56 misses. Experience is 6 for success, 3 for a failure that gets away and 0 for
  // an arrest.
  struct Case {
    const char* label;
    int level, spyDefense;
    std::deque<int> draws;  // success roll, then the value or the arrest roll
    bool succeeded, discovered, arrested;
    int xp;
    std::vector<N> sent, shown;
  };
  // The success cases script one draw. The value roll then finds the queue empty and gets its
  // lowest number, which doesn't matter because this test leaves the value unchecked.
  const std::vector<Case> cases = {
      {"35: success, discovered", 0, 2, {35}, true, true, false, 6, {}, {}},
      {"25: success, unseen", 0, 2, {25}, true, false, false, 6, {}, {}},
      {"39: the narrowest success is seen", 0, 2, {39}, true, true, false, 6, {}, {}},
      {"29: a margin of 11 is unseen", 0, 2, {29}, true, false, false, 6, {}, {}},
      {"40 fails; the guards miss on 56", 0, 2, {40, 56}, false, false, false, 3, {}, {N::SpyFailedAction}},
      {"40 fails; caught on 55", 0, 2, {40, 55}, false, false, true, 0, {N::SpyArrested}, {}},
      {"level 1 against defence 20 is always caught", 1, 20, {99, 99}, false, false, true, 0, {N::SpyArrested}, {}},
  };
  for (const Case& c : cases) {
    SpyWorld s;
    s.target->spyDefense = c.spyDefense;
    Spy& spy = s.Place(*s.w.human, *s.target, c.level, A::Sabotage, 1);
    // The last case has a level of 1 and a far stronger defence, so the shared chance of 40
    // doesn't apply to it. Its 99 fails anyway, as a chance stops at 90.
    if (c.level == 0) {
      ASSERT_EQ(spy.GetChanceForAction(), 40) << c.label;
    }
    s.random->ints = c.draws;
    // False tells the caller that the spy was arrested and must be removed. DoEndOfTurn doesn't do
    // that itself, which is why the spy can still be read below.
    const bool kept = spy.DoEndOfTurn();
    EXPECT_EQ(kept, !c.arrested) << c.label;
    ASSERT_EQ(s.scene->outcomes.size(), c.succeeded ? 1u : 0u) << c.label;
    if (c.succeeded) {
      EXPECT_EQ(s.scene->outcomes[0].discovered, c.discovered) << c.label;
      EXPECT_EQ(s.scene->outcomes[0].order, A::Sabotage) << "the world sees the order it applies";
    }
    EXPECT_EQ(spy.xp, c.xp) << c.label;
    // The order and its turns are cleared on every way out: success, failure and arrest.
    EXPECT_EQ(spy.currentAction, A::Nothing) << c.label;
    EXPECT_EQ(spy.nbTurnsLeft, 0) << c.label;
    EXPECT_EQ(s.scene->sent, c.sent) << c.label;
    EXPECT_EQ(s.scene->shown, c.shown) << c.label;
  }
}

// Sabotage and disorder multiply the level by the draw: 3 times 7 is 21, and level 0 gives 0
// whatever is drawn. Corruption has a base even when the treasury is empty: 59 at level 3 and 54
// at level 2 in a city of size 12. The treasury share comes on top of it.
TEST(Spy, ValueOfEachOperation) {
  struct Case {
    const char* label;
    A order;
    int level, victimGold, size;
    std::deque<int> draws;  // after the success roll
    int value;
  };
  const std::vector<Case> cases = {
      {"sabotage: level times 5..9", A::Sabotage, 3, 0, 1, {7}, 21},
      {"a novice's sabotage is worth nothing", A::Sabotage, 0, 0, 1, {9}, 0},
      {"civil disorder likewise", A::CivilDisorder, 2, 0, 1, {5}, 10},
      {"corruption of a broke owner", A::Corruption, 3, 0, 12, {}, 59},
      {"corruption takes a share of the treasury", A::Corruption, 2, 250, 12, {3}, 54 + 12},
  };
  for (const Case& c : cases) {
    SpyWorld s;
    s.w.ai->gold = c.victimGold;
    s.target->size = c.size;
    Spy& spy = s.Place(*s.w.human, *s.target, c.level, c.order, 1);
    s.random->ints = c.draws;
    // Put ahead of the case's own draws, since the success roll is taken first. A 0 succeeds at
    // any chance, because the chance has a floor of 10.
    s.random->ints.push_front(0);
    ASSERT_TRUE(spy.DoEndOfTurn()) << c.label;
    ASSERT_EQ(s.scene->outcomes.size(), 1u) << c.label;
    EXPECT_EQ(s.scene->outcomes[0].value, c.value) << c.label;
  }
}

// Four technologies exist. Agriculture is out because the thief has it, Archery because the victim
// lacks it. That leaves Pottery and Mining, in this order.
TEST(Spy, StealsOnlyWhatTheVictimKnowsAndTheThiefCanResearchNext) {
  SpyWorld s;
  s.Tech(T::Agriculture);
  s.Tech(T::Pottery);
  s.Tech(T::Archery);
  s.Tech(T::Mining);
  s.Learn(*s.w.human, T::Agriculture);  // known already: nothing to steal
  for (T t : {T::Agriculture, T::Pottery, T::Mining}) s.Learn(*s.w.ai, t);
  struct Case {
    std::deque<int> draws;
    int value;
  };
  // The first 0 wins the success roll and the second number is the index among the candidates: 0
  // takes Pottery, 1 takes Mining.
  for (const Case& c : {Case{{0, 0}, static_cast<int>(T::Pottery)}, Case{{0, 1}, static_cast<int>(T::Mining)}}) {
    // The scene is shared by all the thefts in this test, so its record is emptied before each one
    // to keep index 0 the current outcome.
    s.scene->outcomes.clear();
    Spy& spy = s.Place(*s.w.human, *s.target, 1, A::StealTechnology, 1);
    s.random->ints = c.draws;
    ASSERT_TRUE(spy.DoEndOfTurn());
    ASSERT_EQ(s.scene->outcomes.size(), 1u);
    EXPECT_EQ(s.scene->outcomes[0].value, c.value);
  }
  // A single candidate needs no draw; none leaves nothing to steal.
  s.Learn(*s.w.human, T::Pottery);
  s.scene->outcomes.clear();
  Spy& one = s.Place(*s.w.human, *s.target, 1, A::StealTechnology, 1);
  // The 99 is a marker. If choosing the single candidate consumed a draw, it would be gone from
  // the queue when checked below.
  s.random->ints = {0, 99};
  ASSERT_TRUE(one.DoEndOfTurn());
  EXPECT_EQ(s.scene->outcomes.at(0).value, static_cast<int>(T::Mining));
  EXPECT_EQ(s.random->ints, std::deque<int>{99}) << "no draw among one";
  s.Learn(*s.w.human, T::Mining);
  s.scene->outcomes.clear();
  // With Mining learned too, no candidate is left. The operation still counts as a success and
  // reports the value 0 to the scene.
  Spy& none = s.Place(*s.w.human, *s.target, 1, A::StealTechnology, 1);
  s.random->ints = {0};
  ASSERT_TRUE(none.DoEndOfTurn());
  EXPECT_EQ(s.scene->outcomes.at(0).value, 0);
}

// ---- standing orders, travel, levels ----

TEST(Spy, EndOfTurnByOrder) {
  // Ten points make a level and the rest carries over. In the last case 9 plus the 6 of a success
  // is 15, so level 1 becomes 2 with 5 left. That operation succeeds because no draw is queued and
  // the roll falls to its lowest value.
  struct Case {
    const char* label;
    A order;
    int turns, level, xp;
    A orderAfter;
    int turnsAfter, levelAfter, xpAfter;
    std::vector<N> shown;
  };
  const std::vector<Case> cases = {
      {"watching earns experience", A::Surveillance, 0, 0, 3, A::Surveillance, 0, 0, 4, {}},
      {"the tenth point is a level", A::Surveillance, 0, 0, 9, A::Surveillance, 0, 1, 0, {}},
      {"defending earns experience", A::DefendCity, 0, 2, 5, A::DefendCity, 0, 2, 6, {}},
      {"idle earns nothing", A::Nothing, 0, 1, 5, A::Nothing, 0, 1, 5, {}},
      {"on the road", A::MoveToCity, 3, 0, 0, A::MoveToCity, 2, 0, 0, {}},
      {"arrival is told to the user", A::MoveToCity, 1, 0, 0, A::Nothing, 0, 0, 0, {N::SpyMovedToCity}},
      {"an operation counts down", A::Corruption, 6, 0, 0, A::Corruption, 5, 0, 0, {}},
      {"one level a turn at most", A::Sabotage, 1, 1, 9, A::Nothing, 0, 2, 5, {}},
  };
  // The user owns the spy in each case, otherwise the arrival would not be shown.
  for (const Case& c : cases) {
    SpyWorld s;
    Spy& spy = s.Place(*s.w.human, *s.target, c.level, c.order, c.turns);
    spy.xp = c.xp;
    ASSERT_TRUE(spy.DoEndOfTurn()) << c.label;
    EXPECT_EQ(spy.currentAction, c.orderAfter) << c.label;
    EXPECT_EQ(spy.nbTurnsLeft, c.turnsAfter) << c.label;
    EXPECT_EQ(spy.level, c.levelAfter) << c.label;
    EXPECT_EQ(spy.xp, c.xpAfter) << c.label;
    EXPECT_EQ(s.scene->shown, c.shown) << c.label;
  }
}

// Covers the two events that are shown when the user's own spy has them, an arrival and a failed
// operation. Here a computer player owns both spies, one of them working in the user's own city.
TEST(Spy, OnlyTheUserHearsOfHisOwnSpies) {
  SpyWorld s;
  Spy& traveller = s.Place(*s.w.ai, *s.target, 0, A::MoveToCity, 1);
  Spy& failing = s.Place(*s.w.ai, *s.home, 0, A::Sabotage, 1);
  s.random->ints = {99, 99};  // fails, not caught
  EXPECT_TRUE(traveller.DoEndOfTurn());
  EXPECT_TRUE(failing.DoEndOfTurn());
  EXPECT_TRUE(s.scene->shown.empty());
}

TEST(Spy, TravelTimes) {
  SpyWorld s;
  // The expected turns below hold for this distance. Checking it first makes a changed map fail
  // here rather than as several wrong travel times.
  ASSERT_EQ(s.w.grid().Distance(s.home->location->coordinates, s.target->location->coordinates), 14);
  City& neighbour = s.w.Found(*s.w.ai, 4, 5);
  struct Case {
    const char* label;
    std::vector<T> known;
    City* to;
    int turns;
  };
  // The fastest known means decides, so Flight beats Railroad when both are known. The result
  // doesn't fall below one turn, even for the city the spy is already in.
  const std::vector<Case> cases = {
      {"14 cells on foot", {}, s.target, 5},
      {"by rail", {T::Railroad}, s.target, 2},
      {"by sea", {T::Navigation}, s.target, 2},
      {"by air, whatever else is known", {T::Railroad, T::Flight}, s.target, 1},
      {"next door", {}, &neighbour, 1},
      {"next door by air is still a turn", {T::Flight}, &neighbour, 1},
      {"staying", {}, s.home, 1},
  };
  for (const Case& c : cases) {
    // The same player is used throughout, so a technology left from an earlier case would shorten
    // the later journeys.
    s.w.human->technologies.clear();
    for (T t : c.known) s.Learn(*s.w.human, t);
    Spy& spy = s.Place(*s.w.human, *s.home);
    EXPECT_EQ(spy.TimeToArriveAtCity(*c.to), c.turns) << c.label;
  }
}

TEST(Spy, OrdersSetTheirTurnsAndAMoveChangesCityAtOnce) {
  SpyWorld s;
  SentSpies net;
  // Updates go out in a network party. The mode is looked at for each order, which lets the end of
  // this test switch it off for the same spy.
  s.w.party->mode = PartyModeEnum::Lan;
  Spy& spy = s.Place(*s.w.human, *s.home);
  CountingRow row(spy);

  // One order a frame.
  for (auto [order, turns] : {std::pair{A::Sabotage, 6}, {A::StealTechnology, 6}, {A::Corruption, 6},
                              {A::CivilDisorder, 6}, {A::Surveillance, 0}, {A::Nothing, 0}, {A::DefendCity, 0}}) {
    spy.ChangeAction(order, nullptr);
    // Run after each order because one batch refreshes a stale row once, however many changes came
    // before it. Without it the seven orders would not count as seven refreshes.
    ViewRefresh::RunPending();
    EXPECT_EQ(spy.currentAction, order);
    EXPECT_EQ(spy.nbTurnsLeft, turns);
    EXPECT_EQ(spy.city.Get(), s.home);
  }
  EXPECT_EQ(row.refreshes, 7);
  EXPECT_EQ(net.updates.size(), 7u);

  spy.ChangeAction(A::MoveToCity, s.target);
  // The turns have to be worked out before the city changes. Measured afterwards, the trip would
  // run from the target to itself and take 1 turn instead of 5.
  EXPECT_EQ(spy.nbTurnsLeft, 5) << "measured from where it stood";
  EXPECT_EQ(spy.city.Get(), s.target);
  EXPECT_FALSE(Holds(s.home->spies, spy));
  EXPECT_TRUE(Holds(s.target->spies, spy)) << "listed where it goes while it travels";
  EXPECT_TRUE(Holds(s.w.human->spies, spy));
  // The update is written after the move, so other devices receive the destination and not the
  // city left behind.
  EXPECT_NE(net.updates.back().find("'cityId':" + std::to_string(s.target->id)), std::string::npos);

  // A move without a destination is no order at all.
  spy.ChangeAction(A::MoveToCity, nullptr);
  // The refused order changes nothing and sends nothing: the journey keeps its 5 turns, and the
  // count stays at the 7 orders plus the one real move.
  EXPECT_EQ(spy.nbTurnsLeft, 5);
  EXPECT_EQ(net.updates.size(), 8u);

  // A standalone game sends nothing.
  s.w.party->mode = PartyModeEnum::Standalone;
  spy.ChangeAction(A::DefendCity, nullptr);
  EXPECT_EQ(net.updates.size(), 8u);
}

// The question is asked after the turn has been played, and the order left at that point decides.
// A spy with one turn of travel becomes idle on arrival and is asked in the same turn, while one
// with three turns is still moving and is not.
TEST(Spy, ComputerPlayersChooseTheNextOrderOfAnIdleOrWatchingSpy) {
  struct Case {
    const char* label;
    PlayerControlEnum control;
    A order;
    int turns;
    bool asked;
  };
  const std::vector<Case> cases = {
      {"idle", PlayerControlEnum::AI, A::Nothing, 0, true},
      {"watching", PlayerControlEnum::AI, A::Surveillance, 0, true},
      {"just arrived", PlayerControlEnum::AI, A::MoveToCity, 1, true},
      {"defending", PlayerControlEnum::AI, A::DefendCity, 0, false},
      {"travelling", PlayerControlEnum::AI, A::MoveToCity, 3, false},
      {"a human's", PlayerControlEnum::Human, A::Nothing, 0, false},
  };
  for (const Case& c : cases) {
    SpyWorld s;
    // The same player object serves every case, so it is the control setting that decides and not
    // which player it is.
    s.w.ai->control = c.control;
    Spy& spy = s.Place(*s.w.ai, *s.home, 0, c.order, c.turns);
    ASSERT_TRUE(spy.DoEndOfTurn());
    EXPECT_EQ(s.scene->asked.size(), c.asked ? 1u : 0u) << c.label;
  }
}

// ---- the walk over a player's spies ----

TEST(Spy, PlayersEndOfTurnDestroysTheArrestedAndSkipsWhatDied) {
  // The list shrinks twice during one walk: the first spy is arrested, and the second one's choice
  // destroys the third. The fourth must still get its turn, and the third must not be played
  // although it was listed when the walk began.
  SpyWorld s;
  s.w.ai->control = PlayerControlEnum::AI;
  Spy& caught = s.Place(*s.w.ai, *s.home, 1, A::Sabotage, 1);
  Spy& chooser = s.Place(*s.w.ai, *s.home, 0, A::Nothing);
  Spy& doomed = s.Place(*s.w.ai, *s.home, 0, A::Nothing);
  Spy& last = s.Place(*s.w.ai, *s.home, 0, A::DefendCity);
  s.home->spyDefense = 20;
  // The first spy's choice of order gets the third destroyed before its turn.
  s.scene->onChoose = [&](Spy& spy) {
    // Destroys a spy later in the list than the one being played, the case a plain iteration over
    // the live list would trip on.
    if (&spy == &chooser) s.scene->DestroySpy(doomed, false);
  };
  // Both draws belong to the first spy: 99 fails the operation and 0 gets it caught. The other
  // three draw nothing.
  s.random->ints = {99, 0};
  DoSpiesEndOfTurn(*s.w.ai);
  ASSERT_EQ(s.scene->destroyed.size(), 2u);
  EXPECT_EQ(s.scene->destroyed[0], &caught);
  EXPECT_EQ(s.scene->destroyed[1], &doomed);
  EXPECT_EQ(s.w.ai->spies.size(), 2u);
  EXPECT_FALSE(Holds(s.home->spies, caught));
  EXPECT_EQ(last.xp, 1) << "the walk goes on past the arrested and the destroyed";
  // Both the arrested and the destroyed spy were idle at the end, so finding just the chooser
  // shows that neither was asked for an order.
  EXPECT_EQ(s.scene->asked, std::vector<Spy*>{&chooser});
}

TEST(Spy, PlayersEndOfTurnWithoutASceneStillDropsTheArrested) {
  SpyWorld s;
  s.w.engine().Destroy(&s.scene->GetObject());
  // The frame carries the destruction through, and the component then leaves its slots. The scene
  // pointer must not be used after this line.
  s.w.engine().Frame();
  s.home->spyDefense = 20;
  Spy& caught = s.Place(*s.w.ai, *s.home, 1, A::Sabotage, 1);
  s.random->ints = {99, 0};
  DoSpiesEndOfTurn(*s.w.ai);
  EXPECT_TRUE(s.w.ai->spies.empty());
  EXPECT_FALSE(Holds(s.home->spies, caught));
}

// ---- record form ----

TEST(Spy, RecordRoundTrip) {
  // The record is the same text in both modes, because it names each player by id and by device.
  // The name holds a quote and a backslash, the two characters that need escaping inside a quoted
  // string.
  for (PartyModeEnum mode : {PartyModeEnum::Standalone, PartyModeEnum::Lan}) {
    SpyWorld s;
    s.w.party->mode = mode;
    Spy& spy = s.Place(*s.w.human, *s.target, 3, A::Corruption, 4);
    spy.name = "O'Ha\\ra";
    spy.xp = 7;
    const std::string json = spy.ToJson();
    EXPECT_EQ(json, "{'id':1,'name':'O\\'Ha\\\\ra','level':3,'xp':7,'playerId':1,'playerDeviceId':'human','cityId':" +
                        std::to_string(s.target->id) +
                        ",'cityPlayerId':-1,'cityPlayerDeviceId':'ai','currentAction':5,'nbTurnsLeft':4}");
    // Reading builds a new spy and looks up its owner and city in the running game. It is not put
    // in either list, so reading a record alone doesn't add a second spy to the map.
    std::shared_ptr<Spy> back = Spy::FromJson(Codec::ParseJson(json));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson(), json);
    EXPECT_EQ(back->player, s.w.human);
    EXPECT_EQ(back->city.Get(), s.target);
    EXPECT_FALSE(Holds(s.target->spies, *back)) << "the caller places it";
  }
}

TEST(Spy, RecordsThatNameNoLivePlaceReadAsNone) {
  SpyWorld s;
  // Leaves out the name and the experience on purpose: absent fields are accepted, as is the
  // unknown key added to each record below.
  const std::string base = "'id':9,'level':1,'currentAction':2,'nbTurnsLeft':0";
  struct Case {
    const char* label;
    std::string owner, city;
    bool found;
  };
  const std::string targetId = std::to_string(s.target->id);
  // Each failing case breaks one link, the owner, the city's owner or the city itself. The answer
  // is a null pointer and not an exception, since a well-formed record may name something that no
  // longer exists.
  const std::vector<Case> cases = {
      {"all there", "'playerId':1", "'cityId':" + targetId + ",'cityPlayerId':-1", true},
      {"an unknown owner", "'playerId':7", "'cityId':" + targetId + ",'cityPlayerId':-1", false},
      {"an unknown city owner", "'playerId':1", "'cityId':" + targetId + ",'cityPlayerId':-7", false},
      {"a city of someone else", "'playerId':1", "'cityId':" + targetId + ",'cityPlayerId':-50", false},
      {"no city at all", "'playerId':1", "'cityPlayerId':-1", false},
  };
  for (const Case& c : cases) {
    const auto spy = Spy::FromJson(Codec::ParseJson("{" + base + "," + c.owner + "," + c.city + ",'extra':1}"));
    EXPECT_EQ(spy != nullptr, c.found) << c.label;
  }

  // A spy whose city was destroyed since it was written.
  Spy& spy = s.Place(*s.w.human, *s.target);
  // Written while the city still stands, so the text holds a real city id that has lost its
  // meaning by the time it is read.
  const std::string json = spy.ToJson();
  s.w.ai->RemoveCity(*s.target);
  s.w.engine().Destroy(&s.target->GetObject());
  s.w.engine().Frame();
  EXPECT_EQ(Spy::FromJson(Codec::ParseJson(json)), nullptr);
  // With its city gone the spy writes zeros and an empty device id instead of following a dead
  // handle.
  EXPECT_NE(spy.ToJson().find("'cityId':0,'cityPlayerId':0,'cityPlayerDeviceId':''"), std::string::npos)
      << "the record of a spy without a city still writes";
}

// Everything except the tested field is valid, so the exception comes from that field. Some values
// fit an int and are refused all the same, such as 2000000000 experience: the fields have their
// own limits beyond what the type can hold.
TEST(Spy, ReceivedRecordsOutOfRangeAreRefused) {
  SpyWorld s;
  const std::string place = "'playerId':1,'cityId':" + std::to_string(s.target->id) + ",'cityPlayerId':-1";
  for (const char* bad : {"'level':2147483647", "'level':-1", "'xp':-3", "'xp':2000000000", "'nbTurnsLeft':-1",
                          "'nbTurnsLeft':2147483647", "'currentAction':8", "'currentAction':-1",
                          "'id':4294967296", "'name':5"}) {
    EXPECT_THROW(Spy::FromJson(Codec::ParseJson("{" + place + "," + bad + "}")), Codec::CodecError) << bad;
  }
  EXPECT_THROW(Spy::FromJson(Codec::ParseJson("[1]")), Codec::CodecError);
}

TEST(Spy, UpdateFromNetFollowsTheReceivedCity) {
  SpyWorld s;
  Spy& spy = s.Place(*s.w.human, *s.home);
  CountingRow row(spy);
  // Stands in for a decoded record: it has a city but no owner and is in no list. The update must
  // copy its values into the listed spy and not put this object in its place.
  Spy received;
  received.name = "Kit";
  received.level = 2;
  received.xp = 4;
  received.currentAction = A::MoveToCity;
  received.nbTurnsLeft = 3;
  received.city = Engine::Handle<City>(s.target);
  spy.UpdateFromNet(received);
  EXPECT_EQ(spy.name, "Kit");
  EXPECT_EQ(spy.level, 2);
  EXPECT_EQ(spy.xp, 4);
  EXPECT_EQ(spy.currentAction, A::MoveToCity);
  // The received turns are taken as they are. Computed here, the same journey would come to 5.
  EXPECT_EQ(spy.nbTurnsLeft, 3);
  EXPECT_EQ(spy.city.Get(), s.target);
  EXPECT_FALSE(Holds(s.home->spies, spy));
  EXPECT_TRUE(Holds(s.target->spies, spy));
  ViewRefresh::RunPending();
  EXPECT_EQ(row.refreshes, 1);
  // The same city again changes no list.
  spy.UpdateFromNet(received);
  // A repeated update must not push a second entry for the spy, or it would be played or counted
  // twice in that city.
  EXPECT_EQ(std::count_if(s.target->spies.begin(), s.target->spies.end(), [&](const auto& x) { return x.get() == &spy; }), 1);
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
