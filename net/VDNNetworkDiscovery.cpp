/*
 * Runs one worker thread per role: the announcer sends the payload at each interval, while the
 * listener receives datagrams and posts them to the main thread. There the first one with the
 * right prefix is raised as an IPv4 address, and the service then stops itself. The worker owns
 * its socket and ends when it sees stopping_, so every stop sets that flag and then joins. The
 * worker reads the public settings without a lock, so they must stay unchanged while it runs.
 */
#include "net/VDNNetworkDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/services/DevLog.h"
#include "model/services/MainThreadDispatcher.h"

namespace Kelvarin::Net {

namespace {

// An announcement is a short text; a longer datagram is nobody's announcement.
constexpr std::size_t kMaxDatagram = 1024;
constexpr int kPollMs = 50;

// Returns a bound socket the caller must close, or -1. A failed IPv6 bind also falls through to
// IPv4. The reuse options are set before bind, as they have no effect on a bind already made.
int OpenListener(int port) {
  // Dual-stack first, so both families are heard; IPv4 alone where IPv6 is off.
  int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int one = 1, zero = 0;
  if (fd >= 0) {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = in6addr_any;
    sa.sin6_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return fd;
    ::close(fd);
  }
  fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Asks the kernel for the port, since binding to port 0 makes it pick a free one. 0 means the
// query failed.
int LocalPort(int fd) {
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  if (sa.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&sa)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&sa)->sin_port);
}

}  // namespace

VDNNetworkDiscovery::VDNNetworkDiscovery()
    : log([](const std::string& line) { Game::DevLog(line, Engine::LogLevel::Warning); }),
      post_([](std::function<void()> action) { Utils::MainThreadDispatcher::Enqueue(std::move(action)); }) {}

VDNNetworkDiscovery::~VDNNetworkDiscovery() {
  // Actions already posted can outlive this object; they hold only a weak reference to alive_ and
  // do nothing once it is gone.
  DataReceived.Reset();
  StopService();
}

// The post must not run its action inline: a match calls Stop, and the listening thread would then
// join itself.
void VDNNetworkDiscovery::SetMainThreadPost(std::function<void(std::function<void()>)> post) {
  post_ = std::move(post);
}

bool VDNNetworkDiscovery::StartDiscovery(bool asServer) {
  StopService();
  int fd;
  if (asServer) {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Without SO_BROADCAST the kernel refuses sends to a broadcast address.
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  } else {
    fd = OpenListener(port);
  }
  if (fd < 0) return false;
  boundPort_ = asServer ? port : LocalPort(fd);
  listening_ = !asServer;
  // Cleared only after the old worker was joined and before the new one starts; otherwise the old
  // could run on or the new end at once.
  stopping_ = false;
  running_ = true;
  std::lock_guard g(lock_);
  thread_ = std::thread([this, fd, asServer] {
    if (asServer) {
      Announce(fd);
    } else {
      Listen(fd);
    }
    ::close(fd);
  });
  return true;
}

void VDNNetworkDiscovery::Announce(int fd) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  std::memcpy(&sa.sin_addr, destination.bytes.data(), 4);
  char to[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &sa.sin_addr, to, sizeof to);
  const std::string where = std::string(to) + ":" + std::to_string(port);
  auto tell = [&](const std::string& line) {
    if (log) log(line);
  };
  bool failing = false;
  while (!stopping_) {
    const ssize_t sent =
        ::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (sent < 0 && !failing) {
      tell("LAN announcements to " + where + " cannot be sent (" + std::strerror(errno) +
           "): other devices will not find this game; they can join by its address");
      failing = true;
    } else if (sent >= 0 && failing) {
      tell("LAN announcements to " + where + " go out again");
      failing = false;
    }
    // Sleeps in short slices so a stop is noticed soon. An interval of 120 ms becomes sleeps of
    // 50, 50 and 20.
    for (auto waited = std::chrono::milliseconds(0); waited < interval && !stopping_;
         waited += std::chrono::milliseconds(kPollMs)) {
      std::this_thread::sleep_for(std::min(interval - waited, std::chrono::milliseconds(kPollMs)));
    }
  }
}

void VDNNetworkDiscovery::Listen(int fd) {
  // The spare byte exposes oversized datagrams: 1024 bytes are accepted, while anything longer is
  // truncated to 1025 and dropped below.
  std::string buf(kMaxDatagram + 1, '\0');
  while (!stopping_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    sockaddr_storage from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0 || static_cast<std::size_t>(n) > kMaxDatagram) continue;
    Utils::IPAddress address;
    if (from.ss_family == AF_INET6) {
      std::array<std::uint8_t, 16> bytes{};
      std::memcpy(bytes.data(), &reinterpret_cast<sockaddr_in6*>(&from)->sin6_addr, 16);
      address = Utils::IPAddress::FromIPv6(bytes);
    } else if (from.ss_family == AF_INET) {
      Utils::IPv4Address v4;
      std::memcpy(v4.bytes.data(), &reinterpret_cast<sockaddr_in*>(&from)->sin_addr, 4);
      address = Utils::IPAddress::FromIPv4(v4);
    } else {
      continue;
    }
    std::weak_ptr<int> alive = alive_;
    // The data is copied because the next receive overwrites buf.
    post_([this, alive, address, data = std::string(buf.data(), static_cast<std::size_t>(n))] {
      if (alive.lock()) OnReceivedBroadcast(address, data);
    });
  }
}

void VDNNetworkDiscovery::OnReceivedBroadcast(const Utils::IPAddress& from, std::string_view data) {
  // Several datagrams may be queued before the first is handled; clearing listening_ makes the
  // rest fall out here.
  if (!listening_ || !data.starts_with(kPrefix)) return;
  listening_ = false;
  // Raised before Stop, which drops the subscribers.
  DataReceived.Raise(Utils::Utils::MapToIPv4(from));
  Stop();
}

void VDNNetworkDiscovery::StopService() {
  stopping_ = true;
  std::thread t;
  {
    std::lock_guard g(lock_);
    // Taking the thread out under the lock lets the join run without it, and only one of two
    // concurrent callers gets a joinable thread.
    t.swap(thread_);
  }
  if (t.joinable()) t.join();
  running_ = false;
}

void VDNNetworkDiscovery::Stop() {
  DataReceived.Reset();
  listening_ = false;
  StopService();
  std::this_thread::sleep_for(stopWait);
}

bool VDNNetworkDiscovery::IsRunning() const { return running_; }

}  // namespace Kelvarin::Net
