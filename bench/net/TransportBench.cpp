// One loopback connection: how many messages per second go through it, and how long a
// message takes from the send call to the receiving side's event.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "net/Transport.h"
#include "model/enums/InterfaceEnums.h"

namespace {

using namespace Kelvarin;
using Clock = std::chrono::steady_clock;

Utils::IPv4Address Loopback() {
  Utils::IPv4Address a;
  a.bytes = {127, 0, 0, 1};
  return a;
}

struct Link {
  Link() : server([] { return std::vector<Utils::InterfaceInfo>{{Utils::InterfaceTypeEnum::Ethernet, Loopback()}}; }) {
    server.DataReceived.Subscribe([this](const std::string&, const std::shared_ptr<Net::ClientData>&) {
      std::lock_guard g(lock);
      ++received;
      arrived.notify_all();
    });
    server.Start(0);
    client.Connect(Loopback(), server.Port());
  }
  void WaitFor(long n) {
    std::unique_lock g(lock);
    arrived.wait(g, [&] { return received >= n; });
  }
  Net::Server server;
  Net::Client client;
  std::mutex lock;
  std::condition_variable arrived;
  long received = 0;
};

// A typical in-game message (a unit update, a few hundred bytes) and one that fills a
// read. Each iteration sends a batch and waits until the receiver raised every event.
void BM_MessagesPerSecond(benchmark::State& state) {
  Link link;
  const std::string message(static_cast<std::size_t>(state.range(0)), 'u');
  constexpr int kBatch = 1000;
  long sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) link.client.SendData(message);
    sent += kBatch;
    link.WaitFor(sent);
  }
  state.SetItemsProcessed(sent);
  state.SetBytesProcessed(sent * static_cast<long>(message.size() + 1));
}
BENCHMARK(BM_MessagesPerSecond)->Arg(300)->Arg(16000)->UseRealTime();

// Send, then wait for the receiver's event; one message in flight at a time.
void BM_SendToEventLatency(benchmark::State& state) {
  Link link;
  const std::string message(300, 'u');
  std::vector<double> micros;
  long sent = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    link.client.SendData(message);
    link.WaitFor(++sent);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
}
BENCHMARK(BM_SendToEventLatency)->UseRealTime()->Iterations(20000);

}  // namespace
