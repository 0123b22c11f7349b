/*
 * Turns bytes into Base64 text three at a time and back four characters at a time, with a 24-bit
 * number as the meeting point. Encoding indexes the alphabet; decoding uses the inverse table,
 * which is built from that same alphabet at compile time, so the two cannot drift apart. Decoding
 * checks each group as it goes, and a throw discards what was decoded before it.
 */
#include "codec/Base64.h"

#include <array>

namespace Kelvarin::Codec {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> t{};
  // -1 marks a byte outside the alphabet. '=' gets it too, so padding can't pass for a digit.
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

[[noreturn]] void Bad(const std::string& what, std::size_t at) {
  throw CodecError("Base64: " + what + " at character " + std::to_string(at));
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) { return EncodeBase64(AsBytes(bytes)); }

std::string EncodeBase64(ByteSpan in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = in.size() - i;
  if (rest == 1) {
    const std::uint32_t v = in[i] << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

Bytes DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    throw CodecError("Base64: length " + std::to_string(text.size()) + " is not a multiple of 4");
  }
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    // Only the final group may be padded; an '=' in an earlier group meets the -1 entry below and
    // is reported as misplaced.
    if (last) {
      if (text[i + 3] == '=') pad = (text[i + 2] == '=') ? 2 : 1;
    }
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::size_t at = i + k;
      if (k >= 4 - static_cast<std::size_t>(pad)) {
        // A padded place counts as six zero bits, so the real bits keep their positions.
        v <<= 6;
        continue;
      }
      const char c = text[at];
      const int d = kDecode[static_cast<unsigned char>(c)];
      if (d < 0) Bad(c == '=' ? "misplaced padding" : "character outside the alphabet", at);
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    // Bits a writer leaves over must be zero; otherwise two texts decode alike.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) {
      // "Zg==" gives 0x660000 and decodes to "f"; "Zh==" gives 0x661000, whose low 16 bits are not
      // zero, and is refused at the "h".
      Bad("non-zero padding bits", i + 3 - static_cast<std::size_t>(pad));
    }
  }
  return out;
}

}  // namespace Kelvarin::Codec
