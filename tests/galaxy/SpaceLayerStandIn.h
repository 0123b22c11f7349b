#pragma once
// A stand-in for the space-layer service on the loopback interface: it answers "C01"
// with its clock and "C02" with an empty galaxy, or with whatever a test asks for.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "codec/Json.h"
#include "codec/Text.h"
#include "net/Transport.h"
#include "tests/net/NetTestSupport.h"

namespace Kelvarin::Net::Testing {

class SpaceLayerStandIn {
 public:
  // The service's clock; the device's minus this many seconds.
  std::atomic<int> behindSeconds{0};
  Inbox<std::string> received;
  // When set, answers a request (its code given) with this text instead.
  std::function<std::optional<std::string>(const std::string& code)> answer;
  // Closes the connection on the next request instead of answering.
  std::atomic<bool> dropOnNextRequest{false};

  SpaceLayerStandIn() : server_(&LoopbackOnly) {
    server_.DataReceived.Subscribe([this](const std::string& m, const std::shared_ptr<ClientData>& c) { OnRequest(m, c); });
    server_.ClientConnected.Subscribe([this](const std::shared_ptr<ClientData>& c) {
      std::lock_guard g(lock_);
      last_ = c;
      ++accepted_;
      joined_.notify_all();
    });
  }
  ~SpaceLayerStandIn() { server_.Stop(); }

  bool Start() { return server_.Start(0); }
  int Port() const { return server_.Port(); }
  std::size_t Sessions() const { return server_.SessionCount(); }
  // Waits until `n` connections were accepted in all.
  bool WaitForAccepted(int n) {
    std::unique_lock g(lock_);
    return joined_.wait_for(g, std::chrono::seconds(5), [&] { return accepted_ >= n; });
  }
  int Accepted() {
    std::lock_guard g(lock_);
    return accepted_;
  }
  // Sends a text of the service's own to the device that connected last.
  void Push(const std::string& text) {
    std::lock_guard g(lock_);
    if (auto c = last_.lock()) server_.SendData(text, *c);
  }

 private:
  void OnRequest(const std::string& m, const std::shared_ptr<ClientData>& c) {
    {
      std::lock_guard g(lock_);
      last_ = c;
    }
    received.Put(m);
    if (dropOnNextRequest.exchange(false)) {
      server_.CloseSession(c);
      return;
    }
    std::string code;
    try {
      code = Codec::ParseJson(m).At(0).AsString();
    } catch (const std::exception&) {
      return;
    }
    std::optional<std::string> text;
    if (answer) text = answer(code);
    if (!text) {
      const auto clock = std::chrono::system_clock::now() - std::chrono::seconds(behindSeconds.load());
      if (code == "C01") text = "{'cmd':'C01','status':'OK','time':'" + Codec::FormatUtcTime(clock) + "'}";
      if (code == "C02") text = "{'cmd':'C02','status':'OK','places':[]}";
    }
    if (text) server_.SendData(*text, *c);
  }

  Server server_;
  std::mutex lock_;
  std::condition_variable joined_;
  std::weak_ptr<ClientData> last_;
  int accepted_ = 0;
};

}  // namespace Kelvarin::Net::Testing
