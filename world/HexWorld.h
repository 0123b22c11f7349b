#pragma once
// The controller of the game scene. Its map-object operations are the only makers and
// removers of units (and, in their own file, of cities), and keep every list that refers
// to one in step: the owner's, the cell's, the home city's, the transport's. This is its
// model side, headless; the scene's visuals and panels attach to the same class later.
//
// Operations that other players must see take a fromNet flag: called locally in a Lan or
// Online party they also send the matching command; replayed from a received one (or
// while the world is generating) they send nothing.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "generator/SavedGameWorld.h"
#include "model/Enums.h"
#include "model/hex/HexSceneControllers.h"
#include "model/units/UnitServices.h"
#include "world/HexWorldCities.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class City;
class DiplomacyProposition;
class Player;
class Spy;
class TradeRoute;
class Unit;
struct BuildingType;
struct CivilizationAbility;
struct TerrainImprovementType;
struct UnitType;
struct UrbanImprovementType;

// A flat card floating over a unit (its symbol, its army badge) and the material it
// shows; the renderer draws it once it exists.
class MapCard : public Engine::Component {
 public:
  std::string material;
};

class HexWorld : public Engine::Component,
                 public Hex::HexWorldInterface,
                 public UnitWorldHooks,
                 public HexWorldCities,
                 public Hex::SavedGameWorld {
 public:
  // The one controller of the game scene; empty outside it.
  static HexWorld* Instance() { return instance_.Get(); }

  bool isGenerating = false;
  bool isEndOfTurn = false;
  // The parent of every unit's main object.
  Engine::ObjectHandle allUnits;

  bool IsGenerating() const override { return isGenerating; }

  // Where the map camera stands; the camera object reads and sets it once it exists.
  Engine::Vec3 mapCameraPosition{};

  // ---- saved games (HexWorldSaves.cpp) ----
  // Writes the party and the map; the previous file stays whole when this throws
  // (Hex::SavedGameError) and the caller shows the failure.
  void SaveParty(const std::string& fileName);
  void SetGenerating(bool generating) override { isGenerating = generating; }
  City* LoadCity(Player& owner, int size, const std::string& name, int column, int row, int id,
                 const std::vector<Hex::HexCell*>& territory, const std::vector<Hex::HexCell*>& workedCells,
                 CityManageEnum manage) override;
  City* LoadFloatingCity(Player& owner, int size, const std::string& name, int column, int row, int id) override;
  Unit* LoadUnit(const UnitType& type, int column, int row, Player& owner, int id) override;
  Spy* LoadSpy(City& city, Player& owner, int id) override;
  void LoadImprovement(Hex::HexCell& cell, const TerrainImprovementType& improvement) override;
  void LoadUrban(Hex::HexCell& cell, const UrbanImprovementType& urban) override;
  void LoadTradeRoute(const std::shared_ptr<TradeRoute>& route) override;
  void LoadResourcesExtractor(Hex::HexCell& cell) override;
  void ShowUnit(Unit& unit, bool shown) override { SetUnitShown(unit, shown); }
  void ShowMoonBuilding(const BuildingType& building, int slot) override { AddMoonBuilding(building, slot); }
  Engine::Vec3 MapCameraPosition() const override { return mapCameraPosition; }
  void MoveMapCamera(Engine::Vec3 position) override { mapCameraPosition = position; }

  // ---- units ----
  // Null when the cell does not exist. Without an id the unit is new: it takes the
  // owner's next unit id, the city on the cell as home and the owner's bonuses.
  Unit* PlaceUnit(const UnitType& type, int column, int row, Player& owner, std::optional<int> id,
                  bool fromNet) override;
  void DestroyUnit(Unit& unit, bool fromNet) override;
  // In place: same id, cell, home city, carrier and passengers; the numbers keep their
  // bonuses over the new type's base; experience, rank and army size start again.
  void UpgradeUnit(Unit& unit, const UnitType& toType, bool fromNet);
  void ApplyBonus(const CivilizationAbility& ability, Unit& unit);
  // Merges unit2 into unit1 (numbers, promotions, room and passengers) and destroys it.
  void CreateArmy(Unit& unit1, Unit& unit2);
  void UpdateArmySymbol(Unit& unit) override;  // also the saved-game reader's
  void TransformLandUnitInBoat(Unit& unit) override;
  void RevertLandUnitFromBoat(Unit& unit) override;

  // ---- players ----
  // Only with fog of war: the player's flags of the cells; the user's fog follows.
  void SetVisibility(const std::vector<Hex::HexCell*>& cells, Player& player, bool visible) override;
  void SetVisibility(Hex::HexCell* cell, Player& player, bool visible);
  // A player with neither unit nor city leaves the party; in a network party the
  // elimination is sent and the relayed message removes the player everywhere.
  void CheckIfPlayerIsEliminated(Player& player) override;
  // Out of the party on this device; the party keeps the player for whatever still
  // names it. A second call changes nothing.
  void RemovePlayer(Player& player);
  // Sent to the others in a network party; shown here otherwise.
  void SendNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* player1,
                        Player* player2, BuildingTypeEnum building, TechnologyTypeEnum technology,
                        UnitTypeEnum unitType) override;

  // ---- cells ----
  void PlaceUrban(Hex::HexCell& cell, const UrbanImprovementType* road, bool fromNet);
  void PlaceImprovement(Hex::HexCell& cell, const TerrainImprovementType& improvement, bool fromNet);
  // Sends nothing: callers that need it send the cell themselves.
  void RemoveImprovement(Hex::HexCell& cell);
  // Land units that are not carried take to a boat or leave it with the cell.
  void TerraformCell(Hex::HexCell& cell, Hex::HexBiomeEnum biome, bool fromNet);
  // The extractors travel with their player's record: neither sends anything.
  void PlaceResourcesExtractor(Hex::HexCell& centre);
  void RemoveResourcesExtractor(Hex::HexCell& centre);
  std::map<const Hex::HexCell*, Engine::ObjectHandle> resourcesExtractors;

  // ---- treaties, spies, villages ----
  // Applies an accepted offer on this device; the answer itself travels elsewhere.
  void AcceptDiplomacyProposition(const DiplomacyProposition& prop);
  Spy* PlaceSpy(City& city, Player& owner, std::optional<int> id, bool fromNet) override;
  void DestroySpy(Spy& spy, bool fromNet) override;
  void EndSpyAction(Spy& spy, int value, bool discovered, bool fromNet);
  // The reward of a barbarian village entered by the unit, then the village goes.
  void TakeVillage(City& village, Unit& withUnit);

  // The panels come with the interface; until then there is nothing to show.
  void AddPlayerToList(Player&) override {}  // also the saved-game reader's
  void ClearTargetCells() override {}
  // A row of the connected-players strip of a network party.
  virtual void AddPlayerToChat(Player&) {}

  // ---- a new game (HexWorldPlayers.cpp) ----
  // Completes the party's players with computer players and the barbarians and gives
  // each its civilization, colour, start, first units and relations, one player per
  // frame. A custom map's start cells are taken from the front of startingPoints; the
  // list must outlive the routine.
  Engine::Routine InitPlayers(std::vector<Hex::HexCell*>& startingPoints);
  Engine::Routine InitBarbarians();
  // Of two equal abilities the later one stays.
  static void RemoveDuplicateAbilities(Player& player);
  static void EarnAllTechnologies(Player& player);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void SendSpyToCity(Spy& spy, City& destination) override;
  void ParkCarrier(Unit& carrier) override;
  void ReturnCarrier(Unit& carrier) override;

 private:
  static inline Engine::Handle<HexWorld> instance_;
};

}  // namespace Kelvarin::Game
