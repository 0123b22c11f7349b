#pragma once
// What the combat system asks of the layers above it: the map camera and the end-of-turn
// button of the game scene, and the protocol client for the embark orders. They
// implement these and register while they live; with nothing registered no cell is on
// screen, no sound plays and nothing is sent.
#include <string>

#include "engine/Slot.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class Unit;

class CombatSceneSlot : public Engine::Upward<CombatSceneSlot, "CombatSceneSlot"> {
 public:
  virtual ~CombatSceneSlot() = default;

  virtual bool IsCellVisibleOnScreen(const Hex::HexCell& cell) const = 0;
  // The camera jumps over the cell at once.
  virtual void MoveToHexCell(const Hex::HexCell& cell) = 0;
  // Once, on the map camera's audio source.
  virtual void PlayCameraSound(const std::string& clip) = 0;
  // The end-of-turn button points at the user's next pending decision.
  virtual void RefreshEndOfTurn() = 0;
};

// Sent at once on the caller's thread, only in a Lan or Online party.
class EmbarkProtocolSlot : public Engine::Upward<EmbarkProtocolSlot, "EmbarkProtocolSlot"> {
 public:
  virtual ~EmbarkProtocolSlot() = default;

  // "C44".
  virtual void EmbarkUnit(const Unit& unit, const Unit& carrier) = 0;
  // "C45".
  virtual void DisembarkUnit(const Unit& unit, const Hex::HexCell& destination) = 0;
};

}  // namespace Kelvarin::Game
