/*
 * Feeds text to ParseJson and checks the JsonValue tree or the JsonError that comes back. Two
 * tables drive parameterised tests, one for how strings decode and one for the byte offset
 * reported on malformed input, while the plain tests cover members, numbers, conversions and
 * nesting depth. The accepted form is wider than standard JSON: strings and keys may stand in
 * single quotes, and a raw tab may stand inside a string. Parse errors carry a zero-based byte
 * offset, whereas a conversion that fails on an already parsed value carries npos.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "codec/Json.h"

namespace Kelvarin::Codec {
namespace {

struct TextCase {
  const char* name;
  std::string json;
  // Compared with its length, so the nul case can expect the three bytes a, NUL, b; a C string
  // would end after the a.
  std::string expected;
  // GoogleTest finds this friend through the argument's type and prints the case name instead of
  // the raw bytes of the struct.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class JsonTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(JsonTextTest, ReadsTheText) {
  const JsonValue v = ParseJson(GetParam().json);
  ASSERT_TRUE(v.IsString());
  EXPECT_EQ(v.AsString(), GetParam().expected);
}

// Raw literals hand the backslashes to the parser untouched; the rawUtf8 and rawTab cases use
// ordinary literals because the bytes themselves must be in the input. In surrogatePair, d83d and
// de00 join as 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, which is F0 9F 98 80 in UTF-8. The case
// names become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Escapes, JsonTextTest,
    testing::Values(
        TextCase{"single", R"('Ardel')", "Ardel"},
        TextCase{"double", R"("Ardel")", "Ardel"},
        TextCase{"quoteAndBackslashSingle", R"('O\'Brien\\Keep')", "O'Brien\\Keep"},
        TextCase{"quoteAndBackslashDouble", R"("say \"hi\" \\o/")", "say \"hi\" \\o/"},
        TextCase{"otherQuoteUnescaped", R"('a "b" c')", "a \"b\" c"},
        TextCase{"otherQuoteEscapedInDouble", R"("it\'s")", "it's"},
        TextCase{"controlEscapes", R"('\b\f\n\r\t\/')", "\b\f\n\r\t/"},
        TextCase{"unicodeBmp", R"('\u00e9\u65E5')", "\xC3\xA9\xE6\x97\xA5"},
        TextCase{"surrogatePair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        TextCase{"nul", R"('a\u0000b')", std::string("a\0b", 3)},
        TextCase{"rawUtf8", "'Zo\xC3\xAB'", "Zo\xC3\xAB"},
        TextCase{"rawTabFromOlderWriters", "'a\tb'", "a\tb"},
        TextCase{"empty", "''", ""}),
    [](const auto& info) { return info.param.name; });

// Members are kept as a list, not a map: both b entries count towards the size of 4, Find stops at
// the first, and the second is reached only by its position.
TEST(JsonReader, ObjectsKeepOrderAndDuplicates) {
  const JsonValue v = ParseJson("{'cmd':'C25','b':1,\"a\":2,'b':3}");
  ASSERT_TRUE(v.IsObject());
  ASSERT_EQ(v.Size(), 4u);
  EXPECT_EQ(v.KeyAt(0), "cmd");
  EXPECT_EQ(v.KeyAt(1), "b");
  EXPECT_EQ(v.KeyAt(2), "a");
  EXPECT_EQ(v.KeyAt(3), "b");
  EXPECT_EQ(v.Find("b")->AsInt(), 1);  // first match
  EXPECT_EQ(v.At(3).AsInt(), 3);
  EXPECT_EQ(v.Find("missing"), nullptr);
}

TEST(JsonReader, ReadsRepliesByPosition) {
  // Receivers take the code and the error texts by position, whatever their keys.
  const JsonValue v = ParseJson("{'code':'C04','status':'ERR','message':'Already in Party'}");
  EXPECT_EQ(v.At(0).AsString(), "C04");
  EXPECT_EQ(v.At(1).AsString(), "ERR");
  EXPECT_EQ(v.At(2).AsString(), "Already in Party");
  // Three members make 0 to 2 the valid positions. Past them both accessors throw, unlike Find,
  // which answers a missing key with nullptr.
  EXPECT_THROW(v.At(3), JsonError);
  EXPECT_THROW(v.KeyAt(3), JsonError);
}

TEST(JsonReader, NestedArraysAndObjects) {
  const JsonValue v = ParseJson(
      " { 'players' : [ {'id':-1,'abilities':[]}, {'id':2,'abilities':[[1,2],[3]]} ],\n"
      "\t'creator':{'id':0,'deviceId':'d1'} } ");
  const JsonValue& players = *v.Find("players");
  ASSERT_TRUE(players.IsArray());
  ASSERT_EQ(players.Size(), 2u);
  EXPECT_EQ(players.At(0).Find("id")->AsInt(), -1);
  EXPECT_EQ(players.At(0).Find("abilities")->Size(), 0u);
  const JsonValue& nested = *players.At(1).Find("abilities");
  EXPECT_EQ(nested.At(0).At(1).AsInt(), 2);
  EXPECT_EQ(nested.At(1).At(0).AsInt(), 3);
  EXPECT_EQ(v.Find("creator")->Find("deviceId")->AsString(), "d1");
}

TEST(JsonReader, Scalars) {
  EXPECT_TRUE(ParseJson("null").IsNull());
  EXPECT_TRUE(ParseJson("true").AsBool());
  EXPECT_FALSE(ParseJson("false").AsBool());
  EXPECT_EQ(ParseJson("9223372036854775807").AsInt64(), INT64_MAX);
  // The magnitude of this number is one more than INT64_MAX, so reading the digits as a positive
  // int64 and negating afterwards would overflow.
  EXPECT_EQ(ParseJson("-9223372036854775808").AsInt64(), INT64_MIN);
  EXPECT_TRUE(ParseJson("-0").IsInteger());
  EXPECT_DOUBLE_EQ(ParseJson("12.5").AsDouble(), 12.5);
  EXPECT_DOUBLE_EQ(ParseJson("-2.5E-3").AsDouble(), -0.0025);
  EXPECT_DOUBLE_EQ(ParseJson("1e2").AsDouble(), 100.0);
  EXPECT_TRUE(ParseJson("1e2").IsNumber());
  // An exponent makes the number a float even when its value, here 100, is whole.
  EXPECT_FALSE(ParseJson("1e2").IsInteger());
  // Beyond 64 bits an integer is kept as a float, not wrapped.
  const JsonValue big = ParseJson("18446744073709551616");
  // The text is 2^64, one more than the largest unsigned 64-bit value.
  EXPECT_EQ(big.kind(), JsonValue::Kind::Float);
  EXPECT_THROW(big.AsInt64(), JsonError);
}

TEST(JsonReader, SkipsByteOrderMark) {
  const JsonValue v = ParseJson("\xEF\xBB\xBF[{\"key\":\"Hello\",\"value\":\"Bonjour\"}]");
  EXPECT_EQ(v.At(0).Find("value")->AsString(), "Bonjour");
}

struct BoolCase {
  const char* json;
  bool expected;
};

// RecordWriter writes booleans as the quoted words 'True' and 'False', so AsBool has to take such
// texts in these casings as well as the bare literals.
TEST(JsonReader, BooleansFromRecordTexts) {
  const BoolCase cases[] = {{"'True'", true}, {"'False'", false}, {"\"true\"", true},
                            {"'FALSE'", false}, {"true", true}, {"false", false}};
  for (const auto& c : cases) EXPECT_EQ(ParseJson(c.json).AsBool(), c.expected) << c.json;
}

TEST(JsonReader, FailedConversionsAreErrors) {
  const char* cases[] = {"'12'", "'yes'", "1", "null", "[]"};
  for (const char* json : cases) {
    const JsonValue v = ParseJson(json);
    // Only the case 1 is an integer, and AsInt succeeds on it. It still goes through the AsBool
    // check, because a number is not accepted as a boolean.
    if (!v.IsInteger()) {
      EXPECT_THROW(v.AsInt(), JsonError) << json;
    }
    EXPECT_THROW(v.AsBool(), JsonError) << json;
  }
  // A try block is used because the offset of the caught error is checked: the text parsed well,
  // so there is no byte to point at.
  try {
    ParseJson("'12'").AsInt();
    FAIL();
  } catch (const JsonError& e) {
    EXPECT_EQ(e.offset, JsonError::npos);
  }
  // The value is above INT32_MAX, 2147483647, so AsInt refuses it while AsInt64 returns it whole.
  EXPECT_THROW(ParseJson("3000000000").AsInt(), JsonError);
  EXPECT_EQ(ParseJson("3000000000").AsInt64(), 3000000000);
  EXPECT_THROW(ParseJson("2.5").AsInt(), JsonError);
  // A float converts to an integer when it has no fraction: 4.0 gives 4, and 2.5 throws.
  EXPECT_EQ(ParseJson("4.0").AsInt(), 4);
  EXPECT_THROW(ParseJson("12").AsString(), JsonError);
  EXPECT_THROW(ParseJson("{}").At(0), JsonError);
  EXPECT_THROW(ParseJson("[1]").KeyAt(0), JsonError);
  EXPECT_EQ(ParseJson("[1]").Find("a"), nullptr);
}

struct MalformedCase {
  const char* name;
  std::string json;
  // Where the error is placed, which need not be where reading stopped: a bad number or an
  // unclosed string is reported at its first byte.
  std::size_t offset;
  friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

class JsonMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(JsonMalformedTest, FailsWithTheOffset) {
  // Small limits keep the cases short: tooLarge is 72 bytes with its quotes against 64 allowed,
  // and tooDeep opens a fifth array against 4.
  const JsonLimits limits{.maxBytes = 64, .maxDepth = 4};
  try {
    ParseJson(GetParam().json, limits);
    // Reached only if nothing was thrown. The failure is recorded and the test returns.
    FAIL() << "parsed";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.offset, GetParam().offset) << e.what();
    EXPECT_NE(std::string(e.what()).find("at byte " + std::to_string(GetParam().offset)),
              std::string::npos)
        << e.what();
  }
}

// To check an offset, count bytes after C++ unescaping. In truncatedText the unclosed string opens
// at 5; in badUnicodeEscape the g is byte 5; in shortUnicodeEscape fewer than four characters are
// left, so the first digit, 3, is named. A surrogate without its partner is reported at the
// backslash, 1. In tooDeepObjects each level takes five bytes, which puts the fifth brace at 20.
INSTANTIATE_TEST_SUITE_P(
    Malformed, JsonMalformedTest,
    testing::Values(
        MalformedCase{"empty", "", 0},
        MalformedCase{"onlySpace", "  ", 2},
        MalformedCase{"truncatedObject", "{'a':1", 6},
        MalformedCase{"truncatedAfterKey", "{'a'", 4},
        MalformedCase{"truncatedText", "{'a':'bc", 5},
        MalformedCase{"truncatedEscape", "'ab\\", 3},
        MalformedCase{"truncatedArray", "[1,2", 4},
        MalformedCase{"mismatchedQuotes", "'abc\"", 0},
        MalformedCase{"badEscape", "'a\\x'", 2},
        MalformedCase{"badUnicodeEscape", "'\\u12g4'", 5},
        MalformedCase{"shortUnicodeEscape", "'\\u12'", 3},
        MalformedCase{"loneHighSurrogate", "'\\ud83d'", 1},
        MalformedCase{"loneLowSurrogate", "'\\ude00'", 1},
        MalformedCase{"highSurrogateThenBmp", "'\\ud83d\\u0041'", 1},
        MalformedCase{"leadingZero", "[01]", 1},
        MalformedCase{"plusSign", "+1", 0},
        MalformedCase{"bareMinus", "[-]", 1},
        MalformedCase{"dotWithoutDigits", "1.", 0},
        MalformedCase{"leadingDot", ".5", 0},
        MalformedCase{"emptyExponent", "1e+", 0},
        MalformedCase{"hugeFloat", "1e999", 0},
        MalformedCase{"nanWord", "NaN", 0},
        MalformedCase{"unknownWord", "[tru]", 1},
        MalformedCase{"unquotedKey", "{a:1}", 1},
        MalformedCase{"missingColon", "{'a' 1}", 5},
        MalformedCase{"trailingComma", "[1,]", 3},
        MalformedCase{"trailingCommaObject", "{'a':1,}", 7},
        MalformedCase{"missingComma", "[1 2]", 3},
        MalformedCase{"textAfterValue", "{} {}", 3},
        MalformedCase{"tooDeep", "[[[[[1]]]]]", 4},
        MalformedCase{"tooDeepObjects", "{'a':{'b':{'c':{'d':{}}}}}", 20},
        MalformedCase{"tooLarge", "'" + std::string(70, 'x') + "'", 64}),
    [](const auto& info) { return info.param.name; });

TEST(JsonReader, DepthLimitAllowsTheLimitItself) {
  // Together with the tooDeep case this pins the boundary: four open arrays pass under a maxDepth
  // of 4, and the fifth fails.
  const JsonLimits limits{.maxBytes = 64, .maxDepth = 4};
  EXPECT_NO_THROW(ParseJson("[[[[1]]]]", limits));
  // The default limit stops a hostile text long before the stack runs out.
  EXPECT_THROW(ParseJson(std::string(100000, '[')), JsonError);
}

}  // namespace
}  // namespace Kelvarin::Codec
