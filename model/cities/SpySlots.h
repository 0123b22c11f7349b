#pragma once
// What spies ask of the layers above the model: the game scene's map operations and its
// notification row (world/), and the computer players' choice of orders (ai/). They
// implement these and register while they live; with nothing registered the calls do
// nothing (tests, the map editor).
#include "engine/Component.h"
#include "engine/Slot.h"
#include "model/EnumTypes.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class Player;
class Spy;

class SpyWorldSlot : public Engine::Upward<SpyWorldSlot, "SpyWorldSlot"> {
 public:
  virtual ~SpyWorldSlot() = default;

  // Out of its owner's and its city's lists and its row; sent unless fromNet.
  virtual void DestroySpy(Spy& spy, bool fromNet) = 0;
  // Applies a finished operation's result (the spy still carries its order).
  virtual void EndSpyAction(Spy& spy, int value, bool discovered, bool fromNet) = 0;
  // Sent to the others in a network party; shown here otherwise.
  virtual void SendNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* player1,
                                Player* player2, BuildingTypeEnum building,
                                TechnologyTypeEnum technology, UnitTypeEnum unitType) = 0;
  // Shown on this device only, in the user's notification row.
  virtual void AddNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* player1,
                               Player* player2, int value) = 0;
};

// The computer players' decisions that model records ask for.
class ComputerPlayerSlot : public Engine::Upward<ComputerPlayerSlot, "ComputerPlayerSlot"> {
 public:
  virtual ~ComputerPlayerSlot() = default;

  // A computer player's spy without a running order gets its next one.
  virtual void ChooseNextActionForSpy(Player& player, Spy& spy) = 0;
};

}  // namespace Kelvarin::Game
