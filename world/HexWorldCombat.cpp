// The game scene's side of a fight's outcome. Destroying units and cities is the map
// operations' own; here are the notifications and the barbarian villages.
#include "model/cities/City.h"
#include "model/party/Party.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "world/HexWorld.h"

namespace Kelvarin::Game {

void HexWorld::SendNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* player1,
                                Player* player2, BuildingTypeEnum building,
                                TechnologyTypeEnum technology, UnitTypeEnum unitType) {
  // The protocol client's notification command comes with network play.
  if (IsNetworkParty() || type == NotificationTypeEnum::None) return;
  const bool alwaysShown = type != NotificationTypeEnum::UnitAttacked &&
                         type != NotificationTypeEnum::CityAttacked &&
                         type != NotificationTypeEnum::CityLost;
  if (!alwaysShown && (!player2 || player2 != UserPlayer())) return;
  notifications.push_back({type, cell, player1, player2, building, technology, unitType});
}

// Stand-in until the village rewards arrive with the world operations: the village goes.
void HexWorld::TakeVillage(City& village, Unit&) { DestroyCity(village, false); }

}  // namespace Kelvarin::Game
