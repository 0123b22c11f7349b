/*
 * Runs the preferences store, whole-file reads and writes, folder and assets lookup, asset loading
 * and the log, mostly against real files. A test that touches the disk makes its own TempDir
 * first, so files do not carry over between tests, though the umask set by the secret store test
 * does. Persistence is proved by opening a second object on the same path, and failure by the
 * returned value together with what is left on disk. The longer lookup rules are tables of cases,
 * labelled in the failure message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "tests/engine/TempDir.h"

namespace Kelvarin::Engine {
namespace {

using Testing::TempDir;
namespace fs = std::filesystem;

// Puts exact bytes on disk without the engine's own writer, so a test can set up content that
// writer need not be able to produce. The folders come first because an ofstream does not create
// them, and the unnamed stream closes within its statement, so the file is complete on return.
void WriteRaw(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

unsigned Mode(const fs::path& p) {
  // Zeroed so that a failed stat yields mode 0, which matches none of the expected modes.
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// ---- preferences ----

TEST(Preferences, RoundTripThroughTheFile) {
  TempDir dir;
  fs::path file = dir / "config/vdn/prefs.txt";
  // Tab separates the fields of a line and newline ends it, so both must survive inside a key as
  // well as a value. The empty string must come back as a stored value, not as an absent key.
  const std::map<std::string, std::string> strings = {
      {"vdn_name", "Ada"},
      {"empty", ""},
      {"tricky\tkey\n", "tab\there\nnew line\\backslash\r"},
      {"unicode", "Zoë – 城市"},
  };
  {
    Preferences p(file);
    EXPECT_FALSE(p.HasKey("vdn_name"));
    for (auto& [k, v] : strings) p.SetString(k, v);
    p.SetInt("vdn_autosave", -5);
    p.SetInt("big", 2147483647);
    p.SetFloat("vdn_sound_volume", 0.1f);
    // Fixed notation with six decimals would write this as 0.000000, so the text form must keep
    // the significant digits.
    p.SetFloat("tiny", 1e-30f);
    EXPECT_TRUE(p.Dirty());
    ASSERT_TRUE(p.Save());
    EXPECT_FALSE(p.Dirty());
  }
  // A fresh object on the same path: what it returns can only have come from the file.
  Preferences q(file);
  // The fallback differs from every stored value, so a lost "empty" key shows up as "missing"
  // instead of passing as "".
  for (auto& [k, v] : strings) EXPECT_EQ(q.GetString(k, "missing"), v) << k;
  EXPECT_EQ(q.GetInt("vdn_autosave"), -5);
  EXPECT_EQ(q.GetInt("big"), 2147483647);
  EXPECT_EQ(q.GetFloat("vdn_sound_volume"), 0.1f);  // exactly, not approximately
  EXPECT_EQ(q.GetFloat("tiny"), 1e-30f);
}

TEST(Preferences, TypesMissingKeysAndDeletion) {
  TempDir dir;
  Preferences p(dir / "prefs");
  p.SetInt("n", 3);
  // A getter of another type does not convert: 3 is not returned as 3.0, the caller's fallback is.
  EXPECT_EQ(p.GetFloat("n", 9.5f), 9.5f);       // stored as int
  EXPECT_EQ(p.GetString("n", "fb"), "fb");
  EXPECT_EQ(p.GetInt("absent", 42), 42);
  p.SetString("n", "now a text");               // a new type replaces the old
  EXPECT_EQ(p.GetInt("n", -1), -1);
  p.DeleteKey("n");
  EXPECT_FALSE(p.HasKey("n"));
  p.SetInt("a", 1);
  p.SetInt("b", 2);
  ASSERT_TRUE(p.Save());
  // Empties the store in memory only. The file still holds a and b from the save above, which is
  // what Reload brings back.
  p.DeleteAll();
  EXPECT_FALSE(p.HasKey("a"));
  p.Reload();  // unsaved deletion dropped
  EXPECT_EQ(p.GetInt("b"), 2);
}

TEST(Preferences, UnreadableLinesAreSkippedNotFatal) {
  TempDir dir;
  fs::path file = dir / "prefs";
  // After the header, a line is type, key and value with tabs between. Three lines are good, among
  // them one ending in \r\n and the last one without a newline; the other seven are not, including
  // numbers that parse but are not finite.
  WriteRaw(file,
           "vdn-preferences 1\n"
           "i\tgood\t7\n"
           "i\tnot_a_number\tseven\n"
           "x\tunknown_type\t1\n"
           "s\tbad_escape\t\\q\n"
           "just garbage\n"
           "f\tvolume\t0.5\r\n"
           "f\tnan_volume\tnan\n"
           "f\tinf_period\tinf\n"
           "f\tminus_inf\t-inf\n"
           "s\tlast\tno newline at end");
  Log log{Log::Silent{}};
  int warnings = 0;
  // The sink must be in place before the store is built, since the constructor already reads the
  // file and reports on it.
  log.AddSink([&](LogLevel l, std::string_view) { warnings += l == LogLevel::Warning; });
  Preferences p(file, &log);
  EXPECT_EQ(p.GetInt("good"), 7);
  EXPECT_EQ(p.GetFloat("volume"), 0.5f);
  EXPECT_EQ(p.GetString("last"), "no newline at end");
  EXPECT_FALSE(p.HasKey("not_a_number"));
  EXPECT_FALSE(p.HasKey("bad_escape"));
  for (const char* key : {"nan_volume", "inf_period", "minus_inf"}) EXPECT_FALSE(p.HasKey(key)) << key;
  // Seven bad lines give one warning for the whole load, not one each.
  EXPECT_EQ(warnings, 1);
}

TEST(Preferences, FailedSaveKeepsTheOldFileAndReports) {
  TempDir dir;
  // A regular file where the parent folder should be makes the save fail for every user, root
  // included, unlike the permission case further down.
  fs::path blocker = dir / "not_a_folder";
  WriteRaw(blocker, "x");
  Preferences p(blocker / "prefs");
  p.SetInt("a", 1);
  EXPECT_FALSE(p.Save());
  // The change still counts as unsaved, so a later Save can try again.
  EXPECT_TRUE(p.Dirty());

  fs::path file = dir / "prefs";
  WriteRaw(file, "vdn-preferences 1\ni\ta\t1\n");
  // Without write permission on the folder its files can still be read, but none can be created or
  // renamed in it.
  fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
  Preferences q(file);
  q.SetInt("a", 2);
  bool saved = q.Save();
  // Permissions come back before anything is asserted, because TempDir could not delete the
  // contents of a read-only folder. The result is kept in a variable for that reason.
  fs::permissions(dir.path, fs::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_FALSE(saved);
    EXPECT_EQ(Preferences(file).GetInt("a"), 1);
  }
  for (auto& e : fs::directory_iterator(dir.path))  // no temporary left behind
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(Preferences, SecretStoreIsPrivateFromTheStart) {
  TempDir dir;
  ::umask(022);
  // Under umask 022 a new file would normally get 0644 and a new folder 0755, so the tighter modes
  // below have to come from the store itself.
  SecretStore secrets(dir / "secret/tokens");
  secrets.SetString("vdn_token", "s3cr3t");
  ASSERT_TRUE(secrets.Save());
  EXPECT_EQ(Mode(dir / "secret/tokens"), 0600u);
  EXPECT_EQ(Mode(dir / "secret"), 0700u);
  EXPECT_EQ(SecretStore(dir / "secret/tokens").GetString("vdn_token"), "s3cr3t");

  // A folder that was there before, open to all, is closed when secrets go in.
  fs::create_directories(dir / "shared");
  fs::permissions(dir / "shared", fs::perms::all);
  SecretStore existing(dir / "shared/tokens");
  existing.SetString("vdn_token", "x");
  ASSERT_TRUE(existing.Save());
  EXPECT_EQ(Mode(dir / "shared"), 0700u);

  Preferences plain(dir / "plain");
  plain.SetInt("a", 1);
  ASSERT_TRUE(plain.Save());
  // 0666 less the umask 022 is 0644: ordinary preferences get the usual mode, and only secrets are
  // closed.
  EXPECT_EQ(Mode(dir / "plain"), 0644u);
}

// ---- files ----

TEST(Files, AtomicWriteReplacesWholeFile) {
  TempDir dir;
  fs::path f = dir / "deep/er/file.txt";
  ASSERT_TRUE(WriteFileAtomic(f, "first version, long"));
  // The second text is shorter on purpose. Written over the first without truncation, it would
  // leave "secondversion, long".
  ASSERT_TRUE(WriteFileAtomic(f, "second"));
  EXPECT_EQ(ReadFile(f).value(), "second");
  EXPECT_FALSE(ReadFile(dir / "missing").has_value());
}

// A whole-file read stops at its limit, for a file that is too large and for a device
// that never ends alike, and says why it failed.
TEST(Files, WholeFileReadsStopAtTheirLimit) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "ten", "0123456789"));
  // Starts as true so that the false below proves a successful read writes the flag too.
  bool tooLarge = true;
  EXPECT_EQ(ReadFile(dir / "ten", 10, &tooLarge).value(), "0123456789");
  EXPECT_FALSE(tooLarge);
  // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9.
  EXPECT_FALSE(ReadFile(dir / "ten", 9, &tooLarge).has_value());
  EXPECT_TRUE(tooLarge);
  EXPECT_FALSE(ReadFile("/dev/zero", 1 << 20, &tooLarge).has_value());
  EXPECT_TRUE(tooLarge);
  EXPECT_FALSE(ReadFile(dir / "missing", 10, &tooLarge).has_value());
  // The flag was true from the read before, so this shows it is reset, and that a missing file is
  // told apart from one that is too large.
  EXPECT_FALSE(tooLarge);
}

// ---- folders ----

TEST(Folders, ResolutionOrder) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::optional<std::string> flag;
    std::string config, data;
  };
  // The data folder comes from the flag, then VDN_DATA_DIR, then an absolute XDG_DATA_HOME, then
  // HOME. The first two are taken as they stand, while the others get a vdn folder appended.
  // Neither of the first two moves the config folder.
  const Case cases[] = {
      {"home only", {{"HOME", "/home/u"}}, {}, "/home/u/.config/vdn", "/home/u/.local/share/vdn"},
      {"xdg",
       {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}},
       {},
       "/cfg/vdn",
       "/dat/vdn"},
      {"relative xdg ignored",
       {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "dat"}},
       {},
       "/home/u/.config/vdn",
       "/home/u/.local/share/vdn"},
      {"env override", {{"HOME", "/h"}, {"XDG_DATA_HOME", "/dat"}, {"VDN_DATA_DIR", "/games"}},
       {}, "/h/.config/vdn", "/games"},
      {"flag beats env", {{"HOME", "/h"}, {"VDN_DATA_DIR", "/games"}}, "/flag", "/h/.config/vdn",
       "/flag"},
  };
  for (const Case& c : cases) {
    // Lookups go to the case's own map, so variables set on the machine running the test cannot
    // change the outcome.
    Environment env = [&](std::string_view n) -> std::optional<std::string> {
      auto it = c.env.find(std::string(n));
      return it == c.env.end() ? std::nullopt : std::optional(it->second);
    };
    Folders f = ResolveFolders(env, c.flag);
    EXPECT_EQ(f.config, fs::path(c.config)) << c.name;
    EXPECT_EQ(f.data, fs::path(c.data)) << c.name;
  }
}

TEST(Folders, AssetsRootBesideOrAboveTheExecutable) {
  TempDir dir;
  fs::create_directories(dir / "repo/data");
  fs::create_directories(dir / "repo/build/app");
  EXPECT_EQ(FindAssetsRoot(dir / "repo/build/app"), dir / "repo/data");
  EXPECT_EQ(FindAssetsRoot(dir / "repo"), dir / "repo/data");
  EXPECT_EQ(FindAssetsRoot(dir / "elsewhere", dir / "repo/data"), dir / "repo/data");
  // A folder named explicitly but absent gives nothing, even though searching from repo would have
  // found repo/data.
  EXPECT_FALSE(FindAssetsRoot(dir / "repo", dir / "nope"));
  // Deep enough that the search, three folders up, stays inside the test's own folder:
  // a data/ folder around the temporary folder is none of this test's business.
  fs::create_directories(dir / "a/b/c");
  EXPECT_FALSE(FindAssetsRoot(dir / "a/b/c"));
}

TEST(Folders, AssetsSearchOrder) {
  TempDir dir;
  for (const char* d : {"given", "env", "prefix/bin", "prefix/share/vdn", "build/app", "build/data", "src/data"})
    fs::create_directories(dir / d);
  const AssetsSearch all{dir / "given", dir / "env", dir / "prefix/bin", dir / "src/data"};
  struct Case {
    const char* name;
    AssetsSearch search;
    std::optional<fs::path> expected;
  };
  // Each of the first five rows takes away the source that won before, so the next in line
  // answers. A nullopt source is passed over, but an option or variable that names a missing
  // folder ends the search.
  const Case cases[] = {
      {"the option first", all, dir / "given"},
      {"then the variable", {std::nullopt, dir / "env", dir / "prefix/bin", dir / "src/data"}, dir / "env"},
      {"then the installed share/vdn", {std::nullopt, std::nullopt, dir / "prefix/bin", dir / "src/data"},
       dir / "prefix/share/vdn"},
      {"then beside the program", {std::nullopt, std::nullopt, dir / "build/app", dir / "src/data"},
       dir / "build/data"},
      {"then the source tree", {std::nullopt, std::nullopt, dir / "elsewhere/bin", dir / "src/data"},
       dir / "src/data"},
      {"a missing option folder is not replaced", {dir / "gone", dir / "env", {}, dir / "src/data"}, std::nullopt},
      {"nor a missing variable folder", {std::nullopt, dir / "gone", {}, dir / "src/data"}, std::nullopt},
      {"nothing anywhere", {std::nullopt, std::nullopt, dir / "elsewhere/bin", dir / "gone"}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAssetsRoot(c.search), c.expected) << c.name;
}

// ---- assets ----

TEST(Assets, ResolveByResourcePath) {
  TempDir dir;
  WriteRaw(dir / "data/Translations/English.json", "[en]");
  WriteRaw(dir / "data/Translations/English.txt", "txt");
  WriteRaw(dir / "data/Maps/Small", "map");
  // This file exists one level above the assets root, so the climbing and absolute paths below
  // fail because they leave the root, not because nothing is there.
  WriteRaw(dir / "secret.txt", "outside");
  Assets assets(dir / "data");
  struct Case {
    std::string path;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"Translations/English.json", "[en]"},
      {"Translations/English", "[en]"},  // .json before .txt
      {"Translations/English.txt", "txt"},
      {"Maps/Small", "map"},
      {"Maps/Large", std::nullopt},
      {"Nowhere/Thing", std::nullopt},
      {"", std::nullopt},
      {"../secret.txt", std::nullopt},
      {"Maps/../../secret", std::nullopt},
      {(dir / "secret.txt").string(), std::nullopt},
      {"Translations", std::nullopt},  // a folder is not a text asset
  };
  for (const Case& c : cases) EXPECT_EQ(assets.LoadText(c.path), c.text) << c.path;
  // Assets built without a folder find nothing, even for a path that resolves above.
  EXPECT_FALSE(Assets().LoadText("Maps/Small"));
}

// ---- log ----

TEST(Log, SinksAndFileSink) {
  TempDir dir;
  Log log{Log::Silent{}};
  std::vector<std::string> seen;
  int id = log.AddSink([&](LogLevel l, std::string_view m) {
    seen.push_back(std::string(LogLevelName(l)) + ":" + std::string(m));
  });
  // Sits between the recorder and the file sink: its exception must neither reach the caller nor
  // keep the message from the sinks after it.
  log.AddSink([](LogLevel, std::string_view) { throw std::runtime_error("broken sink"); });
  log.AddSink(Log::FileSink((dir / "log.txt").string()));
  log.AddSink(Log::FileSink((dir / "missing/folder/log.txt").string()));  // ignored
  log.Info("hello");
  log.Error("bad");
  log.RemoveSink(id);
  log.Warning("unseen");
  EXPECT_EQ(seen, (std::vector<std::string>{"info:hello", "error:bad"}));
  // Read while the file sink is still registered, so each line must have reached the file by then.
  // The last one also shows that removing the recorder left this sink working.
  EXPECT_EQ(ReadFile(dir / "log.txt").value(), "[info] hello\n[error] bad\n[warning] unseen\n");
}

}  // namespace
}  // namespace Kelvarin::Engine
