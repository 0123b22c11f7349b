#pragma once
// TEMPORARY: the few fields of a spy that cities read (owner, level, order), with their
// real names, until the spies work lands; then this file goes and the city code includes
// the real header.
#include <string>

#include "engine/Handle.h"
#include "model/Enums.h"

namespace Kelvarin::Game {

class City;
class Player;

class Spy {
 public:
  int id = 0;
  std::string name;
  Player* player = nullptr;
  Engine::Handle<City> city;
  int level = 0;
  int xp = 0;
  SpyActionEnum currentAction = SpyActionEnum::DefendCity;
  int turnsLeft = 0;
};

}  // namespace Kelvarin::Game
