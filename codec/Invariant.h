#pragma once
// Numbers and booleans in the game's text files, in one form whatever the process
// locale: "-" for negatives, "." as the decimal separator, no group separators,
// booleans "True" and "False". Parsing takes the whole text and throws CodecError on
// anything else (surrounding spaces included).
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/Error.h"

namespace Kelvarin::Codec {

std::string FormatInt(std::int64_t value);
int ParseInt(std::string_view text);  // 32-bit, range-checked
std::int64_t ParseInt64(std::string_view text);

// General form with at most seven significant digits: 12.5, -3, 0.3921569, 1E+07,
// 1E-05; NaN, Infinity and -Infinity for the non-finite values.
std::string FormatFloat(float value);
// Any decimal form, with or without an exponent ("1E+07", "2.5e-3"), and the non-finite
// words above; a value beyond the float range is refused.
float ParseFloat(std::string_view text);

std::string FormatBool(bool value);        // "True" / "False"
bool ParseBool(std::string_view text);     // "true" / "false" in any letter case

}  // namespace Kelvarin::Codec
