#pragma once
// What the lobby screens show and decide, without widgets: the texts of a party's
// settings, who may start, how a received party replaces the members this device knows,
// and which seat of a party or a received saved game is this device's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/enums/PartyEnums.h"
#include "model/services/Utils.h"

namespace Kelvarin::Game {
class Party;
class Player;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI::Lobby {

// "VerySmall", "Small", "Medium" or "Big" (translation keys) by the map's cell count.
std::string SizeClassKey(int xSize, int zSize);
// Minutes and seconds, two digits each at least: "05:00" for 300.
std::string TurnTimeText(int seconds);
// The start technologies' key: "ALL" with every technology, else the era's name.
std::string StartTechKey(const Game::Party& party);

// One member of the waiting room as a row shows it.
struct MemberRow {
  int id = 0;
  std::string deviceId;
  std::string name;
  Game::PlayerStatusEnum status = Game::PlayerStatusEnum::None;
  bool operator==(const MemberRow&) const = default;
};
// The icon of a member's status: "OK" when ready, "Time" while not yet; empty for a
// value the room does not know (the row keeps its icon).
std::string StatusIcon(Game::PlayerStatusEnum status);
// The creator may start once every seat is taken and every member is ready.
bool CanStart(const std::vector<MemberRow>& rows, int numHumans);

// The same player of a party: by device in a LAN party, by id otherwise.
bool SamePlayer(const Game::Player& a, const Game::Player& b, Game::PartyModeEnum mode);

// A party pushed by the host replaces the current party's members: its humans only, in
// the host's order, each keeping this device's object where one matches (so the
// screens' references stay good); the user's player is the one matching the former.
// The user's player keeps this device's object even when the host left it out.
void ApplyPartyInfo(Game::Party& current, const Game::Party& received);

// This device's seat in a party (by device id in a LAN party, by id otherwise).
std::shared_ptr<Game::Player> SeatOf(const Game::Party& party, const Game::Player& user);

// One saved online game as its row shows it: its name, its last save's date
// ("yyyy-MM-dd HH:mm:ss", UTC; empty when unknown), its turn and its players
// ("2 humans, 3 AI" as numbers: humans first).
struct SavedRowTexts {
  std::string name, date, turn;
  int humans = 0, computers = 0;
};
SavedRowTexts SavedRowOf(const Game::Party& party);

// "a.b.c.d" as typed by a player (spaces around are ignored); none for anything else.
std::optional<Utils::IPv4Address> ParseAddress(const std::string& text);

// A joiner's name: apostrophes removed (they end the protocol's quoted texts), trimmed.
std::string CleanName(const std::string& typed);

}  // namespace Kelvarin::UI::Lobby
