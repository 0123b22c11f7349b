#pragma once
// TCP transport of every conversation of the game: a message is its UTF-8 text followed
// by one zero byte. `Client` is one outgoing connection with its own read thread;
// `Server` listens on each usable IPv4 interface (one accept thread each) and reads each
// accepted connection on a thread of its own. Events are raised on those threads;
// subscribers that touch the game post their work to the main-thread dispatcher.
//
// Thread rules kept by both classes:
// - a frame is written whole under the connection's send lock; sends loop over partial
//   writes and never raise SIGPIPE;
// - closing a connection shuts its socket down so a blocked read returns; a read thread
//   stopped that way raises nothing;
// - `Client::Disconnect` and `Server::CloseSession` may run on the connection's own read
//   thread (a protocol handler giving up); nothing ever joins a thread from itself;
// - the end of a connection is raised once, whoever sees it first.
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/services/Utils.h"
#include "net/Event.h"
#include "net/FrameDecoder.h"

namespace Kelvarin::Net {

// Counts the threads an owner started and detached, so that the owner's destructor can
// wait until none of them can reach it any more.
class ThreadCount {
 public:
  void Started();
  void Ended();
  // Waits until none is left but, when `self` is set, the calling thread itself.
  void WaitForNone(bool self = false);

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int running_ = 0;
};

class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Event<> ServerConnected;
  Event<const std::string&> DataReceived;
  Event<> ConnectionClosed;

  // Blocks the caller until connected or the connect time-out. False, with nothing
  // raised, on any failure.
  bool Connect(const Utils::IPv4Address& address, int port);
  // The last end point again, unless none was given or it was the "any" address.
  bool Reconnect();
  // False at once without an open connection, or for a text the frame cannot carry (a
  // zero byte inside, or longer than the frame cap); a failed write disconnects.
  bool SendData(std::string_view message);
  // Closes the connection and raises ConnectionClosed on the caller's thread, even when
  // nothing was open; not when the read thread already raised it for this connection.
  void Disconnect();
  bool IsConnected() const;

  std::chrono::milliseconds connectTimeout{5000};
  static constexpr int buffer = 1048576;
  static constexpr std::size_t readSize = 17000;

 private:
  struct Connection;
  void ReadLoop(std::shared_ptr<Connection> c);

  mutable std::mutex lock_;  // guards current_ and the end point
  std::shared_ptr<Connection> current_;
  std::optional<Utils::IPv4Address> serverEP_;
  int srvPort_ = 0;
  ThreadCount threads_;
};

// What a protocol client (the game's, the chat's) hears from its connection.
struct ClientHandlers {
  std::function<void()> closed;
  std::function<void(const std::string&)> data;
  std::function<void()> connected;
};
// Connects a protocol client's connection to the end point, making it on first use with
// `on` wired to its events; true at once when it is connected already.
bool ConnectClient(std::unique_ptr<Client>& client, const Utils::IPv4Address& address, int port, ClientHandlers on);

// One accepted connection of a Server.
class ClientData {
 public:
  ~ClientData();
  ClientData(const ClientData&) = delete;
  ClientData& operator=(const ClientData&) = delete;

  // The participant the LAN host attaches to the connection; the transport never reads it.
  std::shared_ptr<void> player;
  // The peer's address, for logs.
  std::string peer;

  // The largest frame this connection may send, zero byte included (at most the
  // transport's cap); a longer one closes it. The owner narrows it for peers that have
  // no business sending large messages yet. Takes effect from the next read.
  void LimitFrames(std::size_t maxFrameBytes) { maxFrame_ = maxFrameBytes; }
  // The owner has taken the peer in (the LAN host: it registered); from now on the
  // server's admission time-out no longer applies to it.
  void Admit() { admitted_ = true; }

 private:
  friend class Server;
  explicit ClientData(int socket) : socket_(socket) {}
  int socket_;
  std::atomic<std::size_t> maxFrame_{kMaxFrameBytes};
  std::mutex sendLock_;
  std::atomic<bool> open_{true};
  std::atomic<bool> stopped_{false};        // by Server::Stop: raise nothing more
  std::atomic<bool> disconnected_{false};   // ClientDisconnected raised
  std::atomic<bool> admitted_{false};
};

class Server {
 public:
  using InterfaceSource = std::function<std::vector<Utils::InterfaceInfo>()>;
  // Tests pass their own list (a sandbox may have only the loopback interface).
  explicit Server(InterfaceSource interfaces = &Utils::Utils::GetInterfaces);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  Event<const std::string&, const std::shared_ptr<ClientData>&> DataReceived;
  Event<> ServerStarted;
  Event<> ServerStopped;  // once per listener
  Event<const std::shared_ptr<ClientData>&> ClientConnected;
  Event<const std::shared_ptr<ClientData>&> ClientDisconnected;

  // Listens on `port` of every interface, preferred kinds first, and of the loopback
  // address; port 0 takes a free port on the first interface and the same on the others.
  // False when there is no usable interface or any listener cannot be opened (those
  // opened are closed again; LastError says why); true at once when already up.
  bool Start(int port);
  // Why the last Start failed; empty after a successful one.
  std::string LastError() const;
  // Closes listeners and sessions and waits for their threads (but the caller's own);
  // raises no ClientDisconnected.
  void Stop();
  bool SendData(std::string_view message, ClientData& client);
  // Writes several frames, in order, with as few system calls as they allow; false
  // when one could not be framed or written (what came before it may have left).
  bool SendData(std::span<const std::string_view> messages, ClientData& client);
  void CloseSession(const std::shared_ptr<ClientData>& client);

  bool IsUp() const { return isUp_.load(); }
  int Port() const { return port_.load(); }
  Utils::InterfaceInfo InterfaceConnected() const;
  std::size_t SessionCount() const;
  // Bytes of unfinished messages held across all sessions.
  std::size_t HeldBytes() const { return held_.load(); }

  static constexpr int buffer = 1024576;
  // How long one write to an accepted connection may block (0: for ever); set before
  // Start. A peer that stops reading then fails the send instead of holding the sender.
  std::chrono::milliseconds sendTimeout{0};
  // How long sent data may stay unacknowledged before the system gives the connection up
  // (0: the system's default, up to a quarter of an hour). A device that vanished in
  // the middle of a game then frees its seat within this time. Set before Start.
  std::chrono::milliseconds userTimeout{45000};
  // Also listen on 127.0.0.1, so that two programs on one device can meet.
  bool listenOnLoopback = true;
  // Sessions open at once; one more is told `refusal` (a message, when not empty) and
  // closed. Each session costs threads and buffers.
  std::size_t maxConnections = 128;
  std::string refusal;
  // How long a session may stay open before its owner admits it (0: for ever); one not
  // admitted by then is closed, so that idle connections cannot keep the places of the
  // cap from live peers. Set before Start.
  std::chrono::milliseconds admitTimeout{0};
  // Bytes of unfinished messages all sessions may hold together; the session whose read
  // takes the total past it is closed.
  std::size_t maxHeldBytes = 128u * 1024u * 1024u;
  // Accept troubles and refusals, one line each, from the accept threads. Set before Start.
  std::function<void(const std::string&)> log;
  // The system's accept (listener, peer address, its length): tests stand in for it to
  // give failures a loopback connection cannot be made to give. Set before Start.
  std::function<int(int, sockaddr*, socklen_t*)> acceptCall = [](int fd, sockaddr* peer, socklen_t* len) {
    return ::accept4(fd, peer, len, SOCK_CLOEXEC);
  };

 private:
  struct Listener;
  void AcceptLoop(std::shared_ptr<Listener> l);
  void ReadLoop(std::shared_ptr<ClientData> c);

  void Log(const std::string& line) const;

  InterfaceSource interfaces_;
  std::mutex startLock_;
  mutable std::mutex errorLock_;
  std::string lastError_;
  std::atomic<std::size_t> held_{0};  // one Start or Stop at a time
  std::atomic<bool> isUp_{false};
  std::atomic<int> port_{0};
  mutable std::mutex lockObject_;  // guards allClients_ and interfaceConnected_
  std::vector<std::shared_ptr<ClientData>> allClients_;
  Utils::InterfaceInfo interfaceConnected_;
  std::vector<std::shared_ptr<Listener>> tcpListeners_;
  std::vector<std::thread> waitingOnClientThreads_;
  ThreadCount readThreads_;
};

}  // namespace Kelvarin::Net
