#include "app/SaveInfoCommand.h"

#include <exception>
#include <filesystem>

#include "engine/Files.h"
#include "generator/MapFile.h"
#include "generator/SavedGame.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"

namespace Kelvarin::App {

namespace {

// The map reader splits whole lines: it is asked only about a file of a map's size (the
// largest world's map is under 100 KB).
bool IsMapFile(const std::string& bytes) {
  if (bytes.size() > (4u << 20)) return false;
  try {
    (void)Hex::ParseMapFile(bytes);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int SaveInfoCommand(Context& ctx) {
  if (ctx.options.commandArgs.size() != 1) {
    ctx.err << "vdn save-info: give one saved game file\n";
    return 2;
  }
  const std::string& file = ctx.options.commandArgs[0];
  auto fail = [&](const std::string& why) {
    ctx.err << "Error: " << why << "\n";
    return 1;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return fail(file + " is a folder, not a saved game");
  bool tooLarge = false;
  const std::optional<std::string> bytes = Engine::ReadFile(file, Engine::kMaxReadBytes, &tooLarge);
  if (tooLarge)
    return fail(file + " is larger than any saved game (" + std::to_string(Engine::kMaxReadBytes >> 20) + " MB)");
  if (!bytes) return fail("cannot open the saved game " + file);
  std::shared_ptr<Game::Party> party;
  try {
    const std::string text = Hex::SavedGameFileText(*bytes);
    // The version comes first: a newer layout is not this one, so its numbers say nothing.
    const std::string version(std::string_view(text).substr(0, text.find_first_of("\r\n")));
    if (!Hex::IsSavedGameVersionSupported(version, Game::Global::saveGameVersion)) return fail(Hex::GameTooOldText());
    party = Hex::PartyInfoFromText(text);
  } catch (const std::exception& e) {
    if (IsMapFile(*bytes)) return fail(file + " is a map file, not a saved game");
    return fail(e.what());
  }
  ctx.out << "version: " << party->version << "\n"
          << "party: " << party->id << "\n"
          << "mode: " << EnumName(party->mode) << "\n"
          << "turn: " << party->turnNumber << "\n"
          << "grid: " << party->worldParam.xSize << " x " << party->worldParam.zSize << "\n"
          << "turn player: " << (party->playerTurn ? party->playerTurn->name : std::string("none")) << "\n"
          << "players: " << party->players.size() << "\n";
  for (const auto& p : party->players)
    ctx.out << "  " << p->id << " " << EnumName(p->control) << " " << p->name << " (gold " << p->gold << ")\n";
  return 0;
}

}  // namespace Kelvarin::App
