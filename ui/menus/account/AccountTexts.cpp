/*
 * Small lookups and conversions that keep no state beyond two constant lists, built on first use.
 * RegisterChoiceFor gives a country and a language text, and OptionIndex can turn such a text into
 * a position in RegisterCountries or RegisterLanguages. A miss comes back as an empty string,
 * nullopt or index 0.
 */
#include "ui/menus/account/AccountTexts.h"

#include <charconv>

namespace Kelvarin::UI {

std::string Greeting(bool loggedIn, const std::optional<Net::User>& user) {
  if (!loggedIn || !user) return {};
  return "Hi " + user->name.value_or("");
}

std::optional<RegisterChoice> RegisterChoiceFor(std::string_view language) {
  if (language == "en") return RegisterChoice{"us", "en"};
  if (language == "ko") return RegisterChoice{"kr", "ko"};
  if (language == "zh") return RegisterChoice{"cn", "zh"};
  if (language == "ja") return RegisterChoice{"jp", "ja"};
  // For these nine the country and language codes are the same letters: "pl" gives {"pl", "pl"}. A
  // code missing from the register lists would make OptionIndex fall back to their first entries,
  // "us" and "en".
  for (std::string_view same : {"pl", "es", "it", "tr", "ru", "fr", "de", "pt", "nl"}) {
    if (language == same) return RegisterChoice{std::string(same), std::string(same)};
  }
  return std::nullopt;
}

int OptionIndex(const std::vector<std::string>& options, std::string_view text) {
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i] == text) return static_cast<int>(i);
  }
  return 0;
}

std::optional<int> ReadResetCode(std::string_view typed) {
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
  // "12a" stops before the end and 4294967296 overflows int, so both give nullopt. "-5" passes,
  // while "+5" fails because from_chars takes no plus sign.
  if (typed.empty() || ec != std::errc() || end != typed.data() + typed.size()) return std::nullopt;
  return value;
}

const std::vector<std::string>& RegisterCountries() {
  static const std::vector<std::string> countries = {
      "us", "gb", "ca", "au", "fr", "be", "ch", "de", "at", "nl", "it", "es", "pt", "br",
      "mx", "ar", "pl", "ru", "ua", "tr", "cn", "tw", "jp", "kr", "in", "za", "se", "no"};
  return countries;
}

const std::vector<std::string>& RegisterLanguages() {
  static const std::vector<std::string> languages = {"en", "fr", "de", "es", "it", "pt", "nl",
                                                     "pl", "ru", "tr", "zh", "ja", "ko"};
  return languages;
}

bool CanPlayOn(const Net::WorldServer& server) { return server.status == Net::ServerStatus::Up; }

}  // namespace Kelvarin::UI
