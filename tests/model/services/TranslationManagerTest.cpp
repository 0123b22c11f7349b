/*
 * Checks translation lookup, formatting and storage against small tables in a temporary directory.
 * The fixture writes three language files and points the static TranslationManager at them; the
 * tests then load a language and read the result through its lookup calls or straight from its
 * translations and language members. Those members and the assets belong to the process, not to a
 * test, so teardown resets all three to keep one test's table out of the next.
 */
#include "model/services/TranslationManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "codec/Error.h"
#include "engine/Files.h"
#include "tests/model/services/ServicesTestSupport.h"

namespace Kelvarin::Utils {
namespace {

using Testing::TempDir;

class TranslationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "Only English" has no French counterpart, so a reload that kept old entries would show up as
    // a successful lookup.
    Write("en", R"([{"key":"Hello","value":"Hello"},{"key":"Turn {0}","value":"Turn {0}"},)"
                R"({"key":"Only English","value":"English only"}])");
    // Single-quoted strings are not strict JSON, yet the loader has to take them. The repeated key
    // and the extra {1} in the French text are there for the lookup and formatting tests.
    Write("fr", R"([{'key':'Hello','value':'Bonjour'},{'key':'Hello','value':'Salut'},)"
                R"({'key':'Turn {0}','value':'Tour {0} sur {1}'}])");
    Write("de", R"({"key":"Hello","value":"Hallo"})");  // not an array
    TranslationManager::SetAssets(Engine::Assets(dir_.path));
  }
  void TearDown() override {
    TranslationManager::SetAssets(Engine::Assets());
    TranslationManager::translations.clear();
    TranslationManager::language.clear();
  }
  void Write(const std::string& lang, const std::string& json) {
    // A fatal assertion leaves only this helper: SetUp still goes on to the next file, though the
    // test already counts as failed.
    ASSERT_TRUE(Engine::WriteFileAtomic(dir_.path / "Translations" / (lang + ".json"), json));
  }

  TempDir dir_;
};

TEST_F(TranslationManagerTest, LooksUpTheFirstExactKey) {
  ASSERT_TRUE(TranslationManager::LoadJson("fr"));
  EXPECT_EQ(TranslationManager::language, "fr");
  EXPECT_EQ(TranslationManager::GetTranslation("Hello"), "Bonjour");  // first of two
  EXPECT_EQ(TranslationManager::GetTranslation("hello"), std::nullopt);  // case matters
  EXPECT_EQ(TranslationManager::GetTranslation("Missing"), std::nullopt);
  EXPECT_EQ(TranslationManager::GetTranslationOrKey("Missing"), "Missing");
}

TEST_F(TranslationManagerTest, ASecondLoadReplacesTheFirst) {
  ASSERT_TRUE(TranslationManager::LoadJson("en"));
  ASSERT_TRUE(TranslationManager::LoadJson("fr"));
  // The repeated "Hello" counts as an entry of its own, which makes three French entries;
  // appending to the English table would give six.
  EXPECT_EQ(TranslationManager::translations.size(), 3u);
  EXPECT_EQ(TranslationManager::GetTranslation("Only English"), std::nullopt);
}

TEST_F(TranslationManagerTest, MissingOrBrokenTablesFallBackToEnglish) {
  // "ko" has no file, "de" holds an object instead of an array, and the last two are paths rather
  // than language names. Loading still reports true because the English table was loaded, and
  // language then names that table, not the one asked for.
  for (const std::string lang : {"ko", "de", "../en", "/etc/passwd"}) {
    EXPECT_TRUE(TranslationManager::LoadJson(lang)) << lang;
    EXPECT_EQ(TranslationManager::language, "en") << lang;
    EXPECT_EQ(TranslationManager::GetTranslation("Hello"), "Hello") << lang;
  }
}

TEST_F(TranslationManagerTest, WithoutAnyTableTheTableIsEmptyAndNothingThrows) {
  // The English file is out of reach here too, so the fallback fails as well and false is
  // returned.
  TranslationManager::SetAssets(Engine::Assets(dir_.path / "nowhere"));
  EXPECT_FALSE(TranslationManager::LoadJson("fr"));
  EXPECT_TRUE(TranslationManager::translations.empty());
  EXPECT_FALSE(TranslationManager::LoadJson("en"));
  // With no entry found, the key itself serves as the text to format.
  EXPECT_EQ(TranslationManager::Format("Turn {0}", {"3"}), "Turn 3");
}

TEST_F(TranslationManagerTest, FormattingNeverFails) {
  ASSERT_TRUE(TranslationManager::LoadJson("fr"));
  EXPECT_EQ(TranslationManager::Format("Turn {0}", {"3", "10"}), "Tour 3 sur 10");
  // The French text wants two arguments; the caller gave one.
  EXPECT_EQ(TranslationManager::Format("Turn {0}", {"3"}), "Tour 3 sur {1}");
  // Indexes may repeat and come in any order, and doubled braces give one literal brace. Whatever
  // follows the index after a colon or comma is dropped, so {0,5} gives "12" without padding. A
  // brace with no partner, or one around something that is not a usable index, stays as written.
  const struct {
    const char* text;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {"{0} and {1}", {"a", "b"}, "a and b"},
      {"{1}{0}{1}", {"a", "b"}, "bab"},
      {"{{0}} is literal", {"a"}, "{0} is literal"},
      {"{0:N0} gold, {0,5}", {"12"}, "12 gold, 12"},
      {"open { brace", {"a"}, "open { brace"},
      {"close } brace", {}, "close } brace"},
      {"{x} {-1} {} {99999999999999999999}", {"a"}, "{x} {-1} {} {99999999999999999999}"},
      {"trailing {", {}, "trailing {"},
      {"", {"a"}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TranslationManager::FormatText(c.text, c.args), c.expected) << c.text;
}

TEST_F(TranslationManagerTest, TableFormAndSaveRoundTrip) {
  // In order: a missing value, a value that is not a string, an element that is not an object, and
  // an array left open. An empty array is a valid table.
  EXPECT_THROW(TranslationManager::ParseTable("[{'key':'a'}]"), Codec::CodecError);
  EXPECT_THROW(TranslationManager::ParseTable("[{'key':'a','value':3}]"), Codec::CodecError);
  EXPECT_THROW(TranslationManager::ParseTable("['a']"), Codec::CodecError);
  EXPECT_THROW(TranslationManager::ParseTable("[{'key':'a','value':'b'}"), Codec::CodecError);
  EXPECT_TRUE(TranslationManager::ParseTable("[]").empty());

  TranslationManager::translations = {{"Quote's \"here\"", "é\n東"}, {"k", ""}};
  ASSERT_TRUE(TranslationManager::SaveTranslationToJson(dir_.path / "Translations" / "xx.json"));
  // This has to be a copy, since the load below replaces translations. A fallback to English would
  // also be caught, because its entries differ from these.
  auto saved = TranslationManager::translations;
  ASSERT_TRUE(TranslationManager::LoadJson("xx"));
  EXPECT_EQ(TranslationManager::translations, saved);
}

TEST_F(TranslationManagerTest, TheXmlFormRoundTripsAndRefusesWhatIsNotATable) {
  // The angle brackets and ampersand must be escaped to survive XML, and the empty value must come
  // back as an entry instead of being dropped.
  TranslationManager::translations = {{"Quote's \"here\" <&>", "é\n東"}, {"k", ""}, {"Hello", "Bonjour"}};
  const auto saved = TranslationManager::translations;
  ASSERT_TRUE(TranslationManager::SaveTranslationToXML(dir_.path / "Translations" / "xx.xml"));
  const std::string xml = Engine::ReadFile(dir_.path / "Translations" / "xx.xml").value_or("");
  EXPECT_NE(xml.find("<ArrayOfTranslation>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Translation>"), std::string::npos) << xml;
  ASSERT_TRUE(TranslationManager::LoadXML("xx"));
  EXPECT_EQ(TranslationManager::translations, saved);
  EXPECT_EQ(TranslationManager::language, "xx");
  EXPECT_EQ(TranslationManager::GetTranslation("Hello"), "Bonjour");

  // Not XML, another list, another record: no table, and the loaded one is gone.
  for (const char* bad : {"", "<ArrayOfTranslation><Translation>", "<ArrayOfThings/>",
                          "<ArrayOfTranslation><Other/></ArrayOfTranslation>", "[{'key':'a','value':'b'}]"}) {
    EXPECT_FALSE(TranslationManager::FromXml(bad).has_value()) << bad;
    ASSERT_TRUE(Engine::WriteFileAtomic(dir_.path / "Translations" / "yy.xml", bad));
    // A failed XML load reports false and leaves the table empty, even though en.json is there;
    // LoadJson would have fallen back to it.
    EXPECT_FALSE(TranslationManager::LoadXML("yy")) << bad;
    EXPECT_TRUE(TranslationManager::translations.empty()) << bad;
  }
  EXPECT_FALSE(TranslationManager::LoadXML("no-such-language"));
}

}  // namespace
}  // namespace Kelvarin::Utils
