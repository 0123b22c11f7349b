/*
 * Turns compressed bytes, files, texts and map points into results, holding no state between
 * calls. Compression and hashing hand the work to the codec functions, with a size ceiling passed
 * along when inflating. Stream and file trouble surfaces as exceptions, while the text and
 * geometry helpers settle their edge cases with a plain return value. LoadSceneAsync is a
 * coroutine that spreads over several frames, and CurrentRandom serves the header's one-argument
 * Shift.
 */
#include "model/services/Utils.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "codec/Deflate.h"
#include "codec/Md5.h"
#include "engine/Engine.h"

namespace Kelvarin::Utils {

namespace {

// Angles are degrees at the interface, while the standard trigonometric functions work in radians.
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;

}  // namespace

// ---- compression and streams ----

Codec::Bytes Utils::Compress(std::string_view text) { return Codec::DeflateRaw(text); }

Codec::Bytes Utils::Compress(Codec::ByteSpan bytes) { return Codec::DeflateRaw(bytes); }

std::string Utils::UnCompress(Codec::ByteSpan bytes) {
  return Codec::InflateRawText(bytes, kMaxInflatedBytes);
}

Codec::Bytes Utils::UnCompressToByteArray(Codec::ByteSpan bytes) {
  return Codec::InflateRaw(bytes, kMaxInflatedBytes);
}

std::unique_ptr<std::istream> Utils::GenerateStreamFromString(std::string_view text) {
  return std::make_unique<std::istringstream>(std::string(text));
}

std::int64_t Utils::CopyTo(std::istream& source, std::ostream& destination) {
  char block[2048];
  std::int64_t total = 0;
  for (;;) {
    source.read(block, sizeof block);
    // The last, short read sets the stream's fail state but still delivers bytes, so the count
    // decides and not the stream. 5000 bytes arrive as 2048, 2048 and 904, then 0 ends the loop.
    const std::streamsize got = source.gcount();
    if (got <= 0) break;
    destination.write(block, got);
    if (!destination) throw std::ios_base::failure("CopyTo: the destination refused the bytes");
    total += got;
  }
  return total;
}

// ---- files and texts ----

std::string Utils::GetExtension(std::string_view fileName, char separator) {
  // This return also keeps size() - 1 below from wrapping round.
  if (fileName.empty()) return {};
  const std::size_t sep = fileName.rfind(separator);
  const std::size_t i = sep == std::string_view::npos ? 0 : sep;
  if (i == fileName.size() - 1) return {};
  // Without a separator the name's first character is skipped as well: a bare ".txt"
  // has no extension, which is what the file lists have always shown.
  const std::string_view tail = fileName.substr(i + 1);
  // Only the part after the separator is searched, so a dot in a folder name does not count.
  // "a/b.tar.gz" with '/' gives ".gz", dot included.
  const std::size_t dot = tail.rfind('.');
  if (dot == std::string_view::npos) return {};
  return std::string(tail.substr(dot));
}

std::string Utils::GetHashForFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  // The extra parentheses keep this from being parsed as a function declaration. The whole file is
  // held in memory while it is hashed.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return Codec::Md5Hex(std::string_view(bytes));
}

std::string Utils::ConvertHashToString(Codec::ByteSpan bytes) { return Codec::HexLower(bytes); }

std::string Utils::GetExceptionMessage(const std::exception& e) {
  std::string out = e.what();
  try {
    // Throws only if e carries a nested exception. The catch passes that one to the other
    // overload, which calls back here, one round per level.
    std::rethrow_if_nested(e);
  } catch (...) {
    out += "\r\n";
    out += GetExceptionMessage(std::current_exception());
  }
  return out;
}

std::string Utils::GetExceptionMessage(std::exception_ptr e) {
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return GetExceptionMessage(ex);
  } catch (...) {
    return "unknown exception";
  }
}

bool Utils::ValidateEmail(std::string_view text) {
  // ^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,4}$ matched by hand: linear in the
  // length, whatever the user types.
  auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // Splits at the first '@'; a second one lands in the domain, where the character check refuses
  // it.
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  for (char c : text.substr(0, at))
    if (!alnum(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') return false;
  const std::string_view domain = text.substr(at + 1);
  for (char c : domain)
    if (!alnum(c) && c != '.' && c != '-') return false;
  // The final part holds no dot, so it starts after the domain's last dot.
  const std::size_t dot = domain.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view top = domain.substr(dot + 1);
  if (top.size() < 2 || top.size() > 4) return false;
  return std::all_of(top.begin(), top.end(), letter);
}

std::string Utils::ReverseString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t end = text.size();
  // Takes whole sequences from the end, each at most four bytes, so malformed runs of continuation
  // bytes still make progress. "aé" (61 C3 A9) becomes C3 A9 61.
  while (end > 0) {
    std::size_t start = end - 1;
    // Walk back over continuation bytes (10xxxxxx) to the sequence's lead byte.
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    out.append(text.substr(start, end - start));
    end = start;
  }
  return out;
}

// ---- scenes ----

Engine::Routine Utils::LoadSceneAsync(Engine::Engine& engine, std::string sceneName) {
  // The coroutine owns its copy of sceneName across the waits, but engine is a reference and must
  // outlive the routine.
  co_await Engine::EndOfFrame();
  if (!engine.LoadScene(sceneName)) co_return;
  // Waits at least one more frame end after the request, even if the running scene already has
  // that name.
  do {
    co_await Engine::EndOfFrame();
  } while (engine.SceneName() != sceneName);
}

// ---- point geometry ----

float Utils::GetAngleBetweenPoint(Engine::Vec3 start, Engine::Vec3 end) {
  const float dx = end.x - start.x;
  const float dz = end.z - start.z;
  // Handled first because every branch below divides by dz.
  if (dz == 0) {
    if (dx == 0) return 0;  // no heading: keep facing north rather than turning to NaN
    return dx > 0 ? 90.0f : 270.0f;
  }
  // Each branch takes the arctangent of a non-negative ratio and shifts it into its quadrant.
  // Offsets (x, z) of (1, 1), (1, -1), (-1, -1) and (-1, 1) give 45, 135, 225 and 315.
  if (dx >= 0 && dz > 0) return std::atan(dx / dz) * kRadToDeg;
  if (dx >= 0) return 180.0f - std::atan(dx / -dz) * kRadToDeg;
  if (dz > 0) return 360.0f - std::atan(-dx / dz) * kRadToDeg;
  return 180.0f + std::atan(-dx / -dz) * kRadToDeg;
}

Engine::Vec3 Utils::LerpByDistance(Engine::Vec3 start, Engine::Vec3 end, float distance) {
  const float length = (end - start).Length();
  // Coinciding points would divide by zero below.
  if (length <= 0) return start;
  // The clamp prevents overshooting: over a length of 10, a distance of 4 gives 0.4 and 25 gives
  // 1, while a negative distance stays at the start.
  const float t = std::clamp(distance / length, 0.0f, 1.0f);
  return Engine::Lerp(start, end, t);
}

Engine::Vec3 Utils::RotatePointAroundPivot(Engine::Vec3 point, Engine::Vec3 pivot,
                                           Engine::Quat rotation) {
  // The rotation turns about the origin, so the pivot is moved there first and added back
  // afterwards.
  return rotation * (point - pivot) + pivot;
}

Engine::Vec3 Utils::GetPositionAroundPointXZ(Engine::Vec3 center, float distance, float angle) {
  const float a = angle * kDegToRad;
  // Sine goes with x and cosine with z to match GetAngleBetweenPoint's headings: 90 degrees at
  // distance 5 moves 5 along +x.
  return {center.x + std::sin(a) * distance, center.y, center.z + std::cos(a) * distance};
}

// ---- lists ----

Engine::RandomGenerator& Utils::CurrentRandom() {
  Engine::Engine* engine = Engine::Engine::Current();
  // Checked before use because Current may give null. The returned generator belongs to the
  // engine, so the reference must not be kept beyond it.
  if (!engine) throw std::logic_error("Utils::Shift: no running engine to draw from");
  return engine->Random();
}

}  // namespace Kelvarin::Utils
