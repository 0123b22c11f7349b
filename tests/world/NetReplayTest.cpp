// Commands of other devices replayed on a generated world: the echoes of this device's
// own changes are left alone, records that do not read change nothing, commands wait for
// the scene and for a running fight or turn, and an offer to a player who has left is
// answered for him.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "ai/CombatSystem.h"
#include "codec/Base64.h"
#include "codec/Json.h"
#include "model/party/Diplomacy.h"
#include "model/services/Global.h"
#include "model/services/MainThreadDispatcher.h"
#include "net/NetworkSession.h"
#include "net/VDNClient.h"
#include "tests/support/GameWorld.h"
#include "world/NetReplay.h"
#include "world/WindowSlots.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

using Codec::JsonValue;
using Codec::ParseJson;

struct Replays : ::testing::Test {
  GameWorld s{SmallWorld(4242), PartyModeEnum::Lan};
  Net::VDNClient client;  // records what the replays send
  Unit* mine = nullptr;    // the user's
  Unit* theirs = nullptr;  // a human's on another device
  Unit* computer = nullptr;

  void SetUp() override {
    ASSERT_TRUE(s.generated);
    s.AddPlayers(3);
    // Player 1 is a human on another device; player 2 a computer player.
    s.P(1).control = PlayerControlEnum::Human;
    s.world->isStarted = true;
    auto [a, b] = s.FarApart();
    mine = s.Place(UnitTypeEnum::Warrior, *a, s.P(0));
    theirs = s.Place(UnitTypeEnum::Warrior, *b, s.P(1));
    // Beside the user's, far from the unit whose moves come from elsewhere.
    for (HexCell* c : s.Grid().GetCellsInRadius(a, 1))
      if (!computer && c != a && s.IsLand(c)) computer = s.Place(UnitTypeEnum::Warrior, *c, s.P(2));
    ASSERT_NE(computer, nullptr);
    client.sent.clear();
  }
  // A routine run to its end, one frame at a time.
  void Run(Engine::Routine r, int frames = 200) {
    Engine::RoutineHandle h = s.world->StartRoutine(std::move(r));
    for (int i = 0; i < frames && h.IsRunning(); ++i) s.engine.Frame();
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const auto& c : client.sent) out.push_back(c.code);
    client.sent.clear();
    return out;
  }
  // A unit's record as its device would send it, with its hit points changed.
  static JsonValue Wounded(const Unit& u, int hp) {
    std::string text = u.ToJson();
    const std::string key = "'currentHP':" + std::to_string(u.CurrentHitPoints());
    const auto at = text.find(key);
    EXPECT_NE(at, std::string::npos) << text;
    text.replace(at, key.size(), "'currentHP':" + std::to_string(hp));
    return ParseJson(text);
  }
};

TEST_F(Replays, OnlyOtherDevicesChangesAreApplied) {
  const int full = mine->CurrentHitPoints();
  ASSERT_GT(full, 2);
  struct Case {
    const char* what;
    Unit* unit;
    bool creatorHere;
    bool applied;
  };
  for (const Case& c : {Case{"the user's own echo", mine, true, false},
                        Case{"a computer player's echo on the creator's device", computer, true, false},
                        Case{"a computer player's on another device", computer, false, true},
                        Case{"another device's human", theirs, true, true}}) {
    SCOPED_TRACE(c.what);
    s.party->creator = c.creatorHere ? s.party->players[0] : s.party->players[1];
    c.unit->SetCurrentHitPoints(full);
    NetReplay::UnitUpdated(Wounded(*c.unit, full - 1));
    EXPECT_EQ(c.unit->CurrentHitPoints(), c.applied ? full - 1 : full);
  }
}

// The user's player comes back from the host after each of its own updates: merging it
// would put back what the device has changed since it was sent.
TEST_F(Replays, TheUsersOwnPlayerEchoIsNotMergedAgain) {
  Player& user = s.P(0);
  user.gold = 10;
  const JsonValue echo = ParseJson(user.ToJson(true));
  user.gold = 25;  // spent and earned since
  NetReplay::PlayerUpdated(echo);
  EXPECT_EQ(user.gold, 25);

  Player& other = s.P(1);
  other.gold = 40;
  const JsonValue update = ParseJson(other.ToJson(true));
  other.gold = 3;
  NetReplay::PlayerUpdated(update);
  EXPECT_EQ(other.gold, 40);
}

TEST_F(Replays, UnitsMadeAndRemovedElsewhereAppearAndGo) {
  const int id = theirs->id;
  HexCell* cell = theirs->Location();
  const JsonValue record = ParseJson(theirs->ToJson());
  s.world->DestroyUnit(*theirs, true);
  s.engine.Frame();
  NetReplay::UnitCreated(record);
  NetReplay::UnitCreated(record);  // a second copy changes nothing
  ASSERT_EQ(s.P(1).units.size(), 1u);
  Unit* made = s.P(1).units.front().Get();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->id, id);
  EXPECT_EQ(made->Location(), cell);
  EXPECT_TRUE(Sent().empty()) << "a replay sends nothing";

  Run(NetReplay::UnitDeleted(id, s.P(1).id, s.P(1).deviceId));
  s.engine.Frame();
  EXPECT_TRUE(s.P(1).units.empty() || !s.P(1).units.front());
  // The sender's own echo of the deletion finds nothing and changes nothing.
  Run(NetReplay::UnitDeleted(id, s.P(1).id, s.P(1).deviceId));
  EXPECT_TRUE(Sent().empty());
}

// A city founded on another device arrives as its record; it is drawn with its territory
// outline at once, as a city founded here is, without a reload.
TEST_F(Replays, ACityFoundedElsewhereGetsItsOutlineAtOnce) {
  struct Outlines : WorldOutlinesSlot {
    std::vector<const City*> drawn;
    Engine::Registration registration = Register(*this);
    void InitOutlines() override {}
    void NewTerritory(City& city) override { drawn.push_back(&city); }
  } outlines;
  City* founded = s.Found(s.P(1), *theirs->Location());
  ASSERT_NE(founded, nullptr);
  const int id = founded->id;
  const JsonValue record = ParseJson(founded->ToJson());
  s.world->DestroyCity(*founded, true);
  s.engine.Frame();
  outlines.drawn.clear();

  NetReplay::CityCreated(record);
  ASSERT_EQ(s.P(1).cities.size(), 1u);
  City* received = s.P(1).cities.front().Get();
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->id, id);
  EXPECT_EQ(outlines.drawn, std::vector<const City*>{received});
  EXPECT_FALSE(received->territory.empty());
  NetReplay::CityCreated(record);  // a second copy draws nothing again
  EXPECT_EQ(outlines.drawn.size(), 1u);
}

TEST_F(Replays, AMalformedRecordChangesNothingAndClosesTheConnection) {
  const int hp = theirs->CurrentHitPoints();
  const std::string before = theirs->ToJson();
  int closed = 0;
  for (const char* bad : {"{'id':%ID%,'playerId':-1,'playerDeviceId':'ai-1','currentHP':99999999}",
                          "{'id':%ID%,'playerId':-1,'playerDeviceId':'ai-1','type':9999}", "[1,2]"}) {
    std::string text = bad;
    if (const auto at = text.find("%ID%"); at != std::string::npos) text.replace(at, 4, std::to_string(theirs->id));
    const JsonValue record = ParseJson(text);
    Run(NetReplay::Replay([&record] {
      NetReplay::UnitUpdated(record);
      return Engine::Routine([]() -> Engine::Routine { co_return; }());
    }, [&] { ++closed; }));
  }
  EXPECT_EQ(closed, 3);
  EXPECT_EQ(theirs->CurrentHitPoints(), hp);
  EXPECT_EQ(theirs->ToJson(), before);
}

// A command that arrives while the world is still being built waits for it; the
// connection stays.
TEST_F(Replays, ACommandWaitsWhileTheWorldIsBuilt) {
  const int full = theirs->CurrentHitPoints();
  const JsonValue record = Wounded(*theirs, full - 1);
  s.world->isGenerating = true;
  bool closed = false;
  Engine::RoutineHandle h = s.world->StartRoutine(NetReplay::Replay(
      [&record] {
        NetReplay::UnitUpdated(record);
        return Engine::Routine([]() -> Engine::Routine { co_return; }());
      },
      [&] { closed = true; }));
  for (int i = 0; i < 20; ++i) s.engine.Frame();
  EXPECT_TRUE(h.IsRunning());
  EXPECT_EQ(theirs->CurrentHitPoints(), full);
  s.world->isGenerating = false;
  for (int i = 0; i < 5 && h.IsRunning(); ++i) s.engine.Frame();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(theirs->CurrentHitPoints(), full - 1);
  EXPECT_FALSE(closed);
}

// A returning player's copy of the game is made only between fights and turns, so that
// it never holds half of one.
TEST_F(Replays, TheSavedGameForAReturningPlayerWaitsForTheFightAndTheTurn) {
  Global::tempFolder = ::testing::TempDir();
  CombatSystem& combat = s.engine.CreateObject("Combat").AddComponent<CombatSystem>();
  CombatSystem::SetInstance(&combat);
  combat.isAttacking = true;
  s.world->turnWorkRunning = 1;
  std::optional<std::string> sent;
  Engine::RoutineHandle h =
      s.world->StartRoutine(NetReplay::RequestSavedPartyReceived([&](const std::string& data) { sent = data; }));
  for (int i = 0; i < 10; ++i) s.engine.Frame();
  combat.isAttacking = false;
  for (int i = 0; i < 10; ++i) s.engine.Frame();
  EXPECT_FALSE(sent) << "an end of turn is under way";
  s.world->turnWorkRunning = 0;
  for (int i = 0; i < 10 && h.IsRunning(); ++i) s.engine.Frame();
  ASSERT_TRUE(sent);
  std::ifstream in(Global::tempFolder + "/requestsave.vdnn", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(*sent, Codec::EncodeBase64(bytes));
}

// An offer to a player who has left would wait for an answer nobody can give: the
// creator's device refuses it for him, and the offerer learns it.
TEST_F(Replays, AnOfferToAPlayerWhoHasLeftIsRefused) {
  DiplomacyProposition offer;
  offer.fromPlayer = s.party->players[1];
  offer.toPlayer = s.party->players[2];
  offer.fromPlayerGold = 5;
  const JsonValue record = ParseJson(offer.ToJson());
  s.world->RemovePlayer(s.P(2));
  client.sent.clear();
  NetReplay::DiplomacyOfferReceived(record);
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(client.sent[0].code, "C32");
  const JsonValue answer = ParseJson(client.sent[0].json).Find("offer") ? *ParseJson(client.sent[0].json).Find("offer")
                                                                        : JsonValue();
  ASSERT_TRUE(answer.IsObject());
  const std::shared_ptr<DiplomacyProposition> back = DiplomacyProposition::FromJson(answer, *s.party);
  ASSERT_TRUE(back->isAccepted);
  EXPECT_FALSE(*back->isAccepted);

  // The offerer's device shows the refusal.
  s.party->userPlayer = s.party->players[1];
  s.world->shownPropositions.clear();
  NetReplay::DiplomacyResultReceived(answer);
  ASSERT_EQ(s.world->shownPropositions.size(), 1u);
  EXPECT_FALSE(*s.world->shownPropositions.front()->isAccepted);
  s.party->userPlayer = s.party->players[0];

  // Another device than the creator's leaves the answer to it.
  s.party->creator = s.party->players[1];
  client.sent.clear();
  NetReplay::DiplomacyOfferReceived(record);
  EXPECT_TRUE(client.sent.empty());
}

TEST_F(Replays, AMoveOfAnotherDeviceWalksThePathAndTheEchoDoesNot) {
  HexCell* from = theirs->Location();
  HexCell* to = nullptr;
  for (HexCell* c : s.Grid().GetCellsInRadius(from, 1))
    if (c != from && s.IsLand(c) && c->units.empty() && !c->city) to = c;
  ASSERT_NE(to, nullptr);
  const std::string path = std::to_string(from->xPos) + ";" + std::to_string(from->zPos) + ";" +
                           std::to_string(to->xPos) + ";" + std::to_string(to->zPos);
  Run(NetReplay::UnitMoved(s.P(1).id, s.P(1).deviceId, theirs->id, path), 2000);
  EXPECT_EQ(theirs->Location(), to);
  EXPECT_TRUE(Sent().empty()) << "a replay sends nothing";

  HexCell* home = mine->Location();
  std::string back;
  for (HexCell* c : s.Grid().GetCellsInRadius(home, 1))
    if (c != home && s.IsLand(c) && c->units.empty() && !c->city)
      back = std::to_string(home->xPos) + ";" + std::to_string(home->zPos) + ";" + std::to_string(c->xPos) + ";" +
             std::to_string(c->zPos);
  ASSERT_FALSE(back.empty());
  Run(NetReplay::UnitMoved(s.P(0).id, s.P(0).deviceId, mine->id, back), 2000);
  EXPECT_EQ(mine->Location(), home) << "the user's own move came back from the host";
}

// The host's copy of the party gives the statuses and the creator; an unreadable copy is
// dropped without closing; a lost connection leaves nobody playing and says so.
TEST_F(Replays, PartyPushesAndALostConnection) {
  Party copy;
  for (int i : {1, 0}) {
    auto p = std::make_shared<Player>();
    p->id = s.P(i).id;
    p->deviceId = s.P(i).deviceId;
    p->status = i == 0 ? PlayerStatusEnum::Playing : PlayerStatusEnum::Loading;
    copy.players.push_back(p);
  }
  copy.creator = copy.players.front();
  copy.userPlayer = copy.players.front();
  const JsonValue push = ParseJson(copy.ToJson());
  NetReplay::PartyInfoReceived(&push);
  EXPECT_EQ(s.P(0).status, PlayerStatusEnum::Playing);
  EXPECT_EQ(s.P(1).status, PlayerStatusEnum::Loading);
  EXPECT_EQ(s.party->creator, s.party->players[1]);

  const JsonValue unreadable = ParseJson("{'players':'none of them'}");
  bool closed = false;
  Run(NetReplay::Replay([&unreadable] {
    NetReplay::PartyInfoReceived(&unreadable);
    return Engine::Routine([]() -> Engine::Routine { co_return; }());
  }, [&] { closed = true; }));
  EXPECT_FALSE(closed);
  EXPECT_EQ(s.P(1).status, PlayerStatusEnum::Loading);

  NetReplay::Disconnected();
  for (const auto& p : s.party->players) EXPECT_EQ(p->status, PlayerStatusEnum::None) << p->name;
  ASSERT_FALSE(s.world->Boxes().messages.empty());
  EXPECT_EQ(s.world->Boxes().messages.back().title, "Error");
  EXPECT_EQ(s.world->Boxes().messages.back().text, "You have been disconnected, the game will restart.");
}


// Played on the world until it goes, as a turn does that waits for the player.
Engine::Routine PlaysOnTheWorld(int& frames) {
  for (;;) {
    ++frames;
    co_await Engine::NextFrame();
  }
}

// The main-thread queue outlives the game scene. Leaving the game must leave nothing
// in it that waits for that world or resumes on it: neither the replay under way nor
// a command received just before, or what the menus queue next never runs.
TEST_F(Replays, LeavingTheGameLeavesNothingInTheQueueWaitingForTheWorld) {
  s.engine.CreateObject("Dispatcher").AddComponent<Utils::MainThreadDispatcher>();
  Net::NetworkSession session(client);
  session.InitNetwork(false);
  int frames = 0;
  Utils::MainThreadDispatcher::Enqueue([&frames]() -> Engine::Routine {
    return NetReplay::Replay([&frames] { return PlaysOnTheWorld(frames); }, nullptr);
  });
  for (int i = 0; i < 5; ++i) s.engine.Frame();
  ASSERT_GT(frames, 0) << "the replay is under way";
  client.EndOfTurnReceived.Raise(s.P(1).id, s.P(1).deviceId);  // queued behind it

  session.CloseNetwork();
  s.world->GetObject().Destroy();
  bool menuRequestRan = false;
  Utils::MainThreadDispatcher::Enqueue(std::function<void()>([&] { menuRequestRan = true; }));
  for (int i = 0; i < 20 && !menuRequestRan; ++i) s.engine.Frame();
  const int framesAtEnd = frames;
  s.engine.Frame();
  EXPECT_EQ(frames, framesAtEnd) << "the replay went on after its world";
  EXPECT_TRUE(menuRequestRan);
  EXPECT_EQ(Utils::MainThreadDispatcher::QueuedCount(), 0u);
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
