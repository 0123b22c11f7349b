/*
 * Checks the program's command line at two levels: ParseCommandLine alone, from words to options,
 * and the whole of Main, from words and environment to exit status and printed text. Call runs
 * Main inside the test process with string streams and an environment made from a map, so the real
 * variables do not reach it through that path. Throughout, status 2 stands for a command line that
 * is refused and status 1 for a valid one whose work failed. Settings that Main leaves in the
 * process outlast a call.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/Cli.h"
#include "engine/Files.h"
#include "engine/Texture.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/Paths.h"
#include "tests/engine/TempDir.h"

namespace Kelvarin::App {
namespace {

TEST(CommandLine, Parsing) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // substring, empty: success
    bool headless;
    // Left empty in a row, this means that the option must stay unset, which is different from any
    // number or path.
    std::optional<std::uint64_t> frames;
    std::optional<std::string> dataDir;
    std::string command;
    std::vector<std::string> commandArgs;
  };
  // Options are tried both as two words and joined with an equals sign. In the autoplay row the
  // parser takes out --data-dir=e although it stands between the command's own options, and the
  // four words --turns 3 --seed 2 remain in their order. The rows with --assets-dir show only
  // whether it is accepted, as no column holds its value.
  const Case cases[] = {
      {{}, "", false, {}, {}, "", {}},
      {{"--headless", "--frames", "30"}, "", true, 30, {}, "", {}},
      {{"--frames=1", "--data-dir=/x y"}, "", false, 1, "/x y", "", {}},
      // The program's options count after the command's name as well; the command's stay its own.
      {{"--data-dir", "d", "generate", "--frames", "9"}, "", false, 9, "d", "generate", {}},
      {{"run", "--frames", "60", "--headless"}, "", true, 60, {}, "run", {}},
      {{"autoplay", "--turns", "3", "--data-dir=e", "--seed", "2"}, "", false, {}, "e", "autoplay",
       {"--turns", "3", "--seed", "2"}},
      {{"--frames", "0"}, "--frames needs a number of frames from 1", false, {}, {}, "", {}},
      {{"--frames=0"}, "--frames needs", false, {}, {}, "", {}},
      {{"--version", "extra"}, "--version takes no argument", false, {}, {}, "", {}},
      {{"save-info", "--version"}, "--version takes no argument", false, {}, {}, "", {}},
      {{"--frames"}, "--frames needs", false, {}, {}, "", {}},
      {{"--frames", "-3"}, "--frames needs", false, {}, {}, "", {}},
      {{"--frames", "12abc"}, "--frames needs", false, {}, {}, "", {}},
      {{"--data-dir="}, "--data-dir needs", false, {}, {}, "", {}},
      {{"--assets-dir"}, "--assets-dir needs", false, {}, {}, "", {}},
      {{"--assets-dir=/a", "run"}, "", false, {}, {}, "run", {}},
      {{"--headless=yes"}, "takes no value", false, {}, {}, "", {}},
      {{"--fast"}, "unknown option --fast", false, {}, {}, "", {}},
      {{"--screenshot"}, "--screenshot needs", false, {}, {}, "", {}},
      {{"--screenshot="}, "--screenshot needs", false, {}, {}, "", {}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (auto& a : c.args) line += a + " ";
    ParseResult r = ParseCommandLine(c.args);
    // A row with an error is judged by its message alone; its other columns are fillers and are
    // not compared.
    if (!c.error.empty()) {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << line << " -> " << r.error;
      continue;
    }
    EXPECT_EQ(r.error, "") << line;
    EXPECT_EQ(r.options.headless, c.headless) << line;
    EXPECT_EQ(r.options.frames, c.frames) << line;
    EXPECT_EQ(r.options.dataDir, c.dataDir) << line;
    EXPECT_EQ(r.options.command, c.command) << line;
    EXPECT_EQ(r.options.commandArgs, c.commandArgs) << line;
  }
}

struct Outcome {
  int status;
  std::string out, err;
};

// Runs the program as a user would start it. Variables not listed in vars read as unset, so a call
// without DISPLAY behaves as on a machine without a screen.
Outcome Call(std::vector<std::string> args, std::map<std::string, std::string> vars = {}) {
  // The map is captured by value, so the environment owns its variables and does not depend on how
  // long the argument lives.
  Engine::Environment env = [vars](std::string_view n) -> std::optional<std::string> {
    auto it = vars.find(std::string(n));
    return it == vars.end() ? std::nullopt : std::optional(it->second);
  };
  std::ostringstream out, err;
  int status = Main(args, env, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLine, ProgramResults) {
  Outcome version = Call({"--version"});
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with "vdn ".
  EXPECT_EQ(version.out.rfind("vdn ", 0), 0u);

  Outcome help = Call({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
  EXPECT_NE(help.out.find("run"), std::string::npos);

  EXPECT_EQ(Call({"--bogus"}).status, 2);
  Outcome unknown = Call({"conquer"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown command 'conquer'"), std::string::npos);
  EXPECT_EQ(Call({"run", "extra"}).status, 2);

  Engine::Testing::TempDir dir;
  // Only HOME is set, and the data folder comes from the option. The absence of a display variable
  // is what selects the headless mode, as --headless is not given.
  Outcome frames = Call({"--frames", "6", "--data-dir", dir.path.string()}, {{"HOME", "/h"}});
  EXPECT_EQ(frames.status, 0);
  EXPECT_NE(frames.out.find("mode: headless\n"), std::string::npos);  // no display set
  EXPECT_NE(frames.out.find("data folder: " + dir.path.string()), std::string::npos);
  EXPECT_NE(frames.out.find("ran 6 frame(s)"), std::string::npos);

  // The shipped data comes from the source tree, wherever the build folder is.
  const std::string shipped = std::string(VDN_SOURCE_DIR) + "/data";
  // Here the folders come from variables and not from options. DISPLAY exists only in the map
  // handed to Main, so the result depends on the machine running the test, and two modes are
  // accepted below.
  Outcome windowed = Call({}, {{"HOME", "/h"}, {"DISPLAY", ":0"}, {"VDN_DATA_DIR", "/games"},
                               {"VDN_ASSETS_DIR", shipped}});
  EXPECT_EQ(windowed.status, 0);
  // A window opens only where the real environment has a display; the fallback says why.
  bool windowOrWhy = windowed.out.find("mode: windowed\n") != std::string::npos ||
                     windowed.out.find("mode: headless (no window could be opened") != std::string::npos;
  EXPECT_TRUE(windowOrWhy) << windowed.out;
  EXPECT_NE(windowed.out.find("data folder: /games"), std::string::npos);
  // Without a window the menu starts up, says what it offers, and the run ends.
  EXPECT_NE(windowed.out.find("main menu: New game, Continue, Load a game, Join a LAN game, Play online, Map editor, Settings, Quit\n"),
            std::string::npos)
      << windowed.out;
  EXPECT_NE(windowed.out.find("continue: "), std::string::npos) << windowed.out;
}

TEST(CommandLine, EveryCommandHasItsHelpAndRefusesWhatIsNotIts) {
  // Walks the program's own list of commands, so a newly added one is held to these rules without
  // a change here.
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    Outcome help = Call({c.name, "--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: vdn", 0), 0u) << help.out;
    // The run command may be left out on the command line, so its usage shows the name in
    // brackets.
    EXPECT_NE(help.out.find(c.name == "run" ? "[run]" : c.name), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    if (c.name == "host") continue;  // it would start listening
    // Two wrong words, because a command that takes a file could accept "stray" as its name; the
    // unknown option must then be what stops it.
    Outcome stray = Call({c.name, "stray", "--no-such-option"});
    EXPECT_EQ(stray.status, 2) << stray.out;
  }
  // A help request names the command it explains, not a file called "--help".
  EXPECT_NE(Call({"save-info", "--help"}).out.find("Usage: vdn save-info FILE"), std::string::npos);
  EXPECT_NE(Call({"--help", "autoplay"}).out.find("--players K"), std::string::npos);
  // ParseCommandLine accepts --frames after a command name, as the generate row of the Parsing
  // test shows. Being refused here is therefore a separate rule about which command may use it.
  Outcome frames = Call({"autoplay", "--frames", "3"});
  EXPECT_EQ(frames.status, 2);
  EXPECT_NE(frames.err.find("--frames belongs to vdn run"), std::string::npos) << frames.err;
}

TEST(CommandLine, EveryCommandKeepsItsFilesInTheDataFolder) {
  // Two separate folders, so that a file written under HOME by mistake can be told from one in the
  // chosen data folder.
  Engine::Testing::TempDir data, home;
  Outcome played = Call({"--data-dir", data.path.string(), "autoplay", "--size", "VerySmall", "--players", "2",
                         "--turns", "2"},
                        {{"HOME", home.path.string()}, {"VDN_ASSETS_DIR", std::string(VDN_SOURCE_DIR) + "/data"}});
  ASSERT_EQ(played.status, 0) << played.err;
  // No --save was given: the automatic save is written all the same, and it must follow
  // --data-dir.
  EXPECT_TRUE(std::filesystem::exists(data / "SavedGame" / "AutoSave.vdn"));
  // Nothing went to the folder the environment would have given.
  EXPECT_FALSE(std::filesystem::exists(home / ".local"));
}

TEST(CommandLine, AssetsFolderChoice) {
  Engine::Testing::TempDir dir;
  // A name inside a fresh temporary folder that nothing creates, so it is certain to be missing.
  const std::string missing = (dir / "nowhere").string();
  Outcome refused = Call({"--assets-dir", missing, "generate"});
  // Status 1 and not 2: the command line is well formed, and only the folder it names is absent.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("no assets folder " + missing), std::string::npos);

  // A variable naming a missing folder is not quietly replaced by another data folder.
  Outcome unset = Call({"generate", "--size", "VerySmall"}, {{"VDN_ASSETS_DIR", missing}});
  EXPECT_EQ(unset.status, 1);
  EXPECT_NE(unset.err.find("no assets folder found"), std::string::npos);

  // The option wins over the variable.
  Outcome given = Call({"--assets-dir", std::string(VDN_SOURCE_DIR) + "/data", "generate", "--size", "VerySmall"},
                       {{"VDN_ASSETS_DIR", missing}});
  EXPECT_EQ(given.status, 0) << given.err;
  // The assets root belongs to the process and not to one call, so it is cleared here to keep this
  // test's choice from reaching later ones.
  Engine::SetAssetsRoot(std::nullopt);
}

TEST(CommandLine, ScreenshotOfTheLastFrameWithoutADisplay) {
  // Off-screen drawing depends on the machine, so a missing backend skips the test and does not
  // fail it.
  if (!Engine::OffscreenBackend::Available()) GTEST_SKIP() << "no off-screen drawing here";
  Engine::Testing::TempDir dir;
  std::string file = (dir / "f.png").string();
  Outcome shot = Call({"--frames", "3", "--screenshot", file, "--data-dir", dir.path.string()},
                      {{"HOME", "/h"}});
  ASSERT_EQ(shot.status, 0) << shot.err;
  EXPECT_NE(shot.out.find("mode: off-screen\n"), std::string::npos);
  EXPECT_NE(shot.out.find("ran 3 frame(s)"), std::string::npos);
  auto bytes = Engine::ReadFile(file);
  ASSERT_TRUE(bytes);
  // The decoder gets a view of the bytes and not a copy, so the string read from the file must
  // stay alive during the call.
  auto image = Engine::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 1280);
  EXPECT_EQ(image->Height(), 720);

  // Without --frames the picture is of the menu once it stands: its buttons are drawn.
  const std::string menu = (dir / "menu.png").string();
  Outcome plain = Call({"--screenshot", menu, "--data-dir", dir.path.string(), "--assets-dir",
                        std::string(VDN_SOURCE_DIR) + "/data"},
                       {{"HOME", "/h"}});
  ASSERT_EQ(plain.status, 0) << plain.err;
  auto menuBytes = Engine::ReadFile(menu);
  ASSERT_TRUE(menuBytes);
  auto menuImage = Engine::DecodeImage({reinterpret_cast<const std::uint8_t*>(menuBytes->data()), menuBytes->size()});
  ASSERT_TRUE(menuImage);
  int buttons = 0;
  // Every fourth pixel in both directions is sampled, which at 1280 by 720 makes 320 by 180, or
  // 57600 samples. More than 1000 of them, just under 2 percent, must have a blue value above 0.5.
  // An empty dark frame stays far below that, while small changes to the layout do not matter.
  for (int y = 0; y < menuImage->Height(); y += 4)
    for (int x = 0; x < menuImage->Width(); x += 4) buttons += menuImage->GetPixel(x, y).b > 0.5f;
  EXPECT_GT(buttons, 1000) << "the menu's blue buttons";

  // An unwritable target fails the run instead of claiming a screenshot.
  Outcome bad = Call({"--screenshot", "/proc/vdn.png",
                      "--data-dir", dir.path.string()},
                     {{"HOME", "/h"}});
  // /proc is a kernel file system where even root cannot create ordinary files, so the write fails
  // whoever runs the test. The arguments are valid, hence status 1.
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("could not write the screenshot"), std::string::npos);
}

TEST(CommandLine, NoDisplay) {
  auto env = [](std::map<std::string, std::string> vars) {
    // The inner function copies the map, since vars is gone once the outer one returns.
    return Engine::Environment([vars](std::string_view n) -> std::optional<std::string> {
      auto it = vars.find(std::string(n));
      return it == vars.end() ? std::nullopt : std::optional(it->second);
    });
  };
  // Either variable alone is enough for a display, X11 through DISPLAY or Wayland through
  // WAYLAND_DISPLAY; only with both unset is there none.
  EXPECT_TRUE(NoDisplay(env({})));
  EXPECT_FALSE(NoDisplay(env({{"DISPLAY", ":1"}})));
  EXPECT_FALSE(NoDisplay(env({{"WAYLAND_DISPLAY", "wayland-0"}})));
}

}  // namespace
}  // namespace Kelvarin::App
