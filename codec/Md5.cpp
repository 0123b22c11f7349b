/*
 * Turns bytes into an MD5 digest through OpenSSL's one-shot EVP call and spells the result as
 * hexadecimal text; the text overload forwards to the byte one.
 */
#include "codec/Md5.h"

#include <openssl/evp.h>

namespace Kelvarin::Codec {

std::string HexLower(ByteSpan bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // The high half goes first, so 0x3f gives "3f".
    out += hex[b >> 4];
    out += hex[b & 0xF];
  }
  return out;
}

std::string Md5Hex(std::string_view bytes) { return Md5Hex(AsBytes(bytes)); }

std::string Md5Hex(ByteSpan bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw CodecError("MD5: the digest failed");
  }
  return HexLower(ByteSpan(digest, length));
}

}  // namespace Kelvarin::Codec
