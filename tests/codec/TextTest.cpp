/*
 * Checks the small text helpers: removing a byte order mark, quoting arbitrary bytes for display,
 * and turning UTC times into a fixed text form and back. The time parser accepts just that one
 * form and throws CodecError on the rest.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "codec/Text.h"

namespace Kelvarin::Codec {
namespace {

using namespace std::chrono;

TEST(Text, StripsTheByteOrderMark) {
  EXPECT_EQ(Utf8StripBom("\xEF\xBB\xBF" "2.8\n"), "2.8\n");
  EXPECT_EQ(Utf8StripBom("2.8\n"), "2.8\n");
  EXPECT_EQ(Utf8StripBom("\xEF\xBB"), "\xEF\xBB");  // a partial mark is text
  EXPECT_EQ(Utf8StripBom(""), "");
}

TEST(Text, ShortQuotesAreCutAndEscaped) {
  struct Case {
    std::string in, out;
  };
  // At most 40 bytes of input are kept before the dots. Control bytes and the backslash turn into
  // \x and two hex digits, so a shown \x0a cannot be confused with typed text. In the last case
  // byte 40 is the first half of a character, so the cut moves back to 39.
  for (const Case& c : {Case{"plain", "plain"}, Case{std::string(45, 'x'), std::string(40, 'x') + "..."},
                        Case{"a\nb\x1b[2J\\", "a\\x0ab\\x1b[2J\\x5c"}, Case{std::string("nul\0!", 5), "nul\\x00!"},
                        // A cut never falls inside a character: 39 letters and a two-byte one.
                        Case{std::string(39, 'x') + "\xC3\xA9z", std::string(39, 'x') + "..."}})
    EXPECT_EQ(ShortQuote(c.in), c.out) << c.in;
}

TEST(Text, UtcTime) {
  const sys_seconds t{seconds{1700000000}};
  EXPECT_EQ(FormatUtcTime(t), "2023-11-14 22:13:20");
  EXPECT_EQ(FormatUtcTime(t + milliseconds{999}), "2023-11-14 22:13:20");  // truncated
  EXPECT_EQ(FormatUtcTime(sys_days{year{2024} / 2 / 29}), "2024-02-29 00:00:00");
  EXPECT_EQ(ParseUtcTime("2023-11-14 22:13:20"), t);
  EXPECT_EQ(ParseUtcTime("2024-02-29 23:59:59"), sys_days{year{2024} / 2 / 29} + hours{23} + minutes{59} + seconds{59});
}

TEST(Text, RefusesOtherTimeForms) {
  // Besides wrong shapes, the list holds dates that fit the pattern but do not exist, such as 29
  // February in 2023, which is no leap year.
  const char* bad[] = {"", "2023-11-14T22:13:20", "2023-11-14 22:13", "2023-1-14 22:13:20",
                       "2023-02-29 00:00:00", "2023-04-31 00:00:00", "2023-13-01 00:00:00",
                       "2023-11-14 24:00:00", "2023-11-14 22:60:00", "2023-11-14 22:13:20 ",
                       "2023-11-14 22:13:2x"};
  for (const char* t : bad) EXPECT_THROW(ParseUtcTime(t), CodecError) << t;
}

}  // namespace
}  // namespace Kelvarin::Codec
