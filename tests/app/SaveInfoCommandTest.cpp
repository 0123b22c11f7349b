/*
 * Runs the save-info command in-process, through the same Main that takes the command line, and
 * checks its exit status and texts. Each case writes a file into a temporary folder, made from a
 * good saved game by cutting or replacing text, and passes its path to the helper. A readable save
 * gives status 0 and its header on the output; everything else gives status 1 and an error that
 * tells the user what is wrong.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/Cli.h"
#include "engine/Files.h"
#include "tests/engine/TempDir.h"

namespace Kelvarin::App {
namespace {

// Both strings are overwritten on each call, so a check never sees the text of an earlier run. The
// environment passed in has no variables at all.
int SaveInfo(const std::string& file, std::string& out, std::string& err) {
  std::ostringstream o, e;
  const int status = Main({"save-info", file}, [](std::string_view) -> std::optional<std::string> { return std::nullopt; }, o, e);
  out = o.str();
  err = e.str();
  return status;
}

TEST(SaveInfoCommand, PrintsTheHeaderOrFailsWithTheError) {
  Engine::Testing::TempDir dir;
  const std::string good = *Engine::ReadFile(std::filesystem::path(VDN_FIXTURES_DIR) / "saves" / "v28.vdn");
  std::string out, err;
  ASSERT_TRUE(Engine::WriteFileAtomic(dir / "good.vdn", good));
  EXPECT_EQ(SaveInfo((dir / "good.vdn").string(), out, err), 0) << err;
  for (const char* line : {"version: 2.8\n", "party: party-1\n", "mode: Standalone\n", "turn: 12\n", "players: 2\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;

  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  // The file begins with its version, so replacing the first three characters turns 2.8 into 2.9.
  std::string newer = good;
  newer.replace(0, 3, "2.9");
  // A newer layout may put anything where this one keeps its numbers: the version is
  // what the reader looks at first.
  std::string newerLayout = good;
  // Version 2.10 must count as newer than 2.8, which holds only if the parts are compared as whole
  // numbers: read as a decimal, 2.10 would be smaller. The new text is one character longer, so
  // the camera's position is searched for in the changed string.
  newerLayout.replace(0, 3, "2.10");
  newerLayout.replace(newerLayout.find("10.5;20;-3"), 10, "a camera of the future");
  const std::string tooNew = "Error: A newer version of the game is needed. Please update the game.\n";
  // Only the start of the error is compared, because the rest can depend on where the text breaks
  // off, as with the line number of the file cut in half.
  for (const Case& c : {Case{"cut.vdn", good.substr(0, good.size() / 2), "Error: line "},
                        Case{"newer.vdn", newer, tooNew.c_str()},
                        Case{"newer-layout.vdn", newerLayout, tooNew.c_str()},
                        Case{"junk.vdn", "not a saved game", "Error: the file is neither"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Engine::WriteFileAtomic(dir / c.name, c.text));
    EXPECT_EQ(SaveInfo((dir / c.name).string(), out, err), 1);
    EXPECT_TRUE(err.starts_with(c.error)) << err;
  }
  // A missing file and a folder fail with the same status as a damaged save; for the folder the
  // whole message is checked.
  EXPECT_EQ(SaveInfo((dir / "missing.vdn").string(), out, err), 1);
  EXPECT_EQ(SaveInfo(dir.path.string(), out, err), 1);
  EXPECT_EQ(err, "Error: " + dir.path.string() + " is a folder, not a saved game\n");
}

TEST(SaveInfoCommand, SaysWhatAFileOfAnotherKindIs) {
  Engine::Testing::TempDir dir;
  std::string out, err;
  const std::string map = *Engine::ReadFile(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "maps" / "Earth32x24.vdnm");
  ASSERT_TRUE(Engine::WriteFileAtomic(dir / "world.vdnm", map));
  EXPECT_EQ(SaveInfo((dir / "world.vdnm").string(), out, err), 1);
  EXPECT_EQ(err, "Error: " + (dir / "world.vdnm").string() + " is a map file, not a saved game\n");
  // A device reads for ever: the reader stops at the size no saved game reaches.
  EXPECT_EQ(SaveInfo("/dev/zero", out, err), 1);
  EXPECT_NE(err.find("/dev/zero is larger than any saved game"), std::string::npos) << err;
}

}  // namespace
}  // namespace Kelvarin::App
