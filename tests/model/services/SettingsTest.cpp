/*
 * Checks how Settings loads, defaults and saves the player's preferences. Settings keeps its
 * values in static fields and works on two stores handed over by Attach: a plain preferences file
 * and a separate file for secrets. StartRun imitates a program start by detaching, opening new
 * stores over the same files and attaching them with a chosen environment. Tests then call
 * LoadPlayerPrefs or the setters and compare the static fields, or read the files back through a
 * second store.
 */
#include "model/services/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "engine/Files.h"
#include "tests/model/services/ServicesTestSupport.h"

namespace Kelvarin::Game {
namespace {

using Testing::TempDir;

// Keys expected in the plain file. vdn_token and vdn_api_key are left out because they belong to
// the secret store.
const std::vector<std::string> kPlainKeys = {
    "vdn_last_email", "vdn_api_id", "vdn_language", "vdn_name", "vdn_sound_volume",
    "vdn_music_volume", "vdn_show_grid", "vdn_use_shadow", "vdn_show_resonmap",
    "vdn_lowpoly", "vdn_antialiasing", "vdn_autosave", "vdn_resources_animated"};

// Builds a fake environment from a map, so results do not depend on the machine's locale. The
// lambda owns the map, and an absent variable gives nullopt, not an empty string.
Engine::Environment EnvWith(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// A run of the program: its own store objects over the same files.
class SettingsTest : public ::testing::Test {
 protected:
  void StartRun(std::map<std::string, std::string> env = {{"LANG", "C.UTF-8"}}) {
    // Detach first: the assignments below destroy the old stores, and Settings holds plain
    // pointers to them. Attaching also puts the fields back to their defaults, which later tests
    // rely on.
    Settings::Attach(nullptr, nullptr, {});
    prefs_ = std::make_unique<Engine::Preferences>(dir_ / "prefs.txt");
    secrets_ = std::make_unique<Engine::SecretStore>(dir_ / "secrets.txt");
    Settings::Attach(prefs_.get(), secrets_.get(), EnvWith(std::move(env)));
  }
  // Runs before the fixture's members are destroyed, so Settings is not left pointing at dead
  // stores.
  void TearDown() override { Settings::Attach(nullptr, nullptr, {}); }
  // What is on disk, read back by a store of its own.
  Engine::Preferences OnDisk() { return Engine::Preferences(dir_ / "prefs.txt"); }
  // A new store sees only what was saved, not values still held in memory by secrets_.
  Engine::SecretStore SecretsOnDisk() { return Engine::SecretStore(dir_ / "secrets.txt"); }

  // Declared before the stores, so the folder is removed only after they are destroyed.
  TempDir dir_;
  std::unique_ptr<Engine::Preferences> prefs_;
  std::unique_ptr<Engine::SecretStore> secrets_;
};

TEST_F(SettingsTest, FirstRunKeepsDefaultsAndWritesOnlyTheLanguage) {
  StartRun();
  Settings::LoadPlayerPrefs();
  EXPECT_TRUE(Settings::isLoaded);
  EXPECT_EQ(Settings::tokenId, 0);
  EXPECT_EQ(Settings::token, "");
  EXPECT_EQ(Settings::lastEmail, "");
  EXPECT_EQ(Settings::language, "en");
  EXPECT_EQ(Settings::name, "");
  EXPECT_EQ(Settings::soundVolume, 1.0f);
  EXPECT_EQ(Settings::musicVolume, 1.0f);
  EXPECT_TRUE(Settings::showGrid);
  EXPECT_TRUE(Settings::useShadow);
  EXPECT_TRUE(Settings::showResOnMap);
  EXPECT_TRUE(Settings::lowPoly);
  EXPECT_FALSE(Settings::antiAliasing);
  EXPECT_EQ(Settings::autoSave, 1);
  EXPECT_FALSE(Settings::resourcesAnimated);
  EXPECT_EQ(Settings::apiKey, "");

  auto disk = OnDisk();
  // HasKey must be true for vdn_language and false for the other keys: loading defaults does not
  // write them.
  for (const std::string& key : kPlainKeys)
    EXPECT_EQ(disk.HasKey(key), key == "vdn_language") << key;
  EXPECT_EQ(disk.GetString("vdn_language"), "en");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "secrets.txt"));
}

TEST_F(SettingsTest, FirstRunLanguageFollowsTheSystem) {
  // LC_ALL and LC_MESSAGES each win over LANG. A language without a translation, such as sv, and
  // an empty environment both give "en".
  const struct {
    std::map<std::string, std::string> env;
    const char* code;
  } cases[] = {
      {{{"LANG", "pt_BR.UTF-8"}}, "pt"},
      {{{"LANG", "sv_SE.UTF-8"}}, "en"},
      {{{"LANG", "zh_TW.UTF-8"}}, "zh"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "ja"},
      {{}, "en"},
  };
  for (const auto& c : cases) {
    // The previous case stored its language, and a stored one would win over this case's
    // environment.
    std::filesystem::remove(dir_ / "prefs.txt");
    StartRun(c.env);
    Settings::LoadPlayerPrefs();
    EXPECT_EQ(Settings::language, c.code);
    EXPECT_EQ(OnDisk().GetString("vdn_language"), c.code);
  }
}

TEST_F(SettingsTest, LanguageMapping) {
  // Only the part before "_", "-", "." or "@" counts, in either letter case, so "DE_de" gives
  // "de". That part must match as a whole: "pts" gives "en", not "pt".
  const struct {
    const char* locale;
    const char* code;
  } cases[] = {
      {"zh_CN.UTF-8", "zh"}, {"zh_TW", "zh"}, {"zh-Hant", "zh"}, {"nl_NL", "nl"},
      {"fr_CA.UTF-8", "fr"}, {"de_DE@euro", "de"}, {"it_IT", "it"}, {"ja_JP", "ja"},
      {"ko_KR.UTF-8", "ko"}, {"pl_PL", "pl"}, {"pt_PT", "pt"}, {"pt_BR", "pt"},
      {"ru_RU.KOI8-R", "ru"}, {"es_MX", "es"}, {"tr_TR", "tr"}, {"en_GB", "en"},
      {"sv_SE", "en"}, {"C", "en"}, {"POSIX", "en"}, {"", "en"}, {"DE_de", "de"},
      {"pts", "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(Settings::LanguageCodeFor(c.locale), c.code) << c.locale;
}

TEST_F(SettingsTest, StoredValuesReplaceDefaults) {
  {
    Engine::Preferences p(dir_ / "prefs.txt");
    p.SetString("vdn_last_email", "ann@example.com");
    p.SetInt("vdn_api_id", 42);
    p.SetString("vdn_language", "fr");
    p.SetString("vdn_name", "Ann");
    p.SetFloat("vdn_sound_volume", 0.25f);
    p.SetFloat("vdn_music_volume", 0.5f);
    p.SetInt("vdn_show_grid", 0);
    p.SetInt("vdn_use_shadow", 5);  // any non-zero number is true
    p.SetInt("vdn_show_resonmap", 0);
    p.SetInt("vdn_lowpoly", 0);
    p.SetInt("vdn_antialiasing", 1);
    p.SetInt("vdn_autosave", 5);
    p.SetInt("vdn_resources_animated", 1);
    // Fatal, because without the file the checks below would only see defaults.
    ASSERT_TRUE(p.Save());
    Engine::SecretStore s(dir_ / "secrets.txt");
    s.SetString("vdn_token", "tok-123");
    s.SetString("vdn_api_key", "01234567-89AB-CDEF-0123-456789ABCDEF");
    ASSERT_TRUE(s.Save());
  }
  StartRun({{"LANG", "de_DE.UTF-8"}});
  Settings::LoadPlayerPrefs();
  EXPECT_EQ(Settings::lastEmail, "ann@example.com");
  EXPECT_EQ(Settings::tokenId, 42);
  EXPECT_EQ(Settings::token, "tok-123");
  EXPECT_EQ(Settings::language, "fr");  // a stored language wins over the system's
  EXPECT_EQ(Settings::name, "Ann");
  EXPECT_EQ(Settings::soundVolume, 0.25f);
  EXPECT_EQ(Settings::musicVolume, 0.5f);
  EXPECT_FALSE(Settings::showGrid);
  EXPECT_TRUE(Settings::useShadow);
  EXPECT_FALSE(Settings::showResOnMap);
  EXPECT_FALSE(Settings::lowPoly);
  EXPECT_TRUE(Settings::antiAliasing);
  EXPECT_EQ(Settings::autoSave, 5);
  EXPECT_TRUE(Settings::resourcesAnimated);
  EXPECT_EQ(Settings::apiKey, "01234567-89AB-CDEF-0123-456789ABCDEF");
}

TEST_F(SettingsTest, LoadsOnlyOncePerRun) {
  StartRun();
  Settings::LoadPlayerPrefs();
  // Changes the store behind the back of Settings. A second load that read it again would give 20
  // and "ru" instead of 1 and "en".
  prefs_->SetInt("vdn_autosave", 20);
  prefs_->SetString("vdn_language", "ru");
  Settings::LoadPlayerPrefs();
  EXPECT_EQ(Settings::autoSave, 1);
  EXPECT_EQ(Settings::language, "en");
}

TEST_F(SettingsTest, SettersWriteAtOnceAndSurviveARestart) {
  StartRun();
  // The setters work before LoadPlayerPrefs has been called in this run.
  Settings::SetAutoSave(10);
  EXPECT_EQ(OnDisk().GetInt("vdn_autosave"), 10);  // no flush needed
  Settings::SetShowGrid(false);
  Settings::SetAntiAliasing(true);
  Settings::SetMusicVolume(0.3f);
  Settings::SetSoundVolume(0.7f);
  Settings::SetLastEmail("bob@example.org");
  Settings::SetTokenId(7);
  Settings::SetName("Bob");
  Settings::SetUseShadow(false);
  Settings::SetShowResOnMap(false);
  Settings::SetLowPoly(false);
  Settings::SetResourcesAnimated(true);
  Settings::SetLanguage("es");
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(OnDisk().GetInt("vdn_show_grid", -1), 0);
  EXPECT_EQ(OnDisk().GetInt("vdn_antialiasing", -1), 1);

  StartRun();
  EXPECT_EQ(Settings::autoSave, 1);  // defaults until loaded
  Settings::LoadPlayerPrefs();
  EXPECT_EQ(Settings::autoSave, 10);
  EXPECT_FALSE(Settings::showGrid);
  EXPECT_TRUE(Settings::antiAliasing);
  // Compared exactly, so the stored form has to give back the same float, not a rounded one.
  EXPECT_EQ(Settings::musicVolume, 0.3f);
  EXPECT_EQ(Settings::soundVolume, 0.7f);
  EXPECT_EQ(Settings::lastEmail, "bob@example.org");
  EXPECT_EQ(Settings::tokenId, 7);
  EXPECT_EQ(Settings::name, "Bob");
  EXPECT_FALSE(Settings::useShadow);
  EXPECT_FALSE(Settings::showResOnMap);
  EXPECT_FALSE(Settings::lowPoly);
  EXPECT_TRUE(Settings::resourcesAnimated);
  EXPECT_EQ(Settings::language, "es");
}

TEST_F(SettingsTest, TheLoginTokenStaysOutOfThePlainFile) {
  StartRun();
  Settings::SetToken("secret-token");
  // The id belongs in the plain file, and writing it makes sure prefs.txt exists for the search
  // below.
  Settings::SetTokenId(3);
  EXPECT_FALSE(OnDisk().HasKey("vdn_token"));
  auto text = Engine::ReadFile(dir_ / "prefs.txt");
  // Must be fatal, since text is dereferenced next.
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("secret-token"), std::string::npos);
  EXPECT_EQ(SecretsOnDisk().GetString("vdn_token"), "secret-token");
  // Keeps only the group's read, write and execute bits and expects none of them to be set.
  EXPECT_EQ((std::filesystem::status(dir_ / "secrets.txt").permissions() &
             std::filesystem::perms::group_all) , std::filesystem::perms::none);

  StartRun();
  Settings::LoadPlayerPrefs();
  EXPECT_EQ(Settings::token, "secret-token");
  Settings::SetToken("");  // a failed login clears the session
  // A new run shows that the empty token reached the disk and did not just change the field.
  StartRun();
  Settings::LoadPlayerPrefs();
  EXPECT_EQ(Settings::token, "");
}

TEST_F(SettingsTest, WithoutStoresOnlyTheFieldsChange) {
  // Null stores with a working environment: loading still picks the language from the system, and
  // the setters below must cope with having nowhere to write.
  Settings::Attach(nullptr, nullptr, EnvWith({{"LANG", "it_IT"}}));
  Settings::LoadPlayerPrefs();
  EXPECT_EQ(Settings::language, "it");
  Settings::SetAutoSave(3);
  EXPECT_EQ(Settings::autoSave, 3);
}

}  // namespace
}  // namespace Kelvarin::Game
