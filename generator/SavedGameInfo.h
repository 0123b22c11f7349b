#pragma once
// What a saved game file says of itself before anything is loaded: its header and its
// players, or why it cannot be read. `vdn save-info` prints it and the load screens
// show it, so both refuse the same files with the same words.
#include <filesystem>
#include <memory>
#include <string>

namespace Kelvarin::Game {
class Party;
}

namespace Kelvarin::Hex {

struct SavedGameInfo {
  // The header as a new, unattached party; null when the file was refused.
  std::shared_ptr<Game::Party> party;
  // Why it was refused (without the "Error: " the screens put before it); empty when read.
  std::string error;
  // The file was written by a newer version of the game (`error` is then the translated
  // request to update).
  bool tooNew = false;
  explicit operator bool() const { return party != nullptr; }
};

// Reads the header of `file`: a folder, a file too large or unreadable, a newer
// version (its version line is looked at before anything else), a map file or a
// damaged one each give their reason.
SavedGameInfo ReadSavedGameInfo(const std::filesystem::path& file);

// One line for a list or a load screen: "Turn 12 - 3 players - Standalone".
std::string SavedGameSummary(const Game::Party& party);

}  // namespace Kelvarin::Hex
