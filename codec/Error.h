#pragma once
// Every codec of this library reports failure the same way: it throws CodecError (or
// JsonError, which derives from it). Nothing returns a half-decoded result.
#include <stdexcept>
#include <string>

namespace Kelvarin::Codec {

struct CodecError : std::runtime_error {
  explicit CodecError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Kelvarin::Codec
