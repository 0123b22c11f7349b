#include "net/web/OnlinePlay.h"

#include <gtest/gtest.h>

#include "codec/Json.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "net/Transport.h"
#include "net/VDNClient.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/web/WorldServerStandIn.h"

namespace Kelvarin::Net {
namespace {

using Testing::Inbox;

// The online codes against a world server on loopback.
struct WorldServerStandIn : ::testing::Test {
  // The server has to be started before its port is read. ASSERT_TRUE ends the set-up when the
  // start fails, and the test body is then not run.
  void SetUp() override {
    ASSERT_TRUE(world.Start());
    OnlinePlay::gamePort = world.Port();
    server.name = "Local";
    server.ipV4 = "127.0.0.1";
    server.status = ServerStatus::Up;
    VDNAPI::tokenId = {5, "session-token"};
    Game::Global::party = std::make_shared<Game::Party>();
    if (!Game::Global::party->userPlayer) Game::Global::party->userPlayer = std::make_shared<Game::Player>();
    // The player's fields are filled in before Reset runs on the party, so that the creator
    // already has id 5 and a device id.
    Game::Player& me = *Game::Global::party->userPlayer;
    me.id = 5;
    me.deviceId = "device-a";
    me.name = "Mo";
    Game::Global::party->Reset();  // the user is the party's creator
  }
  const Game::Player& Me() const { return *Game::Global::party->userPlayer; }
  // The port, session and party are statics that outlive the fixture, so they are replaced here;
  // otherwise the next test would start with this one's session.
  void TearDown() override {
    world.Stop();
    VDNAPI::Reset();
    OnlinePlay::gamePort = Game::Global::srvPort;
    Game::Global::party = std::make_shared<Game::Party>();
  }
  std::string NextCode(std::string* text = nullptr) { return world.NextCode(text); }
  // A client whose events are written as lines; the main thread's queue is run at once.
  void Listen(VDNClient& client, Inbox<std::string>& events) {
    // Posted work runs at once on whichever thread posts it, so no test has to pump a queue; the
    // inbox hands the line over to the test. The handlers hold the inbox by reference, which is
    // why tests declare it before the client: it is then destroyed after it.
    client.SetMainThreadPost([](std::function<void()> f) { f(); });
    client.PartyCreated.Subscribe([&events] { events.Put("created " + Game::Global::party->id); });
    client.PartyJoined.Subscribe([&events](const std::string& id, bool joined, const std::string&) {
      events.Put("joined " + id + (joined ? " yes" : " no"));
    });
    client.SavedPartiesReceived.Subscribe([&events](const Records& parties) {
      std::string line = "saved";
      for (const Record& p : parties) line += " " + p->Find("id")->AsString();
      events.Put(line);
    });
    // Absent data is written as "data none", so an answer without data can be told apart from no
    // answer at all.
    client.PartyDataReceived.Subscribe([&events](const std::optional<std::string>& data) {
      events.Put("data " + data.value_or("none"));
    });
  }

  // The qualifier is needed: inside this fixture the bare name means the fixture itself.
  TestWeb::WorldServerStandIn world;
  WorldServer server;
};

TEST_F(WorldServerStandIn, AnOnlinePartyIsCreatedNamedAndJoined) {
  Inbox<std::string> events;
  VDNClient creator;
  Listen(creator, events);
  ASSERT_EQ(OnlinePlay::CreateParty(creator, server, Me()), std::nullopt);
  EXPECT_EQ(NextCode(), "C02");
  EXPECT_EQ(events.Take(), "created online-7");
  // Saving comes after the "created" event has been taken, because by then the party carries the
  // id online-7 that the message must contain.
  creator.SaveOnlinePartyInfo();
  std::string naming;
  EXPECT_EQ(NextCode(&naming), "C90");
  EXPECT_NE(naming.find("online-7"), std::string::npos) << "the party's record goes with its naming";

  // The joiner has its own inbox, so its "joined" line cannot be mixed up with events of the
  // creator, whose client is still alive.
  Inbox<std::string> joinerEvents;
  VDNClient joiner;
  Listen(joiner, joinerEvents);
  Game::Player other;
  other.id = 6;
  other.deviceId = "device-b";
  ASSERT_EQ(OnlinePlay::JoinParty(joiner, server, other, "online-7"), std::nullopt);
  EXPECT_EQ(NextCode(), "C04");
  EXPECT_EQ(joinerEvents.Take(), "joined online-7 yes");
}

TEST_F(WorldServerStandIn, ASavedOnlinePartyIsListedAndFetched) {
  Inbox<std::string> events;
  VDNClient client;
  Listen(client, events);
  ASSERT_EQ(OnlinePlay::ListSavedParties(client, server, Me()), std::nullopt);
  EXPECT_EQ(NextCode(), "C91");
  EXPECT_EQ(events.Take(), "saved saved-1 saved-2");
  // No server or player is passed this time: the request relies on the connection that
  // ListSavedParties opened.
  client.GetPartyData("saved-2");
  std::string ask;
  EXPECT_EQ(NextCode(&ask), "C92");
  EXPECT_NE(ask.find("saved-2"), std::string::npos);
  EXPECT_EQ(events.Take(), "data U0FWRUQ=");
}

TEST_F(WorldServerStandIn, NothingConnectsWithoutALoginOrAPlayableServer) {
  struct Case {
    const char* what;
    bool loggedIn;
    ServerStatus status;
    std::string address;
  };
  for (const Case& c : {Case{"logged out", false, ServerStatus::Up, "127.0.0.1"},
                        Case{"server down", true, ServerStatus::Down, "127.0.0.1"},
                        Case{"server busy", true, ServerStatus::Busy, "127.0.0.1"},
                        Case{"address out of range", true, ServerStatus::Up, "127.0.0.300"},
                        Case{"no address", true, ServerStatus::Up, ""}}) {
    SCOPED_TRACE(c.what);
    // The logged-out row keeps id 5 and empties just the token, so an id alone must not count as a
    // login.
    VDNAPI::tokenId = c.loggedIn ? TokenId{5, "session-token"} : TokenId{5, ""};
    server.status = c.status;
    server.ipV4 = c.address;
    VDNClient client;
    EXPECT_TRUE(OnlinePlay::CreateParty(client, server, Me()).has_value());
    EXPECT_FALSE(client.IsConnected());
  }
  // One wait of up to 100 ms after the loop covers all the rows, since a connection made by an
  // earlier row would still be waiting in the inbox.
  EXPECT_FALSE(world.connections.Take(std::chrono::milliseconds(100)));
  EXPECT_EQ(world.received.Size(), 0u);
}

}  // namespace
}  // namespace Kelvarin::Net
