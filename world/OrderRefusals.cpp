// Why an order of the user is not taken, as the translation key of a short text the
// interface shows. Kept apart from the orders themselves: these only read the game.
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/party/Diplomacy.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "world/Orders.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::Game::Orders {

const char* MoveRefusal(const Unit& unit, const Hex::HexCell& cell) {
  if (Busy()) return "OrderRefusedBusy";
  if (unit.CurrentMovePoints() < 1) return "MoveRefusedNoMovesLeft";
  if (!unit.player || !unit.type || &cell == unit.Location()) return "MoveRefusedNoWay";
  // Another player's city or first unit: never shared, whoever the other is.
  const Player* other = nullptr;
  if (const City* city = cell.city.Get(); city && city->player != unit.player) other = city->player;
  if (!other)
    for (const auto& h : cell.units)
      if (const Unit* u = UnitOf(h)) {
        if (u->player != unit.player) other = u->player;
        break;
      }
  if (other && !unit.MayStandInside(&cell))
    return RelationOf(*unit.player, other) == DiplomacyTypeEnum::War ? "MoveRefusedEnemyThere"
                                                                      : "MoveRefusedOthersThere";
  if (!unit.MayEnterTerritoryOf(TerritoryOwner(&cell))) return "MoveRefusedClosedBorders";
  if (!unit.MayStandInside(&cell)) return "MoveRefusedTerrain";
  return "MoveRefusedNoWay";
}

const char* OfferRefusal(const DiplomacyProposition& proposition) {
  if (Busy()) return "OrderRefusedBusy";
  const Player* from = proposition.fromPlayer.get();
  const Player* to = proposition.toPlayer.get();
  if (!from || !to || from == to) return "OfferRefusedNoPartner";
  if (proposition.fromPlayerGold < 0 || proposition.fromPlayerGold > from->gold) return "OfferRefusedYourGold";
  if (proposition.toPlayerGold < 0 || proposition.toPlayerGold > to->gold) return "OfferRefusedTheirGold";
  if ((proposition.fromPlayerTech && !from->KnowsTechnology(proposition.fromPlayerTech->type)) ||
      (proposition.toPlayerTech && !to->KnowsTechnology(proposition.toPlayerTech->type)))
    return "OfferRefusedTechnology";
  return nullptr;
}

}  // namespace Kelvarin::Game::Orders
