/*
 * Checks that a device identifier is kept in a file inside the given folder, is replaced when that
 * file holds garbage, and is still returned when nothing can be stored.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Device.h"
#include "engine/Files.h"
#include "tests/engine/TempDir.h"

namespace Kelvarin::Engine {
namespace {

using Testing::TempDir;

TEST(DeviceUniqueIdentifier, LastsAcrossCallsAndReplacesGarbage) {
  TempDir dir;
  const std::string first = DeviceUniqueIdentifier(dir / "config");
  ASSERT_EQ(first.size(), 36u);
  // In the 36-character UUID form this position holds the version digit, and 4 marks a random one.
  EXPECT_EQ(first[14], '4');
  EXPECT_EQ(DeviceUniqueIdentifier(dir / "config"), first);

  for (const std::string garbage : {std::string(), std::string("two words"),
                                    std::string(100, 'x'), std::string("\x01\x02")}) {
    ASSERT_TRUE(WriteFileAtomic(dir / "config/device-id", garbage));
    const std::string replaced = DeviceUniqueIdentifier(dir / "config");
    EXPECT_EQ(replaced.size(), 36u) << garbage;
    EXPECT_NE(replaced, first);
    EXPECT_EQ(DeviceUniqueIdentifier(dir / "config"), replaced);
  }
}

TEST(DeviceUniqueIdentifier, UnwritableFolderStillGivesAnIdentifier) {
  TempDir dir;
  // A plain file stands where a folder is needed, so config cannot be created below it.
  std::ofstream(dir / "file") << "not a folder";
  EXPECT_EQ(DeviceUniqueIdentifier(dir / "file" / "config").size(), 36u);
}

}  // namespace
}  // namespace Kelvarin::Engine
