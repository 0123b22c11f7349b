/*
 * Tests what VDNClient reads and writes on the wire, and on which thread its events are raised. In
 * the ScriptedHost tests a message goes through Reply from a loopback Server to the client, Listen
 * turns the client's events into text lines, and EventsOf collects them; requests go the other way
 * and land in received. Connect has to run before Reply, because it sets the session that replies
 * are addressed to, and again after a disconnect, which drops the client's subscriptions. The
 * tests without a host use an unconnected client and look at its subscriptions, its return values
 * and the commands recorded in client.sent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>

#include "codec/Json.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "net/Transport.h"
#include "net/VDNClient.h"
#include "tests/support/TestWorld.h"
#include "tests/net/NetTestSupport.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Net {
namespace {

using namespace std::chrono_literals;
using Testing::Inbox;

// A host on loopback that the test scripts line by line, and a protocol client
// connected to it whose events are written down as text lines.
struct ScriptedHost : ::testing::Test {
  // The host's handlers are subscribed before it starts, so that no connection or line can arrive
  // unheard. Connect comes last because it needs the port the started host is bound to.
  void SetUp() override {
    host.DataReceived.Subscribe([this](const std::string& m, const std::shared_ptr<ClientData>&) {
      received.Put(m);
    });
    host.ClientConnected.Subscribe([this](const std::shared_ptr<ClientData>& c) { sessions.Put(c); });
    // Port 0 lets the system pick a free port, which Connect then reads back with host.Port().
    ASSERT_TRUE(host.Start(0));
    Connect();
  }
  // The host is a member declared before the inboxes its handlers fill, so it would be destroyed
  // after them. Stopping it here happens while they still exist.
  void TearDown() override { host.Stop(); }
  // Also called by tests after a disconnect. The "disconnected" handler is subscribed anew each
  // time because the previous one went with the old connection, and before connecting, so that an
  // early close is still written down.
  void Connect() {
    client.ClientDisconnected.Subscribe([this] { events.Put("disconnected"); });
    ASSERT_TRUE(client.Connect("127.0.0.1", host.Port()));
    // The client may return from connecting before the host has announced the connection, so the
    // session is waited for. It replaces the old one, which belongs to a closed connection after a
    // reconnect.
    auto s = sessions.Take();
    ASSERT_TRUE(s);
    session = *s;
  }
  void Reply(const std::string& text) { ASSERT_TRUE(host.SendData(text, *session)); }
  // Every event a lobby screen may listen to, as one line each.
  void Listen() {
    client.ErrorReceived.Subscribe([this](const std::string& f, const std::string& e, const std::string& m) {
      events.Put("error " + f + "|" + e + "|" + m);
    });
    client.ClientInitialized.Subscribe([this] { events.Put("initialized"); });
    client.PartyStarted.Subscribe([this] { events.Put("started"); });
    client.PartyJoined.Subscribe([this](const std::string& id, bool joined, const std::string& e) {
      events.Put("joined " + id + "|" + (joined ? "true" : "false") + "|" + e);
    });
    // Each id gets a leading comma, so an empty list gives just "parties" and the ids a and b give
    // "parties,a,b".
    auto ids = [](const Records& r) {
      std::string s;
      for (const Record& p : r) s += "," + p->Find("id")->AsString();
      return s;
    };
    client.GetPartiesReceived.Subscribe([this, ids](const Records& r) { events.Put("parties" + ids(r)); });
    client.SavedPartiesReceived.Subscribe([this, ids](const Records& r) { events.Put("saved" + ids(r)); });
    client.CivilizationSet.Subscribe([this](const std::string& e) { events.Put("civilization " + e); });
    // The record may be null: a push without a party is still an event, written as "info none".
    client.PartyInfoReceived.Subscribe([this](const Record& p) {
      events.Put(std::string("info ") + (p ? p->Find("id")->AsString() : "none"));
    });
    client.SavedPartyReceived.Subscribe([this](const std::string& d) { events.Put("saved party " + d); });
    client.RequestSavedPartyReceived.Subscribe([this](int id, const std::string& d) {
      events.Put("request " + std::to_string(id) + "|" + d);
    });
    client.PartyDeleted.Subscribe([this](const std::string& id) { events.Put("deleted " + id); });
    // An absent text and a present one are different results here: {'cmd':'C92','status':'OK'}
    // gives "data none", while 'QUJD' gives "data QUJD".
    client.PartyDataReceived.Subscribe([this](const std::optional<std::string>& d) {
      events.Put("data " + d.value_or("none"));
    });
  }
  // Every message is followed by a marker reply, so "no event" is seen as the marker
  // coming first.
  std::vector<std::string> EventsOf(const std::string& message) {
    Reply(message);
    // After a fault the host may see the close first and refuse the marker.
    (void)host.SendData("{'cmd':'C05','status':'OK','error':'mark'}", *session);
    std::vector<std::string> out;
    // Replies on one connection are handled in order, so what stands before the marker was caused
    // by the message. A missing marker becomes the entry "timed out", which makes the comparison
    // fail instead of leaving the test hanging.
    for (;;) {
      auto e = events.Take();
      if (!e) {
        out.push_back("timed out");
        break;
      }
      if (*e == "civilization mark") break;
      out.push_back(*e);
      // A closed connection can bring no marker, so the collecting ends here and "disconnected"
      // stays in the result.
      if (*e == "disconnected") break;
    }
    return out;
  }

  Server host{Testing::LoopbackOnly};
  Inbox<std::string> received;
  Inbox<std::shared_ptr<ClientData>> sessions;
  std::shared_ptr<ClientData> session;
  Inbox<std::string> events;  // before the client: its read thread writes here until it ends
  VDNClient client;
};

TEST_F(ScriptedHost, LobbyRepliesAndPushesRaiseTheirEvents) {
  // Subscribed once for the whole table, as none of its rows may close the connection. A second
  // call would add each handler again and double the lines.
  Listen();
  // One message from the host and the lines it must cause, in order; an empty list means that no
  // event is raised. Error lines read command, error, message. When a reply has no 'error', its
  // 'message' moves into that place: {'cmd':'C04','status':'ERR','message':'Already in Party'}
  // gives "error C04|Already in Party|" with the last part empty.
  struct Case {
    std::string message;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"{'cmd':'C01','status':'OK'}", {"initialized"}},
      {"{'cmd':'C01','status':'ERR','error':'Already connected'}", {"error C01|Already connected|"}},
      {"{'cmd':'C04','status':'ERR','message':'Already in Party'}", {"error C04|Already in Party|"}},
      {"{'cmd':'C04','status':'OK','party':'p7','joined':'False','error':'Party Full'}",
       {"joined p7|false|Party Full"}},
      {"{'cmd':'C04','status':'OK','party':'p7','joined':'true'}", {"joined p7|true|"}},
      {"{'cmd':'C04','status':'OK','party':'p7'}", {"joined p7|false|"}},
      {"{'cmd':'C03','status':'OK'}", {"parties"}},
      {"{'cmd':'C03','status':'OK','parties':[{'id':'a'},{'id':'b'}]}", {"parties,a,b"}},
      {"{\"cmd\":\"C91\",\"status\":\"OK\",\"parties\":[{\"id\":\"c\"}]}", {"saved,c"}},
      {"{'cmd':'C05','status':'OK','error':'Already choosen'}", {"civilization Already choosen"}},
      {"{'cmd':'C07','status':'ERR','error':'Not allowed','message':''}", {"error C07|Not allowed|"}},
      {"{'cmd':'C07','status':'OK'}", {"started"}},
      {"{'cmd':'C08','status':'OK'}", {}},
      {"{'cmd':'C08','status':'ERR','error':'Not allowed','message':'only the creator'}",
       {"error C08|Not allowed|only the creator"}},
      {"{'cmd':'C14','status':'OK','partyId':'gone'}", {"deleted gone"}},
      {"{'cmd':'C92','status':'OK'}", {"data none"}},
      {"{'cmd':'C92','data':'QUJD'}", {"data QUJD"}},
      // A reader takes the first property as the code, whatever its key.
      {"{'code':'C01','status':'OK'}", {"initialized"}},
      {"{'cmd':'S01'}", {"info none"}},
      {"{'cmd':'S01','status':'ERR','party':{'id':'p9'}}", {"info p9"}},
      {"{'cmd':'S02','whatever':'QUJD'}", {"saved party QUJD"}},
      {"{'cmd':'S03','playerId':4,'playerDeviceId':'dev'}", {"request 4|dev"}},
      // Unreadable pushes are dropped; the connection stays.
      {"{'cmd':'S02'}", {}},
      {"{'cmd':'S01','party':'not a record'}", {}},
      {"{'cmd':'S03','playerId':'-8','playerDeviceId':'d'}", {"request -8|d"}},
      {"{'cmd':'S03','playerId':'x'}", {}},
      {"{'cmd':'S03','playerId':2147483648}", {}},
      // Codes no handler reads pass, whatever they carry.
      {"{'cmd':'C06'}", {}},
      {"{'cmd':'C90','party':{}}", {}},
      {"{'cmd':'C11','players':'not a list'}", {}},
      {"{'cmd':'X77'}", {}},
      // A refused move is an error reply like the lobby's.
      {"{'cmd':'C20','status':'ERR','message':'Missing data'}", {"error C20|Missing data|"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventsOf(c.message), c.events) << c.message;
  }
  // The rows share one connection, so this also shows that the unreadable pushes and unknown codes
  // among them did not end it.
  EXPECT_TRUE(client.IsConnected());
}

// Each fault costs the connection, so each round subscribes, sends one fault, checks the close and
// connects again. The first round uses the connection made by SetUp.
TEST_F(ScriptedHost, UnreadableRepliesCloseTheConnectionAndDropEverySubscription) {
  const std::vector<std::string> faults = {
      "not json",
      "['C01','OK']",
      "{}",
      "{'cmd':'C01'}",  // no status at position 1
      "{'cmd':'C09'}",
      "{'cmd':'C04','status':'OK','joined':'maybe'}",
      "{'cmd':'C03','status':'OK','parties':[1]}",
      "{'cmd':'C02','status':'OK','party':'p'}",
      "{'cmd':'C05','status':'ERR'}",  // an error without its text, with a listener
      "{'cmd':'C25','unit':'garbage'}",  // a record that is no object
  };
  for (const std::string& fault : faults) {
    Listen();
    // The fault itself must raise nothing else: an error or lobby event before the close would
    // stand as an additional line.
    EXPECT_EQ(EventsOf(fault), std::vector<std::string>{"disconnected"}) << fault;
    // The subscriptions go right after ClientDisconnected, on the read thread, this one last.
    for (int i = 0; i < 200 && client.ErrorReceived.HasSubscribers(); ++i)
      std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(client.IsConnected()) << fault;
    EXPECT_FALSE(client.ErrorReceived.HasSubscribers()) << fault;
    EXPECT_FALSE(client.ClientDisconnected.HasSubscribers()) << fault;
    // Brings back the connection and the "disconnected" handler; the other handlers return with
    // Listen at the top of the next round.
    Connect();
  }
}

TEST_F(ScriptedHost, TheHostsPartyIdIsWrittenOnTheMainThreadBeforePartyCreated) {
  Listen();
  std::mutex lock;
  std::deque<std::function<void()>> mainThread;
  // Stands in for the game's main thread: actions are queued and run when the test chooses. The
  // lock is needed because the client posts from its read thread while the test reads the queue
  // from its own.
  client.SetMainThreadPost([&](std::function<void()> action) {
    std::lock_guard g(lock);
    mainThread.push_back(std::move(action));
  });
  auto party = std::make_shared<Game::Party>();
  party->id = "mine";
  party->name = "kept";
  Game::Global::party = party;
  // Keeps the id as the handler saw it, which tells whether it was written before or after the
  // event was raised.
  std::string idWhenRaised;
  client.PartyCreated.Subscribe([&] { idWhenRaised = Game::Global::party->id; });

  Reply("{'cmd':'C02','status':'OK','party':{'id':'host-id','name':'other'}}");
  // C08 with OK raises no event, so this call serves as a barrier: once its marker is back, the
  // C02 reply before it has been handled and its action is in the queue.
  EXPECT_EQ(EventsOf("{'cmd':'C08','status':'OK'}"), std::vector<std::string>{});
  std::deque<std::function<void()>> run;
  {
    std::lock_guard g(lock);
    // The actions are taken out under the lock but run after it is released, so an action that
    // posts another one could not deadlock.
    run.swap(mainThread);
  }
  EXPECT_EQ(party->id, "mine");  // nothing written on the read thread
  ASSERT_EQ(run.size(), 1u);
  run.front()();
  EXPECT_EQ(party->id, "host-id");
  // The host's party is named 'other', yet the local name stays: the id is the part taken over.
  EXPECT_EQ(party->name, "kept");
  EXPECT_EQ(idWhenRaised, "host-id");
  // The party is global state, so a fresh one replaces it before the next test.
  Game::Global::party = std::make_shared<Game::Party>();
}

TEST_F(ScriptedHost, RequestsArriveAsTheHostReadsThem) {
  Game::Player p;
  p.id = 12;
  // Holds an apostrophe, a backslash and double quotes. Texts are written between apostrophes, so
  // the first two are escaped and the double quotes stay as they are.
  p.name = "O'Neil \\ the \"first\"";
  p.deviceId = "dev-12";
  client.InitPlayer(p);
  auto m = received.Take();
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, "{'cmd':'C01','id':12,'name':'O\\'Neil \\\\ the \"first\"','deviceId':'dev-12',"
                "'version':'2.5'}");
  // Reading the line back must give the original name, which checks the escaping against the
  // parser and not just against the expected text.
  const Codec::JsonValue read = Codec::ParseJson(*m);
  EXPECT_EQ(read.Find("name")->AsString(), p.name);

  client.EndOfTurn();
  client.EndOfTurn("c2F2ZQ==", "");  // one text alone is no end-of-turn record
  client.EndOfTurn("c2F2ZQ==", "aW5mbw==");
  client.SetStatus(Game::PlayerStatusEnum::Loading);
  client.JoinParty("p-1");
  client.GetPartyData("p-2");
  // Requests arrive in the order they were sent. Both the call without texts and the one with a
  // single text give the bare {'cmd':'C10'}, hence the repeated entry.
  for (const char* want : {"{'cmd':'C10'}", "{'cmd':'C10'}",
                           "{'cmd':'C10','savedGame':'c2F2ZQ==','partyInfo':'aW5mbw=='}",
                           "{'cmd':'C09','status':3}", "{'cmd':'C04','party':'p-1'}",
                           "{'cmd':'C92','partyId':'p-2'}"}) {
    EXPECT_EQ(received.Take(), std::optional<std::string>(want));
  }
  EXPECT_TRUE(client.sent.empty());  // sent, not recorded

  // Already connected: true at once, on the same connection.
  EXPECT_TRUE(client.Connect("127.0.0.2", 1));
  client.GetParties();
  EXPECT_EQ(received.Take(), std::optional<std::string>("{'cmd':'C03'}"));
}

TEST_F(ScriptedHost, DisconnectTellsOnceOnTheCallersThreadThenDropsSubscriptions) {
  std::atomic<int> raised{0};
  std::thread::id on;
  client.ClientDisconnected.Subscribe([&] {
    ++raised;
    on = std::this_thread::get_id();
  });
  // Does nothing when called; it is there so that the check below can see it dropped.
  client.ClientConnected.Subscribe([] {});
  client.Disconnect();
  // Read straight after Disconnect without waiting, since the event is raised inside that call.
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(on, std::this_thread::get_id());
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.ClientConnected.HasSubscribers());
  client.StartParty();  // nothing open: recorded, not sent
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(client.sent[0].json, "{'cmd':'C07'}");

  // A new connection raises ClientConnected on its read thread.
  Inbox<int> connected;
  // Subscribed before connecting, because the event may come while Connect is still running. It
  // comes from another thread, so an Inbox carries it over.
  client.ClientConnected.Subscribe([&] { connected.Put(1); });
  Connect();
  EXPECT_EQ(connected.Take(), 1);
  // The handler above refers to connected, a local that ends before the fixture's client does.
  client.ResetEvents();
}

TEST(VDNClientProtocol, DisconnectWithoutAConnectionOnlyDropsSubscriptions) {
  VDNClient client;
  int raised = 0;
  client.ClientDisconnected.Subscribe([&] { ++raised; });
  client.UnitMoved.Subscribe([](int, const std::string&, int, const std::string&) {});
  client.Disconnect();
  // No connection was lost, so nobody is told, although the handlers are dropped all the same.
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(client.ClientDisconnected.HasSubscribers());
  EXPECT_FALSE(client.UnitMoved.HasSubscribers());
  EXPECT_FALSE(client.Connect("not an address", 42495));
  EXPECT_FALSE(client.IsConnected());
}

// The optional keys of the cell, notification and combat commands.
TEST(VDNClientProtocol, OptionalFieldsAreLeftOutEntirely) {
  Game::Testing::TestWorld w;
  VDNClient client;
  Game::Player& p = w.AddPlayer(3, "dev-3");
  Game::Player& q = w.AddPlayer(4, "dev-4");
  Hex::HexCell& cell = w.Cell(2, 5);
  client.UpdateCell(cell);
  // A null cell, a null second player and the None types leave no key behind. The notification
  // type is different: None is still written, as 'type':0.
  client.SendNotification(Game::NotificationTypeEnum::None, nullptr, &p, nullptr,
                          Game::BuildingTypeEnum::None, Game::TechnologyTypeEnum::None,
                          Game::UnitTypeEnum::None);
  // The numbers cast here reappear in the expected text as type 2, buildingType 7 and unitType 5;
  // the technology is None and has no key.
  client.SendNotification(static_cast<Game::NotificationTypeEnum>(2), &cell, &p, &q,
                          static_cast<Game::BuildingTypeEnum>(7), Game::TechnologyTypeEnum::None,
                          static_cast<Game::UnitTypeEnum>(5));
  Game::Unit& u = w.AddUnit(Game::UnitTypeEnum::Warrior, p, 0, 3);
  // Combat does not leave out its target keys: a null city and player are written as 0, 0 and an
  // empty text. The info text goes in as an object, without quotes around it.
  client.Combat(u, nullptr, nullptr, "{'x':1}");
  client.SendDiplomacyEnd();
  ASSERT_EQ(client.sent.size(), 5u);
  EXPECT_EQ(client.sent[0].json, "{'cmd':'C28','xPos':2,'zPos':5,'biome':" +
                                     std::to_string(static_cast<int>(cell.biome)) + "}");
  EXPECT_EQ(client.sent[1].json, "{'cmd':'C34','type':0,'player1Id':3,'player1DeviceId':'dev-3'}");
  EXPECT_EQ(client.sent[2].json,
            "{'cmd':'C34','type':2,'xPos':2,'zPos':5,'player1Id':3,'player1DeviceId':'dev-3',"
            "'player2Id':4,'player2DeviceId':'dev-4','buildingType':7,'unitType':5}");
  EXPECT_EQ(client.sent[3].json,
            "{'cmd':'C29','fromUnitId':1,'fromPlayerId':3,'fromPlayerDeviceId':'dev-3','toCityId':0,"
            "'toPlayerId':0,'toPlayerDeviceId':'','info':{'x':1}}");
  EXPECT_EQ(client.sent[4].json, "{'cmd':'C33'}");
}

}  // namespace
}  // namespace Kelvarin::Net
