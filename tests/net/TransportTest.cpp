#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Transport.h"
#include "tests/net/NetTestSupport.h"
#include "model/enums/InterfaceEnums.h"

namespace Kelvarin::Net {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Testing::Inbox;
using Testing::Loopback;
using Testing::LoopbackOnly;

// A host that records what arrives and who comes and goes.
struct Host {
  explicit Host(Server::InterfaceSource source = LoopbackOnly) : server(std::move(source)) {
    server.DataReceived.Subscribe([this](const std::string& m, const std::shared_ptr<ClientData>&) {
      received.Put(m);
    });
    server.ClientConnected.Subscribe([this](const std::shared_ptr<ClientData>& c) { connected.Put(c); });
    server.ClientDisconnected.Subscribe([this](const std::shared_ptr<ClientData>&) { ++disconnected; });
    server.ServerStopped.Subscribe([this] { ++stopped; });
  }
  ~Host() { server.Stop(); }  // its threads reach the members below
  Server server;
  Inbox<std::string> received;
  Inbox<std::shared_ptr<ClientData>> connected;
  std::atomic<int> disconnected{0};
  std::atomic<int> stopped{0};
};

// A raw socket for the peer side, to cut frames exactly where a test wants.
int RawConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  return fd;
}

TEST(Transport, MessagesTravelBothWaysInOrder) {
  Host host;
  ASSERT_TRUE(host.server.Start(0));
  Client client;
  Inbox<std::string> received;
  Inbox<int> events;
  client.ServerConnected.Subscribe([&] { events.Put(1); });
  client.DataReceived.Subscribe([&](const std::string& m) { received.Put(m); });
  ASSERT_TRUE(client.Connect(Loopback(), host.server.Port()));
  EXPECT_EQ(events.Take(), 1);
  ASSERT_TRUE(client.IsConnected());
  const auto session = host.connected.Take();
  ASSERT_TRUE(session);

  const std::string big(200000, 'x');  // many reads and partial writes
  for (const std::string& m : {"first"s, ""s, "d\xC3\xA9j\xC3\xA0"s, big}) ASSERT_TRUE(client.SendData(m));
  for (const std::string& m : {"first"s, ""s, "d\xC3\xA9j\xC3\xA0"s, big}) EXPECT_EQ(host.received.Take(), m);

  ASSERT_TRUE(host.server.SendData("back", **session));
  EXPECT_EQ(received.Take(), "back");

  // A text the frame cannot carry is refused and the connection stays.
  EXPECT_FALSE(client.SendData("a\0b"s));
  EXPECT_FALSE(client.SendData(std::string(kMaxFrameBytes, 'x')));
  EXPECT_TRUE(client.IsConnected());
}

// A complete message that arrived in the same read as the start of the next is
// delivered at once, and also when the peer then closes before finishing the second.
TEST(Transport, CompleteMessagesAreDeliveredBeforeAClose) {
  Host host;
  ASSERT_TRUE(host.server.Start(0));
  const int fd = RawConnect(host.server.Port());
  ASSERT_TRUE(host.connected.Take());
  const std::string bytes = "done\0half"s;
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  EXPECT_EQ(host.received.Take(), "done");
  ::close(fd);
  for (int i = 0; i < 500 && host.disconnected == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(host.disconnected, 1);
  EXPECT_EQ(host.received.Size(), 0u);  // the half message is dropped
  EXPECT_EQ(host.server.SessionCount(), 0u);
}

TEST(Transport, ClientCloseIsRaisedOnceWhoeverClosesIt) {
  Host host;
  ASSERT_TRUE(host.server.Start(0));

  Client client;
  std::atomic<int> closed{0};
  client.ConnectionClosed.Subscribe([&] { ++closed; });
  EXPECT_FALSE(client.SendData("early"));
  EXPECT_EQ(closed, 0);

  // Disconnect on the caller's thread.
  ASSERT_TRUE(client.Connect(Loopback(), host.server.Port()));
  ASSERT_TRUE(host.connected.Take());
  std::thread::id raisedOn;
  Event<>::Token t = client.ConnectionClosed.Subscribe([&] { raisedOn = std::this_thread::get_id(); });
  client.Disconnect();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(raisedOn, std::this_thread::get_id());
  client.ConnectionClosed.Unsubscribe(t);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.SendData("late"));

  // The peer closes: the read thread raises it.
  closed = 0;
  ASSERT_TRUE(client.Connect(Loopback(), host.server.Port()));
  auto session = host.connected.Take();
  ASSERT_TRUE(session);
  host.server.CloseSession(*session);
  for (int i = 0; i < 500 && closed == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(closed, 1);
  client.Disconnect();  // the same connection's end is not raised again
  EXPECT_EQ(closed, 1);

  // A handler on the read thread gives up.
  closed = 0;
  client.DataReceived.Subscribe([&](const std::string&) { client.Disconnect(); });
  ASSERT_TRUE(client.Connect(Loopback(), host.server.Port()));
  session = host.connected.Take();
  ASSERT_TRUE(session);
  ASSERT_TRUE(host.server.SendData("bye", **session));
  for (int i = 0; i < 500 && closed == 0; ++i) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(client.IsConnected());
}

TEST(Transport, ConnectFailsWithoutRaising) {
  Client client;
  std::atomic<int> events{0};
  client.ServerConnected.Subscribe([&] { ++events; });
  client.ConnectionClosed.Subscribe([&] { ++events; });
  Host host;
  ASSERT_TRUE(host.server.Start(0));
  const int port = host.server.Port();
  host.server.Stop();
  EXPECT_FALSE(client.Connect(Loopback(), port));  // refused
  EXPECT_FALSE(client.Connect(Loopback(), 0));
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(client.Reconnect());  // the last end point still refuses
}

TEST(Transport, ServerPrefersWiredThenWirelessInterfaces) {
  using Utils::InterfaceTypeEnum;
  Host host([] {
    return std::vector<Utils::InterfaceInfo>{{InterfaceTypeEnum::Modem, Loopback(3)},
                                             {InterfaceTypeEnum::Wireless, Loopback(2)}};
  });
  std::atomic<int> started{0};
  host.server.ServerStarted.Subscribe([&] { ++started; });
  ASSERT_TRUE(host.server.Start(0));
  EXPECT_EQ(host.server.InterfaceConnected().type, InterfaceTypeEnum::Wireless);
  EXPECT_EQ(host.server.InterfaceConnected().ipAddress, Loopback(2));
  const int port = host.server.Port();
  EXPECT_TRUE(host.server.Start(0));  // already up: nothing more is opened
  EXPECT_EQ(host.server.Port(), port);
  EXPECT_EQ(started, 1);

  // Both addresses listen on the same port.
  Client a, b;
  ASSERT_TRUE(a.Connect(Loopback(2), port));
  ASSERT_TRUE(b.Connect(Loopback(3), port));
  ASSERT_TRUE(host.connected.Take());
  ASSERT_TRUE(host.connected.Take());
  EXPECT_EQ(host.server.SessionCount(), 2u);
  // And so does loopback, for two programs on this device.
  Client local;
  ASSERT_TRUE(local.Connect(Loopback(1), port));
  ASSERT_TRUE(host.connected.Take());
  EXPECT_EQ(host.server.SessionCount(), 3u);

  std::atomic<int> closedA{0};
  a.ConnectionClosed.Subscribe([&] { ++closedA; });
  host.server.Stop();
  EXPECT_EQ(host.stopped, 3);  // once per listener
  EXPECT_EQ(host.server.SessionCount(), 0u);
  for (int i = 0; i < 500 && closedA == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(closedA, 1);  // the session's socket was closed
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(host.disconnected, 0);
  EXPECT_FALSE(host.server.IsUp());

  // Usable again after a stop.
  EXPECT_TRUE(host.server.Start(0));
}

TEST(Transport, AStartThatFailsPartWayLeavesNothingOpen) {
  Host taken;
  ASSERT_TRUE(taken.server.Start(0));
  const int port = taken.server.Port();
  // 127.0.0.1 listens already on that port; 127.0.0.5 comes first and opens.
  Host host([] {
    return std::vector<Utils::InterfaceInfo>{{Utils::InterfaceTypeEnum::Ethernet, Loopback(5)},
                                             {Utils::InterfaceTypeEnum::Wireless, Loopback(1)}};
  });
  std::atomic<int> started{0};
  host.server.ServerStarted.Subscribe([&] { ++started; });
  EXPECT_FALSE(host.server.Start(port));
  EXPECT_NE(host.server.LastError().find("127.0.0.1 port " + std::to_string(port)), std::string::npos)
      << host.server.LastError();
  EXPECT_NE(host.server.LastError().find("in use"), std::string::npos) << host.server.LastError();
  EXPECT_FALSE(host.server.IsUp());
  EXPECT_EQ(started, 0);
  Client client;
  EXPECT_FALSE(client.Connect(Loopback(5), port));  // its listener was closed again

  // A device with loopback alone is told so, not that a port is taken.
  Host none([] { return std::vector<Utils::InterfaceInfo>{}; });
  EXPECT_FALSE(none.server.Start(0));
  EXPECT_NE(none.server.LastError().find("no usable network interface"), std::string::npos);
}

TEST(Transport, AFrameOverTheCapClosesTheSession) {
  Host host;
  ASSERT_TRUE(host.server.Start(0));
  const int fd = RawConnect(host.server.Port());
  ASSERT_TRUE(host.connected.Take());
  const std::string chunk(1 << 16, 'x');
  std::size_t sent = 0;
  while (sent <= kMaxFrameBytes) {
    const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  for (int i = 0; i < 500 && host.disconnected == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(host.disconnected, 1);
  EXPECT_EQ(host.received.Size(), 0u);
  ::close(fd);
}

// Waits until `done` holds, for up to `wait`.
template <class F>
bool Eventually(F done, std::chrono::milliseconds wait = 5s) {
  for (auto t = 0ms; t < wait; t += 5ms) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// Lines the server logged, from its accept and read threads.
struct Lines {
  std::mutex lock;
  std::vector<std::string> lines;
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& l) {
      std::lock_guard g(lock);
      lines.push_back(l);
    };
  }
  bool Has(const std::string& part) {
    std::lock_guard g(lock);
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

sockaddr_in LoopbackPort(int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}

// Out of descriptors, the server keeps the waiting connections queued and takes them
// once descriptors are free again, instead of never accepting anyone any more.
TEST(Transport, AcceptingOutlastsADescriptorShortage) {
  Host host;
  Lines log;
  host.server.log = log.Sink();
  ASSERT_TRUE(host.server.Start(0));
  const int port = host.server.Port();
  constexpr int kWaiting = 3;
  int fds[kWaiting];
  for (int& fd : fds) fd = ::socket(AF_INET, SOCK_STREAM, 0);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  {
    // No descriptor left to accept with: the lowest free number becomes the limit.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    struct Restore {
      rlimit r;
      ~Restore() { ::setrlimit(RLIMIT_NOFILE, &r); }
    } restore{old};
    for (int fd : fds) {
      const sockaddr_in sa = LoopbackPort(port);
      EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa), 0);
    }
    EXPECT_TRUE(Eventually([&] { return log.Has("cannot accept connections for now"); }));
    std::this_thread::sleep_for(300ms);
    // An accept already waiting in the kernel holds the descriptor number it will
    // use, out of the new limit's reach: that one connection may come in.
    EXPECT_LE(host.server.SessionCount(), 1u);
  }
  EXPECT_TRUE(host.server.IsUp());
  EXPECT_EQ(host.stopped, 0);
  for (int i = 0; i < kWaiting; ++i) EXPECT_TRUE(host.connected.Take()) << i;
  EXPECT_TRUE(log.Has("accepting connections again"));
  Client late;
  EXPECT_TRUE(late.Connect(Loopback(), port));
  EXPECT_TRUE(host.connected.Take());
  for (int fd : fds) ::close(fd);
}

// A connection that fails while it is being accepted costs that connection alone: the
// accept loop says so and takes the next one.
TEST(Transport, AcceptingGoesOnPastAConnectionThatFailed) {
  Lines log;
  std::atomic<int> accepted{0};
  Host host;  // stopped first: its accept thread reaches the two above
  host.server.log = log.Sink();
  // The first connection taken is reported failed, as the system reports one whose
  // network went away while it waited.
  host.server.acceptCall = [&](int fd, sockaddr* peer, socklen_t* len) {
    const int got = ::accept4(fd, peer, len, SOCK_CLOEXEC);
    if (got >= 0 && accepted++ == 0) {
      ::close(got);
      errno = ENETUNREACH;
      return -1;
    }
    return got;
  };
  ASSERT_TRUE(host.server.Start(0));
  const int port = host.server.Port();
  Client lost;
  std::atomic<int> lostClosed{0};
  lost.ConnectionClosed.Subscribe([&] { ++lostClosed; });
  ASSERT_TRUE(lost.Connect(Loopback(), port));
  EXPECT_TRUE(Eventually([&] { return lostClosed == 1; }));
  // The failed accept closes the connection before the host writes its line.
  EXPECT_TRUE(Eventually([&] { return log.Has("a connection could not be accepted"); }));
  Client next;
  ASSERT_TRUE(next.Connect(Loopback(), port));
  EXPECT_TRUE(host.connected.Take());
  EXPECT_EQ(host.server.SessionCount(), 1u);
  EXPECT_TRUE(host.server.IsUp());
  EXPECT_EQ(host.stopped, 0);
}

// Past the cap a connection is told why and closed; once one leaves, the next comes in.
TEST(Transport, ConnectionsPastTheCapAreRefused) {
  Host host;
  Lines log;
  host.server.log = log.Sink();
  host.server.maxConnections = 2;
  host.server.refusal = "full";
  ASSERT_TRUE(host.server.Start(0));
  const int port = host.server.Port();
  auto a = std::make_unique<Client>();
  Client b;
  ASSERT_TRUE(a->Connect(Loopback(), port));
  ASSERT_TRUE(b.Connect(Loopback(), port));
  ASSERT_TRUE(host.connected.Take());
  ASSERT_TRUE(host.connected.Take());
  Inbox<std::string> told;
  std::atomic<int> closed{0};
  Client c;
  c.DataReceived.Subscribe([&](const std::string& m) { told.Put(m); });
  c.ConnectionClosed.Subscribe([&] { ++closed; });
  ASSERT_TRUE(c.Connect(Loopback(), port));
  EXPECT_EQ(told.Take(), "full");
  EXPECT_TRUE(Eventually([&] { return closed == 1; }));
  // The host writes its line once the refused socket is drained, which may come after the
  // client has seen it close.
  EXPECT_TRUE(Eventually([&] { return log.Has("refused: 2 connections open"); }));
  EXPECT_EQ(host.server.SessionCount(), 2u);

  a.reset();
  EXPECT_TRUE(Eventually([&] { return host.server.SessionCount() == 1; }));
  Client d;
  ASSERT_TRUE(d.Connect(Loopback(), port));
  EXPECT_TRUE(host.connected.Take());
}

// Unfinished messages of all sessions together stay under the bound: the session whose
// read takes the total past it is closed, and what a closed session held is let go.
TEST(Transport, UnfinishedMessagesHaveATotalBound) {
  Host host;
  host.server.maxHeldBytes = 1u << 20;
  ASSERT_TRUE(host.server.Start(0));
  constexpr int kPeers = 4;
  const std::string chunk(1 << 14, 'x');
  std::vector<int> fds;
  for (int i = 0; i < kPeers; ++i) {
    fds.push_back(RawConnect(host.server.Port()));
    ASSERT_TRUE(host.connected.Take());
  }
  // Each sends 600 KB of one message and no zero byte.
  for (int fd : fds)
    for (int k = 0; k < 600 * 1024 / static_cast<int>(chunk.size()); ++k)
      if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) break;
  EXPECT_TRUE(Eventually([&] { return host.disconnected >= kPeers - 1; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(host.disconnected, kPeers - 1);
  EXPECT_LE(host.server.HeldBytes(), host.server.maxHeldBytes);
  EXPECT_GT(host.server.HeldBytes(), 500u * 1024u);
  for (int fd : fds) ::close(fd);
  EXPECT_TRUE(Eventually([&] { return host.disconnected == kPeers; }));
  EXPECT_EQ(host.server.HeldBytes(), 0u);
}

// The process's resident memory in bytes.
std::size_t Resident() {
  std::ifstream in("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// What sessions held in unfinished messages goes back to the system once they close,
// not only out of the count: a host that a few large messages once swelled stays small.
TEST(Transport, MemoryOfUnfinishedMessagesIsReturnedAfterTheClose) {
  Host host;
  ASSERT_TRUE(host.server.Start(0));
  constexpr int kPeers = 10;
  constexpr std::size_t kHeld = 5u << 20;
  const std::string chunk(1 << 16, 'x');
  std::vector<int> fds;
  const std::size_t before = Resident();
  for (int i = 0; i < kPeers; ++i) {
    fds.push_back(RawConnect(host.server.Port()));
    ASSERT_TRUE(host.connected.Take());
  }
  for (int fd : fds)
    for (std::size_t sent = 0; sent < kHeld;) {
      const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      sent += static_cast<std::size_t>(n);
    }
  ASSERT_TRUE(Eventually([&] { return host.server.HeldBytes() >= kPeers * kHeld; }, 20s));
  const std::size_t swollen = Resident();
  for (int fd : fds) ::close(fd);
  ASSERT_TRUE(Eventually([&] { return host.disconnected == kPeers; }, 10s));
  EXPECT_EQ(host.server.HeldBytes(), 0u);
  const std::size_t after = Resident();
  EXPECT_LT(after, before + 16u * 1024u * 1024u)
      << "resident MB: before " << (before >> 20) << ", holding " << (swollen >> 20) << ", after " << (after >> 20);
}

// A session narrowed to small messages is closed by a longer one; several frames sent
// in one call arrive whole and in order, long ones included.
TEST(Transport, FrameLimitsAndBatchedSends) {
  Host host;
  ASSERT_TRUE(host.server.Start(0));
  Inbox<std::string> got;
  Client client;
  client.DataReceived.Subscribe([&](const std::string& m) { got.Put(m); });
  ASSERT_TRUE(client.Connect(Loopback(), host.server.Port()));
  const std::shared_ptr<ClientData> session = *host.connected.Take();
  const std::string big(3u << 20, 'b');
  const std::string_view frames[] = {"one", big, "", "two", big};
  ASSERT_TRUE(host.server.SendData(std::span<const std::string_view>(frames), *session));
  for (std::string_view expected : frames) {
    const std::optional<std::string> m = got.Take(10s);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, expected);
  }
  const std::string_view bad[] = {"fine", std::string_view("zero\0inside", 11)};
  EXPECT_FALSE(host.server.SendData(std::span<const std::string_view>(bad), *session));

  session->LimitFrames(1000);
  ASSERT_TRUE(client.SendData(std::string(999, 'a')));
  EXPECT_EQ(host.received.Take(), std::string(999, 'a'));
  ASSERT_TRUE(client.SendData(std::string(1000, 'a')));
  EXPECT_TRUE(Eventually([&] { return host.disconnected == 1; }));
  EXPECT_EQ(host.received.Size(), 0u);
}

}  // namespace
}  // namespace Kelvarin::Net
