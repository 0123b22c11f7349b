#pragma once
// One city on the map: its owner, its centre cell, the cells it owns and the cells its
// citizens work, its yields per turn, its stores, what it builds, its buildings, the
// units it supports, the spies standing in it and its trade routes. A City is a
// component of the city's scene object, which also carries the name plate and the
// model.
//
// Cities are made only by the world scene's PlaceCity / PlaceFloatingCity and removed
// only by its DestroyCity, which keep every list that refers to a city in step (the
// owner's cities, the centre cell's city, each territory cell's owning city, the city
// list). Yields are valid after UpdateNumbers; the owner's income sums stay right
// because every recomputation takes the city's previous share out first.
//
// Yield arithmetic is on 32-bit ints and every division truncates toward zero.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "model/enums/CityEnums.h"
#include "model/cities/CitySlots.h"
#include "model/services/Color.h"

namespace Kelvarin::Hex {
class HexCell;
}
namespace Kelvarin::AI {
class Tactic;
}

namespace Kelvarin::Game {

class Player;
class Spy;
class TradeRoute;
class Unit;
struct BuildingType;
struct UnitType;
struct NetCity;

// What a city's buildings (and the owner's unique buildings and building-bound
// abilities) add: nine flat amounts and seven percents.
struct BuildingProductionInfo {
  int food = 0;
  int production = 0;
  int gold = 0;
  int search = 0;
  int defense = 0;
  int culture = 0;
  int happy = 0;
  int spyDefense = 0;
  int goldMaintenance = 0;
  int foodPercent = 100;
  int productionPercent = 100;
  int goldPercent = 100;
  int searchPercent = 100;
  int defensePercent = 100;
  int culturePercent = 100;
  int happyPercent = 100;
  bool operator==(const BuildingProductionInfo&) const = default;
};

class City : public Engine::Component {
 public:
  using CellHandle = Engine::Handle<Hex::HexCell>;

  // ---- name plate (the model side of what it shows) ----
  float imgHealthBar = 1.0f;  // fill fraction
  Color imgCityName;          // tint: the owner's colour
  std::string txtCityName;
  std::string txtCitySize;
  std::string txtCityShield;
  Engine::ObjectHandle city3dObject;

  // Starvation took the size to 0; the owner's turn routine destroys the city.
  bool isDestroyed = false;

  // Properties: read the field, change through the setter.
  std::string cityName;
  int size = 0;
  int defense = 0;
  int currentHP = 0;
  int maxHP = 0;
  Player* player = nullptr;

  int score = 0;
  bool hasBought = false;
  int id = 0;
  CellHandle location;
  std::vector<CellHandle> territory;
  // The centre first, then at most `size` other territory cells.
  std::vector<CellHandle> workingTerritory;
  int distanceToWater = 100;
  int food = 0;  // surplus after the citizens have eaten
  int production = 0;
  int gold = 0;
  int search = 0;
  int culture = 0;
  int happy = 0;
  int spyDefense = 0;
  int goldMaintenance = 0;
  int cityHappyChange = 7;
  ConstructTypeEnum constructionType = ConstructTypeEnum::Nothing;
  const BuildingType* buildingInConstruction = nullptr;
  const UnitType* unitInConstruction = nullptr;
  int foodComm = 0;
  int prodComm = 0;
  int goldComm = 0;
  int totalProduction = 0;
  int totalFood = 0;
  int totalCulture = 0;
  bool isCapital = false;
  CityManageEnum manage = CityManageEnum::Balanced;
  int nbCityExpansions = 0;
  std::vector<const BuildingType*> buildings;  // in the order built
  std::vector<ResourceTypeEnum> resourcesAvailable;
  std::vector<const BuildingType*> freeBuildings;
  // The computer player's attack group this city builds for; held weakly, so a tactic
  // its owner dropped reads empty.
  std::weak_ptr<AI::Tactic> tactic;
  std::vector<std::shared_ptr<TradeRoute>> tradeRoutes;
  Engine::ObjectHandle cityShield;
  bool isFloating = false;
  Engine::ObjectHandle cityJet;
  bool isMoving = false;
  int movePoints = 1;
  bool isAttacked = false;
  std::vector<Engine::Handle<Unit>> units;  // supported units (their home city)
  std::vector<std::shared_ptr<Spy>> spies;  // the owner's and foreign ones
  int civilDisorderPower = 0;
  int civilDisorderTurnsLeft = 0;

  // ---- founding and properties ----
  // First set-up of a placed city; `parent` is the object the city's object goes under.
  void Init(int id, const std::string& name, Player& owner, int size, Hex::HexCell& position,
            const std::vector<Hex::HexCell*>& territory, Engine::Object* parent);
  void SetCityName(const std::string& value);
  // Scores follow; the worked cells are chosen again.
  void SetSize(int value);
  // Clamped to [0, maxHP].
  void SetCurrentHP(int value);
  // Keeps the damage taken.
  void SetMaxHP(int value);
  void SetPlayer(Player* value);
  void SetDefense(int value);
  // The size without choosing worked cells (received records).
  void SetSizeFromNet(int value);

  // ---- yields ----
  void SetBaseNumbers();
  BuildingProductionInfo GetBuildingProductionInfo() const;
  // Recomputes every per-turn number and the owner's income.
  virtual void UpdateNumbers();
  int GetRequiredFoodForGrowth() const { return 7 * size + 8; }
  // Turns to the next size; -1 while food is not positive.
  int GetRequiredTimeToGrowth() const;
  int GetRequiredCultureForExpand() const { return 5 * nbCityExpansions + 15; }
  int GetRequiredTimeToExpand() const;
  // -1 for Wealth and Science and while production is not positive.
  int GetRequiredTimeToConstruct(const BuildingType& building) const;
  int GetRequiredTimeToConstruct(const UnitType& unit) const;
  void RefreshAvailableResources();
  // The model for the owner's era and the size's stage.
  virtual void Update3DCity();
  // Leaves the owner and the cells and destroys the object; the game goes through the
  // world scene's DestroyCity instead.
  void Destroy();

  bool HasBuilding(BuildingTypeEnum kind) const;

  // ---- worked cells and borders ----
  void SetManage(CityManageEnum newManage);
  void ExpandBorders();
  // The cell leaves this city's territory and worked cells (another city is founded or
  // moves onto it); the worked cells are chosen again.
  void GiveUpCell(Hex::HexCell& cell);

  // ---- construction ----
  std::vector<const BuildingType*> GetAvailableBuildings() const;
  std::vector<const UnitType*> GetAvailableUnits() const;
  bool CanConstructBuilding(const BuildingType& building) const;
  bool CanConstructUnit(const UnitType& unit) const;
  void StartConstruction(const UnitType& unit);
  void StartConstruction(const BuildingType& building);

  // ---- end of turn and buildings ----
  void DoEndOfTurn();
  void AddBuilding(const BuildingType& building, bool fromNet);
  void RemoveBuilding(const BuildingType& building, bool fromNet);

  // ---- capture and floating-city moves ----
  void SetOwner(Player& owner, bool fromNet);
  // True when the move started.
  bool MoveToHex(Hex::HexCell& cell, float boost, bool fromNet);

  // ---- record form ----
  std::string ToJson() const;
  void UpdateFromNet(const NetCity& ci);

 protected:
  // The cells of a city gone lie in no territory any more, whoever cleared them.
  void OnDestroy() override;

 private:
  Engine::Routine TravelPath(CellHandle from, CellHandle to, float boost);
  void RevealAround(Hex::HexCell& cell);
  void MeetOwnersSeenFrom(const std::vector<Hex::HexCell*>& cells);
  void MeetCivilization(Player& other);
  void StopSameConstructionElsewhere(const BuildingType& building, bool wholeWorld);
  void SendUpdate() const;
  void RefreshRow() const;
  void StoreSize(int value);

  bool hasTerritory_ = false;  // false until Init: the worked-cell choice waits for it
};

}  // namespace Kelvarin::Game
