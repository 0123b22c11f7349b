#pragma once
// The computer player's own decisions as the turn cycle calls them: its war planning and
// diplomacy (a step routine), its empire decisions (research, settlers, constructions)
// and the construction a city starts. The full strategy lives with the computer players;
// until it is in, these play the plainest game that still grows: the cheapest research,
// a settler while there is room, defenders, then the first building the city can build.
#include "engine/Routine.h"

namespace Kelvarin::Game {

class City;
class Player;

namespace ComputerPlayers {

Engine::Routine CheckTactics(Player& player);
void DoEndOfTurn(Player& player);
void ChooseBestConstruction(City& city, bool onlyBuildings);

}  // namespace ComputerPlayers
}  // namespace Kelvarin::Game
