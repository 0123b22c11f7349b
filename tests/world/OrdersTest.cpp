/*
 * Tests the orders a player gives from the map: each must be refused while the scene is busy and
 * carried out once it is free. A table pairs every order with a check of its effect, and one test
 * runs the whole table on fresh scenes, once with the input lock set and once without. The other
 * tests cover a playing fight as a second reason to refuse, the end-of-turn button's lists and
 * batched refresh, and what quitting does to the network and touch handlers. The effects are read
 * from the model, from the combat and button flags, and from the messages the recording client
 * collects.
 */
#include "world/Orders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "ai/CombatSystem.h"
#include "model/cities/TradeRoute.h"
#include "model/party/Diplomacy.h"
#include "model/services/ViewRefresh.h"
#include "net/NetworkSession.h"
#include "net/VDNClient.h"
#include "net/VDNServer.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tests/world/RecordingPanels.h"
#include "world/HexWorld.h"
#include "world/NetReplay.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexCell;
using Testing::TestWorld;
using Testing::WorldOptions;

// A Lan game's scene as orders find it: the controller with its end-of-turn button, the
// combat system, the refresh batch, the protocol client recording what it would send.
struct OrdersScene {
  TestWorld w;
  HexWorld* world = nullptr;
  UIEndOfTurn* button = nullptr;
  CombatSystem* combat = nullptr;
  Net::VDNClient client;
  Testing::RecordingPanels panels;
  Player* user = nullptr;
  Player* other = nullptr;

  // The scene's parts must exist before an order is given: the world needs its button, and the
  // combat system must be the registered instance, because the tests read its flag after an order.
  // The two players are at war so that the attack case has an enemy, and the mode is Lan so that
  // orders have something to send.
  OrdersScene() {
    Engine::Engine& e = w.engine();
    e.CreateObject("ViewRefresh").AddComponent<ViewRefresh>();
    world = &e.CreateObject("HexWorld").AddComponent<HexWorld>();
    button = &e.CreateObject("UIEndOfTurn").AddComponent<UIEndOfTurn>();
    world->uiEndOfTurn = button;
    combat = &e.CreateObject("Combat").AddComponent<CombatSystem>();
    CombatSystem::SetInstance(combat);
    user = &w.AddPlayer(1);
    other = &w.AddPlayer(2);
    w.Relate(*user, *other, DiplomacyTypeEnum::War);
    w.party->mode = PartyModeEnum::Lan;
  }
  // Tells whether an order asked for a redraw of any kind. It is meaningful only after
  // ViewRefresh::RunPending has emptied what the setup itself asked for.
  bool AnyViewPending() const {
    for (std::size_t v = 0; v < kViewKinds; ++v)
      if (ViewRefresh::Pending(static_cast<View>(v))) return true;
    return false;
  }
};

// One order, set up on a fresh scene: `give` gives it, `applied` tells whether it changed
// the game.
struct OrderCase {
  const char* name;
  // Sets the scene up and returns the pair {give, applied} without giving the order. Both closures
  // refer to objects inside the scene, so they must not be used after it is gone.
  std::function<std::pair<std::function<OrderOutcome()>, std::function<bool()>>(OrdersScene&)> make;
};

// One shared instance, because a city's building list holds pointers: the sell case puts this
// address in the list and then sells the same object.
BuildingType& Barracks() {
  static BuildingType b = [] {
    BuildingType t;
    t.type = BuildingTypeEnum::Barracks;
    return t;
  }();
  return b;
}

// The closures outlive the call to `make`. Capturing `u`, `c` or `s` by reference is sound there,
// since these are themselves references to objects that outlive the call. A local shared_ptr, such
// as the trade route or the offer, must be captured by value instead, or it would dangle when
// `make` returns.
const std::vector<OrderCase>& OrderTable() {
  using Give = std::function<OrderOutcome()>;
  using Applied = std::function<bool()>;
  static const std::vector<OrderCase> cases = {
      {"move",
       [](OrdersScene& s) {
         Unit& u = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 4, 4);
         return std::pair{Give([&] { return Orders::Move(u, s.w.Cell(6, 4)); }),
                          Applied([&] { return u.currentAction == UnitActionEnum::Move; })};
       }},
      {"road",
       [](OrdersScene& s) {
         Unit& u = s.w.AddUnit(UnitTypeEnum::Worker, *s.user, 4, 4);
         return std::pair{Give([&] { return Orders::RoadTo(u, s.w.Cell(7, 4)); }),
                          Applied([&] { return u.currentAction == UnitActionEnum::RoadTo; })};
       }},
      {"air transport",
       [](OrdersScene& s) {
         Unit& u = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 4, 4);
         return std::pair{Give([&] { return Orders::AirTransport(u, s.w.Cell(10, 10)); }),
                          Applied([&] { return u.Location() == &s.w.Cell(10, 10); })};
       }},
      {"embark",
       [](OrdersScene& s) {
         // The cell becomes ocean before the boat is placed on it; the warrior waits on land one
         // column away, at 4,4.
         s.w.SetWater(s.w.Cell(5, 4), Hex::HexBiomeEnum::Ocean, true);
         Unit& boat = s.w.AddUnit(UnitTypeEnum::Trireme, *s.user, 5, 4);
         Unit& u = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 4, 4);
         // Accepts either state, the combat system busy or the warrior already aboard, so the
         // check does not depend on the boarding being over when the order returns.
         return std::pair{Give([&] { return Orders::Embark(u, boat); }),
                          Applied([&] { return s.combat->isAttacking || u.IsCarried(); })};
       }},
      {"disembark",
       [](OrdersScene& s) {
         s.w.SetWater(s.w.Cell(5, 4), Hex::HexBiomeEnum::Ocean, true);
         Unit& boat = s.w.AddUnit(UnitTypeEnum::Trireme, *s.user, 5, 4);
         Unit& u = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 5, 4);
         // Without this the warrior would merely share the boat's cell, and `applied` would be
         // true before any order, failing the locked pass.
         s.w.Carry(boat, u);
         return std::pair{Give([&] { return Orders::Disembark(u, s.w.Cell(4, 4)); }),
                          Applied([&] { return s.combat->isAttacking || !u.IsCarried(); })};
       }},
      {"attack",
       [](OrdersScene& s) {
         Unit& u = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 4, 4);
         Unit& enemy = s.w.AddUnit(UnitTypeEnum::Warrior, *s.other, 5, 4);
         return std::pair{Give([&] { return Orders::Attack(u, enemy); }), Applied([&] { return s.combat->isAttacking; })};
       }},
      {"defend",
       [](OrdersScene& s) {
         Unit& u = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 4, 4);
         return std::pair{Give([&] { return Orders::StandingOrder(u, UnitActionEnum::Defend); }),
                          Applied([&] { return u.currentAction == UnitActionEnum::Defend; })};
       }},
      {"disband",
       [](OrdersScene& s) {
         Unit& u = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 4, 4);
         // The warrior is the user's only unit, so an empty list means that it was disbanded.
         return std::pair{Give([&] { return Orders::Disband(u); }), Applied([&] { return s.user->units.empty(); })};
       }},
      {"found a city",
       [](OrdersScene& s) {
         Unit& u = s.w.AddUnit(UnitTypeEnum::Worker, *s.user, 8, 8);
         return std::pair{Give([&] { return Orders::FoundCity(u); }), Applied([&] { return !s.user->cities.empty(); })};
       }},
      {"build",
       [](OrdersScene& s) {
         City& c = s.w.AddCity(*s.user, {&s.w.Cell(8, 8)});
         return std::pair{Give([&] { return Orders::Build(c, Barracks()); }),
                          Applied([&] { return c.constructionType != ConstructTypeEnum::Nothing; })};
       }},
      {"rename",
       [](OrdersScene& s) {
         City& c = s.w.AddCity(*s.user, {&s.w.Cell(8, 8)});
         return std::pair{Give([&] { return Orders::Rename(c, "Ashford"); }),
                          Applied([&] { return c.cityName == "Ashford"; })};
       }},
      {"manage",
       [](OrdersScene& s) {
         City& c = s.w.AddCity(*s.user, {&s.w.Cell(8, 8)});
         // Set explicitly so that the change to Production shows, whatever a new city starts with.
         c.manage = CityManageEnum::Balanced;
         return std::pair{Give([&] { return Orders::Manage(c, CityManageEnum::Production); }),
                          Applied([&] { return c.manage == CityManageEnum::Production; })};
       }},
      {"sell",
       [](OrdersScene& s) {
         City& c = s.w.AddCity(*s.user, {&s.w.Cell(8, 8)});
         c.buildings.push_back(&Barracks());
         return std::pair{Give([&] { return Orders::Sell(c, Barracks()); }),
                          Applied([&] { return !c.HasBuilding(BuildingTypeEnum::Barracks); })};
       }},
      {"trade",
       [](OrdersScene& s) {
         City& from = s.w.AddCity(*s.user, {&s.w.Cell(8, 8)}, 1);
         City& with = s.w.AddCity(*s.user, {&s.w.Cell(12, 8)}, 2);
         Unit& carrier = s.w.AddUnit(UnitTypeEnum::Worker, *s.user, 8, 8);
         // The route offers 2 gold from a city that holds 5, between two cities of the same player
         // with different ids, and its carrier stands on the cell of the departure city.
         auto route = std::make_shared<TradeRoute>();
         route->unit = &carrier;
         route->fromCity.city = &from;
         route->withCity.city = &with;
         route->fromCity.gold = 2;
         from.gold = 5;
         route->nbTurns = 10;
         return std::pair{Give([&s, route] { return Orders::Trade(route); }),
                          Applied([&from] { return !from.tradeRoutes.empty(); })};
       }},
      {"offer",
       [](OrdersScene& s) {
         auto offer = std::make_shared<DiplomacyProposition>();
         offer->fromPlayer = s.w.Shared(*s.user);
         offer->toPlayer = s.w.Shared(*s.other);
         offer->openBorders = true;
         // Any message counts as the offer, which holds only because the test clears `sent` just
         // before giving the order.
         return std::pair{Give([offer] { return Orders::Offer(*offer); }), Applied([&] { return !s.client.sent.empty(); })};
       }},
      {"end the turn",
       [](OrdersScene& s) {
         return std::pair{Give([] { return Orders::EndTurn(); }), Applied([&] { return s.button->leaderPulsing; })};
       }},
      {"launch the space rocket",
       [](OrdersScene& s) {
         return std::pair{Give([] { return Orders::LaunchSpaceRocket(); }), Applied([&] { return s.combat->isAttacking; })};
       }},
  };
  return cases;
}

TEST(Orders, EveryOrderIsRefusedWhileTheInputLockIsSetAndTakenOnceItClears) {
  for (const OrderCase& c : OrderTable()) {
    SCOPED_TRACE(c.name);
    for (bool locked : {true, false}) {
      // A new scene for each pass, since an order that was carried out has changed the game. It is
      // declared before the closures, so it is destroyed after them.
      OrdersScene s;
      auto [give, applied] = c.make(s);
      s.world->isEndOfTurn = locked;
      s.client.sent.clear();
      // Flushes the refreshes requested by the setup; otherwise AnyViewPending would blame them on
      // the refused order.
      ViewRefresh::RunPending();
      const OrderOutcome outcome = give();
      if (locked) {
        EXPECT_EQ(outcome, OrderOutcome::Refused);
        EXPECT_FALSE(applied());
        // The streamed message is evaluated only when the check fails, that is when `sent` has an
        // element, so front() is not reached on an empty list.
        EXPECT_TRUE(s.client.sent.empty()) << s.client.sent.front().code;
        EXPECT_FALSE(s.AnyViewPending());
      } else {
        EXPECT_EQ(outcome, OrderOutcome::Done);
        EXPECT_TRUE(applied());
      }
    }
  }
}

TEST(Orders, AFightPlayingRefusesOrdersAsTheLockDoes) {
  OrdersScene s;
  Unit& u = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 4, 4);
  s.combat->isAttacking = true;
  // Busy keeps the two reasons apart: a fight sets `fighting` and leaves `locked` false, yet
  // either is enough to refuse an order.
  EXPECT_EQ(Busy().fighting, true);
  EXPECT_EQ(Busy().locked, false);
  EXPECT_EQ(Orders::Move(u, s.w.Cell(6, 4)), OrderOutcome::Refused);
  EXPECT_EQ(u.currentAction, UnitActionEnum::None);
  s.combat->isAttacking = false;
  EXPECT_FALSE(Busy());
  EXPECT_EQ(Orders::Move(u, s.w.Cell(6, 4)), OrderOutcome::Done);
}

TEST(Orders, ACompletedUnitOrderLeavesTheListsAndRefreshesTheButtonOnceAFrame) {
  OrdersScene s;
  int refreshes = 0;
  Engine::Registration counting = ViewRefresh::Listen(View::EndOfTurn, [&] { ++refreshes; });
  Unit& a = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 4, 4);
  Unit& b = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 5, 5);
  Unit& c = s.w.AddUnit(UnitTypeEnum::Warrior, *s.user, 6, 6);
  // A research under way: the button asks about the units.
  s.user->currentResearch = s.w.rules->GetTechnology(TechnologyTypeEnum::Optics);
  s.button->RefreshLists();
  ASSERT_EQ(s.button->unitsToCheck.size(), 3u);
  ASSERT_EQ(Orders::StandingOrder(a, UnitActionEnum::Defend), OrderOutcome::Done);
  ASSERT_EQ(Orders::StandingOrder(b, UnitActionEnum::Rest), OrderOutcome::Done);
  EXPECT_EQ(s.button->unitsToCheck.size(), 1u);
  // Defend is sent to the others, resting is not.
  EXPECT_EQ(s.client.sent.size(), 1u);
  // Two orders have been completed, but the refresh waits for the frame. The next frame runs it
  // once for both, and the frames after that add nothing because nothing is pending.
  EXPECT_EQ(refreshes, 0);
  s.w.RunFrames(1);
  EXPECT_EQ(refreshes, 1);
  // With a and b dealt with, c is the one unit left in the list, and the button moves on to it.
  EXPECT_EQ(s.button->selectedUnit.Get(), &c);
  s.w.RunFrames(2);
  EXPECT_EQ(refreshes, 1);
}

// Leaving the game takes the scene's network and touch handlers away, whichever way.
struct RecordingLeave : SceneNetworkSlot, MapTouchSlot {
  int netCleared = 0, netClosed = 0, touchReset = 0;
  // The registrations follow the counters in declaration order, so the counters are already zero
  // when the slots can first be called.
  Engine::Registration net = SceneNetworkSlot::Register(*this);
  Engine::Registration touch = MapTouchSlot::Register(*this);
  void InitNetwork(bool) override {}
  void ClearNetEvents() override { ++netCleared; }
  void CloseNetwork() override { ++netClosed; }
  void ResetTouchInput() override { ++touchReset; }
};

TEST(Orders, LeavingTheGameUnsubscribesTheNetworkAndTouchHandlers) {
  for (bool clearMemory : {false, true}) {
    SCOPED_TRACE(clearMemory ? "ClearMemoryAndQuit" : "QuitGame");
    OrdersScene s;
    RecordingLeave leave;
    // ClearMemoryAndQuit is a routine and advances only with frames, hence the frames run below,
    // while QuitGame is a plain call.
    if (clearMemory)
      s.world->StartRoutine(s.world->ClearMemoryAndQuit(), "ClearMemoryAndQuit");
    else
      s.world->QuitGame();
    s.w.RunFrames(3);
    EXPECT_EQ(leave.netCleared, 1);
    EXPECT_EQ(leave.touchReset, 1);
    // Both ways clear the handlers once, but only QuitGame closes the connection through the slot.
    EXPECT_EQ(leave.netClosed, clearMemory ? 0 : 1);
  }
}

// Quitting a network game closes the connection and stops a host this device started,
// so that the menus' next join or party does not find a client still registered.
TEST(Orders, QuittingANetworkGameClosesTheConnectionAndTheHostStartedHere) {
  OrdersScene s;
  Net::VDNServer server(&Net::Testing::LoopbackOnly);
  // Port 0 lets the system pick a free port, which the client then reads from server.Port().
  ASSERT_TRUE(server.Start(0));
  Net::VDNClient client;
  // Unlike the scene's client, which only records, this one has to make a real connection.
  client.recording = false;
  ASSERT_TRUE(client.Connect(Net::Testing::Loopback(), server.Port()));
  std::atomic<int> toldOfLoss{0};
  {
    // The session is given the server so that quitting can stop the host too. The checks after
    // QuitGame run no frame, so both must be down by the time it returns.
    Net::NetworkSession session(client, &server);
    session.InitNetwork(false);
    // A handler subscribed after the scene's (the connected-players strip's, a chat's):
    // the close the user asked for is not reported to it as a lost connection.
    client.ClientDisconnected.Subscribe([&toldOfLoss] { ++toldOfLoss; });
    s.world->QuitGame();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(server.IsStarted());
  }
  // Leaves time for a late loss report from another thread before the count is read, which is also
  // why the counter is atomic.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(toldOfLoss.load(), 0);
  // Quitting a game without a connection changes nothing and closes nothing twice.
  Net::NetworkSession idle(client);
  s.world->QuitGame();
  EXPECT_FALSE(client.IsConnected());
}

}  // namespace
}  // namespace Kelvarin::Game
