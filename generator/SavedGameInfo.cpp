#include "generator/SavedGameInfo.h"

#include <exception>
#include <optional>
#include <string_view>

#include "engine/Files.h"
#include "generator/MapFile.h"
#include "generator/SavedGame.h"
#include "model/party/Party.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"

namespace Kelvarin::Hex {

namespace {

// The map reader splits whole lines: it is asked only about a file of a map's size (the
// largest world's map is under 100 KB).
bool IsMapFile(const std::string& bytes) {
  if (bytes.size() > (4u << 20)) return false;
  try {
    (void)ParseMapFile(bytes);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

SavedGameInfo ReadSavedGameInfo(const std::filesystem::path& file) {
  SavedGameInfo info;
  const std::string name = file.string();
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    info.error = name + " is a folder, not a saved game";
    return info;
  }
  bool tooLarge = false;
  const std::optional<std::string> bytes = Engine::ReadFile(file, Engine::kMaxReadBytes, &tooLarge);
  if (tooLarge) {
    info.error = name + " is larger than any saved game (" + std::to_string(Engine::kMaxReadBytes >> 20) + " MB)";
    return info;
  }
  if (!bytes) {
    info.error = "cannot open the saved game " + name;
    return info;
  }
  try {
    const std::string text = SavedGameFileText(*bytes);
    // The version comes first: a newer layout is not this one, so its numbers say nothing.
    const std::string version(std::string_view(text).substr(0, text.find_first_of("\r\n")));
    if (!IsSavedGameVersionSupported(version, Game::Global::saveGameVersion)) {
      info.error = GameTooOldText();
      info.tooNew = true;
      return info;
    }
    // The records are held against the catalogue here too, so a file the game scene
    // would refuse half-way is refused before anything of the current game changes.
    if (const Game::GameData* rules = Game::GameData::instance.get()) CheckSavedGameRecords(ParseSavedGame(text), *rules);
    info.party = PartyInfoFromText(text);
  } catch (const std::exception& e) {
    info.error = IsMapFile(*bytes) ? name + " is a map file, not a saved game" : std::string(e.what());
  }
  return info;
}

std::string SavedGameSummary(const Game::Party& party) {
  const std::size_t players = party.players.size();
  return "Turn " + std::to_string(party.turnNumber) + " - " + std::to_string(players) +
         (players == 1 ? " player - " : " players - ") + std::string(EnumName(party.mode));
}

}  // namespace Kelvarin::Hex
