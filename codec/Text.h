#pragma once
// Text helpers shared by files, logs and the protocol.
#include <chrono>
#include <string>
#include <string_view>

#include "codec/Error.h"

namespace Kelvarin::Codec {

// The text without a leading UTF-8 byte-order mark (files from other tools may carry one).
std::string_view Utf8StripBom(std::string_view text);

// ASCII letters compared without case; other bytes must match exactly (the record form's
// 'True'/'False' arrive in any case).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// A piece of a bad input fit to quote in an error: at most `most` bytes of it, bytes
// below 0x20, 0x7f and the backslash written as \xNN, and "..." when it was cut, so an
// error stays one short line whatever the input held.
std::string ShortQuote(std::string_view text, std::size_t most = 40);

// UTC time as "yyyy-MM-dd HH:mm:ss" (log lines, party dates).
std::string FormatUtcTime(std::chrono::system_clock::time_point time);
// Exactly that form, read as UTC; anything else (a missing field, a 31st of April)
// throws CodecError.
std::chrono::system_clock::time_point ParseUtcTime(std::string_view text);

}  // namespace Kelvarin::Codec
