#pragma once
// The few questions units ask about players, cities and the party, in one place, so that
// the unit code does not depend on how those records store their links.
#include "model/enums/DiplomacyEnums.h"
#include "model/cities/City.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

Party* CurrentParty();
// A Lan or Online party: what changes here is sent to the others.
bool IsNetworkParty();

Player* OwnerOf(const City* city);
// The owner of the city whose territory holds the cell, or null.
Player* TerritoryOwner(const Hex::HexCell* cell);
// The owner of the city standing on the cell, or null.
Player* CityOwnerOn(const Hex::HexCell* cell);
City* TerritoryCity(const Hex::HexCell* cell);

// The relation of two players; Unknown without a shared record.
DiplomacyTypeEnum RelationOf(const Player& a, const Player* b);
bool HasOpenBorders(const Player& a, const Player* b);
inline bool IsAlly(const Player& a, const Player* b) {
  return RelationOf(a, b) == DiplomacyTypeEnum::Ally;
}
// Itself or an ally.
inline bool IsFriendly(const Player& a, const Player* b) { return &a == b || IsAlly(a, b); }
// The user's player of the current party, or null.
Player* UserPlayer();

}  // namespace Kelvarin::Game
