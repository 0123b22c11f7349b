#pragma once
// The saved game of a running party: the party and the map turned into the file's data,
// and the file written whole. The text is built in memory first and the file replaced
// atomically, so a save that fails (a full disk, a missing folder) leaves the previous
// file as it was and throws SavedGameError to the caller.
#include <string>

#include "engine/Math.h"
#include "generator/SavedGame.h"

namespace Kelvarin::Game {
class AdvisorData;
class Party;
class Spy;
}  // namespace Kelvarin::Game

namespace Kelvarin::Hex {

class HexGrid;

SavedGame CaptureSavedGame(const Game::Party& party, const HexGrid& grid, Engine::Vec3 camera,
                           const Game::AdvisorData* advisor);
void WriteSavedGameFile(const std::string& fileName, const std::string& text, bool compress);

}  // namespace Kelvarin::Hex
