#pragma once
// The grid's path searches: the unit search (step costs from the unit's rules, embarking,
// rivers, a path split into turns) and the route search for a player (computer players'
// tactics), plus showing the found path on the map. They work on the grid's own search
// state (searchFrontier, the phase stamps, currentPathFrom/To/Exists), so one search's
// result stays readable through the grid until the next search or ClearPath.
//
// Distances are in move points; a step that does not fit into what is left of the
// current turn starts the next turn and the points left are lost. A speed of 0 switches
// the turn split off: distances are then plain sums of step costs.
#include <vector>

#include "model/hex/HexGrid.h"

namespace Kelvarin::Game {
class Player;
class Unit;
}  // namespace Kelvarin::Game

namespace Kelvarin::Hex {

// With the unit's move points left as speed; no path for a unit without points left.
// The shown path is cleared first; showUI shows the new one.
bool FindPath(HexGrid& grid, HexCell* fromCell, HexCell* toCell, Game::Unit& unit, bool showUI);
// With the unit's full move points as speed and no test of the points left.
bool FindPathMaxPoints(HexGrid& grid, HexCell* fromCell, HexCell* toCell, Game::Unit& unit,
                       bool showUI);
bool Search(HexGrid& grid, HexCell* fromCell, HexCell* toCell, const Game::Unit& unit, int speed);
bool Search(HexGrid& grid, HexCell* fromCell, HexCell* toCell, const Game::Player& player);
// For each of `targets`, whether the unit search from `fromCell` would find a path to
// it (at any speed: whether a path exists does not depend on it), all from one flood
// that stops once every answer is known. No path is left on the grid or its cells: the
// grid's last path stays as it was. Null targets and cells of another grid are out of
// reach.
std::vector<char> Reachable(HexGrid& grid, HexCell* fromCell, const Game::Unit& unit,
                            const std::vector<HexCell*>& targets);
// The first of `targets`, in their order, that the unit search would reach; nullptr when
// none. The flood stops as soon as that one is known.
HexCell* FirstReachable(HexGrid& grid, HexCell* fromCell, const Game::Unit& unit,
                        const std::vector<HexCell*>& targets);
// Unit searches for far targets may be guided by distances to landmark cells, worked out
// per kind of unit and terrain. Thrifty works them out once far searches of that kind
// have done as much work without them; Eager on the first far search (tests and tools
// that want the guided search every time); Never searches unguided. Per thread, like the
// tables; the answers are the same whichever is used.
enum class LandmarkUse { Thrifty, Eager, Never };
void SetLandmarkUse(LandmarkUse use);
// The last search's path; empty when it found none. Inverted puts the origin first.
std::vector<HexCell*> GetPath(const HexGrid& grid, bool inverted);
inline bool HasPath(const HexGrid& grid) { return grid.currentPathExists; }
void ShowPath(HexGrid& grid, int speed);

}  // namespace Kelvarin::Hex
