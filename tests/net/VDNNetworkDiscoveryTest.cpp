#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/NetworkSession.h"
#include "net/VDNClient.h"
#include "net/VDNNetworkDiscovery.h"
#include "net/VDNServer.h"
#include "tests/net/NetTestSupport.h"

namespace Kelvarin::Net {
namespace {

using namespace std::chrono_literals;
using Testing::Inbox;
using Testing::Loopback;

// A listener whose main-thread work the test runs itself.
struct Listener {
  Listener() {
    discovery.port = 0;
    discovery.stopWait = 0ms;
    discovery.SetMainThreadPost([this](std::function<void()> f) { posted.Put(std::move(f)); });
    discovery.DataReceived.Subscribe([this](const Utils::IPv4Address& a) { heard.push_back(a.ToString()); });
    EXPECT_TRUE(discovery.StartDiscovery(false));
  }
  // Runs what the listening thread posted, for a while.
  void RunMainThread(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
      if (auto f = posted.Take(10ms)) (*f)();
  }
  Inbox<std::function<void()>> posted;
  std::vector<std::string> heard;
  VDNNetworkDiscovery discovery;  // last: its thread posts into the members above
};

void SendDatagram(int port, const std::string& text) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  ::close(fd);
}

TEST(VDNNetworkDiscovery, FindsTheFirstHostOnly) {
  Listener l;
  ASSERT_NE(l.discovery.BoundPort(), 0);
  // Other traffic on the port is ignored and the listening goes on.
  SendDatagram(l.discovery.BoundPort(), "VDN1 Server");
  SendDatagram(l.discovery.BoundPort(), "");
  SendDatagram(l.discovery.BoundPort(), std::string(4000, 'V'));
  l.RunMainThread(100ms);
  EXPECT_TRUE(l.heard.empty());
  EXPECT_TRUE(l.discovery.IsRunning());

  // Two hosts announce: the first one heard is reported, once, as plain IPv4.
  VDNNetworkDiscovery hosts[2];
  for (VDNNetworkDiscovery& h : hosts) {
    h.destination = Loopback();
    h.port = l.discovery.BoundPort();
    h.interval = 20ms;
    h.stopWait = 0ms;
    h.payload = "VDN2 Server on the lan";
    ASSERT_TRUE(h.StartDiscovery(true));
    EXPECT_TRUE(h.IsRunning());
  }
  l.RunMainThread(300ms);
  EXPECT_EQ(l.heard, std::vector<std::string>{"127.0.0.1"});
  EXPECT_FALSE(l.discovery.IsRunning());

  // The old subscriber was dropped: a new listening reports nothing to it.
  ASSERT_TRUE(l.discovery.StartDiscovery(false));
  for (VDNNetworkDiscovery& h : hosts) {
    h.port = l.discovery.BoundPort();
    ASSERT_TRUE(h.StartDiscovery(true));
  }
  l.RunMainThread(200ms);
  EXPECT_EQ(l.heard.size(), 1u);
  EXPECT_EQ(l.discovery.DataReceived.SubscriberCount(), 0u);
}

TEST(VDNNetworkDiscovery, MappedAddressesAreReportedAsIPv4) {
  Listener l;
  std::array<std::uint8_t, 16> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 168, 1, 20};
  l.discovery.OnReceivedBroadcast(Utils::IPAddress::FromIPv6(mapped), "VDN2 Server");
  EXPECT_EQ(l.heard, std::vector<std::string>{"192.168.1.20"});
}

// Other devices must not find a host that has gone: the game's leaving the network
// ends this device's announcement together with its host.
TEST(VDNNetworkDiscovery, ClosingTheNetworkEndsTheHostsAnnouncement) {
  Listener l;
  const int port = l.discovery.BoundPort();
  ASSERT_NE(port, 0);
  VDNServer host(Testing::LoopbackOnly);
  ASSERT_TRUE(host.Start(0));
  VDNNetworkDiscovery announcer;
  announcer.destination = Loopback();
  announcer.port = port;
  announcer.interval = 20ms;
  announcer.stopWait = 0ms;
  ASSERT_TRUE(announcer.StartDiscovery(true));
  VDNClient client;
  NetworkSession session(client, &host, &announcer);
  l.RunMainThread(300ms);
  ASSERT_EQ(l.heard, std::vector<std::string>{"127.0.0.1"});

  session.CloseNetwork();
  EXPECT_FALSE(host.IsStarted());
  EXPECT_FALSE(announcer.IsRunning());
  // Listening again on the same port hears nobody.
  l.discovery.port = port;
  l.discovery.DataReceived.Subscribe([&](const Utils::IPv4Address& a) { l.heard.push_back(a.ToString()); });
  ASSERT_TRUE(l.discovery.StartDiscovery(false));
  l.RunMainThread(300ms);
  EXPECT_EQ(l.heard.size(), 1u);
  EXPECT_TRUE(l.discovery.IsRunning());
}

TEST(VDNNetworkDiscovery, StopWaitsEvenWhenIdle) {
  VDNNetworkDiscovery d;
  d.stopWait = 100ms;
  const auto start = std::chrono::steady_clock::now();
  d.Stop();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_FALSE(d.IsRunning());
}

}  // namespace
}  // namespace Kelvarin::Net

namespace Kelvarin::Net {
namespace {

// An announcement that cannot be sent is told once, not once a second, and not lost
// without a word.
TEST(VDNNetworkDiscoveryAnnounce, AFailedSendIsLoggedOnce) {
  VDNNetworkDiscovery discovery;
  discovery.stopWait = std::chrono::milliseconds(0);
  discovery.interval = std::chrono::milliseconds(10);
  discovery.destination = Testing::Loopback();
  discovery.port = 9;
  // Larger than any datagram: every send fails.
  discovery.payload = "VDN2 Server" + std::string(70000, 'x');
  std::mutex lock;
  std::vector<std::string> lines;
  discovery.log = [&](const std::string& line) {
    std::lock_guard g(lock);
    lines.push_back(line);
  };
  ASSERT_TRUE(discovery.StartDiscovery(true));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  discovery.Stop();
  std::lock_guard g(lock);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("LAN announcements to 127.0.0.1:9 cannot be sent"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace Kelvarin::Net
