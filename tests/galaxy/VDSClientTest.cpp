#include "galaxy/VDSClient.h"

#include <gtest/gtest.h>

#include <thread>

#include "codec/Text.h"
#include "model/party/Player.h"
#include "tests/galaxy/SpaceLayerStandIn.h"

namespace Kelvarin::Net {
namespace {

using Testing::Inbox;
using Testing::SpaceLayerStandIn;

// The subscriptions are dropped right after ClientDisconnected has been raised, on the
// thread that raised it.
template <class F>
bool Eventually(F done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

struct SpaceLayer : ::testing::Test {
  SpaceLayerStandIn service;
  std::unique_ptr<VDSClient> client = std::make_unique<VDSClient>();
  Inbox<std::string> events;  // what the client raised, in order

  void SetUp() override {
    ASSERT_TRUE(service.Start());
    Subscribe();
  }
  void Subscribe() {
    client->ClientConnected.Subscribe([this] { events.Put("connected"); });
    client->ClientDisconnected.Subscribe([this] { events.Put("disconnected"); });
    client->ClientInitialized.Subscribe([this] { events.Put("initialized"); });
    client->ErrorReceived.Subscribe([this](const std::string& f, const std::string& e, const std::string& m) {
      events.Put("error " + f + "|" + e + "|" + m);
    });
  }
  void ConnectNow() {
    const int before = service.Accepted();
    ASSERT_TRUE(client->Connect("127.0.0.1", service.Port()));
    ASSERT_EQ(events.Take(), "connected");
    ASSERT_TRUE(service.WaitForAccepted(before + 1));
  }
  // Sends "C01" for player 1 and waits for the service to have it.
  void InitPlayer(const std::string& name = "") {
    Game::Player p;
    p.id = 1;
    p.name = name;
    client->InitPlayer(p);
    ASSERT_TRUE(service.received.Take());
  }
  bool ClosesOn(const std::string& reply) {
    service.Push(reply);
    return events.Take() == std::optional<std::string>("disconnected");
  }
};

TEST_F(SpaceLayer, InitialisingLearnsTheServicesClock) {
  ConnectNow();
  client->now = [] { return Codec::ParseUtcTime("2024-05-01 10:00:30"); };
  service.answer = [](const std::string& code) -> std::optional<std::string> {
    if (code == "C01") return "{'cmd':'C01','status':'OK','whatever':'2024-05-01 10:00:00'}";
    return std::nullopt;
  };
  Game::Player p;
  p.id = 1;
  p.name = "O'Neil";
  client->InitPlayer(p);
  EXPECT_EQ(service.received.Take(), "{'cmd':'C01','id':1,'name':'O\\'Neil','version':'1.0'}");
  EXPECT_EQ(events.Take(), "initialized");
  EXPECT_EQ(client->SrvDiffTime(), 30.0);
  EXPECT_EQ(client->SrvTime(), Codec::ParseUtcTime("2024-05-01 10:00:00"));
  EXPECT_EQ(VDSClient::InitPlayerText(1, ""), "{'cmd':'C01','id':1,'name':'','version':'1.0'}");
}

TEST_F(SpaceLayer, ObjectsRepliesAndUnknownCodesRaiseNothingAndKeepTheConnection) {
  ConnectNow();
  client->GetObjects();
  EXPECT_EQ(service.received.Take(), "{'cmd':'C02'}");
  service.Push("{'cmd':'C07','status':'OK'}");
  service.Push("{'cmd':'C02','status':'OK','places':[{'id':1}],'more':3}");
  // Replies arrive in order: the first event after them is the clock's.
  service.behindSeconds = 45;
  InitPlayer();
  EXPECT_EQ(events.Take(), "initialized");
  EXPECT_NEAR(client->SrvDiffTime(), 45.5, 1.5);
  EXPECT_TRUE(client->IsConnected());
}

TEST_F(SpaceLayer, ErrorRepliesReachTheSubscribersAndKeepTheConnection) {
  ConnectNow();
  service.Push("{'cmd':'C01','status':'KO','error':'no such player'}");
  EXPECT_EQ(events.Take(), "error C01|no such player|");
  service.Push("{'cmd':'C02','status':'Busy','error':'later','message':'try again'}");
  EXPECT_EQ(events.Take(), "error C02|later|try again");
  EXPECT_TRUE(client->IsConnected());
}

TEST_F(SpaceLayer, AReplyThatCannotBeReadClosesTheConnection) {
  const char* replies[] = {
      "not json",
      "['C01','OK']",
      "{'cmd':'C01','status':'OK','time':'2024-05-01T10:00:00'}",
      "{'cmd':'C01','status':'OK'}",
      "{'cmd':'C01','status':'KO'}",  // an error reply too short to read
      "{'cmd':{'a':1},'status':'OK'}",
  };
  for (const char* reply : replies) {
    ConnectNow();
    EXPECT_TRUE(ClosesOn(reply)) << reply;
    EXPECT_FALSE(client->IsConnected()) << reply;
    // Every subscription is gone: the next connection raises nothing until subscribed.
    // All of them: the closing thread drops them one after another, and one subscribed
    // again before it is through would be dropped too.
    EXPECT_TRUE(Eventually([&] {
      return client->ClientConnected.SubscriberCount() == 0 && client->ClientDisconnected.SubscriberCount() == 0 &&
             client->ClientInitialized.SubscriberCount() == 0 && client->ErrorReceived.SubscriberCount() == 0;
    }));
    Subscribe();
  }
}

TEST_F(SpaceLayer, ADroppedConnectionIsRaisedOnceAndDropsTheSubscriptions) {
  ConnectNow();
  service.dropOnNextRequest = true;
  InitPlayer();
  EXPECT_EQ(events.Take(), "disconnected");
  EXPECT_FALSE(client->IsConnected());
  EXPECT_TRUE(Eventually([&] { return client->ErrorReceived.SubscriberCount() == 0; }));
  EXPECT_FALSE(events.Take(std::chrono::milliseconds(100)));
  // Sending while closed sends nothing and fails nothing.
  client->GetObjects();
  EXPECT_FALSE(service.received.Take(std::chrono::milliseconds(100)));
}

TEST_F(SpaceLayer, ConnectAndDisconnectEdges) {
  // No client yet: Disconnect only drops the subscriptions.
  client->Disconnect();
  EXPECT_EQ(client->ClientDisconnected.SubscriberCount(), 0u);
  EXPECT_FALSE(events.Take(std::chrono::milliseconds(50)));
  Subscribe();
  EXPECT_FALSE(client->Connect("127.0.0.300", service.Port()));
  ConnectNow();
  // Connected already: true at once, same connection, whatever the address.
  EXPECT_TRUE(client->Connect("127.0.0.2", 1));
  EXPECT_EQ(service.Sessions(), 1u);
  client->Disconnect();
  EXPECT_EQ(events.Take(), "disconnected");
  // Nothing listens on the port any more: false, nothing raised.
  int port = 0;
  {
    SpaceLayerStandIn gone;
    ASSERT_TRUE(gone.Start());
    port = gone.Port();
  }
  Subscribe();
  EXPECT_FALSE(client->Connect("127.0.0.1", port));
  EXPECT_FALSE(events.Take(std::chrono::milliseconds(50)));
}

}  // namespace
}  // namespace Kelvarin::Net
