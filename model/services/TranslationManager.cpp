/*
 * Loads one language's key and value pairs from a text asset, looks texts up in them, fills
 * numbered placeholders, and can write the pairs back as JSON or XML. Lookups and savers share the
 * static list that LoadJson or LoadXML replaces; while it is empty, GetTranslationOrKey hands back
 * the key itself. Malformed JSON travels as an exception from ParseTable and stops in ReadTable,
 * whereas the XML path reports through optionals.
 */
#include "model/services/TranslationManager.h"

#include <charconv>

#include "codec/Json.h"
#include "engine/Files.h"
#include "model/services/DevLog.h"
#include "model/services/Utils.h"

namespace Kelvarin::Utils {

namespace {

// A function-local static is built on first use, so SetAssets works even when called during static
// initialisation. It assigns through the returned reference.
Engine::Assets& TableAssets() {
  static Engine::Assets assets;
  return assets;
}

// The table of one language, or nothing (logged) when it is missing or malformed.
std::optional<std::vector<Translation>> ReadTable(const std::string& lang) {
  const std::string resource = "Translations/" + lang;
  std::optional<std::string> text = TableAssets().LoadText(resource);
  if (!text) {
    Game::DevLog("Translations: no table " + resource, Engine::LogLevel::Warning);
    return std::nullopt;
  }
  // Turning the exception into an empty result is what lets LoadJson go on to try English.
  try {
    return TranslationManager::ParseTable(*text);
  } catch (const std::exception& e) {
    Game::DevLog("Translations: cannot read " + resource + ": " + e.what(),
                 Engine::LogLevel::Error);
    return std::nullopt;
  }
}

}  // namespace

void TranslationManager::SetAssets(Engine::Assets assets) { TableAssets() = std::move(assets); }

bool TranslationManager::LoadJson(const std::string& lang) {
  // Cleared before reading, so that a failed load leaves no texts of the previous language behind.
  translations.clear();
  language = lang;
  if (auto table = ReadTable(lang)) {
    translations = std::move(*table);
    return true;
  }
  // English has just failed, and a second attempt would only repeat the same read.
  if (lang == "en") return false;
  // True means that some table was loaded, not necessarily the requested one; a caller can tell by
  // comparing language with what it asked for.
  language = "en";
  if (auto table = ReadTable("en")) {
    translations = std::move(*table);
    return true;
  }
  return false;
}

// A linear scan in table order, so the earlier of two duplicate keys wins. The value is returned
// as a copy and outlives a later load.
std::optional<std::string> TranslationManager::GetTranslation(std::string_view key) {
  for (const Translation& t : translations)
    if (t.key == key) return t.value;
  return std::nullopt;
}

std::string TranslationManager::GetTranslationOrKey(std::string_view key) {
  if (auto t = GetTranslation(key)) return std::move(*t);
  return std::string(key);
}

std::string TranslationManager::Format(std::string_view key,
                                       const std::vector<std::string>& args) {
  return FormatText(GetTranslationOrKey(key), args);
}

std::string TranslationManager::FormatText(std::string_view text,
                                           const std::vector<std::string>& args) {
  // Arguments go straight to the output and are not scanned again, so braces inside them stay
  // literal. "{0} of {1}" with "3" and "5" gives "3 of 5".
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // Has to come before the placeholder test: "{{0}}" gives the literal text "{0}" and takes no
    // argument.
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      out += c;  // "{{" and "}}" are literal braces
      i += 2;
      continue;
    }
    if (c == '{') {
      // {index}, {index,alignment} or {index:format}: the argument as it is.
      const std::size_t close = text.find('}', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view inner = text.substr(i + 1, close - i - 1);
        // For "{1,5:N2}" only "1" is kept; alignment and format are dropped.
        const std::size_t digitsEnd = inner.find_first_of(",:");
        const std::string_view digits = inner.substr(0, digitsEnd);
        std::size_t index = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // Checking r.ptr rejects "{1a}", where parsing stops after the 1. An empty "{}", a
        // negative number, an overflowing index and one beyond the arguments fail here too.
        if (!digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size() &&
            index < args.size()) {
          out += args[index];
          i = close + 1;
          continue;
        }
      }
    }
    // A rejected '{' is copied alone and scanning resumes right after it, so a later placeholder
    // still counts: "{a {0}}" with "x" gives "{a x}".
    out += c;
    ++i;
  }
  return out;
}

std::vector<Translation> TranslationManager::ParseTable(std::string_view json) {
  const Codec::JsonValue root = Codec::ParseJson(json);
  if (!root.IsArray()) throw Codec::CodecError("translations: not a JSON array");
  std::vector<Translation> out;
  out.reserve(root.Size());
  for (std::size_t i = 0; i < root.Size(); ++i) {
    const Codec::JsonValue& entry = root.At(i);
    // One bad entry rejects the whole table, so callers never get a partial list.
    if (!entry.IsObject()) throw Codec::CodecError("translations: an entry is not an object");
    const Codec::JsonValue* key = entry.Find("key");
    const Codec::JsonValue* value = entry.Find("value");
    if (!key || !value || !key->IsString() || !value->IsString())
      throw Codec::CodecError("translations: an entry lacks its key or value text");
    out.push_back({key->AsString(), value->AsString()});
  }
  return out;
}

bool TranslationManager::SaveTranslationToJson(const std::filesystem::path& fileName) {
  Codec::JsonValue root = Codec::JsonValue::MakeArray();
  for (const Translation& t : translations) {
    Codec::JsonValue& entry = root.Append(Codec::JsonValue::MakeObject());
    entry.Add("key", t.key);
    entry.Add("value", t.value);
  }
  return Engine::WriteFileAtomic(fileName, Codec::WriteJson(root));
}

// The returned optional carries the error text, so an empty one means success, the reverse of
// FromXml.
std::optional<std::string> TranslationManager::ToXml(const std::vector<Translation>& table, std::string& xml) {
  std::vector<XmlRecord> records;
  records.reserve(table.size());
  for (const Translation& t : table) records.push_back({"Translation", {{"key", t.key}, {"value", t.value}}});
  return Utils::Serialize("ArrayOfTranslation", records, xml);
}

std::optional<std::vector<Translation>> TranslationManager::FromXml(std::string_view xml) {
  std::optional<std::vector<XmlRecord>> records = Utils::Deserialize(xml, "ArrayOfTranslation", "Translation");
  if (!records) return std::nullopt;
  std::vector<Translation> out;
  for (const XmlRecord& r : *records) {
    // More lenient than ParseTable: a missing field leaves an empty string, other fields are
    // ignored, and the last of a repeated field wins.
    Translation t;
    for (const auto& [field, text] : r.fields) {
      if (field == "key") t.key = text;
      else if (field == "value") t.value = text;
    }
    out.push_back(std::move(t));
  }
  return out;
}

bool TranslationManager::LoadXML(const std::string& lang) {
  translations.clear();
  language = lang;
  std::optional<std::string> text = TableAssets().LoadText("Translations/" + lang);
  // A failure ends here with an empty table and language still set to lang; English is not tried.
  if (!text) return false;
  std::optional<std::vector<Translation>> table = FromXml(*text);
  if (!table) return false;
  translations = std::move(*table);
  return true;
}

bool TranslationManager::SaveTranslationToXML(const std::filesystem::path& fileName) {
  std::string xml;
  if (std::optional<std::string> error = ToXml(translations, xml)) {
    Game::DevLog("Error : " + *error, Engine::LogLevel::Error);
    return false;
  }
  return Engine::WriteFileAtomic(fileName, xml);
}

}  // namespace Kelvarin::Utils
