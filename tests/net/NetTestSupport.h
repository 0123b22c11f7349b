/*
 * A mutex-guarded queue hands values from the threads that raise events to the test that waits for
 * them, and two helpers build 127.0.0.x addresses and an interface list.
 */
#pragma once
// Waiting for what another thread raised, with a time-out so a fault fails the test
// instead of hanging it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/services/Utils.h"
#include "model/enums/InterfaceEnums.h"

namespace Kelvarin::Net::Testing {

template <class T>
class Inbox {
 public:
  void Put(T value) {
    std::lock_guard g(lock_);
    items_.push_back(std::move(value));
    changed_.notify_all();
  }
  std::optional<T> Take(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    std::unique_lock g(lock_);
    // The predicate is checked before sleeping and after each wake, so an earlier Put is not
    // missed and a spurious wake never reaches front() on an empty queue.
    if (!changed_.wait_for(g, wait, [&] { return !items_.empty(); })) return std::nullopt;
    T v = std::move(items_.front());
    items_.pop_front();
    return v;
  }
  // Only a snapshot: another thread may Put as soon as the lock is released.
  std::size_t Size() {
    std::lock_guard g(lock_);
    return items_.size();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<T> items_;
};

inline Utils::IPv4Address Loopback(int last = 1) {
  Utils::IPv4Address a;
  a.bytes = {127, 0, 0, static_cast<std::uint8_t>(last)};
  return a;
}

inline std::vector<Utils::InterfaceInfo> LoopbackOnly() {
  return {Utils::InterfaceInfo{Utils::InterfaceTypeEnum::Ethernet, Loopback()}};
}

}  // namespace Kelvarin::Net::Testing
