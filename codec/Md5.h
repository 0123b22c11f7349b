#pragma once
// MD5 digests as 32 lower-case hexadecimal digits (file hashes). Failures throw CodecError.
#include <string>
#include <string_view>

#include "codec/Bytes.h"
#include "codec/Error.h"

namespace Kelvarin::Codec {

std::string Md5Hex(ByteSpan bytes);
std::string Md5Hex(std::string_view bytes);

// Each byte as two lower-case hexadecimal digits, in order.
std::string HexLower(ByteSpan bytes);

}  // namespace Kelvarin::Codec
