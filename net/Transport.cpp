#include "net/Transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace Kelvarin::Net {

namespace {

sockaddr_in EndPoint(const Utils::IPv4Address& address, int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  std::memcpy(&sa.sin_addr, address.bytes.data(), 4);
  return sa;
}

void SetBuffers(int fd, int size) {
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  const int one = 1;
  // One frame is one write; waiting to coalesce it with the next only adds latency.
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A device that vanishes (switched off, out of Wi-Fi range) sends no close; without
// probes its session would hold a seat for ever.
void SetKeepAlive(int fd) {
  const int one = 1, idle = 60, interval = 10, count = 6;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// The frame of a message, or nothing when the message cannot be framed.
std::optional<std::string> Frame(std::string_view message) {
  if (message.size() + 1 > kMaxFrameBytes) return std::nullopt;
  if (message.find('\0') != std::string_view::npos) return std::nullopt;
  std::string frame;
  frame.reserve(message.size() + 1);
  frame.append(message);
  frame.push_back('\0');
  return frame;
}

std::string Why(int err) { return std::system_category().message(err); }

bool Frameable(std::string_view message) {
  return message.size() + 1 <= kMaxFrameBytes && message.find('\0') == std::string_view::npos;
}

// Writes the frames of `messages` (each followed by its zero byte) with one call per
// batch of pieces, going on after partial writes.
bool WriteFrames(int fd, std::span<const std::string_view> messages) {
  static constexpr char kZero[1] = {'\0'};
  constexpr std::size_t kPieces = 512;  // well under the system's limit per call
  iovec pieces[kPieces];
  std::size_t next = 0;  // the first message not yet given to the system
  while (next < messages.size()) {
    std::size_t count = 0;
    for (std::size_t i = next; i < messages.size() && count + 2 <= kPieces; ++i) {
      pieces[count++] = {const_cast<char*>(messages[i].data()), messages[i].size()};
      pieces[count++] = {const_cast<char*>(kZero), 1};
    }
    next += count / 2;
    std::size_t first = 0;
    while (first < count) {
      msghdr m{};
      m.msg_iov = pieces + first;
      m.msg_iovlen = count - first;
      const ssize_t n = ::sendmsg(fd, &m, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      auto left = static_cast<std::size_t>(n);
      while (first < count && left >= pieces[first].iov_len) left -= pieces[first++].iov_len;
      if (left > 0) {
        pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
        pieces[first].iov_len -= left;
      }
      while (first < count && pieces[first].iov_len == 0) ++first;
    }
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A non-blocking connect waited for with poll, so an unreachable host fails within the
// time-out instead of the system's minutes.
int ConnectWithTimeout(const sockaddr_in& sa, std::chrono::milliseconds timeout) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  if (rc < 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    do {
      rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    int err = 0;
    socklen_t len = sizeof err;
    if (rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
      rc = 0;
    } else {
      rc = -1;
    }
  }
  if (rc != 0) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool SocketConnected(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
}

}  // namespace

namespace {
// The connection whose read thread this is: a handler on it that disconnects while
// another thread is already closing the same connection must not raise a second close.
thread_local std::atomic<bool>* readingCloseRaised = nullptr;
// The server whose session this thread reads, so that Stop called from a protocol
// handler does not wait for its own thread.
thread_local const void* readingForServer = nullptr;
}  // namespace

// ---- ThreadCount ----

void ThreadCount::Started() {
  std::lock_guard g(lock_);
  ++running_;
}

void ThreadCount::Ended() {
  std::lock_guard g(lock_);
  --running_;
  changed_.notify_all();
}

void ThreadCount::WaitForNone(bool self) {
  std::unique_lock g(lock_);
  const int left = self ? 1 : 0;
  changed_.wait(g, [&] { return running_ <= left; });
}

// ---- Client ----

// The socket is closed only when the last holder lets go (the client and the read
// thread), so a read thread never reads a descriptor number that was closed and reused.
struct Client::Connection {
  explicit Connection(int socket) : fd(socket) {}
  ~Connection() { ::close(fd); }
  int fd;
  std::mutex sendLock;
  std::atomic<bool> open{true};
  std::atomic<bool> stopped{false};      // Disconnect ran: the read thread raises nothing
  std::atomic<bool> closeRaised{false};  // ConnectionClosed raised for this connection
  // The read thread may disconnect before Connect has stored its std::thread: whoever
  // joins or detaches it holds this lock.
  std::mutex threadLock;
  std::thread thread;
  // Joins the read thread, or detaches it when called on that very thread.
  void EndThread() {
    std::lock_guard g(threadLock);
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
};

Client::Client() = default;

Client::~Client() {
  std::shared_ptr<Connection> c;
  {
    std::lock_guard g(lock_);
    c.swap(current_);
  }
  if (c) {
    c->stopped = true;
    c->open = false;
    ::shutdown(c->fd, SHUT_RDWR);
    c->EndThread();
  }
  threads_.WaitForNone();
}

bool Client::Connect(const Utils::IPv4Address& address, int port) {
  {
    std::lock_guard g(lock_);
    serverEP_ = address;
    srvPort_ = port;
  }
  if (port <= 0 || port > 65535) return false;
  const int fd = ConnectWithTimeout(EndPoint(address, port), connectTimeout);
  if (fd < 0) return false;
  SetBuffers(fd, buffer);
  auto c = std::make_shared<Connection>(fd);
  std::shared_ptr<Connection> old;
  {
    std::lock_guard g(lock_);
    old.swap(current_);
  }
  if (old) {
    // A previous connection that ended by itself: its thread is finished or finishing.
    old->stopped = true;
    ::shutdown(old->fd, SHUT_RDWR);
    old->EndThread();
  }
  // Held until the thread is stored, so a Disconnect from any thread, the new read
  // thread included, finds it there.
  std::unique_lock threadLock(c->threadLock);
  {
    std::lock_guard g(lock_);
    current_ = c;
  }
  threads_.Started();
  try {
    c->thread = std::thread([this, c] { ReadLoop(c); });
  } catch (...) {
    threads_.Ended();
    threadLock.unlock();
    std::lock_guard g(lock_);
    if (current_ == c) current_.reset();
    return false;
  }
  return true;
}

bool Client::Reconnect() {
  std::optional<Utils::IPv4Address> ep;
  int port;
  {
    std::lock_guard g(lock_);
    ep = serverEP_;
    port = srvPort_;
  }
  if (!ep || *ep == Utils::IPv4Address{}) return false;
  return Connect(*ep, port);
}

bool Client::SendData(std::string_view message) {
  std::shared_ptr<Connection> c;
  {
    std::lock_guard g(lock_);
    c = current_;
  }
  if (!c || !c->open) return false;
  const std::optional<std::string> frame = Frame(message);
  if (!frame) return false;
  bool written;
  {
    std::lock_guard g(c->sendLock);
    written = WriteAll(c->fd, *frame);
  }
  if (!written) {
    Disconnect();
    return false;
  }
  return true;
}

void Client::Disconnect() {
  std::shared_ptr<Connection> c;
  {
    std::lock_guard g(lock_);
    c.swap(current_);
  }
  bool raise = true;
  if (!c && readingCloseRaised) raise = !readingCloseRaised->exchange(true);
  if (c) {
    c->stopped = true;
    c->open = false;
    ::shutdown(c->fd, SHUT_RDWR);
    raise = !c->closeRaised.exchange(true);
    c->EndThread();  // on the read thread itself, the loop sees `stopped` when the handler returns
  }
  if (raise) ConnectionClosed.Raise();
}

bool Client::IsConnected() const {
  std::lock_guard g(lock_);
  return current_ && current_->open && SocketConnected(current_->fd);
}

void Client::ReadLoop(std::shared_ptr<Connection> c) {
  readingCloseRaised = &c->closeRaised;
  if (!c->stopped) ServerConnected.Raise();
  FrameDecoder decoder;
  std::string buf(readSize, '\0');
  while (!c->stopped) {
    const ssize_t n = ::recv(c->fd, buf.data(), buf.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const bool ok = decoder.Feed(std::string_view(buf.data(), static_cast<std::size_t>(n)),
                                 [&](std::string_view message) {
                                   if (c->stopped) return false;
                                   DataReceived.Raise(std::string(message));
                                   return !c->stopped.load();
                                 });
    if (!ok) break;
  }
  c->open = false;
  ::shutdown(c->fd, SHUT_RDWR);
  if (!c->stopped && !c->closeRaised.exchange(true)) ConnectionClosed.Raise();
  readingCloseRaised = nullptr;
  c.reset();
  threads_.Ended();
}

// ---- Server ----

struct Server::Listener {
  explicit Listener(int socket) : fd(socket) {}
  ~Listener() { ::close(fd); }
  int fd;
};

ClientData::~ClientData() { ::close(socket_); }

Server::Server(InterfaceSource interfaces) : interfaces_(std::move(interfaces)) {}

Server::~Server() {
  Stop();
  readThreads_.WaitForNone();
}

bool Server::Start(int port) {
  std::lock_guard start(startLock_);
  auto fail = [&](std::string why) {
    std::lock_guard g(errorLock_);
    lastError_ = std::move(why);
    return false;
  };
  std::vector<Utils::InterfaceInfo> list = interfaces_ ? interfaces_() : std::vector<Utils::InterfaceInfo>{};
  if (list.empty()) return fail("no usable network interface (wired, wireless or modem) is up");
  if (isUp_) return true;
  if (port < 0 || port > 65535) return fail("no such port: " + std::to_string(port));
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return static_cast<int>(a.type) < static_cast<int>(b.type);
  });
  std::vector<Utils::IPv4Address> addresses;
  for (const Utils::InterfaceInfo& info : list)
    if (std::find(addresses.begin(), addresses.end(), info.ipAddress) == addresses.end())
      addresses.push_back(info.ipAddress);
  Utils::IPv4Address loopback;
  loopback.bytes = {127, 0, 0, 1};
  if (listenOnLoopback && std::find(addresses.begin(), addresses.end(), loopback) == addresses.end())
    addresses.push_back(loopback);
  // Every listener is opened before any accept thread starts, so a failure part-way
  // leaves nothing running and raises nothing. A free port chosen on the first address
  // may be taken on another (by an outgoing connection's own port): then all of them
  // try again with a new one.
  std::vector<std::shared_ptr<Listener>> opened;
  int bound = port;
  for (int attempt = 0; attempt < 8; ++attempt) {
    opened.clear();
    bound = port;
    bool again = false;
    for (const Utils::IPv4Address& address : addresses) {
      const std::string where = address.ToString() + " port " + std::to_string(bound);
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return fail("cannot open a socket: " + Why(errno));
      auto l = std::make_shared<Listener>(fd);
      // A port left with connections in their closing wait by the last run can be
      // listened on again at once.
      const int one = 1;
      if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
        return fail("cannot reuse the address " + where + ": " + Why(errno));
      const sockaddr_in sa = EndPoint(address, bound);
      if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        const int err = errno;
        if (port == 0 && !opened.empty() && err == EADDRINUSE) {
          again = true;
          break;
        }
        return fail("cannot listen on " + where + ": " + Why(err));
      }
      if (::listen(fd, SOMAXCONN) != 0) return fail("cannot listen on " + where + ": " + Why(errno));
      if (bound == 0) {
        sockaddr_in got{};
        socklen_t len = sizeof got;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&got), &len) != 0)
          return fail("cannot learn the port chosen on " + address.ToString() + ": " + Why(errno));
        bound = ntohs(got.sin_port);
      }
      opened.push_back(std::move(l));
    }
    if (!again) break;
  }
  if (opened.size() != addresses.size()) return fail("no port was free on every address");
  {
    std::lock_guard g(errorLock_);
    lastError_.clear();
  }
  port_ = bound;
  {
    std::lock_guard g(lockObject_);
    interfaceConnected_ = list.front();
  }
  isUp_ = true;
  tcpListeners_ = opened;
  for (const auto& l : opened) waitingOnClientThreads_.emplace_back([this, l] { AcceptLoop(l); });
  ServerStarted.Raise();
  return true;
}

std::string Server::LastError() const {
  std::lock_guard g(errorLock_);
  return lastError_;
}

void Server::Log(const std::string& line) const {
  if (log) log(line);
}

void Server::AcceptLoop(std::shared_ptr<Listener> l) {
  bool shortage = false;
  // Waits up to `d`, or less when the server stops meanwhile.
  auto pause = [&](std::chrono::milliseconds d) {
    for (auto waited = std::chrono::milliseconds(0); waited < d && isUp_; waited += std::chrono::milliseconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  while (isUp_) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int fd = acceptCall(l->fd, reinterpret_cast<sockaddr*>(&peer), &len);
    if (fd < 0) {
      const int err = errno;
      if (!isUp_) break;
      if (err == EINTR) continue;
      if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) {
        // Out of descriptors or memory for now: the waiting connections stay queued
        // until some close.
        if (!shortage) Log("cannot accept connections for now (" + Why(err) + "); trying again");
        shortage = true;
        pause(std::chrono::milliseconds(100));
        continue;
      }
      if (err == EBADF || err == EINVAL || err == ENOTSOCK) {
        Log("stopped accepting connections: " + Why(err));
        break;
      }
      // The failure of one connection (it was aborted, or its network failed).
      Log("a connection could not be accepted: " + Why(err));
      pause(std::chrono::milliseconds(1));
      continue;
    }
    if (shortage) {
      Log("accepting connections again");
      shortage = false;
    }
    SetKeepAlive(fd);
    if (sendTimeout.count() > 0) {
      timeval tv{};
      tv.tv_sec = static_cast<time_t>(sendTimeout.count() / 1000);
      tv.tv_usec = static_cast<suseconds_t>((sendTimeout.count() % 1000) * 1000);
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    if (userTimeout.count() > 0) {
      const auto ms = static_cast<unsigned>(std::min<long long>(userTimeout.count(), 0x7fffffff));
      ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, sizeof ms);
    }
    auto c = std::shared_ptr<ClientData>(new ClientData(fd));
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    c->peer = std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
    bool full = false;
    std::size_t open = 0;
    {
      // Checked under the lock Stop empties the list under: a session accepted while
      // the server stops is either closed by Stop or never started.
      std::lock_guard g(lockObject_);
      if (!isUp_) break;
      open = allClients_.size();
      full = open >= maxConnections;
      if (!full) allClients_.push_back(c);
    }
    if (full) {
      // Told why before the close; a peer that does not read cannot hold this thread.
      const timeval brief{0, 100 * 1000};
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &brief, sizeof brief);
      if (!refusal.empty() && Frameable(refusal)) {
        const std::string_view one[] = {refusal};
        WriteFrames(fd, one);
      }
      ::shutdown(fd, SHUT_WR);
      char drain[512];
      while (::recv(fd, drain, sizeof drain, MSG_DONTWAIT) > 0) {
      }
      Log("connection from " + c->peer + " refused: " + std::to_string(open) + " connections open, the most allowed");
      continue;
    }
    readThreads_.Started();
    try {
      std::thread([this, c] { ReadLoop(c); }).detach();
    } catch (...) {
      readThreads_.Ended();
      CloseSession(c);
    }
  }
  isUp_ = false;
  ServerStopped.Raise();
}

void Server::ReadLoop(std::shared_ptr<ClientData> c) {
  readingForServer = this;
  if (!c->stopped_) ClientConnected.Raise(c);
  SetBuffers(c->socket_, buffer);
  {
    FrameDecoder decoder(c->maxFrame_.load());
    std::size_t heldHere = 0;  // this session's share of held_
    std::string buf(Client::readSize, '\0');
    // Until its owner admits it, a session's reads wait no longer than what is left of
    // its admission time; one that runs out is closed.
    bool admitting = admitTimeout.count() > 0;
    const auto admitBy = std::chrono::steady_clock::now() + admitTimeout;
    auto waitAtMost = [&](std::chrono::milliseconds d) {
      timeval tv{};
      tv.tv_sec = static_cast<time_t>(d.count() / 1000);
      tv.tv_usec = static_cast<suseconds_t>((d.count() % 1000) * 1000);
      ::setsockopt(c->socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    };
    // False when the session ran out of time.
    auto stillAdmitting = [&] {
      if (!admitting) return true;
      if (c->admitted_) {
        admitting = false;
        waitAtMost(std::chrono::milliseconds(0));
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(admitBy - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        if (!c->stopped_) Log("the connection from " + c->peer + " was not taken in in time: closed");
        return false;
      }
      waitAtMost(left);
      return true;
    };
    const bool inTime = stillAdmitting();
    while (inTime && !c->stopped_ && c->open_) {
      const ssize_t n = ::recv(c->socket_, buf.data(), buf.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && admitting && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!stillAdmitting()) break;
        continue;
      }
      if (n <= 0) break;
      decoder.Limit(c->maxFrame_.load());
      bool stopped = false;
      const bool ok = decoder.Feed(std::string_view(buf.data(), static_cast<std::size_t>(n)),
                                   [&](std::string_view message) {
                                     if (c->stopped_ || !c->open_) return !(stopped = true);
                                     DataReceived.Raise(std::string(message), c);
                                     if (c->stopped_ || !c->open_) stopped = true;
                                     return !stopped;
                                   });
      const std::size_t now = decoder.Pending();
      // Only reads that leave a message unfinished touch the shared count. Growing is
      // decided and written in one step, and a refused session gives back its share in that
      // same step: with a check after the add, two sessions reading at once could both see
      // the other's bytes and both be closed.
      bool tooMuch = false;
      if (now > heldHere) {
        const std::size_t grow = now - heldHere;
        std::size_t total = held_.load();
        for (;;) {
          if (total + grow > maxHeldBytes) {
            if (held_.compare_exchange_weak(total, total - heldHere)) {
              tooMuch = true;
              heldHere = 0;
              break;
            }
          } else if (held_.compare_exchange_weak(total, total + grow)) {
            heldHere = now;
            break;
          }
        }
      } else if (now < heldHere) {
        held_ -= heldHere - now;
        heldHere = now;
      }
      if (!ok) {
        if (!stopped) Log("a message from " + c->peer + " was too long: connection closed");
        break;
      }
      if (tooMuch) {
        Log("unfinished messages hold too much memory: the connection from " + c->peer + " is closed");
        break;
      }
      if (!stillAdmitting()) break;
    }
    held_ -= heldHere;
  }
  if (!c->stopped_) CloseSession(c);
  c.reset();
  readingForServer = nullptr;
  readThreads_.Ended();
}

bool Server::SendData(std::string_view message, ClientData& client) {
  const std::string_view one[] = {message};
  return SendData(one, client);
}

bool Server::SendData(std::span<const std::string_view> messages, ClientData& client) {
  if (!client.open_) return false;
  for (std::string_view m : messages)
    if (!Frameable(m)) return false;
  std::lock_guard g(client.sendLock_);
  return WriteFrames(client.socket_, messages);
}

void Server::CloseSession(const std::shared_ptr<ClientData>& client) {
  if (!client) return;
  client->open_ = false;
  ::shutdown(client->socket_, SHUT_RDWR);
  {
    std::lock_guard g(lockObject_);
    std::erase(allClients_, client);
  }
  if (client->stopped_) return;
  if (!client->disconnected_.exchange(true)) ClientDisconnected.Raise(client);
}

void Server::Stop() {
  std::lock_guard start(startLock_);
  isUp_ = false;
  for (const auto& l : tcpListeners_) ::shutdown(l->fd, SHUT_RDWR);
  tcpListeners_.clear();
  {
    std::lock_guard g(lockObject_);
    for (const auto& c : allClients_) {
      c->stopped_ = true;
      c->open_ = false;
      ::shutdown(c->socket_, SHUT_RDWR);
    }
    allClients_.clear();
  }
  for (std::thread& t : waitingOnClientThreads_) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
    } else if (t.joinable()) {
      t.join();
    }
  }
  waitingOnClientThreads_.clear();
  readThreads_.WaitForNone(readingForServer == this);
}

Utils::InterfaceInfo Server::InterfaceConnected() const {
  std::lock_guard g(lockObject_);
  return interfaceConnected_;
}

std::size_t Server::SessionCount() const {
  std::lock_guard g(lockObject_);
  return allClients_.size();
}

bool ConnectClient(std::unique_ptr<Client>& client, const Utils::IPv4Address& address, int port, ClientHandlers on) {
  if (!client) {
    client = std::make_unique<Client>();
    client->ConnectionClosed.Subscribe(std::move(on.closed));
    client->DataReceived.Subscribe(std::move(on.data));
    client->ServerConnected.Subscribe(std::move(on.connected));
  }
  if (client->IsConnected()) return true;
  return client->Connect(address, port);
}

}  // namespace Kelvarin::Net
