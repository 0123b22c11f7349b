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
#include "bench/net/PartyMembers.h"
#include "net/VDNServer.h"
#include "model/enums/InterfaceEnums.h"

namespace {

using namespace Kelvarin;
using namespace std::chrono_literals;

constexpr int kDevices = 8;
constexpr int kPerSender = 300;

void FanOut(benchmark::State& state, bool withStalled) {
  for (auto _ : state) {
    Net::VDNServer host([] { return std::vector<Utils::InterfaceInfo>{{Utils::InterfaceTypeEnum::Ethernet, Bench::Loopback()}}; });
    host.sendTimeout = 1s;
    host.Start(0);
    const int total = kDevices + (withStalled ? 1 : 0);
    Bench::Members members = Bench::SeatParty(total, host.Port());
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
          members[static_cast<std::size_t>(s)]->client.SendData(Bench::RelayedCommand(s, n));
          std::this_thread::sleep_for(200us);
        }
      });
    }
    for (auto& t : senders) t.join();
    const Bench::Figures f = Bench::Collect(members, kDevices, static_cast<long>(kDevices) * kPerSender, 30s);
    state.counters["p50_us"] = f.p50Us;
    state.counters["p99_us"] = f.p99Us;
    state.counters["lost"] = static_cast<double>(f.lost);
    state.counters["reordered"] = static_cast<double>(f.reordered);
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
