#pragma once
// The client of the space-layer service, a separate service the galaxy scene expects on
// this device (127.0.0.1, port 7636 by default). One transport connection, two requests:
// "C01" introduces the player and learns the service's clock, "C02" asks for the galaxy
// objects. Replies are read by position; what cannot be read closes the connection.
//
// Events are raised on the connection's read thread (and ClientDisconnected on the
// caller's thread of a Disconnect); subscribers that touch the scene post their work to
// the main-thread dispatcher. A closed connection drops every subscription.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "codec/Json.h"
#include "model/services/Utils.h"
#include "net/Event.h"

namespace Kelvarin::Game {
class Player;
}

namespace Kelvarin::Net {

class Client;

class VDSClient {
 public:
  using Clock = std::chrono::system_clock;

  static inline const std::string fc_InitPlayer = "C01";
  static inline const std::string fc_GetObjects = "C02";

  VDSClient();
  ~VDSClient();
  VDSClient(const VDSClient&) = delete;
  VDSClient& operator=(const VDSClient&) = delete;

  // The game's one client, kept for the whole run.
  static VDSClient& Instance();

  Event<> ClientConnected;
  Event<> ClientDisconnected;
  Event<> ClientInitialized;
  Event<> GetObjectsReceived;  // never raised: nothing is read from the objects yet
  Event<const std::string&, const std::string&, const std::string&> ErrorReceived;  // function, error, message

  // Blocks the caller while the transport connects. True at once when connected
  // already, whatever the address; false for a text that is no IPv4 address.
  bool Connect(std::string_view ipV4, int port);
  bool Connect(const Utils::IPv4Address& address, int port);
  bool IsConnected() const;
  // Closes the connection (ClientDisconnected, then every subscription dropped); with
  // no connection ever made, only drops the subscriptions.
  void Disconnect();
  void ResetEvents();

  // Sent on the caller's thread; nothing is sent while not connected.
  void InitPlayer(const Game::Player& player);
  // The same from a read thread, which must not touch the model's players.
  void InitPlayer(int id, std::string_view name);
  void GetObjects();
  static std::string InitPlayerText(int id, std::string_view name);

  // The service's clock from its last "C01" reply, and this device's UTC time minus it
  // in seconds when that reply came (positive: this device is ahead).
  std::optional<Clock::time_point> SrvTime() const;
  double SrvDiffTime() const;

  // This device's clock; tests fix it.
  std::function<Clock::time_point()> now = [] { return Clock::now(); };

 private:
  void Client_ServerConnected();
  void Client_ConnectionClosed();
  void Client_DataReceived(const std::string& message);
  void FC_InitPlayer(const Codec::JsonValue& reply);
  void FC_GetObjects(const Codec::JsonValue& reply);
  void SendError(const Codec::JsonValue& reply);

  mutable std::mutex timeLock_;
  std::optional<Clock::time_point> srvTime_;
  double srvDiffTime_ = 0;
  std::unique_ptr<Client> client_;  // last: its threads end before the events go
};

}  // namespace Kelvarin::Net
