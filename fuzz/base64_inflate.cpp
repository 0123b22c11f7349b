// The path of a received saved game or party copy: Base64 text, then raw inflate with an
// output cap. Both must refuse bad input with CodecError; what decodes must re-encode to
// the same text and what inflates must survive a deflate round trip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/Base64.h"
#include "codec/Deflate.h"

using namespace Kelvarin::Codec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kCap = 1 << 20;

  // The input as Base64 text.
  try {
    const Bytes decoded = DecodeBase64(text);
    if (EncodeBase64(decoded) != text) __builtin_trap();
    try {
      (void)InflateRaw(decoded, kCap);
    } catch (const CodecError&) {
    }
  } catch (const CodecError&) {
  }

  // The input as a raw deflate stream.
  try {
    const Bytes inflated = InflateRaw(ByteSpan(data, size), kCap);
    if (inflated.size() > kCap) __builtin_trap();
    if (InflateRaw(DeflateRaw(inflated), kCap) != inflated) __builtin_trap();
    if (InflateRawText(ByteSpan(data, size), kCap) != AsText(inflated)) __builtin_trap();
  } catch (const CodecError&) {
  }
  return 0;
}
