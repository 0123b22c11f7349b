#pragma once
// What a computer player's city builds: the general choice for an idle city, the unit
// asked for an attack group, and the emergency defender of a city under attack. Only the
// device that plays the computer players draws from the engine's random generator here.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {
class City;
}

namespace Kelvarin::AI {

// True when every unit on the city's centre cell is a civilian or a bomb, or none is.
bool IsWithoutDefender(const Game::City& city);

// Starts one construction, or none. In danger an undefended city builds the best
// defender it can have within about three turns, bypassing the usual start.
void ChooseBestConstruction(Game::City& city, bool isInDanger);

// A unit of the dimension and combat type (None: any) reaching at least attackRange: the
// first in the owner's list stronger than minPower, else the strongest. False when no
// type matches.
bool ChooseBestConstruction(Game::City& city, Game::UnitDimensionEnum dimension,
                            Game::UnitCombatTypeEnum combatType, int minPower, int attackRange);

// A computer city that was attacked and stands undefended puts a quick defender in
// construction or buys one on the spot; otherwise its construction is left as it was.
void EmergencyDefence(Game::City& city);

}  // namespace Kelvarin::AI
