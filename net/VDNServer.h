#pragma once
// The LAN host: a small game server on the transport's Server. It keeps no game of its
// own, only who is connected, the parties and their members; it applies the lobby rules,
// relays every in-game change to the other members and hands the turn on.
//
// Requests are handled on the read thread of the connection that sent them. Nothing
// here touches the model's live game; the parties and players it keeps are its own.
//
// Locks, always taken in this order and never the other way: the registry, the party
// list, one party (its `lockObject`, held for every change and every copy of its member
// list), the transport's client list, a connection's outgoing queue. Everything sent is
// put on the recipient's outgoing queue (while the party lock is held for pushes and
// relays, so two pushes reach every member in the order they were made) and one writer
// thread per connection writes it out. A send that times out closes that connection
// alone. Sessions are closed, and their ends handled, with none of these locks held.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "codec/Json.h"
#include "model/services/Utils.h"
#include "net/Event.h"
#include "net/Transport.h"

namespace Kelvarin::Game {
class Party;
class Player;
}  // namespace Kelvarin::Game

namespace Kelvarin::Net {

class VDNServer {
 public:
  // Tests pass their own interfaces (a sandbox may have only the loopback one).
  explicit VDNServer(Server::InterfaceSource interfaces = &Utils::Utils::GetInterfaces);
  ~VDNServer();
  VDNServer(const VDNServer&) = delete;
  VDNServer& operator=(const VDNServer&) = delete;

  // (Re)starts listening: a later call first closes every connection and forgets every
  // player and party. Reads on the calling (main) thread whether the device's current
  // party is a LAN game, which decides how a resumed party finds its creator's seat.
  bool Start(int port);
  void Stop();
  bool IsStarted() const;
  // Why the last Start failed, for the user; empty when it did not.
  std::string LastError() const;
  int Port() const;
  Utils::InterfaceInfo InterfaceConnected() const;
  void ResetEvents();

  Event<> ServerStarted;  // on the thread that called Start
  Event<> ServerStopped;  // on an accept thread; the subscribers are dropped right after

  // How long one frame may take to leave before its connection is closed. Set before Start.
  std::chrono::milliseconds sendTimeout{5000};
  // What a stalled peer may have waiting before its connection is closed.
  std::size_t maxQueuedBytes = 64u * 1024u * 1024u;
  // How long a member's sent data may stay unacknowledged before his connection is
  // given up and his seat freed for his next connection. Set before Start.
  std::chrono::milliseconds userTimeout{45000};
  // Connections open at once; one more is told "Server Full" and closed. Set before Start.
  std::size_t maxConnections = 128;
  // How long a new connection may take to register ("C01") before it is closed, so that
  // the places of the cap go to live players. Set before Start.
  std::chrono::milliseconds registerTimeout{10000};
  // Bytes of unfinished messages all connections may hold together. Set before Start.
  std::size_t maxHeldBytes = 128u * 1024u * 1024u;
  // The longest party listing sent; the parties past it are left out. At most a frame.
  std::size_t maxListingBytes = kMaxFrameBytes;
  // Connections and party changes, one line each, from any thread.
  std::function<void(const std::string&)> log;

  // Read-only views for tests and the headless host's log.
  std::size_t RegisteredCount() const;
  std::size_t PartyCount() const;
  // Bytes of unfinished messages the connections hold.
  std::size_t HeldBytes() const { return server_ ? server_->HeldBytes() : 0; }
  // The host's record of the party with that id, as a message would carry it; empty when
  // there is none.
  std::string PartyJson(std::string_view partyId) const;

  struct Peer;
  struct HostParty;

 private:
  using Connection = std::shared_ptr<ClientData>;
  using PlayerPtr = std::shared_ptr<Game::Player>;
  using PartyPtr = std::shared_ptr<HostParty>;

  void OnConnected(const Connection& c);
  void OnDisconnected(const Connection& c);
  void OnData(const std::string& text, const Connection& c);
  void Dispatch(const std::string& code, const Codec::JsonValue& request, const Connection& c);

  // Lobby (registry and parties).
  void InitPlayer(const Codec::JsonValue& request, const Connection& c);
  void CreateParty(const Codec::JsonValue& request, const Connection& c);
  void GetParties(const Connection& c);
  void JoinParty(const Codec::JsonValue& request, const Connection& c);
  void SetPlayerCivilization(const Codec::JsonValue& request, const Connection& c);
  void QuitParty(const Connection& c);
  void StartParty(const Connection& c);
  void SendSavedParty(const Codec::JsonValue& request, const Connection& c);
  void SetStatus(const Codec::JsonValue& request, const Connection& c);
  void SetAI(const Codec::JsonValue& request, const Connection& c);
  // In play.
  void EndOfTurn(const Connection& c);
  void SendRequestParty(const Codec::JsonValue& request, const Connection& c);
  void CivilizationEliminated(const Codec::JsonValue& request, const Connection& c);
  void MoveUnit(const Codec::JsonValue& request, const Connection& c);
  void Relay(const std::string& code, const Codec::JsonValue& request, const Connection& c, bool toSender);
  // Under the party's lock: S03 to the creator, else to the first other connected human.
  void RequestSavedParty(HostParty& party, const PlayerPtr& returning);

  // Leaves the sender's party as C06 does: a placeholder where computer players hold
  // seats, else removal; S01 to the rest. Nothing when in none.
  void LeaveParty(const PlayerPtr& player);
  // Takes a party nobody is left in out of the list, so that it is no longer offered.
  // Called with no party lock held.
  void DropIfEmpty(const PartyPtr& party);
  // Sets (or clears) the party a connection's player is in, and the size of the
  // messages the connection may send with it.
  static void SetPartyOf(Peer& peer, const PartyPtr& party);

  PartyPtr PartyOf(const PlayerPtr& player) const;
  PartyPtr CheckInParty(const Connection& c, const std::string& code);
  void Reply(const Connection& c, std::string text);
  // An in-game command about a player the sender's device does not play: dropped.
  void Refuse(const Connection& c, const std::string& code);
  void SyntaxError(const Connection& c, const std::string& code, const std::string& message);
  // To every human member with an open connection but `except`; the caller holds the party lock.
  void ToMembers(const HostParty& party, const std::shared_ptr<const std::string>& text,
                 const Game::Player* except);
  void PartyInfoToMembers(const HostParty& party, const Game::Player* except);
  void Log(const std::string& line) const;
  void StopPeers();

  Server::InterfaceSource interfaces_;
  std::unique_ptr<Server> server_;
  std::atomic<bool> lanParty_{false};

  mutable std::mutex registryLock_;
  std::vector<PlayerPtr> players_;
  mutable std::mutex partiesLock_;
  std::vector<PartyPtr> parties_;
  // Every connection's outgoing side, for Stop; taken alone.
  mutable std::mutex peersLock_;
  std::vector<std::weak_ptr<Peer>> peers_;
  ThreadCount writers_;
};

}  // namespace Kelvarin::Net
