#pragma once
// Stand-in until the city model lands: only what players and diplomacy read of a city.
// The real class replaces this file and keeps these members.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/Enums.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class Player;
class Unit;
struct BuildingType;

class City : public Engine::Component {
 public:
  int id = 0;
  Player* player = nullptr;  // owner
  int size = 0;
  bool isCapital = false;
  std::vector<Engine::Handle<Hex::HexCell>> territory;
  int gold = 0;    // gold per turn, as last computed
  int search = 0;  // research per turn, as last computed
  // What units read and keep in step: the centre cell, the units homed here, the
  // buildings and the usable resources.
  Engine::Handle<Hex::HexCell> location;
  std::vector<Engine::Handle<Unit>> units;
  std::vector<const BuildingType*> buildings;
  std::vector<ResourceTypeEnum> resourcesAvailable;

  virtual void UpdateNumbers() {}
  virtual void Update3DCity() {}
};

}  // namespace Kelvarin::Game
