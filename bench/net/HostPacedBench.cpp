// The LAN host as a game loads it: a party under way whose members each send 50 in-game
// commands a second, which every member (the sender included) gets back. The host runs
// in a process of its own so that its CPU time can be told apart from the devices'.
// Reported per run: the time from a device's send to each member's receipt (median and
// 99th percentile, microseconds), the host's CPU time as a share of one core, and
// messages lost or out of order (both must stay 0).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/Transport.h"
#include "bench/net/PartyMembers.h"
#include "net/VDNServer.h"
#include "model/enums/InterfaceEnums.h"

namespace {

using namespace Kelvarin;
using Clock = Bench::Clock;
using namespace std::chrono_literals;

constexpr int kPerSecond = 50;
constexpr auto kRunFor = 4s;

// The host in a child process; its port comes back through a pipe, and closing the
// other pipe ends it.
struct HostProcess {
  HostProcess() {
    int portPipe[2], stopPipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(portPipe[0]);
      ::close(stopPipe[1]);
      {
        Net::VDNServer host([] { return std::vector<Utils::InterfaceInfo>{{Utils::InterfaceTypeEnum::Ethernet, Bench::Loopback()}}; });
        host.sendTimeout = 2s;
        int p = host.Start(0) ? host.Port() : 0;
        if (::write(portPipe[1], &p, sizeof p) != sizeof p) ::_exit(1);
        char c;
        while (::read(stopPipe[0], &c, 1) > 0) {
        }
        host.Stop();
      }
      ::_exit(0);
    }
    ::close(portPipe[1]);
    ::close(stopPipe[0]);
    stop = stopPipe[1];
    if (::read(portPipe[0], &port, sizeof port) != sizeof port) port = 0;
    ::close(portPipe[0]);
  }
  ~HostProcess() {
    if (stop >= 0) ::close(stop);
    if (pid > 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  }
  // The host's CPU time so far, in seconds.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(all.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::stoull(f);
      if (i == 15) stime = std::stoull(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  pid_t pid = -1;
  int stop = -1;
  int port = 0;
};

void Paced(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HostProcess host;
    if (host.port == 0) {
      state.SkipWithError("the host did not start");
      return;
    }
    Bench::Members members = Bench::SeatParty(devices, host.port);

    const double cpuBefore = host.CpuSeconds();
    const auto began = Clock::now();
    std::atomic<long> sent{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < devices; ++s) {
      senders.emplace_back([&, s] {
        // Spread over the first period so the devices do not all send at once.
        auto next = began + std::chrono::microseconds(1'000'000 / kPerSecond * s / devices);
        for (int n = 0; Clock::now() - began < kRunFor; ++n) {
          std::this_thread::sleep_until(next);
          next += std::chrono::microseconds(1'000'000 / kPerSecond);
          members[static_cast<std::size_t>(s)]->client.SendData(Bench::RelayedCommand(s, n));
          ++sent;
        }
      });
    }
    for (auto& t : senders) t.join();
    const Bench::Figures f = Bench::Collect(members, devices, sent.load(), 10s);
    const double wall = std::chrono::duration<double>(Clock::now() - began).count();
    const double cpu = host.CpuSeconds() - cpuBefore;
    state.counters["p50_us"] = f.p50Us;
    state.counters["p99_us"] = f.p99Us;
    state.counters["host_cpu_pct"] = 100.0 * cpu / wall;
    state.counters["lost"] = static_cast<double>(f.lost);
    state.counters["reordered"] = static_cast<double>(f.reordered);
    for (auto& m : members) m->client.Disconnect();
  }
}

BENCHMARK(Paced)->Name("BM_HostPaced50PerSecond")->Arg(8)->Arg(32)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
