#pragma once
// What the account screens show and pick, apart from their widgets.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/web/VDNAPI.h"

namespace Kelvarin::UI {

// "Hi " and the account's name when one is logged in, else empty.
std::string Greeting(bool loggedIn, const std::optional<Net::User>& user);

// The country and language options a registration starts on for the preferred
// language; nothing for a language without a choice of its own.
struct RegisterChoice {
  std::string country, language;
};
std::optional<RegisterChoice> RegisterChoiceFor(std::string_view language);

// The first option with exactly this text, else 0.
int OptionIndex(const std::vector<std::string>& options, std::string_view text);

// The reset code typed: a 32-bit integer ("0042" is 42), else nothing.
std::optional<int> ReadResetCode(std::string_view typed);

// The options the registration offers: country codes and two-letter language codes.
const std::vector<std::string>& RegisterCountries();
const std::vector<std::string>& RegisterLanguages();

// Only a server that is up can be chosen for play.
bool CanPlayOn(const Net::WorldServer& server);

}  // namespace Kelvarin::UI
