/*
 * Packs and unpacks raw DEFLATE data through zlib, passing output through a fixed stack buffer so
 * that its size need not be known beforehand. The inflating functions share one loop, which owns
 * the size limit and the end checks, and differ in the sink that gathers the chunks. In both
 * directions a guard frees zlib's state on return and on throw.
 */
#include "codec/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace Kelvarin::Codec {

namespace {

constexpr int kRawWindowBits = -15;  // negative: no zlib header, no checksum
constexpr std::size_t kChunk = 64 * 1024;
// zlib counts available input in a uInt, so a longer input is offered in steps of at most this
// size.
constexpr std::size_t kMaxStep = std::numeric_limits<uInt>::max();

// The sink returns false to stop early, with what was produced so far kept.
template <typename Sink>
void Inflate(ByteSpan in, std::size_t maxOutput, Sink&& sink) {
  z_stream zs{};
  if (inflateInit2(&zs, kRawWindowBits) != Z_OK) throw CodecError("inflate: cannot start zlib");
  struct Guard {
    z_stream* zs;
    ~Guard() { inflateEnd(zs); }
  } guard{&zs};

  std::size_t offered = 0;  // input bytes handed to zlib so far
  std::size_t total = 0;
  std::uint8_t buf[kChunk];
  for (;;) {
    if (zs.avail_in == 0 && offered < in.size()) {
      const std::size_t step = std::min(in.size() - offered, kMaxStep);
      zs.next_in = const_cast<Bytef*>(in.data() + offered);
      zs.avail_in = static_cast<uInt>(step);
      offered += step;
    }
    zs.next_out = buf;
    zs.avail_out = sizeof buf;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t produced = sizeof buf - zs.avail_out;
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) {
      throw CodecError(std::string("inflate: malformed data") + (zs.msg ? std::string(" (") + zs.msg + ")" : ""));
    }
    if (rc == Z_MEM_ERROR) throw CodecError("inflate: out of memory");
    // total never exceeds maxOutput, so the subtraction cannot wrap. With a limit of 100000 and
    // 65536 bytes delivered, 34464 remain; a chunk of 34465 throws before the sink sees it.
    if (produced > maxOutput - total) {
      throw CodecError("inflate: output larger than " + std::to_string(maxOutput) + " bytes");
    }
    total += produced;
    // A stop here skips the end checks below, so the rest of the stream stays unexamined.
    if (!sink(buf, produced)) return;
    if (rc == Z_STREAM_END) {
      if (zs.avail_in != 0 || offered != in.size()) throw CodecError("inflate: bytes after the final block");
      return;
    }
    // Z_BUF_ERROR gets this far because it only says that no progress was possible; it means
    // truncation once no input is left either.
    if (produced == 0 && zs.avail_in == 0 && offered == in.size()) {
      throw CodecError("inflate: truncated data");
    }
  }
}

}  // namespace

Bytes DeflateRaw(std::string_view text) { return DeflateRaw(AsBytes(text)); }

Bytes DeflateRaw(ByteSpan bytes) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw CodecError("deflate: cannot start zlib");
  }
  struct Guard {
    z_stream* zs;
    ~Guard() { deflateEnd(zs); }
  } guard{&zs};

  Bytes out;
  out.reserve(bytes.size() / 2 + 64);
  std::size_t offered = 0;
  std::uint8_t buf[kChunk];
  for (;;) {
    if (zs.avail_in == 0 && offered < bytes.size()) {
      const std::size_t step = std::min(bytes.size() - offered, kMaxStep);
      zs.next_in = const_cast<Bytef*>(bytes.data() + offered);
      zs.avail_in = static_cast<uInt>(step);
      offered += step;
    }
    // Z_FINISH goes with the last step and is repeated until Z_STREAM_END. Empty input gets it at
    // once and still yields a complete stream.
    const int flush = (offered == bytes.size()) ? Z_FINISH : Z_NO_FLUSH;
    zs.next_out = buf;
    zs.avail_out = sizeof buf;
    const int rc = deflate(&zs, flush);
    if (rc == Z_STREAM_ERROR) throw CodecError("deflate: zlib failed");
    out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
    if (rc == Z_STREAM_END) return out;
  }
}

Bytes InflateRaw(ByteSpan compressed, std::size_t maxOutput) {
  Bytes out;
  Inflate(compressed, maxOutput, [&](const std::uint8_t* p, std::size_t n) {
    out.insert(out.end(), p, p + n);
    return true;
  });
  return out;
}

std::string InflateRawText(ByteSpan compressed, std::size_t maxOutput) {
  std::string out;
  Inflate(compressed, maxOutput, [&](const std::uint8_t* p, std::size_t n) {
    out.append(reinterpret_cast<const char*>(p), n);
    return true;
  });
  return out;
}

std::string InflateRawTextPrefix(ByteSpan compressed, std::size_t length) {
  std::string out;
  Inflate(compressed, std::numeric_limits<std::size_t>::max(), [&](const std::uint8_t* p, std::size_t n) {
    // out never grows past length, so the difference cannot wrap. With length 100, a first chunk
    // of 65536 bytes adds 100 and ends the loop.
    out.append(reinterpret_cast<const char*>(p), std::min(n, length - out.size()));
    return out.size() < length;
  });
  return out;
}

}  // namespace Kelvarin::Codec
