/*
 * Answers the unit code's questions about the party, ownership and diplomacy by following links
 * from Global::party, a cell or a city to the record they lead to. A missing link gives null,
 * false or Unknown instead of an error, so calls can be nested without checks between them.
 * Nothing is cached here.
 */
#include "model/units/UnitLinks.h"

#include <algorithm>

#include "model/hex/HexCell.h"
#include "model/units/Unit.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game {

Party* CurrentParty() { return Global::party.get(); }

bool IsNetworkParty() {
  const Party* party = CurrentParty();
  return party && (party->mode == PartyModeEnum::Lan || party->mode == PartyModeEnum::Online);
}

Player* OwnerOf(const City* city) { return city ? city->player : nullptr; }

City* TerritoryCity(const Hex::HexCell* cell) { return cell ? cell->territory.Get() : nullptr; }

Player* TerritoryOwner(const Hex::HexCell* cell) { return OwnerOf(TerritoryCity(cell)); }

Player* CityOwnerOn(const Hex::HexCell* cell) { return cell ? OwnerOf(cell->city.Get()) : nullptr; }

DiplomacyTypeEnum RelationOf(const Player& a, const Player* b) {
  // A player has no relation with itself, which is why IsFriendly compares the two before asking.
  if (!b || b == &a) return DiplomacyTypeEnum::Unknown;
  const auto d = a.GetDiplomacy(*b);
  return d ? d->Type() : DiplomacyTypeEnum::Unknown;
}

bool HasOpenBorders(const Player& a, const Player* b) {
  if (!b || b == &a) return false;
  const auto d = a.GetDiplomacy(*b);
  return d && d->openBorders;
}

Player* UserPlayer() {
  const Party* party = CurrentParty();
  return party ? party->userPlayer.get() : nullptr;
}

}  // namespace Kelvarin::Game
