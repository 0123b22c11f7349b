#pragma once
// The unit's own searches that automation and computer players use to find work and
// destinations: where a worker goes next and what it builds there, where a settler
// founds its city, where an explorer heads, and which enemies stand around a cell.
// They read the map through the grid and its path search and change nothing but the
// score kept on city-site candidates (their cell's distance field, which the next path
// search overwrites: callers read the sites' order, never the field later).
#include <vector>

namespace Kelvarin::Hex {
class HexCell;
}
namespace Kelvarin::Game {
class Player;
class Unit;
struct TerrainImprovementType;
}  // namespace Kelvarin::Game

namespace Kelvarin::AI {

Hex::HexCell* FindBestPlaceToImprove(Game::Unit& unit);
std::vector<Hex::HexCell*> GetBestPlacesToImprove(Game::Unit& unit,
                                                  const std::vector<Hex::HexCell*>& cells);
// The catalogue's record of the improvement to build on the unit's cell, or null.
const Game::TerrainImprovementType* GetBestImprovementType(const Game::Unit& unit);
std::vector<Hex::HexCell*> FindBestPlacesToBuildCity(Game::Unit& unit);
// Whether a city centred on the cell feeds its first citizen: the cell yields food of its
// own (ice, marsh and bare desert do not, and a city there starves on its next turn).
bool FeedsACitizen(const Hex::HexCell& cell, const Game::Player& player);
Hex::HexCell* GetDestinationToExplore(Game::Unit& unit);
std::vector<Game::Unit*> FindEnemyUnitsInRange(const Game::Unit& unit, Hex::HexCell* place, int range);
std::vector<Hex::HexCell*> GetCellsWithEnemyUnitsInRange(const Game::Unit& unit, Hex::HexCell* place,
                                                         int range);

// For each of the cells, whether a search for the unit with its full move points from
// its cell reaches it, all from one flood of the map.
std::vector<char> Reachable(Game::Unit& unit, const std::vector<Hex::HexCell*>& cells);
// The first of the cells, in their order, that the unit reaches; null when none.
Hex::HexCell* FirstReachable(Game::Unit& unit, const std::vector<Hex::HexCell*>& cells);
// Turns a worker needs for an improvement or a road.
int WorkTime(const Game::Unit& unit);

}  // namespace Kelvarin::AI
