#pragma once
// An online world server on loopback for the tests: it answers the lobby's codes and the
// online ones the way the world servers do, each answer replaceable by a test, and
// writes down every request it receives.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "codec/Json.h"
#include "net/Transport.h"
#include "tests/net/NetTestSupport.h"

namespace Kelvarin::TestWeb {

class WorldServerStandIn {
 public:
  // The answer to one request; an empty text answers nothing.
  using Answer = std::function<std::string(const Codec::JsonValue& request)>;

  WorldServerStandIn() {
    Say("C01", "{'cmd':'C01','status':'OK'}");
    Say("C02", "{'cmd':'C02','status':'OK','party':{'id':'online-7','name':'Our world'}}");
    Say("C03", "{'cmd':'C03','status':'OK','parties':[]}");
    Say("C04", "{'cmd':'C04','status':'OK','party':'online-7','joined':'True'}");
    Say("C91", "{\"cmd\":\"C91\",\"status\":\"OK\",\"parties\":[{\"id\":\"saved-1\"},{\"id\":\"saved-2\"}]}");
    Say("C92", "{'cmd':'C92','status':'OK','data':'U0FWRUQ='}");
    host_.ClientConnected.Subscribe([this](const std::shared_ptr<Net::ClientData>&) { connections.Put(1); });
    host_.DataReceived.Subscribe([this](const std::string& m, const std::shared_ptr<Net::ClientData>& from) {
      const Codec::JsonValue request = Codec::ParseJson(m);
      const std::string code = request.At(0).AsString();
      received.Put(m);
      Answer answer;
      {
        std::lock_guard g(lock_);
        last_ = from;
        if (auto it = answers_.find(code); it != answers_.end()) answer = it->second;
      }
      const std::string text = answer ? answer(request) : std::string();
      if (!text.empty()) host_.SendData(text, *from);
    });
  }
  ~WorldServerStandIn() { host_.Stop(); }
  WorldServerStandIn(const WorldServerStandIn&) = delete;
  WorldServerStandIn& operator=(const WorldServerStandIn&) = delete;

  bool Start() { return host_.Start(0); }
  int Port() const { return host_.Port(); }
  void Stop() { host_.Stop(); }

  void When(const std::string& code, Answer answer) {
    std::lock_guard g(lock_);
    answers_[code] = std::move(answer);
  }
  void Say(const std::string& code, std::string text) {
    When(code, [text = std::move(text)](const Codec::JsonValue&) { return text; });
  }

  // A push to the connection that sent the last request.
  bool Push(const std::string& text) {
    std::shared_ptr<Net::ClientData> to;
    {
      std::lock_guard g(lock_);
      to = last_;
    }
    return to && host_.SendData(text, *to);
  }

  // The next request's code, skipping the registrations; "none" when nothing came.
  std::string NextCode(std::string* text = nullptr) {
    for (;;) {
      auto m = received.Take();
      if (!m) return "none";
      const std::string code = Codec::ParseJson(*m).At(0).AsString();
      if (code == "C01") continue;
      if (text) *text = *m;
      return code;
    }
  }

  Net::Testing::Inbox<std::string> received;
  Net::Testing::Inbox<int> connections;

 private:
  std::mutex lock_;
  std::map<std::string, Answer> answers_;
  std::shared_ptr<Net::ClientData> last_;
  Net::Server host_{Net::Testing::LoopbackOnly};
};

}  // namespace Kelvarin::TestWeb
