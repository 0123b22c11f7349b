// Bytes as the chat service might send them: cut into frames, then each message read by
// the chat client with every event subscribed. Nothing may crash, hang or read past an
// end, and no decoded text may exceed the client's bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FramedFeed.h"
#include "net/VDNChat.h"

namespace {

using namespace Kelvarin;

struct Receiver {
  void Subscribe() {
    chat.ClientInitialized.Subscribe([this](const std::vector<Net::ChatUser>& users) {
      if (users.size() > Net::VDNChat::kMaxUsers) __builtin_trap();
      for (const Net::ChatUser& u : users) seen += u.name.size() + u.country.size() + u.language.size();
    });
    chat.ErrorReceived.Subscribe([this](const std::string& f, const std::string& e, const std::string& m) {
      seen += f.size() + e.size() + m.size();
    });
    chat.NewUserConnected.Subscribe([this](const Net::ChatUser& u) {
      if (u.name.size() > Net::ChatUser::kMaxField) __builtin_trap();
      seen += u.name.size();
    });
    chat.UserDisconnected.Subscribe([this](int id) {
      if (id == 0) __builtin_trap();
      ++seen;
    });
    chat.MessageReceived.Subscribe([this](const std::string& p, const std::string& m) {
      if (m.size() > Net::VDNChat::kMaxMessageBytes || p.size() > Net::ChatUser::kMaxField) __builtin_trap();
      seen += p.size() + m.size();
    });
  }
  Net::VDNChat chat;
  std::size_t seen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Receiver r;
  r.chat.ResetEvents();
  r.Subscribe();
  Fuzz::FeedInFrames(data, size, 8192, [&](std::string_view message) { r.chat.OnDataReceived(std::string(message)); });
  return 0;
}
