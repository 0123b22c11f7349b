#pragma once
// The network of this device for LAN play, made the first time a menu needs it and kept
// across scene loads with the engine: the protocol client, the LAN host a party made
// here runs on, the discovery, the game scene's network session and the main-thread
// dispatcher their events reach the screens through.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"

namespace Kelvarin::Engine {
class Engine;
}
namespace Kelvarin::Net {
class NetworkSession;
class VDNClient;
class VDNNetworkDiscovery;
class VDNServer;
}  // namespace Kelvarin::Net

namespace Kelvarin::UI::Lobby {

class LanNet : public Engine::Component {
 public:
  // This engine's, made on first use.
  static LanNet& For(Engine::Engine& engine);
  // The one made, or nullptr.
  static LanNet* Current() { return instance_.Get(); }

  Net::VDNClient& Client() { return *client_; }
  Net::VDNServer& Server() { return *server_; }
  Net::VDNNetworkDiscovery& Discovery() { return *discovery_; }

  // The game port, the player's setting (tests on a shared machine pick their own), and
  // the discovery port.
  static inline int& port = Game::Settings::srvPort;
  static inline int discoveryPort = 42496;

  // This device's name in LAN parties: made once and kept in the data folder, so a saved
  // LAN game finds its seats again after a restart.
  static std::string DeviceId();
  // The user's player takes it when he has none yet.
  static void GiveDeviceId();

  // Hosting a party: a host already on this device answers on loopback; else the host
  // starts here and announces itself. False when neither can be reached.
  bool ConnectToOwnHost();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline Engine::Handle<LanNet> instance_;
  std::unique_ptr<Net::VDNClient> client_;
  std::unique_ptr<Net::VDNServer> server_;
  std::unique_ptr<Net::VDNNetworkDiscovery> discovery_;
  std::unique_ptr<Net::NetworkSession> session_;
};

}  // namespace Kelvarin::UI::Lobby
