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
#include "model/enums/PartyEnums.h"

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
  // Drops whatever the host sent before now.
  void Drain() {
    Send("{'cmd':'C03'}");
    for (;;) {
      const Codec::JsonValue m = Next();
      if (!m.IsObject() || m.At(0).AsString() == "C03") return;
    }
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

  Inbox<std::string> in;
  std::atomic<bool> closed{false};
  bool connected = false;
  Client client;  // last: its read thread fills the members above until it is gone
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

  // A party under way: the devices in seat order, the first its creator, then the
  // computer players given; everyone's inbox empty.
  std::string Playing(const std::vector<Device*>& humans, int computers = 0) {
    std::vector<std::shared_ptr<Game::Player>> seats{SeatOf(0, "model")};
    humans.front()->Send(CreateRequest(seats, static_cast<int>(humans.size())));
    const std::string id = Created(*humans.front());
    for (std::size_t i = 1; i < humans.size(); ++i) {
      humans[i]->Send("{'cmd':'C04','party':'" + id + "'}");
      ExpectJoined(*humans[i], id);
    }
    if (computers > 0) {
      std::string list;
      for (int i = 1; i <= computers; ++i) {
        auto ai = SeatOf(-i, "ai" + std::to_string(i), Game::PlayerControlEnum::AI);
        list += (list.empty() ? "" : ",") + ai->ToJson(false);
      }
      humans.front()->Send("{'cmd':'C11','players':[" + list + "]}");
    }
    humans.front()->Send("{'cmd':'C07'}");
    humans.front()->Send("{'cmd':'C08','party':'R0FNRQ=='}");
    for (Device* d : humans) d->Drain();
    return id;
  }

  std::unique_ptr<VDNServer> host;
};

}  // namespace Kelvarin::Net::Testing
