#pragma once
// A LAN host on loopback and devices that talk to it over raw transport clients, so the
// tests see exactly what the host writes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "codec/Guid.h"
#include "codec/Json.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "net/Transport.h"
#include "net/VDNServer.h"
#include "tests/model/party/PartyTestSupport.h"
#include "tests/net/NetTestSupport.h"

namespace Kelvarin::Net::Testing {

using namespace std::chrono_literals;

struct Device {
  explicit Device(int port) {
    client.DataReceived.Subscribe([this](const std::string& m) { in.Put(m); });
    client.ConnectionClosed.Subscribe([this] { closed = true; });
    connected = client.Connect(Loopback(), port);
  }
  void Send(const std::string& text) { EXPECT_TRUE(client.SendData(text)) << text; }
  // The next message as text; empty when none came in time.
  std::string Text(std::chrono::milliseconds wait = 5s) { return in.Take(wait).value_or(""); }
  // The next message parsed; null when none came in time.
  Codec::JsonValue Next(std::chrono::milliseconds wait = 5s) {
    const std::string t = Text(wait);
    return t.empty() ? Codec::JsonValue() : Codec::ParseJson(t);
  }
  // Everything the host sent this device before now has arrived once its reply to a
  // listing comes: the host answers one connection's requests in order.
  void ExpectNothingBeforeSync() {
    Send("{'cmd':'C03'}");
    const Codec::JsonValue m = Next();
    ASSERT_TRUE(m.IsObject());
    EXPECT_EQ(m.At(0).AsString(), "C03") << Codec::WriteJson(m);
  }
  bool WaitClosed(std::chrono::milliseconds wait = 5s) {
    for (auto t = 0ms; t < wait && !closed; t += 5ms) std::this_thread::sleep_for(5ms);
    return closed;
  }
  void Register(int id, const std::string& name, const std::string& deviceId) {
    Send("{'cmd':'C01','id':" + std::to_string(id) + ",'name':'" + name + "','deviceId':'" + deviceId +
         "','version':'2.5'}");
    EXPECT_EQ(Text(), "{'cmd':'C01','status':'OK'}");
  }

  Client client;
  Inbox<std::string> in;
  std::atomic<bool> closed{false};
  bool connected = false;
};

inline std::shared_ptr<Game::Player> SeatOf(int id, const std::string& deviceId,
                                            Game::PlayerControlEnum control = Game::PlayerControlEnum::Human) {
  auto p = std::make_shared<Game::Player>();
  p->id = id;
  p->deviceId = deviceId;
  p->name = deviceId;
  p->control = control;
  return p;
}

// A C02 request for a party of these seats; the first is the creator and to move.
inline std::string CreateRequest(const std::vector<std::shared_ptr<Game::Player>>& seats, int numHumans) {
  Game::Party party;
  party.id = Codec::NewGuid();
  party.mode = Game::PartyModeEnum::Lan;
  party.numHumans = numHumans;
  party.players = seats;
  party.creator = seats.front();
  party.playerTurn = seats.front();
  return "{'cmd':'C02','party':" + party.ToJson() + "}";
}

// Rules for the civilizations, a LAN game as the device's party, and a host on loopback.
class HostTest : public Game::testing::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    party->mode = Game::PartyModeEnum::Lan;
    host = std::make_unique<VDNServer>(LoopbackOnly);
    host->sendTimeout = 2s;
    ASSERT_TRUE(host->Start(0));
  }
  void TearDown() override {
    host.reset();
    PartyTest::TearDown();
  }
  std::unique_ptr<Device> Connect() { return std::make_unique<Device>(host->Port()); }
  // A registered device.
  std::unique_ptr<Device> Join(int id, const std::string& name) {
    auto d = Connect();
    d->Register(id, name, name);
    return d;
  }
  // The created party's id, from the creator's C02 reply.
  static std::string Created(Device& creator) {
    const Codec::JsonValue reply = creator.Next();
    EXPECT_TRUE(reply.IsObject());
    if (!reply.IsObject()) return {};
    EXPECT_EQ(reply.At(1).AsString(), "OK");
    return reply.Find("party")->Find("id")->AsString();
  }
  static void ExpectJoined(Device& d, const std::string& partyId) {
    EXPECT_EQ(d.Text(), "{'cmd':'C04','status':'OK','party':'" + partyId + "','joined':'True'}");
  }

  std::unique_ptr<VDNServer> host;
};

}  // namespace Kelvarin::Net::Testing
