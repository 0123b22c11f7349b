#pragma once
// Base64 with the standard alphabet and "=" padding, on one line. Decoding is strict:
// any character outside the alphabet (line breaks and spaces included), a length that is
// not a multiple of four, misplaced padding or non-zero padding bits throw CodecError.
#include <string>
#include <string_view>

#include "codec/Bytes.h"
#include "codec/Error.h"

namespace Kelvarin::Codec {

std::string EncodeBase64(ByteSpan bytes);
std::string EncodeBase64(std::string_view bytes);
Bytes DecodeBase64(std::string_view text);

}  // namespace Kelvarin::Codec
