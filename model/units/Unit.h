#pragma once
// Stand-in until the unit model lands: only what players read of a unit. The real class
// replaces this file and keeps these members.
#include "engine/Component.h"

namespace Kelvarin::Game {

class Player;

class Unit : public Engine::Component {
 public:
  int id = 0;
  Player* player = nullptr;  // owner
  int power = 0;
};

}  // namespace Kelvarin::Game
