#pragma once
// Bytes as a peer might send them, cut into reads of varying sizes and then into frames, so
// the receivers see every kind of boundary. Shared by the targets that feed a protocol client.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/FrameDecoder.h"

namespace Kelvarin::Fuzz {

// The first byte picks the read size; each whole frame goes to `onMessage`. A frame at or
// over `cap` must have stopped the decoder, so reaching `onMessage` with one is a fault.
template <class OnMessage>
void FeedInFrames(const std::uint8_t* data, std::size_t size, std::size_t cap, OnMessage&& onMessage) {
  if (size == 0) return;
  const std::size_t step = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  Net::FrameDecoder decoder(cap);
  for (std::size_t pos = 0; pos < bytes.size(); pos += step) {
    const bool go = decoder.Feed(bytes.substr(pos, step), [&](std::string_view message) {
      if (message.size() >= cap) __builtin_trap();
      onMessage(message);
      return true;
    });
    if (!go) break;
  }
}

}  // namespace Kelvarin::Fuzz
