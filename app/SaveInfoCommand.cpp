/*
 * Prints a plain-text summary of one saved game. The argument count is checked before anything is
 * read, then the file is loaded into a party whose fields go to ctx.out. Failures go to ctx.err
 * instead, with exit code 2 for wrong usage and 1 for a file that cannot be read.
 */
#include "app/SaveInfoCommand.h"

#include "generator/SavedGameInfo.h"
#include "model/party/Party.h"
#include "model/party/Player.h"

namespace Kelvarin::App {

int SaveInfoCommand(Context& ctx) {
  if (ctx.options.commandArgs.size() != 1) {
    ctx.err << "vdn save-info: give one saved game file\n";
    return 2;
  }
  const Hex::SavedGameInfo info = Hex::ReadSavedGameInfo(ctx.options.commandArgs[0]);
  if (!info) {
    ctx.err << "Error: " << info.error << "\n";
    return 1;
  }
  const std::shared_ptr<Game::Party>& party = info.party;
  // playerTurn may be null, in which case "none" is printed.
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
