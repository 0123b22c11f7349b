#pragma once
// A city record received from another device ("C21", "C26"), parsed and checked on the
// network read thread before anything touches the live city. A record whose values do not
// fit these rules (an odd list of coordinates, numbers no enumeration has or no game
// reaches, values of the wrong kind) is malformed: FromJson throws Codec::JsonError and
// the connection that sent it is closed. A cell that is not on this map is only dropped:
// the record stays usable without it.
#include <memory>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "model/enums/CityEnums.h"

namespace Kelvarin::Hex {
class HexCell;
class HexGrid;
}  // namespace Kelvarin::Hex

namespace Kelvarin::Game {

class TradeRoute;

struct NetCity {
  int id = 0;
  int playerId = 0;
  std::string playerDeviceId;
  std::string cityName;
  Hex::HexCell* location = nullptr;  // none without a cell of this map
  int size = 0;
  bool isFloating = false;
  int movePoints = 0;
  bool isAttacked = false;
  std::vector<Hex::HexCell*> territory;
  std::vector<Hex::HexCell*> workingTerritory;
  CityManageEnum manage = CityManageEnum::Custom;
  std::vector<BuildingTypeEnum> buildings;
  ConstructTypeEnum constructionType = ConstructTypeEnum::Nothing;
  BuildingTypeEnum buildingInConstruction{};
  UnitTypeEnum unitInConstruction{};
  int totalProduction = 0;
  int totalFood = 0;
  int totalCulture = 0;
  bool isCapital = false;
  int nbCityExpansions = 0;
  int maxHP = 0;
  int currentHP = 0;
  int defense = 0;
  int spyDefense = 0;
  int civilDisorderPower = 0;
  int civilDisorderTurnsLeft = 0;
  std::vector<std::shared_ptr<TradeRoute>> tradeRoutes;

  // Cells are looked up in `grid`; trade route sides in the current party.
  static NetCity FromJson(const Codec::JsonValue& json, const Hex::HexGrid& grid);
  // The same with the current scene's grid; without one every record is malformed.
  static NetCity FromJson(const Codec::JsonValue& json);
};

}  // namespace Kelvarin::Game
