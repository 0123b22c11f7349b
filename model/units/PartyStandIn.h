#pragma once
// TEMPORARY: the smallest forms of the party's records that units read and write
// (Player, Diplomacy, Party, Global), with their real names and field names, so that
// units build and test before the party and services work lands. When it lands this
// file goes and model/units/UnitLinks.cpp is pointed at the real headers; nothing else
// in model/units/ reads these classes directly except through the fields named here.
#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "model/Enums.h"
#include "model/rules/Records.h"

namespace Kelvarin::Game {

class City;
class Unit;
class Player;

class Diplomacy {
 public:
  Player* player1 = nullptr;
  Player* player2 = nullptr;
  const DiplomacyType* diplomacy = nullptr;
  int nbTurns = 0;
  bool openBorders = false;
  int affinity = 0;
};

class Player {
 public:
  int id = 0;
  std::string deviceId;
  std::string name;
  PlayerControlEnum control = PlayerControlEnum::Human;
  std::vector<Engine::Handle<Unit>> units;
  std::vector<Engine::Handle<City>> cities;
  std::vector<const BuildingType*> uniqueBuildings;
  std::vector<const UnitType*> availableUnits;
  std::vector<const TechnologyType*> technologies;
  std::vector<bool> visibility;
  int unitId = 0;
  int cityId = 0;
  int gold = 0;
  int powerScore = 0;
  std::vector<std::shared_ptr<Diplomacy>> diplomacies;

  void AddUnit(Unit& unit);
  void RemoveUnit(Unit& unit);
  Diplomacy* GetDiplomacy(const Player* withPlayer) const;
};

class Party {
 public:
  PartyModeEnum mode = PartyModeEnum::Standalone;
  std::vector<std::shared_ptr<Player>> players;
  Player* userPlayer = nullptr;
  Player* creator = nullptr;
};

struct Global {
  static inline std::shared_ptr<Party> party = std::make_shared<Party>();
  static constexpr int minCityDistance = 2;
  static constexpr int constructCostRatio = 4;
};

}  // namespace Kelvarin::Game
