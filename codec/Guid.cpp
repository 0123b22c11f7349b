/*
 * Draws 16 bytes from OpenSSL's random source, stamps the version and variant bits and cuts their
 * hex form into dashed groups.
 */
#include "codec/Guid.h"

#include <openssl/rand.h>

#include <cstdint>

#include "codec/Md5.h"

namespace Kelvarin::Codec {

std::string NewGuid() {
  std::uint8_t b[16];
  if (RAND_bytes(b, sizeof b) != 1) throw CodecError("GUID: the random source failed");
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
  // The top two bits become 10, so 0xFF turns into 0xBF.
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const std::string hex = HexLower(ByteSpan(b, sizeof b));
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' +
         hex.substr(16, 4) + '-' + hex.substr(20, 12);
}

}  // namespace Kelvarin::Codec
