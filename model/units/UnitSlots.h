#pragma once
// What units ask of the layers above the model: the game scene's controller (world/),
// its panels (ui/) and the protocol client (net/). The model cannot include those, so
// they implement these interfaces and register themselves when their scene object is
// created; a registered component that is destroyed simply reads as absent, and with
// nothing registered the calls do nothing (the map editor, tests, a standalone game
// without panels).
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Slot.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class Player;
class Unit;

// The game scene's controller (HexWorld) and its panels as units see them.
class UnitWorldSlot : public Engine::Upward<UnitWorldSlot, "UnitWorldSlot"> {
 public:
  virtual ~UnitWorldSlot() = default;

  // The player's visibility flags of the cells, and the fog over them for the user.
  virtual void SetVisibility(const std::vector<Hex::HexCell*>& cells, Player& player,
                             bool visible) = 0;
  virtual void TransformLandUnitInBoat(Unit& unit) = 0;
  virtual void RevertLandUnitFromBoat(Unit& unit) = 0;
  virtual void UpdateArmySymbol(Unit& unit) = 0;
  // A newly met civilization joins the in-game player list.
  virtual void AddPlayerToList(Player& player) = 0;
  // The orders panel forgets the target cells it highlighted.
  virtual void ClearTargetCells() = 0;
};

// The commands of the game protocol that units cause. Each is sent at once on the
// caller's thread; nothing waits for an answer.
class UnitProtocolSlot : public Engine::Upward<UnitProtocolSlot, "UnitProtocolSlot"> {
 public:
  virtual ~UnitProtocolSlot() = default;

  // "C20": the owner, the unit and every cell of the path, the unit's own cell first.
  virtual void MoveUnit(const Unit& unit, const std::vector<Hex::HexCell*>& path) = 0;
  // "C23" and "C25": the unit's record form.
  virtual void CreateUnit(const Unit& unit) = 0;
  virtual void UpdateUnit(const Unit& unit) = 0;
  // "C22".
  virtual void DestroyUnit(const Unit& unit) = 0;
  // "C35": the unit's owner, id and its type after the upgrade.
  virtual void UpgradeUnit(const Unit& unit) = 0;
  // "C13": a player with neither unit nor city is out; sent by the player to move.
  virtual void EliminateCivilization(const Player* fromPlayer, const Player& eliminatedPlayer) = 0;
  // "C39": two civilizations have met.
  virtual void MeetCivilization(const Player& fromPlayer, const Player& withPlayer) = 0;
};

}  // namespace Kelvarin::Game
