#pragma once
// A networked game on this device: the game scene's subscription to the protocol
// client's events, and the network side of the application's pause, resume and quit.
//
// Every handler runs on the client's read thread and only queues work on the main-thread
// dispatcher with what the message carried (ids, coordinates, the records as parsed
// text); the world reads and applies it there, one command at a time, in arrival order
// (world/NetReplay.h). A record that does not read there closes the connection, and the
// game goes on without it.
#include <vector>

#include "model/services/MainThreadDispatcher.h"
#include "net/Event.h"
#include "world/NetReplay.h"

namespace Kelvarin::Net {

class VDNClient;
class VDNServer;
class VDNNetworkDiscovery;

class NetworkSession : public Utils::MainThreadDispatcher::NetworkSlot, public Game::SceneNetworkSlot {
 public:
  // The server and the discovery, when this device runs them, are stopped on quit.
  explicit NetworkSession(VDNClient& client, VDNServer* server = nullptr,
                          VDNNetworkDiscovery* discovery = nullptr);
  ~NetworkSession() override;
  NetworkSession(const NetworkSession&) = delete;
  NetworkSession& operator=(const NetworkSession&) = delete;

  // The scene's start-up calls it: every earlier subscriber of the client (and of the host) is
  // dropped and the scene's handlers subscribed; a Lan or Online game continued from a
  // saved file tells the others this device is still loading.
  void InitNetwork(bool loadingSavedGame) override;
  // The scene's handlers leave the client's events.
  void ClearNetEvents() override;
  // Leaves network play: the client disconnects, and a host and announcement of this
  // device stop.
  void CloseNetwork() override;

  // ---- the application's pause, resume and quit ----
  bool IsConnected() const override;
  Game::PlayerStatusEnum UserPlayerStatus() const override;
  void SetStatus(Game::PlayerStatusEnum status) override;
  // The chat room's client, whichever screen holds it.
  void DisconnectChat() override;
  void DisconnectClient() override;
  void StopServer() override;
  void StopDiscovery() override;

 private:
  template <class E, class H>
  void On(E& event, H&& handler);

  VDNClient& client_;
  VDNServer* server_;
  VDNNetworkDiscovery* discovery_;
  std::vector<std::function<void()>> unsubscribe_;
  std::vector<Engine::Registration> registrations_;
};

}  // namespace Kelvarin::Net
