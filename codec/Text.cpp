/*
 * Stateless helpers on text: dropping a byte-order mark, quoting bad input briefly, comparing
 * without ASCII case, and turning UTC times into fixed-width text and back. ParseUtcTime reads
 * what FormatUtcTime writes for the years 0 to 9999, with fractions of a second lost on the way.
 * It checks the shape first and the calendar second.
 */
#include "codec/Text.h"

#include <algorithm>
#include <cstdio>

namespace Kelvarin::Codec {

std::string_view Utf8StripBom(std::string_view text) {
  // substr clamps its length, so a text shorter than three bytes compares unequal instead of being
  // read past its end.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

// The limit counts input bytes before escaping: 40 control bytes come out as 160 characters.
std::string ShortQuote(std::string_view text, std::size_t most) {
  std::string out;
  std::size_t n = std::min(most, text.size());
  // A cut falls between characters, not inside one.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  const std::string_view shown = text.substr(0, n);
  for (unsigned char c : shown) {
    if (c < 0x20 || c == 0x7f || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (shown.size() < text.size()) out += "...";
  return out;
}

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // floor rounds towards the past, so times before 1970 also get non-negative hours, minutes and
  // seconds.
  const auto secs = floor<seconds>(time);
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss hms{secs - day};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

std::chrono::system_clock::time_point ParseUtcTime(std::string_view text) {
  using namespace std::chrono;
  auto bad = [&]() -> void {
    throw CodecError("not a time of the form yyyy-MM-dd HH:mm:ss: \"" +
                     std::string(text.substr(0, 40)) + "\"");
  };
  static constexpr std::string_view pattern = "dddd-dd-dd dd:dd:dd";
  // The length check comes first because the loop and num index the text without bounds checks.
  if (text.size() != pattern.size()) bad();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) bad();
  }
  auto num = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const year_month_day ymd{year{num(0, 4)}, month{static_cast<unsigned>(num(5, 2))},
                           day{static_cast<unsigned>(num(8, 2))}};
  const int h = num(11, 2), m = num(14, 2), s = num(17, 2);
  // The pattern lets 2023-02-29 and 24:00:00 through; ok() and these limits refuse them.
  if (!ymd.ok() || h > 23 || m > 59 || s > 59) bad();
  return sys_days{ymd} + hours{h} + minutes{m} + seconds{s};
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace Kelvarin::Codec
