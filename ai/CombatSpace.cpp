// Orbital strikes: rockets on drawn cells of a zone, each damaging every unit there.
// The acting device draws the cells, sends them and applies the damage; the others only
// show the rockets, the damage reaching them as unit updates and destructions.
#include "ai/CombatEffects.h"
#include "ai/CombatInternal.h"
#include "ai/CombatSceneSlots.h"
#include "ai/CombatSystem.h"
#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/combat/CombatSlots.h"
#include "model/combat/CombatResolution.h"
#include "model/rules/GameData.h"
#include "model/units/UnitLinks.h"
#include "model/enums/CombatEnums.h"
#include "model/units/UnitSlots.h"

namespace Kelvarin::Game {

using Hex::HexCell;
using namespace CombatDetail;

// False comes back only when no cell is left once the null ones are dropped. The weapon type
// travels beside the pointer because the catalogue may not know the weapon: a SpaceRocket then
// still draws its shots and does its damage, but no rocket is shown.
bool CombatSystem::SpaceAttack(Player& attacker, WeaponTypeEnum weaponType,
                               std::vector<HexCell*> zone, int numberOfShots, int power) {
  std::erase(zone, nullptr);
  // Nothing to draw a target from: refused rather than blocking the game on a strike
  // that can hit nothing.
  if (zone.empty()) return false;
  const GameData* data = GameData::instance.get();
  const WeaponType* weapon = data ? data->GetWeaponType(weaponType) : nullptr;
  isAttacking = true;
  if (!StartRoutine(SpaceCombat(&attacker, weapon, weaponType, std::move(zone), numberOfShots, power),
                    "SpaceCombat"))
    isAttacking = false;
  return true;
}

void CombatSystem::SpaceAttackFromNet(SpaceCombatInfo info) {
  isAttacking = true;
  if (!StartRoutine(SpaceCombatFromNet(std::move(info)), "SpaceCombatFromNet")) isAttacking = false;
}

// Decides whether this device shows the strike, and may move the camera in doing so. The first
// shot that falls on the user's city, or on a cell whose first unit belongs to the user or an
// ally, pulls the camera there. Failing that, one target cell that the user has seen and has on
// screen is enough.
bool CombatSystem::ShowSpaceStrike(const SpaceCombatInfo& info, bool byUser) {
  if (byUser) return true;
  Player* user = UserPlayer();
  if (!user) return false;
  for (const SpaceWeapon& shot : info.weapons) {
    const HexCell* cell = shot.target.Get();
    if (!cell) continue;
    const City* city = cell->city.Get();
    const Unit* first = FirstUnitOn(cell);
    const Player* owner = first ? first->player : nullptr;
    if ((city && city->player == user) || (owner && (owner == user || IsAlly(*user, owner)))) {
      if (CombatSceneSlot* scene = CombatSceneSlot::Instance()) scene->MoveToHexCell(*cell);
      return true;
    }
  }
  for (const SpaceWeapon& shot : info.weapons)
    if (const HexCell* cell = shot.target.Get(); cell && VisibleToUser(*cell) && OnScreen(*cell)) return true;
  return false;
}

// Takes info by value, so the coroutine keeps its own list across the waits. The pause follows the
// last shot too, and one whose cell is gone.
Engine::Routine CombatSystem::LaunchSpaceShots(const WeaponType* weapon, SpaceCombatInfo info) {
  // A weapon the catalogue does not know shows nothing.
  if (!weapon) co_return;
  for (const SpaceWeapon& shot : info.weapons) {
    if (HexCell* cell = shot.target.Get()) LaunchSpaceWeapon(*weapon, *cell);
    co_await Engine::Seconds(GetEngine().Random().RangeFloat(weapon->minWait, weapon->maxWait));
  }
}

Engine::Routine CombatSystem::SpaceCombat(Player* attacker, const WeaponType* weapon,
                                          WeaponTypeEnum type, std::vector<HexCell*> zone,
                                          int numberOfShots, int power) {
  Busy busy(*this);
  co_await Engine::EndOfFrame();
  SpaceCombatInfo info;
  if (type == WeaponTypeEnum::SpaceRocket) {
    info.type = static_cast<int>(type);
    const int cells = static_cast<int>(zone.size());
    for (int i = 0; i < numberOfShots; ++i) {
      // Cells are drawn with replacement, so one cell can be hit twice and its units damaged
      // twice. A draw outside 0 to cells - 1 falls back to the first cell.
      const int drawn = GetEngine().Random().RangeInt(0, cells);
      info.weapons.push_back({zone[static_cast<std::size_t>(drawn < 0 || drawn >= cells ? 0 : drawn)], power});
    }
    const bool shown = ShowSpaceStrike(info, attacker && attacker == UserPlayer());
    // Sent before the rockets fly, so the other devices do not wait for the show on this one.
    if (IsNetworkParty())
      if (CombatProtocolSlot* net = CombatProtocolSlot::Instance()) net->SpaceCombat(info);
    if (shown) co_await LaunchSpaceShots(weapon, info);
  }
  co_await CleanWeapons(false);

  CombatWorldSlot* world = CombatWorldSlot::Instance();
  for (const SpaceWeapon& shot : info.weapons) {
    HexCell* cell = shot.target.Get();
    if (!cell) continue;
    for (std::size_t i = 0; i < cell->units.size();) {
      Unit* u = UnitOf(cell->units[i]);
      // A caravan hidden on its trade route is not on the map; carried units are.
      if (!u || !u->GetObject().ActiveSelf()) {
        ++i;
        continue;
      }
      // With power 30 against defense 20 this is 30 / 20 * 3 = 4.5 before the conversion to int.
      const float defense = u->CalculateDefense(nullptr);
      const int damage = Game::Combat::TruncateSaturated(static_cast<float>(shot.power) / defense * 3.0f);
      u->SetCurrentHitPoints(Game::Combat::SubtractSaturated(u->CurrentHitPoints(), damage));
      if (u->CurrentHitPoints() > 0) {
        if (IsNetworkParty())
          if (UnitProtocolSlot* net = UnitProtocolSlot::Instance()) net->UpdateUnit(*u);
        ++i;
        continue;
      }
      // A copy, because the list may change below. With A and B on the cell, removing A at i = 0
      // moves B to index 0, so i stays; if A is still there, i must advance or the loop would not
      // end.
      const Engine::Handle<Hex::HexUnit> before = cell->units[i];
      if (world) world->DestroyUnit(*u, false);
      // The one that took its place is next; without the map operations nothing left.
      if (i < cell->units.size() && cell->units[i] == before) ++i;
    }
  }
}

// Touches no hit points. The strike counts as somebody else's here, so it is shown only if it
// concerns the user or is in view.
Engine::Routine CombatSystem::SpaceCombatFromNet(SpaceCombatInfo info) {
  Busy busy(*this);
  co_await Engine::EndOfFrame();
  const GameData* data = GameData::instance.get();
  const auto type = static_cast<WeaponTypeEnum>(info.type);
  const WeaponType* weapon = data ? data->GetWeaponType(type) : nullptr;
  if (type == WeaponTypeEnum::SpaceRocket && ShowSpaceStrike(info, false))
    co_await LaunchSpaceShots(weapon, info);
  co_await CleanWeapons(false);
}

// The copy starts at height 200 straight above the cell. It enters weapons before the type test,
// so a copy that is never launched is tracked as well.
void CombatSystem::LaunchSpaceWeapon(const WeaponType& weapon, HexCell& target) {
  const Engine::Vec3 cell = CellPosition(target);
  Engine::ObjectHandle copy = GetEngine().Instantiate(weapon.prefabFile, Engine::Vec3(cell.x, 200.0f, cell.z),
                                                      Engine::Quat::Identity());
  if (!copy) return;
  weapons.push_back(copy);
  if (weapon.type != WeaponTypeEnum::SpaceRocket) return;
  if (Anim::Projectile* p = copy->GetComponent<Anim::Projectile>()) {
    const GameData* data = GameData::instance.get();
    p->Launch(target.GetObject(), Anim::MissileTypeEnum::Guided,
              data ? data->GetExplosionType(ExplosionTypeEnum::Explosion1) : nullptr, 60.0f, 60.0f);
  }
}

}  // namespace Kelvarin::Game
