#include "model/units/UnitLinks.h"

#include <algorithm>

#include "model/hex/HexCell.h"
#include "model/units/Unit.h"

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
  const Diplomacy* d = a.GetDiplomacy(b);
  return d && d->diplomacy ? d->diplomacy->type : DiplomacyTypeEnum::Unknown;
}

bool HasOpenBorders(const Player& a, const Player* b) {
  const Diplomacy* d = a.GetDiplomacy(b);
  return d && d->openBorders;
}

bool KnowsTechnology(const Player& player, TechnologyTypeEnum tech) {
  return std::any_of(player.technologies.begin(), player.technologies.end(),
                     [tech](const TechnologyType* t) { return t && t->type == tech; });
}

// ---- stand-in bodies (go with the stand-ins) ----

void Player::AddUnit(Unit& unit) {
  unit.player = this;
  units.emplace_back(&unit);
  powerScore += unit.Power();
}

void Player::RemoveUnit(Unit& unit) {
  auto it = std::find_if(units.begin(), units.end(),
                         [&](const Engine::Handle<Unit>& u) { return u.Get() == &unit; });
  if (it != units.end()) units.erase(it);
  powerScore -= unit.Power();
}

Diplomacy* Player::GetDiplomacy(const Player* withPlayer) const {
  if (!withPlayer) return nullptr;
  for (const auto& d : diplomacies)
    if (d && (d->player1 == withPlayer || d->player2 == withPlayer)) return d.get();
  return nullptr;
}

}  // namespace Kelvarin::Game
