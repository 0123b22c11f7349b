#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <string>

#include "codec/Invariant.h"
#include "codec/Json.h"

#if defined(__SANITIZE_ADDRESS__)
// glibc keeps the LOCPATH list of a setlocale call until exit; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
#endif

namespace Kelvarin::Codec {
namespace {

struct FloatCase {
  float value;
  const char* text;
};

const FloatCase kFloats[] = {
    {12.5f, "12.5"},          {-3.0f, "-3"},           {0.39215686f, "0.3921569"},
    {1234567.0f, "1234567"},  {12345678.0f, "1.234568E+07"}, {1e7f, "1E+07"},
    {0.0001f, "0.0001"},      {0.00001f, "1E-05"},     {-2.5e-6f, "-2.5E-06"},
    {0.0f, "0"},              {-1234.5f, "-1234.5"},   {3.4028235e38f, "3.402823E+38"},
};

// Writes and reads every case; used both under the C locale and under a comma locale.
void CheckFloats() {
  for (const FloatCase& c : kFloats) {
    EXPECT_EQ(FormatFloat(c.value), c.text);
    const float back = ParseFloat(c.text);
    EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-6f) << c.text;
  }
  EXPECT_EQ(FormatInt(-1234567), "-1234567");
  EXPECT_EQ(ParseInt("-1234567"), -1234567);
  EXPECT_DOUBLE_EQ(ParseJson("[0.5]").At(0).AsDouble(), 0.5);
  JsonValue a = JsonValue::MakeArray();
  a.Append(0.5);
  EXPECT_EQ(WriteJson(a), "[0.5]");
}

TEST(Invariant, Floats) {
  CheckFloats();
  EXPECT_EQ(FormatFloat(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(FormatFloat(-std::numeric_limits<float>::infinity()), "-Infinity");
  EXPECT_TRUE(std::isnan(ParseFloat("NaN")));
  EXPECT_EQ(ParseFloat("Infinity"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(FormatFloat(-0.0f), "-0");
}

TEST(Invariant, ReadsWhatOtherWritersProduce) {
  const std::pair<const char*, float> cases[] = {
      {"1e7", 1e7f}, {"2.5e-3", 0.0025f}, {"-.5", -0.5f}, {"5.", 5.0f},
      {"0.39215686", 0.39215686f}, {"1.401298E-45", 1.401298e-45f}, {"007", 7.0f}};
  for (const auto& [text, value] : cases) EXPECT_FLOAT_EQ(ParseFloat(text), value) << text;
}

TEST(Invariant, RefusesOtherForms) {
  const char* floats[] = {"", "1,5", "+1", " 1", "1 ", "1e39", "abc", "inf", "nan", "0x10", "1.5f", "-"};
  for (const char* t : floats) EXPECT_THROW(ParseFloat(t), CodecError) << t;
  const char* ints[] = {"", "+1", " 1", "1.0", "2147483648", "-2147483649", "1 000", "0x1"};
  for (const char* t : ints) EXPECT_THROW(ParseInt(t), CodecError) << t;
  EXPECT_EQ(ParseInt("2147483647"), 2147483647);
  EXPECT_EQ(ParseInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(ParseInt64("9223372036854775808"), CodecError);
}

TEST(Invariant, Booleans) {
  EXPECT_EQ(FormatBool(true), "True");
  EXPECT_EQ(FormatBool(false), "False");
  EXPECT_TRUE(ParseBool("True"));
  EXPECT_TRUE(ParseBool("TRUE"));
  EXPECT_FALSE(ParseBool("false"));
  const char* bad[] = {"", "1", "yes", "True "};
  for (const char* t : bad) EXPECT_THROW(ParseBool(t), CodecError) << t;
}

// A locale whose decimal separator is "," and whose thousands are grouped: the process
// locale of a French or German device.
bool SetCommaLocale() {
  auto tryNames = [] {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point == std::string(",")) {
        try {
          std::locale::global(std::locale(name));
        } catch (const std::exception&) {
          // The C locale alone is what printf-style code would obey.
        }
        return true;
      }
    }
    return false;
  };
  if (tryNames()) return true;
  // Machines without compiled locales: build one for this process only.
  const std::string dir = testing::TempDir() + "vdn-locales";
  const std::string cmd = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                          "/de_DE.UTF-8' >/dev/null 2>&1";
  [[maybe_unused]] const int rc = std::system(cmd.c_str());
  setenv("LOCPATH", dir.c_str(), 1);
  return tryNames();
}

TEST(Invariant, IgnoresTheProcessLocale) {
  if (!SetCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma could be made";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  ASSERT_STREQ(buf, "1,5");  // the locale really is in force
  CheckFloats();
  EXPECT_THROW(ParseFloat("1,5"), CodecError);
  std::setlocale(LC_ALL, "C");
  std::locale::global(std::locale::classic());
}

}  // namespace
}  // namespace Kelvarin::Codec
