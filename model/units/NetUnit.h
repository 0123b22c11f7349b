#pragma once
// A unit received from another device, read from the unit's record form. Everything in
// it comes from outside: FromJson checks every catalogue number against the rules, every
// other number against what a game reaches and every list against what a unit can hold,
// and refuses the record as malformed (Codec::JsonError) rather than keep anything that
// would later overflow or be indexed past an end; the caller closes the connection that
// sent it. A cell this map lacks is only left out (no location, no target).
#include <memory>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "model/enums/MapEnums.h"
#include "model/rules/Abilities.h"

namespace Kelvarin::Hex {
class HexCell;
class HexGrid;
}  // namespace Kelvarin::Hex

namespace Kelvarin::Game {

class Party;
class Player;
struct UnitType;

struct NetUnit {
  int id = 0;
  Player* player = nullptr;
  const UnitType* type = nullptr;
  UnitActionEnum currentAction{};
  int armySize = 1;
  int cityHomeId = 0;
  int power = 0;
  int defense = 0;
  int maxHP = 0;
  int currentHP = 0;
  int maxMove = 0;
  int currentMove = 0;
  int visibilityRange = 0;
  int attackRange = 0;
  int xp = 0;
  int nbTurnDefending = 0;
  int numInterceptions = 1;
  Hex::HexCell* location = nullptr;
  bool isAttacked = false;
  int rank = 0;
  int transportCapacity = 0;
  int transportedInUnitId = 0;
  Hex::HexCell* targetCell = nullptr;
  TerrainImprovementTypeEnum currentImprovement{};
  UrbanImprovementTypeEnum currentUrban{};
  Hex::HexBiomeEnum currentTerraforming = Hex::HexBiomeEnum::None;
  int improvementTime = 0;
  std::vector<std::shared_ptr<const UnitAbility>> abilities;
  std::vector<UnitPromotionEnum> promotions;

  // The owner is found by device id in a Lan party, else by id. Throws Codec::JsonError
  // for a malformed record.
  static NetUnit FromJson(const Codec::JsonValue& json, const Hex::HexGrid& grid, const Party& party);
};

}  // namespace Kelvarin::Game
