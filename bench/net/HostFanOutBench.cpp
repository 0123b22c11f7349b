// The LAN host's fan-out on loopback: 8 devices in one party under way, each relaying
// in-game commands that every member gets back. Reported per run: the time from a
// device's send to each member's receipt (median and 99th percentile, microseconds),
// and messages lost or out of order per sender (both must stay 0). The second case adds
// a ninth member who stops reading: the send time-out closes him and the others' figures
// must not move. Each run sends a fixed number of messages and gives up after 30 s.
#include <benchmark/benchmark.h>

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
#include "net/VDNServer.h"

namespace {

using namespace Kelvarin;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDevices = 8;
constexpr int kPerSender = 300;

Utils::IPv4Address Loopback() {
  Utils::IPv4Address a;
  a.bytes = {127, 0, 0, 1};
  return a;
}

long long Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Member {
  explicit Member(int index) : index(index), last(kDevices, -1) {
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
      latencies.push_back(static_cast<double>(at - t) / 1000.0);
      if (s >= 0 && s < kDevices) {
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
    for (int i = 0; i < 500; ++i) {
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
  std::atomic<bool> stall{false};
};

void FanOut(benchmark::State& state, bool withStalled) {
  for (auto _ : state) {
    Net::VDNServer host([] { return std::vector<Utils::InterfaceInfo>{{Utils::InterfaceTypeEnum::Ethernet, Loopback()}}; });
    host.sendTimeout = 1s;
    host.Start(0);
    const int total = kDevices + (withStalled ? 1 : 0);
    std::vector<std::unique_ptr<Member>> members;
    for (int i = 0; i < total; ++i) {
      members.push_back(std::make_unique<Member>(i));
      members.back()->client.Connect(Loopback(), host.Port());
      std::string hello = "{'cmd':'C01','id':0,'name':'d";
      hello += std::to_string(i);
      hello += "','deviceId':'d";
      hello += std::to_string(i);
      hello += "'}";
      members.back()->client.SendData(hello);
    }
    members[0]->client.SendData(
        "{'cmd':'C02','party':{'id':'x','mode':2,'numHumans':" + std::to_string(total) +
        ",'players':[{'id':0,'deviceId':'t','name':'t','control':0,'status':0,'civilization':0,'abilities':[]}],"
        "'creator':{'id':0,'deviceId':'t'}}}");
    members[0]->WaitFor("'C02'");
    std::string id;
    {
      std::lock_guard g(members[0]->lock);
      for (const auto& m : members[0]->others) {
        const auto at = m.find("'party':{'id':'");
        if (at != std::string::npos) id = m.substr(at + 15, 36);
      }
    }
    for (int i = 1; i < total; ++i) {
      members[static_cast<std::size_t>(i)]->client.SendData("{'cmd':'C04','party':'" + id + "'}");
      members[static_cast<std::size_t>(i)]->WaitFor("'joined':'True'");
    }
    members[0]->client.SendData("{'cmd':'C07'}");
    members[0]->client.SendData("{'cmd':'C08','party':'R0FNRQ=='}");
    for (int i = 1; i < total; ++i) members[static_cast<std::size_t>(i)]->WaitFor("'S02'");
    if (withStalled) {
      // Fill the stalled member's buffers first: several MB that he never reads.
      members.back()->stall = true;
      const std::string body(64 * 1024, 'x');
      for (int k = 0; k < 100; ++k) members[0]->client.SendData("{'cmd':'C28','b':'" + body + "'}");
      // The others read the filler before the timed part, so only the stalled member
      // is behind when it starts.
      for (int i = 1; i < kDevices; ++i)
        for (int w = 0; w < 5000 && members[static_cast<std::size_t>(i)]->filler < 100; ++w) std::this_thread::sleep_for(1ms);
    }

    std::vector<std::thread> senders;
    for (int s = 0; s < kDevices; ++s) {
      senders.emplace_back([&, s] {
        for (int n = 0; n < kPerSender; ++n) {
          members[static_cast<std::size_t>(s)]->client.SendData(
              "{'cmd':'C25','s':" + std::to_string(s) + ",'n':" + std::to_string(n) + ",'t':" + std::to_string(Now()) + "}");
          std::this_thread::sleep_for(200us);
        }
      });
    }
    for (auto& t : senders) t.join();
    const long expected = static_cast<long>(kDevices) * kPerSender;
    const auto deadline = Clock::now() + 30s;
    for (int i = 0; i < kDevices; ++i) {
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
    long lost = 0, reordered = 0;
    for (int i = 0; i < kDevices; ++i) {
      Member& m = *members[static_cast<std::size_t>(i)];
      std::lock_guard g(m.lock);
      all.insert(all.end(), m.latencies.begin(), m.latencies.end());
      lost += expected - m.received;
      reordered += m.reordered;
    }
    std::sort(all.begin(), all.end());
    auto at = [&](double q) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]; };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["reordered"] = static_cast<double>(reordered);
    if (withStalled) {
      bool closed = false;
      for (int i = 0; i < 400 && !closed; ++i) {
        closed = host.RegisteredCount() == static_cast<std::size_t>(kDevices);
        if (!closed) std::this_thread::sleep_for(10ms);
      }
      state.counters["stalled_closed"] = closed ? 1 : 0;
      members.back()->stall = false;
    }
    host.Stop();
  }
}

void BM_HostFanOut(benchmark::State& state) { FanOut(state, false); }
void BM_HostFanOutWithStalledMember(benchmark::State& state) { FanOut(state, true); }

BENCHMARK(BM_HostFanOut)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostFanOutWithStalledMember)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
