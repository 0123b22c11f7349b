#pragma once
// TEMPORARY: the smallest form of the city that units read (owner, id, homed units,
// buildings, usable resources, the numbers recomputed when a unit comes or goes), with
// the real names, until the cities work lands; then this file goes and
// model/units/UnitLinks.cpp is pointed at the real header.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/Enums.h"
#include "model/hex/HexCell.h"
#include "model/rules/Records.h"

namespace Kelvarin::Game {

class Player;
class Unit;

class City : public Engine::Component {
 public:
  int id = 0;
  Player* player = nullptr;
  Engine::Handle<Hex::HexCell> location;
  std::vector<Engine::Handle<Unit>> units;
  std::vector<const BuildingType*> buildings;
  std::vector<ResourceTypeEnum> resourcesAvailable;
  // How many times the numbers were recomputed; the real city does the work.
  int numbersUpdated = 0;

  void UpdateNumbers() { ++numbersUpdated; }
};

}  // namespace Kelvarin::Game
