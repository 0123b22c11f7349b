#pragma once
// The text table of the interface language. Every shown text is looked up by its key
// (an English sentence, an identifier, an enumeration value name, "TUT_" + an advisor
// event). Main thread only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"

namespace Kelvarin::Utils {

struct Translation {
  std::string key;
  std::string value;
  bool operator==(const Translation&) const = default;
};

class TranslationManager {
 public:
  static inline std::vector<Translation> translations;  // in file order
  static inline std::string language;                   // code of the loaded table

  // Where the "Translations/<code>" text assets are read from.
  static void SetAssets(Engine::Assets assets);

  // Replaces the table with the one of `lang`. A language whose table is missing or
  // unreadable falls back to English (and `language` says "en"); when English fails
  // too the table stays empty and the result is false. Never throws.
  static bool LoadJson(const std::string& lang);

  // The value of the first entry with exactly this key, or nothing.
  static std::optional<std::string> GetTranslation(std::string_view key);
  // The translation, or the key itself when the table lacks it.
  static std::string GetTranslationOrKey(std::string_view key);
  // The translation (or the key) with "{0}", "{1}", ... replaced by the arguments.
  // Placeholders without an argument and stray braces stay as they are, so a text from
  // any table can be used without failing.
  static std::string Format(std::string_view key, const std::vector<std::string>& args);
  static std::string FormatText(std::string_view text, const std::vector<std::string>& args);

  // A JSON array of {key, value} objects; anything else throws Codec::CodecError.
  static std::vector<Translation> ParseTable(std::string_view json);
  // Tool for preparing tables: writes the current list as such an array, replacing the
  // file atomically. False when it cannot be written.
  static bool SaveTranslationToJson(const std::filesystem::path& fileName);

  // The XML form of a table: <ArrayOfTranslation> of <Translation><key/><value/>.
  static std::optional<std::string> ToXml(const std::vector<Translation>& table, std::string& xml);
  static std::optional<std::vector<Translation>> FromXml(std::string_view xml);
  // As LoadJson, with the table's resource read in its XML form. Not used by the game.
  static bool LoadXML(const std::string& lang);
  // Tool: writes the current list in its XML form, replacing the file atomically; when
  // the list cannot be written as XML, logs "Error : " and the reason and writes nothing.
  static bool SaveTranslationToXML(const std::filesystem::path& fileName);
};

}  // namespace Kelvarin::Utils
