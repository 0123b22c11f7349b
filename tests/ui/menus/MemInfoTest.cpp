/*
 * Puts a hand-written memory report through the parser and checks the figures left in the static
 * MemInfo::minf, then reads a missing file and a shorter one to show which figures survive.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/TempDir.h"
#include "ui/menus/MemInfo.h"

namespace Kelvarin::UI {
namespace {

TEST(MemInfo, EachNamedLineSetsItsFigureAndNothingElseDoes) {
  Engine::Testing::TempDir dir;
  const auto file = dir / "meminfo";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before GetMemInfo opens the file.
  std::ofstream(file) << "MemTotal:       16318480 kB\n"
                         "MemFree:         1203300 kB\n"
                         "MemAvailable:    9000000 kB\n"
                         "Cached:          5000000 kB\n"
                         "SwapCached:            12 kB\n"
                         "Active:             2048 kB\n"
                         "Inactive:           4096 kB\n"
                         "Active(anon):       1111 kB\n"
                         "Inactive(file):     3333 kB\n"
                         "SwapTotal:  99999999999999 kB\n"
                         "Swap Free:             7 kB\n"
                         "no colon 555\n";
  // minf is static, so it is cleared first; a figure from an earlier read could otherwise pass for
  // one read here.
  MemInfo::minf = {};
  MemInfo::minf.swapfree = 1;
  ASSERT_TRUE(MemInfo::GetMemInfo(file));
  const MemInfo::meminf& m = MemInfo::minf;
  EXPECT_EQ(m.memtotal, 16318480);
  EXPECT_EQ(m.memfree, 1203300);
  EXPECT_EQ(m.memavailable, 9000000);
  EXPECT_EQ(m.cached, 5000000);
  EXPECT_EQ(m.swapcached, 12);
  EXPECT_EQ(m.active, 2048) << "Active(anon) names no field";
  EXPECT_EQ(m.inactive, 4096) << "Inactive(file) names no field";
  EXPECT_EQ(m.swaptotal, 2147483647) << "held at the int's largest value";
  EXPECT_EQ(m.swapfree, 7) << "blanks in the name are dropped";
  EXPECT_EQ(MemInfo::Lines().front(), "Total Memory: 16318480 KB");
  EXPECT_EQ(MemInfo::Lines().size(), 6u);

  // A missing file keeps the figures; a file missing a line keeps that figure.
  EXPECT_FALSE(MemInfo::GetMemInfo(dir / "none"));
  EXPECT_EQ(MemInfo::minf.memtotal, 16318480);
  // Opening the stream again truncates the file, so this read finds MemFree alone: memfree goes
  // from 1203300 to 10 while memtotal stays at 16318480.
  std::ofstream(file) << "MemFree: 10 kB\n";
  ASSERT_TRUE(MemInfo::GetMemInfo(file));
  EXPECT_EQ(MemInfo::minf.memfree, 10);
  EXPECT_EQ(MemInfo::minf.memtotal, 16318480);
  EXPECT_GT(MemInfo::SystemMemorySize(), 0);
}

}  // namespace
}  // namespace Kelvarin::UI
