#pragma once
// New identifiers (device ids of extra players, computer players) as 36-character texts,
// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower case, from the cryptographic random
// source. Throws CodecError when that source fails.
#include <string>

#include "codec/Error.h"

namespace Kelvarin::Codec {

std::string NewGuid();

}  // namespace Kelvarin::Codec
