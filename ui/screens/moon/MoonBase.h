#pragma once
// What the moon panels show, apart from their widgets: the base's energy balance.
#include <string>

#include "engine/Color.h"

namespace Kelvarin::Game {
class Player;
}

namespace Kelvarin::UI {

struct MoonEnergy {
  int total = 0;  // supplied by the base's buildings
  int used = 0;   // needed by them
};
MoonEnergy MoonEnergyOf(const Game::Player& player);
// "free / total", red when the base uses more than it has.
std::string MoonEnergyText(const MoonEnergy& energy);
Engine::Color MoonEnergyColour(const MoonEnergy& energy);

}  // namespace Kelvarin::UI
