#pragma once
// Raw DEFLATE (RFC 1951 blocks, no zlib or gzip header or checksum): saved games, the
// party copies of a networked end of turn and chat texts travel in this form.
// Failures throw CodecError.
#include <cstddef>
#include <string>
#include <string_view>

#include "codec/Bytes.h"
#include "codec/Error.h"

namespace Kelvarin::Codec {

// Fastest level. Text is taken as its UTF-8 bytes; nothing (no byte-order mark) is added.
Bytes DeflateRaw(std::string_view text);
Bytes DeflateRaw(ByteSpan bytes);

// Accepts any conforming raw stream. Refuses a stream that would inflate to more than
// maxOutput bytes, a truncated stream, and bytes after the final block.
Bytes InflateRaw(ByteSpan compressed, std::size_t maxOutput);
// The same, as UTF-8 text: the bytes as they are (no check, no byte-order mark removed).
std::string InflateRawText(ByteSpan compressed, std::size_t maxOutput);
// At most the first `length` bytes the stream inflates to, read no further, so that a
// reader can learn from a header how much the whole may hold. Malformed data before the
// point reached throws; a stream shorter than `length` must end properly.
std::string InflateRawTextPrefix(ByteSpan compressed, std::size_t length);

}  // namespace Kelvarin::Codec
