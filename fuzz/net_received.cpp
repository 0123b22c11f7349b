// Bytes as a peer might send them: cut into frames in reads of varying sizes, then each
// message dispatched by the protocol client. Nothing may crash, hang or read past an
// end; a frame over the cap must stop the decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FramedFeed.h"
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
  r.client.ResetEvents();
  r.Subscribe();
  Fuzz::FeedInFrames(data, size, 4096, [&](std::string_view message) { r.client.OnDataReceived(std::string(message)); });
  return 0;
}
