/*
 * Turns party and player data into display texts and settles which player is which, without
 * keeping any state. SamePlayer is the base: SeatOf uses it to find a seat and ApplyPartyInfo to
 * recognise the user, both with the mode of the party they work on. ApplyPartyInfo is the one
 * function here that changes what it is given.
 */
#include "ui/menus/lobby/LobbyRules.h"

#include <algorithm>
#include <cstdio>

#include "codec/Text.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI::Lobby {

std::string SizeClassKey(int xSize, int zSize) {
  // A negative size counts as 0, and the product is made in long long so that large sizes do not
  // overflow. 60 x 32 = 1920 is already Small; 59 x 32 = 1888 is VerySmall.
  const long long cells = static_cast<long long>(std::max(xSize, 0)) * std::max(zSize, 0);
  if (cells < 1920) return "VerySmall";
  if (cells < 4992) return "Small";
  if (cells < 9600) return "Medium";
  return "Big";
}

std::string TurnTimeText(int seconds) {
  // Minutes are not carried into hours: 3725 seconds give "62:05".
  seconds = std::max(seconds, 0);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

std::string StartTechKey(const Game::Party& party) {
  if (party.hackTechnologies) return "ALL";
  return std::string(Kelvarin::EnumName(party.startEra));
}

std::string StatusIcon(Game::PlayerStatusEnum status) {
  switch (status) {
    case Game::PlayerStatusEnum::Ready:
      return "OK";
    case Game::PlayerStatusEnum::None:
    case Game::PlayerStatusEnum::Busy:
    case Game::PlayerStatusEnum::Loading:
    case Game::PlayerStatusEnum::Playing:
      return "Time";
  }
  return "";
}

bool CanStart(const std::vector<MemberRow>& rows, int numHumans) {
  // Too few rows means free seats. With no rows and numHumans 0 the answer is true.
  if (static_cast<int>(rows.size()) < numHumans) return false;
  return std::all_of(rows.begin(), rows.end(),
                     [](const MemberRow& r) { return r.status == Game::PlayerStatusEnum::Ready; });
}

bool SamePlayer(const Game::Player& a, const Game::Player& b, Game::PartyModeEnum mode) {
  return mode == Game::PartyModeEnum::Lan ? a.deviceId == b.deviceId : a.id == b.id;
}

void ApplyPartyInfo(Game::Party& current, const Game::Party& received) {
  const std::shared_ptr<Game::Player> user = current.userPlayer;
  std::vector<std::shared_ptr<Game::Player>> members;
  for (const auto& p : received.players) {
    if (!p || p->control != Game::PlayerControlEnum::Human) continue;
    std::shared_ptr<Game::Player> kept;
    for (const auto& mine : current.players)
      if (mine && mine->id == p->id && mine->deviceId == p->deviceId) kept = mine;
    // A user whose id differs at the host, say 2 against 0 here, fails the match above, but in a
    // LAN party is still found by device.
    if (user && !kept && SamePlayer(*user, *p, current.mode)) kept = user;
    if (kept) {
      kept->name = p->name;
      kept->status = p->status;
      kept->civilization = p->civilization;
    } else {
      kept = p;
    }
    members.push_back(kept);
  }
  // The new list holds no null entries, so the loop below may dereference them.
  current.players = std::move(members);
  if (user) {
    for (const auto& p : current.players)
      if (SamePlayer(*p, *user, current.mode)) current.userPlayer = p;
  }
}

// The party's own mode decides the comparison, so a caller sets it before asking.
std::shared_ptr<Game::Player> SeatOf(const Game::Party& party, const Game::Player& user) {
  for (const auto& p : party.players)
    if (p && SamePlayer(*p, user, party.mode)) return p;
  return nullptr;
}

std::optional<Utils::IPv4Address> ParseAddress(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t");
  return Utils::IPv4Address::Parse(std::string_view(text).substr(first, last - first + 1));
}

std::string CleanName(const std::string& typed) {
  std::string out;
  // Apostrophes go before the trim, so that blanks they enclosed are trimmed too: "' Ann '"
  // becomes "Ann".
  for (char c : typed)
    if (c != '\'') out += c;
  const auto first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

SavedRowTexts SavedRowOf(const Game::Party& party) {
  SavedRowTexts t;
  t.name = party.name.empty() ? party.id : party.name;
  if (party.updateDate) t.date = Codec::FormatUtcTime(*party.updateDate);
  t.turn = std::to_string(party.turnNumber);
  for (const auto& p : party.players)
    if (p && p->control == Game::PlayerControlEnum::Human) ++t.humans;
  t.computers = std::max(0, party.numAI);
  return t;
}

}  // namespace Kelvarin::UI::Lobby
