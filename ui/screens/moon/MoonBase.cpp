/*
 * Adds up what a player's moon buildings supply and need, skipping empty slots, and turns the
 * balance into text and colour: supply 10 and need 12 read "-2 / 10" in red, while zero free stays
 * green.
 */
#include "ui/screens/moon/MoonBase.h"

#include "model/party/Player.h"
#include "model/rules/Records.h"

namespace Kelvarin::UI {

MoonEnergy MoonEnergyOf(const Game::Player& player) {
  MoonEnergy e;
  for (const Game::BuildingType* b : player.moonBuildings)
    if (b) {
      e.total += b->energy;
      e.used += b->energyRequired;
    }
  return e;
}

std::string MoonEnergyText(const MoonEnergy& energy) {
  return std::to_string(energy.total - energy.used) + " / " + std::to_string(energy.total);
}

Engine::Color MoonEnergyColour(const MoonEnergy& energy) {
  return energy.total - energy.used < 0 ? Engine::Color{1, 0.3f, 0.25f, 1} : Engine::Color{0.45f, 0.9f, 0.45f, 1};
}

}  // namespace Kelvarin::UI
