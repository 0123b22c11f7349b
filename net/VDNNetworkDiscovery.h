#pragma once
// LAN discovery: a hosting device announces itself by UDP broadcast; a joining device
// listens and is told the address of the first host it hears, on the main thread.
//
// The announcement is a text beginning with "VDN2 Server"; anything else heard on the
// port is ignored. The listener takes IPv6 and IPv4 alike, and reports an IPv4-mapped
// sender as the plain IPv4 address the game connects to.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "model/services/Utils.h"
#include "net/Event.h"

namespace Kelvarin::Net {

class VDNNetworkDiscovery {
 public:
  static constexpr std::string_view kPrefix = "VDN2 Server";
  static constexpr int kPort = 42496;

  VDNNetworkDiscovery();
  ~VDNNetworkDiscovery();
  VDNNetworkDiscovery(const VDNNetworkDiscovery&) = delete;
  VDNNetworkDiscovery& operator=(const VDNNetworkDiscovery&) = delete;

  // Restarts in the given role: announcing (true) or listening (false). False when the
  // socket cannot be opened.
  bool StartDiscovery(bool asServer);
  // Drops the subscribers, stops whatever runs, then waits `stopWait` on the caller's
  // thread (the platform's service took that long to let its port go).
  void Stop();
  bool IsRunning() const;

  // Where announcements go and how often; tests on loopback, where nothing broadcasts,
  // send to 127.0.0.1. Set before StartDiscovery.
  Utils::IPv4Address destination{{255, 255, 255, 255}};
  int port = kPort;  // 0 when listening: a free port, then BoundPort()
  std::chrono::milliseconds interval{1000};
  std::string payload = "VDN2 Server";
  std::chrono::milliseconds stopWait{500};
  int BoundPort() const { return boundPort_.load(); }
  // Told, from the announcing thread, when announcements stop going out (once, until
  // they go out again): a device without a route for them would otherwise announce
  // nothing without a word. The developer log unless a test sets another.
  std::function<void(const std::string&)> log;

  // The host's address, on the main thread; at most once per StartDiscovery(false).
  Event<const Utils::IPv4Address&> DataReceived;

  // How work reaches the main thread; the dispatcher's queue unless a test sets another.
  void SetMainThreadPost(std::function<void(std::function<void()>)> post);

  // One datagram heard while listening, on the main thread.
  void OnReceivedBroadcast(const Utils::IPAddress& from, std::string_view data);

 private:
  void StopService();
  void Announce(int fd);
  void Listen(int fd);

  std::function<void(std::function<void()>)> post_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::mutex lock_;  // guards the thread while it starts and stops
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int> boundPort_{0};
  bool listening_ = false;  // main thread: a report is still awaited
};

}  // namespace Kelvarin::Net
