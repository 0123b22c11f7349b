/*
 * Seats a set of clients in one party on a host and measures the messages that come back to them.
 * SeatParty comes first; from then on each Member's handler sorts what arrives into timed
 * commands, filler and the rest, and the seating steps find their replies in the rest. The text to
 * send comes from RelayedCommand, and Collect waits for the receipts and turns them into figures.
 * Handler and bench threads share each Member's counters and lists, so its lock guards them,
 * except for the atomics.
 */
#pragma once

// What the host benches share: devices on loopback that register, seat themselves in
// one party under way, and time the relayed in-game commands ("C25" with the sender, its
// sequence number and the send time) that come back to them.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Transport.h"

namespace Kelvarin::Bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline Utils::IPv4Address Loopback() {
  Utils::IPv4Address a;
  a.bytes = {127, 0, 0, 1};
  return a;
}

inline long long Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Member {
  Member(int index, int devices) : index(index), last(static_cast<std::size_t>(devices), -1) {
    // The handler keeps `this`, so a Member must stay at its address; Members holds pointers so
    // that the vector can grow.
    client.DataReceived.Subscribe([this](const std::string& m) { OnMessage(m); });
  }
  void OnMessage(const std::string& m) {
    if (stall) {
      while (stall) std::this_thread::sleep_for(10ms);
      return;
    }
    int s = 0, n = 0;
    long long t = 0;
    if (std::sscanf(m.c_str(), "{\"cmd\":\"C25\",\"s\":%d,\"n\":%d,\"t\":%lld}", &s, &n, &t) == 3) {
      const long long at = Now();
      std::lock_guard g(lock);
      if (n >= 0) latencies.push_back(static_cast<double>(at - t) / 1000.0);
      if (s >= 0 && static_cast<std::size_t>(s) < last.size()) {
        // Numbers from one sender must rise: 0, 2, 1 counts one reordered, at the 1. A gap or a
        // repeat of the last number differ: the gap is not counted here, the repeat is.
        if (n <= last[static_cast<std::size_t>(s)]) ++reordered;
        last[static_cast<std::size_t>(s)] = n;
      }
      ++received;
    } else if (m.starts_with("{\"cmd\":\"C28\"")) {
      ++filler;
    } else {
      std::lock_guard g(lock);
      others.push_back(m);
    }
  }
  bool WaitFor(const char* code) {
    // Gives up after at least 5 s (2500 waits of 2 ms). Messages stay in `others`, so one that
    // came before the call also counts.
    for (int i = 0; i < 2500; ++i) {
      {
        std::lock_guard g(lock);
        for (const auto& m : others)
          if (m.find(code) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  int index;
  Net::Client client;
  std::mutex lock;
  std::vector<double> latencies;
  std::vector<int> last;
  std::vector<std::string> others;
  long received = 0;
  std::atomic<int> filler{0};
  long reordered = 0;
  // A member who stops reading: his messages wait unread in the socket.
  std::atomic<bool> stall{false};
};

using Members = std::vector<std::unique_ptr<Member>>;

// `devices` members connected to the host at `port`, registered, in one party that the
// first created and started.
inline Members SeatParty(int devices, int port) {
  Members members;
  for (int i = 0; i < devices; ++i) {
    members.push_back(std::make_unique<Member>(i, devices));
    members.back()->client.Connect(Loopback(), port);
    const std::string n = std::to_string(i);
    members.back()->client.SendData("{'cmd':'C01','id':0,'name':'d" + n + "','deviceId':'d" + n + "'}");
  }
  members[0]->client.SendData(
      "{'cmd':'C02','party':{'id':'x','mode':2,'numHumans':" + std::to_string(devices) +
      ",'players':[{'id':0,'deviceId':'t','name':'t','control':0,'status':0,'civilization':0,'abilities':[]}],"
      "'creator':{'id':0,'deviceId':'t'}}}");
  members[0]->WaitFor("'C02'");
  std::string id;
  {
    std::lock_guard g(members[0]->lock);
    for (const auto& m : members[0]->others) {
      const auto at = m.find("'party':{'id':'");
      // The searched text is 15 characters long, so the id starts right after it; the last
      // matching message wins.
      if (at != std::string::npos) id = m.substr(at + 15, 36);
    }
  }
  for (int i = 1; i < devices; ++i) {
    members[static_cast<std::size_t>(i)]->client.SendData("{'cmd':'C04','party':'" + id + "'}");
    members[static_cast<std::size_t>(i)]->WaitFor("'joined':'True'");
  }
  members[0]->client.SendData("{'cmd':'C07'}");
  members[0]->client.SendData("{'cmd':'C08','party':'R0FNRQ=='}");
  for (int i = 1; i < devices; ++i) members[static_cast<std::size_t>(i)]->WaitFor("'S02'");
  return members;
}

inline std::string RelayedCommand(int sender, int n) {
  // The time is taken as the text is built, so the send call itself is part of the latency.
  return "{'cmd':'C25','s':" + std::to_string(sender) + ",'n':" + std::to_string(n) + ",'t':" + std::to_string(Now()) + "}";
}

struct Figures {
  double p50Us = 0, p99Us = 0;
  long lost = 0, reordered = 0;
};

// Waits (until `within` has passed) for the first `count` members to receive `expected`
// relayed commands each, then reads their figures.
inline Figures Collect(Members& members, int count, long expected, std::chrono::seconds within) {
  // One deadline serves all members together, not one each.
  const auto deadline = Clock::now() + within;
  for (int i = 0; i < count; ++i) {
    Member& m = *members[static_cast<std::size_t>(i)];
    for (;;) {
      {
        std::lock_guard g(m.lock);
        if (m.received >= expected) break;
      }
      if (Clock::now() > deadline) break;
      std::this_thread::sleep_for(1ms);
    }
  }
  std::vector<double> all;
  Figures f;
  for (int i = 0; i < count; ++i) {
    Member& m = *members[static_cast<std::size_t>(i)];
    std::lock_guard g(m.lock);
    all.insert(all.end(), m.latencies.begin(), m.latencies.end());
    f.lost += expected - m.received;
    f.reordered += m.reordered;
  }
  std::sort(all.begin(), all.end());
  // Rounds the rank down: with 19200 latencies, 0.99 * 19199 gives index 19007.
  auto at = [&](double q) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]; };
  f.p50Us = at(0.5);
  f.p99Us = at(0.99);
  return f;
}

}  // namespace Kelvarin::Bench
