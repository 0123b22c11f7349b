#pragma once
// What fights ask of the game scene besides units and cities: the notification row and
// the barbarian villages. The row comes with the interface; until then the scene keeps
// the notifications it would show, in order.
#include <string>

#include "engine/Handle.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class Player;

struct WorldNotification {
  NotificationTypeEnum type{};
  Engine::Handle<Hex::HexCell> cell;
  Player* player1 = nullptr;
  Player* player2 = nullptr;
  BuildingTypeEnum building{};
  TechnologyTypeEnum technology{};
  UnitTypeEnum unitType{};
  // The amount that goes with a spy's action (gold, a stolen technology's number).
  int value = 0;
};

}  // namespace Kelvarin::Game
