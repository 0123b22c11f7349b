// Bytes as a peer might send them: cut into frames in reads of varying sizes, then each
// message dispatched by the protocol client. Nothing may crash, hang or read past an
// end; a frame over the cap must stop the decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/FrameDecoder.h"
#include "net/VDNClient.h"

namespace {

using namespace Kelvarin;

struct Receiver {
  Receiver() {
    client.SetMainThreadPost([](std::function<void()> action) { action(); });
  }
  void Subscribe() {
    client.ErrorReceived.Subscribe([this](const std::string& f, const std::string& e, const std::string& m) {
      seen += f.size() + e.size() + m.size();
    });
    client.GetPartiesReceived.Subscribe([this](const Net::Records& r) { seen += r.size(); });
    client.PartyInfoReceived.Subscribe([this](const Net::Record& r) { seen += r ? r->Size() : 0; });
    client.PartyJoined.Subscribe([this](const std::string& id, bool, const std::string& e) {
      seen += id.size() + e.size();
    });
    client.SavedPartyReceived.Subscribe([this](const std::string& d) { seen += d.size(); });
    client.PartyDataReceived.Subscribe([this](const std::optional<std::string>& d) {
      seen += d ? d->size() : 0;
    });
  }
  Net::VDNClient client;
  std::size_t seen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Receiver r;
  if (size == 0) return 0;
  // The first byte picks the read size, so frames are cut at every kind of boundary.
  const std::size_t step = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  Net::FrameDecoder decoder(4096);
  r.client.ResetEvents();
  r.Subscribe();
  for (std::size_t pos = 0; pos < bytes.size(); pos += step) {
    const bool go = decoder.Feed(bytes.substr(pos, step), [&](std::string_view message) {
      if (message.size() >= 4096) __builtin_trap();
      r.client.OnDataReceived(std::string(message));
      return true;
    });
    if (!go) break;
  }
  return 0;
}
