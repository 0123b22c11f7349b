/*
 * Converts numbers and booleans to text and back, using std::to_chars and std::from_chars for the
 * numbers because they ignore the locale. The number parsers succeed only when the conversion has
 * consumed the text to its end; failures go to Bad, which throws with at most 40 bytes of the text
 * quoted. Floats take extra steps both ways for the non-finite words.
 */
#include "codec/Invariant.h"

#include <charconv>
#include <cmath>

#include "codec/Text.h"

namespace Kelvarin::Codec {

namespace {

[[noreturn]] void Bad(const char* kind, std::string_view text) {
  std::string shown(text.substr(0, 40));
  throw CodecError(std::string("not ") + kind + ": \"" + shown + "\"");
}

template <typename T>
T ParseIntegral(std::string_view text, const char* kind) {
  T value{};
  const char* first = text.data();
  const char* last = first + text.size();
  auto res = std::from_chars(first, last, value);
  // from_chars stops at the first character it cannot use: "12x" yields 12 with res.ptr at the
  // "x", and the comparison with last refuses it.
  if (text.empty() || res.ec != std::errc() || res.ptr != last) Bad(kind, text);
  return value;
}

}  // namespace

std::string FormatInt(std::int64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

int ParseInt(std::string_view text) { return ParseIntegral<int>(text, "a 32-bit integer"); }

std::int64_t ParseInt64(std::string_view text) {
  return ParseIntegral<std::int64_t>(text, "a 64-bit integer");
}

std::string FormatFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buf[32];
  // Seven digits print 0.1f as 0.1, but a float can need nine to read back exactly, so a round
  // trip may change the last bits.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
  std::string out(buf, res.ptr);
  // Exponents in the customary form: capital E and a sign, two digits at least.
  if (auto e = out.find('e'); e != std::string::npos) out[e] = 'E';
  return out;
}

float ParseFloat(std::string_view text) {
  if (text == "NaN") return std::nanf("");
  if (text == "Infinity") return HUGE_VALF;
  if (text == "-Infinity") return -HUGE_VALF;
  float value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars would also read "inf" and "nan" in any case; only digits get past here.
  const std::string_view body = (!text.empty() && text[0] == '-') ? text.substr(1) : text;
  // One leading minus has been set aside, so "-.5" passes and "--5" fails.
  if (body.empty() || !((body[0] >= '0' && body[0] <= '9') || body[0] == '.')) {
    Bad("a float", text);
  }
  auto res = std::from_chars(first, last, value, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != last) Bad("a float", text);
  return value;
}

std::string FormatBool(bool value) { return value ? "True" : "False"; }

bool ParseBool(std::string_view text) {
  if (EqualsIgnoreCase(text, "true")) return true;
  if (EqualsIgnoreCase(text, "false")) return false;
  Bad("a boolean", text);
}

}  // namespace Kelvarin::Codec
