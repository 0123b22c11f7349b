/*
 * Names the owned and the borrowed form of a byte sequence and converts between text and byte
 * views without copying; the viewed memory must outlive the view.
 */
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Kelvarin::Codec {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline ByteSpan AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace Kelvarin::Codec
