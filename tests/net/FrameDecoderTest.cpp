#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/FrameDecoder.h"

namespace Kelvarin::Net {
namespace {

using namespace std::string_literals;

struct Chunking {
  const char* name;
  std::vector<std::string> reads;
  std::vector<std::string> afterEachRead;  // messages delivered by that read, joined by '|'
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "|" : "") + v[i];
  return s;
}

// Each read delivers exactly the messages it completes, in order: a complete message
// never waits for a later read, even behind the start of the next one.
TEST(FrameDecoder, DeliversEachMessageWhenItsZeroByteArrives) {
  const std::vector<Chunking> cases = {
      {"two in one read", {"ab\0cd\0"s}, {"ab|cd"}},
      {"split over three reads", {"he", "ll", "o\0"s}, {"", "", "hello"}},
      {"complete then half", {"one\0tw"s, "o\0"s}, {"one", "two"}},
      {"two zero bytes", {"a\0\0b\0"s}, {"a||b"}},
      {"zero byte alone", {"abc", "\0"s}, {"", "abc"}},
      // "é" is C3 A9: the read boundary falls inside the character.
      {"inside a character", {"caf\xC3", "\xA9\0"s}, {"", "caf\xC3\xA9"}},
      {"partial left at the end", {"x\0y"s}, {"x"}},
  };
  for (const Chunking& c : cases) {
    FrameDecoder d;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      std::vector<std::string> got;
      ASSERT_TRUE(d.Feed(c.reads[i], [&](std::string_view m) {
        got.emplace_back(m);
        return true;
      })) << c.name;
      EXPECT_EQ(Joined(got), c.afterEachRead[i]) << c.name << ", read " << i;
    }
  }
}

TEST(FrameDecoder, AFrameOverTheCapStopsTheDecoder) {
  FrameDecoder d(8);
  std::vector<std::string> got;
  auto keep = [&](std::string_view m) {
    got.emplace_back(m);
    return true;
  };
  EXPECT_TRUE(d.Feed("1234567\0"s, keep));  // 8 bytes with its zero: at the cap
  EXPECT_TRUE(d.Feed("1234", keep));
  EXPECT_FALSE(d.Feed("5678", keep));  // no zero byte in sight past the cap
  EXPECT_EQ(d.Pending(), 0u);
  EXPECT_EQ(got, std::vector<std::string>{"1234567"});

  FrameDecoder one(8);
  EXPECT_FALSE(one.Feed("123456789\0"s, keep));  // whole frame in one read, still refused
}

TEST(FrameDecoder, StopsWhenTheReceiverAsksIt) {
  FrameDecoder d;
  std::vector<std::string> got;
  EXPECT_FALSE(d.Feed("a\0b\0"s, [&](std::string_view m) {
    got.emplace_back(m);
    return false;
  }));
  EXPECT_EQ(got, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace Kelvarin::Net
