#pragma once
// The controller of the game scene. Its map-object operations are the only makers and
// removers of units (and, in their own file, of cities), and keep every list that refers
// to one in step: the owner's, the cell's, the home city's, the transport's. This is its
// model side, headless; the scene's visuals and panels attach to the same class later.
//
// Operations that other players must see take a fromNet flag: called locally in a Lan or
// Online party they also send the matching command; replayed from a received one (or
// while the world is generating) they send nothing.
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "model/Enums.h"
#include "model/combat/CombatHooks.h"
#include "model/hex/HexSceneControllers.h"
#include "model/units/UnitServices.h"
#include "world/HexWorldCities.h"
#include "world/HexWorldCombat.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class City;
class Player;
class Unit;
struct CivilizationAbility;
struct UnitType;

class HexWorld : public Engine::Component,
                 public Hex::HexWorldInterface,
                 public UnitWorldHooks,
                 public HexWorldCities,
                 public CombatWorldHooks {
 public:
  // The one controller of the game scene; empty outside it.
  static HexWorld* Instance() { return instance_.Get(); }

  bool isGenerating = false;
  bool isEndOfTurn = false;
  // The parent of every unit's main object.
  Engine::ObjectHandle allUnits;

  bool IsGenerating() const override { return isGenerating; }

  // ---- units ----
  // Null when the cell does not exist. Without an id the unit is new: it takes the
  // owner's next unit id, the city on the cell as home and the owner's bonuses.
  Unit* PlaceUnit(const UnitType& type, int column, int row, Player& owner, std::optional<int> id,
                  bool fromNet) override;
  void DestroyUnit(Unit& unit, bool fromNet) override;
  // In place: same id, cell, home city, passengers and experience; the numbers keep
  // their bonuses over the new type's base.
  void UpgradeUnit(Unit& unit, const UnitType& toType, bool fromNet);
  void ApplyBonus(const CivilizationAbility& ability, Unit& unit);
  void UpdateArmySymbol(Unit& unit) override;
  void TransformLandUnitInBoat(Unit& unit) override;
  void RevertLandUnitFromBoat(Unit& unit) override;

  // ---- players ----
  // Only with fog of war: the player's flags of the cells; the user's fog follows.
  void SetVisibility(const std::vector<Hex::HexCell*>& cells, Player& player, bool visible) override;
  void SetVisibility(Hex::HexCell* cell, Player& player, bool visible);
  // A player with neither unit nor city leaves the party; in a network party the
  // elimination is sent and the relayed message removes the player everywhere.
  void CheckIfPlayerIsEliminated(Player& player) override;
  void RemovePlayer(Player& player);

  // ---- fights (HexWorldCombat.cpp) ----
  void DestroyCity(City& city, bool fromNet) override { HexWorldCities::DestroyCity(city, fromNet); }
  // In a network party the protocol client carries it; otherwise the user's row shows
  // it, attacks and losses only when they concern the user.
  void SendNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* player1,
                        Player* player2, BuildingTypeEnum building, TechnologyTypeEnum technology,
                        UnitTypeEnum unitType) override;
  void TakeVillage(City& village, Unit& unit) override;
  // What the notification row would show, oldest first.
  std::vector<WorldNotification> notifications;

  // The panels come with the interface; until then there is nothing to show.
  void AddPlayerToList(Player&) override {}
  void ClearTargetCells() override {}

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline Engine::Handle<HexWorld> instance_;
};

}  // namespace Kelvarin::Game
