/*
 * Checks the text encodings and identifiers against fixed published values and against their rules
 * of form. Base64 is tested in both directions and must refuse any text that is not the exact
 * encoding of some bytes. MD5 and its hex form are compared with known digests, and new GUIDs are
 * checked character by character and for repeats.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codec/Base64.h"
#include "codec/Guid.h"
#include "codec/Md5.h"

namespace Kelvarin::Codec {
namespace {

// The last vector covers the two symbols outside letters and digits: the bytes fb ff fe split into
// the six-bit values 62, 63, 63, 62, which give "+//+".
TEST(Base64, KnownVectors) {
  // RFC 4648, section 10.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\xfe", 3), "+//+"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(EncodeBase64(plain), encoded);
    EXPECT_EQ(AsText(DecodeBase64(encoded)), plain) << encoded;
  }
}

TEST(Base64, RefusesBadText) {
  // In "Zh==" the h stands for 33, binary 100001, but one byte uses only its top two bits, so the
  // other four must be zero, as in "Zg==". Accepting both would give one byte two spellings.
  const char* cases[] = {
      "Zm9",        // length not a multiple of 4
      "Zm9v\n",     // line break
      "Zm 9",       // space
      "Zm-v",       // URL-safe alphabet
      "Zm9v====",   // padding alone
      "Z===",       // too much padding
      "Zg==Zm9v",   // padding in the middle
      "Zm=v",       // padding before data
      "Zh==",       // non-zero bits after the last byte
      "Zm9=",       // the same for two bytes
  };
  for (const char* c : cases) EXPECT_THROW(DecodeBase64(c), CodecError) << c;
}

TEST(Md5, KnownVectors) {
  // RFC 1321, appendix A.5.
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("a"), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  // These 80 characters exceed MD5's block of 64 bytes, so the digest has to carry its state from
  // one block to the next.
  EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Md5, HexIsLowerCaseTwoDigitsPerByte) {
  // 0x0A shows that the leading zero is kept.
  const std::uint8_t bytes[] = {0x0A, 0xFF};
  EXPECT_EQ(HexLower(bytes), "0aff");
}

TEST(Guid, FormAndUniqueness) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string g = NewGuid();
    ASSERT_EQ(g.size(), 36u);
    for (std::size_t k = 0; k < g.size(); ++k) {
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        ASSERT_EQ(g[k], '-') << g;
      } else {
        ASSERT_TRUE((g[k] >= '0' && g[k] <= '9') || (g[k] >= 'a' && g[k] <= 'f')) << g;
      }
    }
    // Position 14 opens the third group and holds the version, 4. Position 19 opens the fourth,
    // where the top two bits are fixed to 10, leaving 8, 9, a or b.
    EXPECT_EQ(g[14], '4') << g;
    EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace Kelvarin::Codec
