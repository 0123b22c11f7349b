/*
 * Builds the network objects of this device once, wires them together and takes them down in a
 * fixed order. The entry point returns the living component or creates it, after making sure a
 * main-thread dispatcher exists for the events. Hosting goes through a loopback connection, so the
 * creator of a party is a client of his own host like the other members. The device id read or
 * made here is what marks this device's seat in LAN parties.
 */
#include "ui/menus/lobby/LanNet.h"

#include <filesystem>
#include <optional>

#include "codec/Guid.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Object.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/MainThreadDispatcher.h"
#include "net/NetworkSession.h"
#include "net/VDNClient.h"
#include "net/VDNNetworkDiscovery.h"
#include "net/VDNServer.h"

namespace Kelvarin::UI::Lobby {

LanNet& LanNet::For(Engine::Engine& engine) {
  if (LanNet* net = instance_.Get()) return *net;
  if (!Utils::MainThreadDispatcher::Exists()) {
    Engine::Object& o = engine.CreateObject("MainThreadDispatcher");
    o.KeepAcrossSceneLoads();
    o.AddComponent<Utils::MainThreadDispatcher>();
  }
  Engine::Object& o = engine.CreateObject("LanNet");
  o.KeepAcrossSceneLoads();
  return o.AddComponent<LanNet>();
}

void LanNet::OnCreate() {
  instance_ = Engine::Handle<LanNet>(this);
  client_ = std::make_unique<Net::VDNClient>();
  client_->recording = false;
  server_ = std::make_unique<Net::VDNServer>();
  discovery_ = std::make_unique<Net::VDNNetworkDiscovery>();
  discovery_->port = discoveryPort;
  session_ = std::make_unique<Net::NetworkSession>(*client_, server_.get(), discovery_.get());
}

void LanNet::OnDestroy() {
  // The session leaves the client's events before the client goes.
  session_.reset();
  if (client_) client_->Disconnect();
  if (discovery_ && discovery_->IsRunning()) discovery_->Stop();
  if (server_) server_->Stop();
  discovery_.reset();
  client_.reset();
  server_.reset();
}

std::string LanNet::DeviceId() {
  const std::filesystem::path file = std::filesystem::path(Game::Global::persistentDataPath) / "device-id";
  if (const std::optional<std::string> text = Engine::ReadFile(file, 256)) {
    std::string id;
    // Keeping lower-case hex digits and hyphens drops the line break written below. A GUID's text
    // is 32 digits plus 4 hyphens, 36 characters; any other length leads to a new id.
    for (char c : *text)
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-') id += c;
    if (id.size() == 36) return id;
  }
  const std::string id = Codec::NewGuid();
  Engine::WriteFileAtomic(file, id + "\n");
  return id;
}

void LanNet::GiveDeviceId() {
  if (Game::Party* party = Game::Global::party.get(); party && party->userPlayer && party->userPlayer->deviceId.empty())
    party->userPlayer->deviceId = DeviceId();
}

bool LanNet::ConnectToOwnHost() {
  Net::VDNClient& client = *client_;
  // The connection is tried first, so a host that already answers on the port is reused. Discovery
  // may still be listening from a search, so it is stopped before it restarts as the announcer.
  if (client.Connect(Utils::IPv4Address{{127, 0, 0, 1}}, port)) return true;
  if (!server_->IsStarted() && !server_->Start(port)) return false;
  if (discovery_->IsRunning()) discovery_->Stop();
  discovery_->port = discoveryPort;
  discovery_->StartDiscovery(true);
  return client.Connect(Utils::IPv4Address{{127, 0, 0, 1}}, port);
}

}  // namespace Kelvarin::UI::Lobby
