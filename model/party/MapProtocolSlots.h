#pragma once
// The commands of the game protocol that the world scene's map operations cause beyond
// those of units and cities: spies, cells, a whole player and notifications. The protocol
// client implements it and registers itself for its lifetime; with nothing registered
// nothing is sent. Callers send only for a change made on this device in a Lan or Online
// party.
#include "engine/Slot.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class Player;
class Spy;

class MapProtocolSlot : public Engine::Upward<MapProtocolSlot, "MapProtocolSlot"> {
 public:
  virtual ~MapProtocolSlot() = default;

  virtual void CreateSpy(const Spy& spy) = 0;                                     // "C40"
  virtual void UpdateSpy(const Spy& spy) = 0;                                     // "C41"
  virtual void DeleteSpy(const Spy& spy) = 0;                                     // "C42"
  virtual void EndActionSpy(const Spy& spy, int value, bool discovered) = 0;      // "C43"
  virtual void UpdateCell(const Hex::HexCell& cell) = 0;                          // "C28"
  virtual void UpdatePlayer(const Player& player) = 0;                            // "C27"
  // A missing cell or second player leaves its fields out, as do the zero kinds.
  virtual void SendNotification(NotificationTypeEnum type, const Hex::HexCell* cell,
                                const Player* player1, const Player* player2,
                                BuildingTypeEnum building, TechnologyTypeEnum technology,
                                UnitTypeEnum unitType) = 0;                       // "C34"

};

}  // namespace Kelvarin::Game
