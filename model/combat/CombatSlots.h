#pragma once
// What the end of a fight asks of the layers above the model: the game scene's map
// operations (world/) and the protocol client (net/). They implement these and register
// while they live; with nothing registered the calls do nothing (tests, the editor).
#include "engine/Component.h"
#include "engine/Slot.h"
#include "model/EnumTypes.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class City;
class Player;
class Unit;
struct CombatInfo;
struct SpaceCombatInfo;

class CombatWorldSlot : public Engine::Upward<CombatWorldSlot, "CombatWorldSlot"> {
 public:
  virtual ~CombatWorldSlot() = default;

  // The map operations keep every list that refers to a unit or a city in step.
  virtual void DestroyUnit(Unit& unit, bool fromNet) = 0;
  virtual void DestroyCity(City& city, bool fromNet) = 0;
  virtual void SendNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* player1,
                                Player* player2, BuildingTypeEnum building,
                                TechnologyTypeEnum technology, UnitTypeEnum unitType) = 0;
  // A barbarian village taken by `unit`: its reward, then the village goes.
  virtual void TakeVillage(City& village, Unit& unit) = 0;
};

// Sent at once on the caller's thread, only in a Lan or Online party.
class CombatProtocolSlot : public Engine::Upward<CombatProtocolSlot, "CombatProtocolSlot"> {
 public:
  virtual ~CombatProtocolSlot() = default;

  // "C29": exactly one of the two targets is set.
  virtual void Combat(const Unit& attacker, const Unit* targetUnit, const City* targetCity,
                      const CombatInfo& info) = 0;
  // "C46".
  virtual void SpaceCombat(const SpaceCombatInfo& info) = 0;
};

}  // namespace Kelvarin::Game
