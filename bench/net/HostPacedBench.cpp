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
#include "net/VDNServer.h"

namespace {

using namespace Kelvarin;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kPerSecond = 50;
constexpr auto kRunFor = 4s;

Utils::IPv4Address Loopback() {
  Utils::IPv4Address a;
  a.bytes = {127, 0, 0, 1};
  return a;
}

long long Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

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
        Net::VDNServer host([] { return std::vector<Utils::InterfaceInfo>{{Utils::InterfaceTypeEnum::Ethernet, Loopback()}}; });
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

struct Member {
  Member(int index, int devices) : index(index), last(static_cast<std::size_t>(devices), -1) {
    client.DataReceived.Subscribe([this](const std::string& m) { OnMessage(m); });
  }
  void OnMessage(const std::string& m) {
    int s = 0, n = 0;
    long long t = 0;
    if (std::sscanf(m.c_str(), "{\"cmd\":\"C25\",\"s\":%d,\"n\":%d,\"t\":%lld}", &s, &n, &t) == 3) {
      const long long at = Now();
      std::lock_guard g(lock);
      if (n >= 0) latencies.push_back(static_cast<double>(at - t) / 1000.0);
      if (s >= 0 && static_cast<std::size_t>(s) < last.size()) {
        if (n <= last[static_cast<std::size_t>(s)]) ++reordered;
        last[static_cast<std::size_t>(s)] = n;
      }
      ++received;
    } else {
      std::lock_guard g(lock);
      others.push_back(m);
    }
  }
  bool WaitFor(const char* code) {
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
  long reordered = 0;
};

void Paced(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HostProcess host;
    if (host.port == 0) {
      state.SkipWithError("the host did not start");
      return;
    }
    std::vector<std::unique_ptr<Member>> members;
    for (int i = 0; i < devices; ++i) {
      members.push_back(std::make_unique<Member>(i, devices));
      members.back()->client.Connect(Loopback(), host.port);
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
          members[static_cast<std::size_t>(s)]->client.SendData(
              "{'cmd':'C25','s':" + std::to_string(s) + ",'n':" + std::to_string(n) + ",'t':" + std::to_string(Now()) + "}");
          ++sent;
        }
      });
    }
    for (auto& t : senders) t.join();
    const long expected = sent.load();
    const auto deadline = Clock::now() + 10s;
    for (int i = 0; i < devices; ++i) {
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
    const double wall = std::chrono::duration<double>(Clock::now() - began).count();
    const double cpu = host.CpuSeconds() - cpuBefore;
    std::vector<double> all;
    long lost = 0, reordered = 0;
    for (int i = 0; i < devices; ++i) {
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
    state.counters["host_cpu_pct"] = 100.0 * cpu / wall;
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["reordered"] = static_cast<double>(reordered);
    for (auto& m : members) m->client.Disconnect();
  }
}

BENCHMARK(Paced)->Name("BM_HostPaced50PerSecond")->Arg(8)->Arg(32)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
