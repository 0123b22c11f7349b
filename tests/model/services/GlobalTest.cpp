/*
 * Checks the constants, folder paths, error log and server address lookup that Global offers as
 * static members. That state is shared by the whole process, so each test runs in a fixture that
 * swaps in temporary values and restores the old ones. The data folder is only named, not created,
 * so a test that writes there must first make it or call CheckFolders. Address lookup goes through
 * a replaceable resolver, which lets the tests choose the answer or the failure.
 */
#include "model/services/Global.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/Version.h"
#include "tests/model/services/ServicesTestSupport.h"

namespace Kelvarin::Game {
namespace {

namespace fs = std::filesystem;
using Testing::LoggedEngine;
using Testing::TempDir;

// Points Global at a fresh folder and puts every field it touches back afterwards.
class GlobalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = Global::persistentDataPath;
    savedIP_ = Global::apiIP;
    Global::SetPersistentDataFolder((dir_.path / "data").string());
    Global::apiIP.clear();
  }
  void TearDown() override {
    // Setting the data folder also sets tempFolder, savedGameFolder and errorLogFile, so this one
    // call restores all four.
    Global::SetPersistentDataFolder(savedFolder_);
    Global::apiIP = savedIP_;
    // Without this, a lambda installed by one test would still be called in the next.
    Global::SetResolver(nullptr);
  }
  static std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  TempDir dir_;
  std::string savedFolder_, savedIP_;
};

TEST_F(GlobalTest, ConstantsAndFolders) {
  EXPECT_EQ(Global::mapVersion, "2.0");
  EXPECT_EQ(Global::saveGameVersion, "2.8");
  EXPECT_EQ(Global::serverVersion, "2.5");
  EXPECT_EQ(Global::vdsServerVersion, "1.0");
  EXPECT_EQ(Global::srvPort, 42495);
  EXPECT_EQ(Global::chatSrvPort, 42485);
  EXPECT_EQ(Global::srvVDSPort, 7636);
  EXPECT_EQ(Global::minCityDistance, 2);
  EXPECT_EQ(Global::cityBaseHP, 24);
  EXPECT_EQ(Global::constructCostRatio, 4);
  EXPECT_TRUE(Global::compressSave);
  EXPECT_FALSE(Global::isDebug);
  EXPECT_FALSE(Global::buildForStoreChannel);
  const std::string data = (dir_.path / "data").string();
  EXPECT_EQ(Global::tempFolder, data + "/TempData");
  EXPECT_EQ(Global::savedGameFolder, data + "/SavedGame");
  EXPECT_EQ(Global::errorLogFile, data + "/log.txt");
}

TEST_F(GlobalTest, PlayerColoursInHandOutOrder) {
  // The vector comparison covers length and order as well as values, so adding, removing or
  // swapping a colour fails here.
  const std::vector<Color> expected = {
      {0, 1, 0, 1},          {0, 1, 1, 1},        {1, 0, 1, 1},
      {1, 0.92156863f, 0.015686275f, 1},          {0, 0, 1, 1},
      {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1},        {1, 0.5f, 0, 1},
      {0, 0.5f, 0, 1},       {1, 0.62f, 1, 1},    {0, 0.5f, 0.5f, 1},
      {1, 0.5f, 0.5f, 1},    {0.5f, 0.25f, 0, 1}, {0.77f, 0.77f, 0.77f, 1},
  };
  EXPECT_EQ(Global::playerColors, expected);
}

TEST_F(GlobalTest, CheckFoldersCreatesBothAndIsIdempotent) {
  Global::CheckFolders();
  EXPECT_TRUE(fs::is_directory(Global::tempFolder));
  EXPECT_TRUE(fs::is_directory(Global::savedGameFolder));
  const std::string keep = Global::savedGameFolder + "/game.vdn";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is read.
  std::ofstream(keep) << "2.8\n";
  Global::CheckFolders();
  EXPECT_TRUE(fs::is_regular_file(keep));
  EXPECT_EQ(ReadLines(keep), std::vector<std::string>{"2.8"});
}

TEST_F(GlobalTest, CheckFoldersReportsAFolderItCannotMake) {
  const std::string blocker = (dir_.path / "file").string();
  std::ofstream(blocker) << "x";
  Global::SetPersistentDataFolder(blocker);  // a file where the folder should be
  EXPECT_THROW(Global::CheckFolders(), fs::filesystem_error);
}

TEST_F(GlobalTest, WriteLogAppendsTwoLineEntriesInOrder) {
  // WriteLog does not create its folder, so the test has to.
  fs::create_directories(dir_.path / "data");
  Global::WriteLog("first");
  Global::WriteLog("second");
  auto lines = ReadLines(Global::errorLogFile);
  // Two entries of two lines each: a header with version and time, then the message.
  ASSERT_EQ(lines.size(), 4u);
  const std::regex header(std::string(Engine::kVersion) +
                          R"( - \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  EXPECT_TRUE(std::regex_match(lines[0], header)) << lines[0];
  EXPECT_EQ(lines[1], "first");
  EXPECT_TRUE(std::regex_match(lines[2], header)) << lines[2];
  EXPECT_EQ(lines[3], "second");
}

TEST_F(GlobalTest, WriteLogNeverThrowsWhereNothingCanBeWritten) {
  const std::string blocker = (dir_.path / "file").string();
  std::ofstream(blocker) << "x";
  // Two ways to fail: the parent of the log file is a regular file, or it does not exist.
  for (const std::string& folder : {blocker, (dir_.path / "missing").string()}) {
    Global::SetPersistentDataFolder(folder);
    EXPECT_NO_THROW(Global::WriteLog("lost"));
    EXPECT_FALSE(fs::exists(Global::errorLogFile));
  }
}

TEST_F(GlobalTest, GetServerIPTakesTheFirstAddress) {
  LoggedEngine e;
  Global::SetResolver([](const std::string& host) {
    EXPECT_EQ(host, Global::apiHost);
    // The second entry is there to show that it is ignored.
    return std::vector<std::string>{"10.1.2.3", "::1"};
  });
  Global::GetServerIP();
  EXPECT_EQ(Global::apiIP, "10.1.2.3");
  EXPECT_TRUE(e.captured.Has("API: 10.1.2.3"));
}

TEST_F(GlobalTest, GetServerIPFailureIsLoggedAndKeepsTheOldAddress) {
  LoggedEngine e;
  Global::SetResolver([](const std::string&) -> std::vector<std::string> {
    // The text of the exception must turn up in the log line after the "GetServerIP Error: "
    // prefix.
    throw std::runtime_error("Temporary failure in name resolution");
  });
  EXPECT_NO_THROW(Global::GetServerIP());
  EXPECT_EQ(Global::apiIP, "");
  EXPECT_TRUE(e.captured.Has("GetServerIP Error: Temporary failure in name resolution"));

  Global::apiIP = "10.0.0.1";
  // An empty answer is a failure without an exception. It must not overwrite the address already
  // held.
  Global::SetResolver([](const std::string&) { return std::vector<std::string>{}; });
  Global::GetServerIP();
  EXPECT_EQ(Global::apiIP, "10.0.0.1");
}

TEST_F(GlobalTest, SystemResolverReadsNumericAddressesWithoutTraffic) {
  EXPECT_EQ(Global::SystemResolve("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
}

}  // namespace
}  // namespace Kelvarin::Game
