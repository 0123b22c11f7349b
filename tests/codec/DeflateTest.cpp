#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "codec/Deflate.h"

namespace Kelvarin::Codec {
namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VDN_FIXTURES_DIR) + "/codec/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::size_t kCap = 1 << 20;

TEST(Deflate, RoundTripsTexts) {
  const std::string texts[] = {"", "a", "Zo\xC3\xAB's \xE6\x97\xA5\xE6\x9C\xAC city\n",
                               std::string(300000, 'x'), std::string("\0\x01\xff", 3)};
  for (const std::string& t : texts) {
    const Bytes packed = DeflateRaw(t);
    ASSERT_FALSE(packed.empty());
    // No zlib (0x78) or gzip (0x1F) header: the first byte is a block header.
    EXPECT_NE(packed[0], 0x78);
    EXPECT_NE(packed[0], 0x1F);
    EXPECT_EQ(InflateRawText(packed, kCap), t);
  }
  EXPECT_LT(DeflateRaw(std::string(300000, 'x')).size(), 3000u);
}

TEST(Deflate, InflatesAStreamOfAnotherWriter) {
  // Written by an independent deflate implementation, with dynamic Huffman blocks.
  const std::string packed = ReadFixture("saved-text.deflate");
  const std::string expected = ReadFixture("saved-text.txt");
  ASSERT_FALSE(packed.empty());
  EXPECT_EQ(InflateRawText(AsBytes(packed), kCap), expected);
}

TEST(Deflate, InflatesStoredAndMixedBlocks) {
  // A stored block that is not final, then a final stored block.
  const std::string stored("\x00\x03\x00\xfc\xff" "abc" "\x01\x02\x00\xfd\xff" "de", 15);
  EXPECT_EQ(InflateRawText(AsBytes(stored), kCap), "abcde");
  // The empty final block of fixed codes.
  EXPECT_EQ(InflateRawText(AsBytes(std::string("\x03\x00", 2)), kCap), "");
}

TEST(Deflate, RefusesBadStreams) {
  const Bytes good = DeflateRaw(std::string(5000, 'q') + "end");
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes trailing = good;
  trailing.push_back(0);
  const Bytes zlibWrapped = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  const Bytes reservedBlock = {0x07};
  const Bytes cases[] = {{}, truncated, trailing, zlibWrapped, reservedBlock};
  for (const Bytes& c : cases) EXPECT_THROW(InflateRaw(c, kCap), CodecError);
}

TEST(Deflate, RefusesOutputBeyondTheCap) {
  const Bytes bomb = DeflateRaw(std::string(10 << 20, '\0'));  // about 10 KB inflating to 10 MB
  EXPECT_THROW(InflateRaw(bomb, 1 << 20), CodecError);
  const Bytes small = DeflateRaw("12345");
  EXPECT_EQ(InflateRaw(small, 5).size(), 5u);  // exactly the cap is fine
  EXPECT_THROW(InflateRaw(small, 4), CodecError);
}

}  // namespace
}  // namespace Kelvarin::Codec
