/*
 * Plays a fight between a unit and another unit or a city as a coroutine spread over many frames.
 * Attack and AttackFromNet fill a Fight for Begin, which raises isAttacking and starts Combat or
 * CombatFromNet. Both drop sides that are gone, run ShowAttack for the turning, volleys and
 * flights, and finish with End. In between, Combat works out the result itself, while
 * CombatFromNet has ReplayOutcome apply a received one. A Fight holds handles, and the steps read
 * them again after a wait because a unit or city may be freed meanwhile.
 */
#include "ai/CombatSystem.h"

#include <algorithm>

#include "ai/CombatInternal.h"
#include "ai/CombatSceneSlots.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "model/cities/City.h"
#include "model/combat/CombatSlots.h"
#include "model/combat/CombatResolution.h"
#include "model/party/SceneSlots.h"
#include "model/services/Utils.h"
#include "model/units/UnitLinks.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"
#include "model/units/UnitSlots.h"

namespace Kelvarin::Game {

using Engine::Vec3;
using Hex::HexCell;
using namespace CombatDetail;

namespace CombatDetail {

Busy::Busy(CombatSystem& system) : system_(&system) {}
// The system may be gone before the routine's frame is, hence the handle. A full run has already
// lowered the flag in End; this covers the early returns.
Busy::~Busy() {
  if (CombatSystem* s = system_.Get()) s->isAttacking = false;
}

bool VisibleToUser(const HexCell& cell) {
  const Player* user = UserPlayer();
  // A negative index wraps to a huge value in this cast, and the tests before the lookup reject
  // it. With no user player nothing counts as seen.
  const auto i = static_cast<std::size_t>(cell.index);
  return user && cell.index >= 0 && i < user->visibility.size() && user->visibility[i];
}

bool OnScreen(const HexCell& cell) {
  const CombatSceneSlot* scene = CombatSceneSlot::Instance();
  return scene && scene->IsCellVisibleOnScreen(cell);
}

void DestroyUnit(Unit& unit) {
  if (CombatWorldSlot* world = CombatWorldSlot::Instance()) world->DestroyUnit(unit, false);
}

}  // namespace CombatDetail

namespace {

// Waits for a routine of the unit itself, so that it ends with the unit instead of
// running on in this component after the unit is gone.
Engine::RoutineHandle OnUnit(Unit& unit, Engine::Routine routine) {
  return unit.StartRoutine(std::move(routine));
}

Engine::Routine WhileMoving(Engine::Handle<Unit> unit) {
  while (Unit* u = unit.Get()) {
    if (!u->isMoving) break;
    co_await Engine::NextFrame();
  }
}

void SetShown(Unit& unit, bool shown) { unit.MainObject().SetActive(shown); }

// The first BonusUnitKilled ability pays and ends the search, so a second one adds nothing.
bool AddKillGold(Player* owner) {
  if (!owner) return false;
  for (const auto& a : owner->abilities) {
    if (a && a->ability == CivilizationAbilityEnum::BonusUnitKilled) {
      owner->gold = Combat::AddSaturated(owner->gold, a->gold);
      owner->ShowsChanged();
      return true;
    }
  }
  return false;
}

void PayKill(Player* owner) {
  AddKillGold(owner);
}

void DefenderStands(Unit& defender) {
  if (defender.currentAction == UnitActionEnum::Defend) defender.Defend();
  else defender.Idle();
}

void JumpTo(const HexCell& cell) {
  if (CombatSceneSlot* scene = CombatSceneSlot::Instance()) scene->MoveToHexCell(cell);
}

Engine::Object* ParentOrSelf(Engine::Object& o) { return o.Parent() ? o.Parent() : &o; }

}  // namespace

void CombatSystem::OnCreate() {
  // The first system created keeps the role, and OnDestroy clears it only for that one, so
  // destroying a spare leaves the registered system in place.
  if (!instance_) instance_ = this;
}

void CombatSystem::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

// ---- starting a fight ----

void CombatSystem::Begin(Fight fight, bool fromNet) {
  isAttacking = true;
  fight.speedFactor = fight.fast ? Unit::boostSpeed : Unit::normalSpeed;
  Engine::RoutineHandle h = fromNet ? StartRoutine(CombatFromNet(std::move(fight)), "CombatFromNet")
                                    : StartRoutine(Combat(std::move(fight)), "Combat");
  // An inactive combat system runs nothing; it must not leave the game blocked.
  if (!h) isAttacking = false;
}

void CombatSystem::Attack(Unit& attacker, Unit& target, bool fast) {
  Fight f;
  f.attacker = &attacker;
  f.targetUnit = &target;
  f.fast = fast;
  Begin(std::move(f), false);
  if (CombatWorldSlot* world = CombatWorldSlot::Instance())
    world->SendNotification(NotificationTypeEnum::UnitAttacked, target.Location(), attacker.player,
                            target.player, BuildingTypeEnum::None, TechnologyTypeEnum::None,
                            UnitTypeEnum::None);
}

void CombatSystem::Attack(Unit& attacker, City& target, bool fast) {
  Fight f;
  f.attacker = &attacker;
  f.targetCity = &target;
  f.fast = fast;
  Begin(std::move(f), false);
  if (CombatWorldSlot* world = CombatWorldSlot::Instance())
    world->SendNotification(NotificationTypeEnum::CityAttacked, target.location.Get(),
                            attacker.player, target.player, BuildingTypeEnum::None,
                            TechnologyTypeEnum::None, UnitTypeEnum::None);
}

void CombatSystem::AttackFromNet(Unit& attacker, Unit& target, bool fast, CombatInfo info) {
  Fight f;
  f.attacker = &attacker;
  f.targetUnit = &target;
  f.fast = fast;
  f.info = std::move(info);
  Begin(std::move(f), true);
}

void CombatSystem::AttackFromNet(Unit& attacker, City& target, bool fast, CombatInfo info) {
  Fight f;
  f.attacker = &attacker;
  f.targetCity = &target;
  f.fast = fast;
  f.info = std::move(info);
  Begin(std::move(f), true);
}

// True means the fight is not animated. An attack on the user is shown and the camera jumps to it;
// between others, the attacker's cell must be seen and on screen. With no scene registered
// OnScreen says no, so those fights run fast.
bool CombatSystem::IsFastComputerAttack(const Unit& attacker, const HexCell* targetCell,
                                        const Player* targetOwner) {
  if (targetOwner && targetOwner == UserPlayer()) {
    if (targetCell) JumpTo(*targetCell);
    return false;
  }
  const HexCell* from = attacker.Location();
  return !(from && VisibleToUser(*from) && OnScreen(*from));
}

// The same choice for a received fight, judged by the target's cell instead of the attacker's.
bool CombatSystem::IsFastReceivedAttack(const HexCell* targetCell, const Player* targetOwner) {
  if (targetOwner && targetOwner == UserPlayer()) {
    if (targetCell) JumpTo(*targetCell);
    return false;
  }
  return !(targetCell && VisibleToUser(*targetCell) && OnScreen(*targetCell));
}

// ---- the local fight ----

Engine::Routine CombatSystem::Combat(Fight f) {
  Busy busy(*this);
  co_await Engine::EndOfFrame();
  nbWeaponsLaunched = 0;
  Unit* a = f.attacker.Get();
  Unit* t = f.targetUnit.Get();
  City* c = f.targetCity.Get();
  // A side destroyed earlier in this frame is still reachable until the frame ends; the
  // fight is off all the same.
  if (a && Destroyed(*a)) a = nullptr;
  if (t && Destroyed(*t)) t = nullptr;
  if (c && Destroyed(*c)) c = nullptr;
  if (!a || (!t && !c)) co_return;
  // The record is made before anything is shown, since ShowAttack reads the interceptions and
  // isIntercepted from it.
  f.info = Game::Combat::Start(*a, t, c);
  const bool shown = !f.fast;
  if (shown && a->transportedInUnit) SetShown(*a, true);
  // A land unit at sea fights in its land form; End puts a survivor back into the boat.
  if (shown && IsLand(*a) && OnWater(*a)) {
    if (UnitWorldSlot* world = UnitWorldSlot::Instance()) world->RevertLandUnitFromBoat(*a);
    co_await Engine::EndOfFrame();
  }
  co_await ShowAttack(f);

  a = f.attacker.Get();
  if (a && shown && !f.info.isIntercepted && !IsNuclear(*a)) ShowDamage(f);
  Game::Combat::OutcomeOptions options;
  options.fast = f.fast;
  options.shown = shown;
  // Holds a handle rather than this because it is called later, across waits. If the system is
  // gone by then, it reports nothing in flight.
  options.projectilesInFlight = [self = Engine::Handle<CombatSystem>(this)] {
    const CombatSystem* s = self.Get();
    return s && s->ProjectilesInFlight();
  };
  co_await Game::Combat::Outcome(f.attacker, f.targetUnit, f.targetCity, f.info, std::move(options));
  co_await End(f);
}

// Steps shared by the local fight and the replay: facing, attack animations, volleys,
// the flights and crashes of aircraft, and the wait for all of it.
Engine::Routine CombatSystem::ShowAttack(Fight& f) {
  // f refers to the Fight in the caller's coroutine frame, which stays alive because this routine
  // is awaited. A routine begun with StartRoutine could outlive that frame, so those are given
  // single values from f and not f itself.
  Unit* a = f.attacker.Get();
  if (!a) co_return;
  if (City* c = f.targetCity.Get()) {
    if (!f.fast) {
      if (const HexCell* cell = c->location.Get())
        co_await OnUnit(*a, a->LookAt(CellPosition(*cell), f.speedFactor));
      if (!(a = f.attacker.Get()) || !(c = f.targetCity.Get())) co_return;
      a->Attack();
      if (!IsAir(*a)) {
        StartRoutine(LaunchWeapons(f.attacker, c->GetObject(), UnitDimensionEnum::Land));
        co_await Engine::EndOfFrame();
      }
    }
  } else if (Unit* d = f.targetUnit.Get()) {
    f.targetDimension = d->Dimension();
    if (!f.fast) {
      // Not awaited: the defender turns at boost speed while the sequence waits only for the
      // attacker's turn.
      OnUnit(*d, d->LookAt(UnitPosition(*a), Unit::boostSpeed));
      co_await OnUnit(*a, a->LookAt(UnitPosition(*d), f.speedFactor));
      if (!(a = f.attacker.Get())) co_return;
      a->Attack();
      if (!IsAir(*a)) {
        if ((d = f.targetUnit.Get()))
          StartRoutine(LaunchWeapons(f.attacker, d->GetObject(), f.targetDimension));
        co_await Engine::EndOfFrame();
      }
      a = f.attacker.Get();
      d = f.targetUnit.Get();
      // Only a melee attack is answered here: the defender plays its own attack and launches back
      // at the attacker.
      if (a && d && IsMelee(*a)) {
        d->Attack();
        StartRoutine(LaunchWeapons(f.targetUnit, a->GetObject(), a->Dimension()));
        co_await Engine::EndOfFrame();
      }
    }
  }
  if (f.fast || !(a = f.attacker.Get())) co_return;
  if (IsAir(*a)) {
    co_await AirAttack(f);
    co_return;
  }
  while (true) {
    a = f.attacker.Get();
    // Handles whose object is gone are dropped first; otherwise the list would never become empty
    // and the loop would not end. Losing the attacker ends only the first condition, so weapons
    // and explosions are still waited for.
    std::erase_if(explosions, [](const Engine::ObjectHandle& h) { return !h; });
    if (!((a && a->isAttacking) || nbWeaponsLaunched > 0 || !explosions.empty())) break;
    co_await Engine::NextFrame();
  }
}

// Flies the aircraft towards the target while interceptors fire at it, then either crashes it or
// lets it attack and return. It does not wait for the aircraft's own shots to land; that is left
// to the step that applies the result.
Engine::Routine CombatSystem::AirAttack(Fight& f) {
  Unit* a = f.attacker.Get();
  f.startPosition = UnitPosition(*a);
  const HexCell* cell = nullptr;
  if (Unit* d = f.targetUnit.Get()) {
    cell = d->Location();
    f.targetObject = d->GetObject();
  } else if (City* c = f.targetCity.Get()) {
    cell = c->location.Get();
    f.targetObject = c->GetObject();
  }
  f.targetCenter = cell ? CellPosition(*cell) : f.startPosition;
  // Levelling the centre with the start makes the distance purely horizontal. From x = 0 to x =
  // 100 the approach point is asked for at 100 - 20 = 80, short of the target.
  f.targetCenter.y = f.startPosition.y;
  const float horizontal = Engine::Distance(f.startPosition, f.targetCenter);
  const Vec3 approach = Utils::Utils::LerpByDistance(f.startPosition, f.targetCenter, horizontal - 20.0f);
  if (UnitSoundPlayer* sound = a->audioSource.Get(); sound && a->type && !a->type->moveSound.empty()) {
    sound->clip = a->type->moveSound;
    sound->Play();
  }
  a->FlyTo(approach, false);

  std::vector<InterceptionInfo>& interceptions = f.info.interceptions;
  while (true) {
    if (!(a = f.attacker.Get())) co_return;
    // Goes each frame over the interceptors that have yet to fire. One within 60 fires once and is
    // erased, and the index stays because the next entry has moved into its place. With distances
    // 50 and 90, the first fires, the second slides to index 0, is out of range and waits for a
    // later frame.
    for (f.interceptionIndex = 0; f.interceptionIndex < interceptions.size();) {
      Unit* interceptor = interceptions[f.interceptionIndex].unit.Get();
      // One that died meanwhile (or that this device never knew) fires nothing.
      if (!interceptor) {
        interceptions.erase(interceptions.begin() + static_cast<std::ptrdiff_t>(f.interceptionIndex));
        continue;
      }
      if (Engine::Distance(UnitPosition(*interceptor), UnitPosition(*a)) > 60.0f) {
        ++f.interceptionIndex;
        continue;
      }
      StartRoutine(LaunchWeapons(interceptor, a->GetObject(), UnitDimensionEnum::Air));
      co_await Engine::EndOfFrame();
      interceptions.erase(interceptions.begin() + static_cast<std::ptrdiff_t>(f.interceptionIndex));
      if (!(a = f.attacker.Get())) co_return;
    }
    // Ends when the flight is over, or when an intercepted aircraft has no interceptor left to
    // fire. One still out of range when the aircraft arrives does not fire.
    if (!a->isMoving || (f.info.isIntercepted && interceptions.empty())) break;
    co_await Engine::NextFrame();
  }

  if (f.info.isIntercepted) {
    // The approach is stopped before the dive begins, so that two flights do not steer the
    // aircraft at once. isMoving is cleared by hand, since a stopped routine can no longer do it.
    a->StopRoutine(a->flyRoutine);
    a->flyRoutine = {};
    a->isMoving = false;
    Engine::Transform& t = a->GetTransform();
    Vec3 ahead = t.Forward();
    ahead.y = 0;
    // A nose pointing straight up or down leaves no horizontal part, and a zero vector has no
    // direction to normalize, hence the fixed one.
    ahead = ahead.SquaredLength() > 1e-12f ? ahead.Normalized() : Vec3::Forward();
    Vec3 dive = t.Position() + ahead * 50.0f;
    dive.y = -1.0f;
    a->FlyTo(dive, false);
    while ((a = f.attacker.Get())) {
      Engine::Transform& tr = a->GetTransform();
      // The dive aims at y = -1 so that it passes 0 and sets this off. The flag keeps later frames
      // below 0 from starting another explosion, and testing before isMoving lets the last
      // position of the dive count too.
      if (!f.crashExplosionStarted && tr.Position().y <= 0) {
        f.crashExplosionStarted = true;
        StartRoutine(LaunchExplosion(ExplosionTypeEnum::Explosion2, tr.Position(), 2));
      }
      if (!a->isMoving) break;
      tr.SetRotation(tr.Rotation() * Engine::Quat::FromEuler(f.crashRotation));
      co_await Engine::NextFrame();
    }
    co_return;
  }

  StartRoutine(LaunchWeapons(f.attacker, f.targetObject, f.targetDimension));
  co_await Engine::EndOfFrame();
  // A bomb does not fly home. Other aircraft circle the target and return to the position stored
  // before the approach.
  if (!(a = f.attacker.Get()) || IsBomb(*a)) co_return;
  a->RotateAroundTarget(f.targetCenter, false);
  co_await WhileMoving(f.attacker);
  if (!(a = f.attacker.Get())) co_return;
  a->FlyTo(f.startPosition, false);
  co_await WhileMoving(f.attacker);
}

// A city gets only its number. Between units, the defender's number appears if it still has hit
// points, the attacker's only after a melee attack that it survived. The replay lowers the hit
// points before calling this, so a unit brought to 0 gets no number.
void CombatSystem::ShowDamage(Fight& f) {
  Unit* a = f.attacker.Get();
  if (City* c = f.targetCity.Get(); c && !f.targetUnit) {
    ShowHUDText(c->GetObject(), f.info.damageToDefender);
    return;
  }
  Unit* d = f.targetUnit.Get();
  if (!a || !d) return;
  if (IsRanged(*a)) d->Hit();
  if (d->CurrentHitPoints() > 0) ShowHUDText(*ParentOrSelf(d->GetObject()), f.info.damageToDefender);
  if (IsMelee(*a) && a->CurrentHitPoints() > 0)
    ShowHUDText(*ParentOrSelf(a->GetObject()), f.info.damageToAttacker);
  // The outcome waits for these before it removes the dead.
  if (f.info.defenderDied) d->Die();
  if (f.info.attackerDied) a->Die();
}

Engine::Routine CombatSystem::End(Fight& f) {
  Unit* a = f.attacker.Get();
  // Read before the wait below, after which the attacker may be gone.
  const bool byUser = a && a->player && a->player == UserPlayer();
  if (!f.fast && Alive(a) && IsLand(*a) && OnWater(*a)) {
    if (UnitWorldSlot* world = UnitWorldSlot::Instance()) world->TransformLandUnitInBoat(*a);
    co_await Engine::EndOfFrame();
  }
  if (!f.fast) ClearAllHUD();
  a = f.attacker.Get();
  if (Alive(a) && a->transportedInUnit) SetShown(*a, false);
  // Lowered here rather than left to Busy, so that the button is refreshed with the flag already
  // down.
  isAttacking = false;
  if (byUser)
    if (CombatSceneSlot* scene = CombatSceneSlot::Instance()) scene->RefreshEndOfTurn();
}

// ---- the replay of a received fight ----

Engine::Routine CombatSystem::CombatFromNet(Fight f) {
  // Opens like Combat but makes no record of its own: f.info came with the call, and working it
  // out again could give another result than the sender's.
  Busy busy(*this);
  co_await Engine::EndOfFrame();
  Unit* a = f.attacker.Get();
  Unit* t = f.targetUnit.Get();
  City* c = f.targetCity.Get();
  if (a && Destroyed(*a)) a = nullptr;
  if (t && Destroyed(*t)) t = nullptr;
  if (c && Destroyed(*c)) c = nullptr;
  if (!a || (!t && !c)) co_return;
  if (t) t->isAttacked = true;
  else c->isAttacked = true;
  if (!f.fast && a->transportedInUnit) SetShown(*a, true);
  if (!f.fast && IsLand(*a) && OnWater(*a)) {
    if (UnitWorldSlot* world = UnitWorldSlot::Instance()) world->RevertLandUnitFromBoat(*a);
    co_await Engine::EndOfFrame();
  }
  co_await ShowAttack(f);
  // An intercepted attacker is left as it is: its destruction arrives as its own message.
  if (!f.info.isIntercepted) co_await ReplayOutcome(f);
  co_await End(f);
}

Engine::Routine CombatSystem::ReplayOutcome(Fight& f) {
  Unit* a = f.attacker.Get();
  if (!a) co_return;
  const bool shown = !f.fast;
  auto waitProjectiles = [this] { return Engine::Until([self = Engine::Handle<CombatSystem>(this)] {
                                    const CombatSystem* s = self.Get();
                                    return !s || !s->ProjectilesInFlight();
                                  }); };
  // A fast replay skips ShowDamage, where Die is called, so it has no death animation to wait for.
  auto waitDying = [shown](Engine::Handle<Unit> unit) {
    return Engine::Until([unit, shown] {
      const Unit* u = unit.Get();
      return !shown || !u || !u->isDying;
    });
  };

  if (IsNuclear(*a)) {
    // The strike's effects arrive as their own messages.
    if (ProjectilesInFlight()) co_await waitProjectiles();
    co_return;
  }

  if (!f.targetUnit) {
    City* city = f.targetCity.Get();
    if (!city) co_return;
    if (shown) ShowHUDText(*ParentOrSelf(city->GetObject()), f.info.damageToDefender);
    city->SetCurrentHP(Game::Combat::SubtractSaturated(city->currentHP, f.info.damageToDefender));
    // Only a melee attacker takes a city brought to 0; after other attacks it keeps its owner
    // here. The attacker walks in first, and both are looked up again after the walk.
    if (city->currentHP <= 0 && IsMelee(*a)) {
      HexCell* from = a->Location();
      HexCell* to = city->location.Get();
      if (from && to) {
        a->Move({from, to}, f.fast, false);
        co_await WhileMoving(f.attacker);
      }
      a = f.attacker.Get();
      city = f.targetCity.Get();
      if (a && city) {
        Player* loser = city->player;
        if (loser && loser->control == PlayerControlEnum::Barbarian) {
          // The reward is drawn here: a village holds nothing another device could send.
          if (CombatWorldSlot* world = CombatWorldSlot::Instance()) world->TakeVillage(*city, *a);
        } else if (a->player) {
          city->SetOwner(*a->player, false);
        }
      }
    }
    if ((a = f.attacker.Get())) {
      if (IsBomb(*a)) {
        DestroyUnit(*a);
      } else {
        a->Idle();
        a->SetCurrentMovePoints(0);
        a->NoAction();
      }
    }
    co_return;
  }

  Unit* d = f.targetUnit.Get();
  if (!d) co_return;
  if (IsRanged(*a)) d->Hit();
  // Both totals are lowered before ShowDamage, which reads them. A defender with 3 points that
  // takes 3 but is not marked dead drops to 0 and is set back to 1 below.
  a->SetCurrentHitPoints(Game::Combat::SubtractSaturated(a->CurrentHitPoints(), f.info.damageToAttacker));
  d->SetCurrentHitPoints(Game::Combat::SubtractSaturated(d->CurrentHitPoints(), f.info.damageToDefender));
  // The record decides who died; a unit it keeps alive is not lost to rounding here.
  if (a->CurrentHitPoints() < 1 && !f.info.attackerDied) a->SetCurrentHitPoints(1);
  if (d->CurrentHitPoints() < 1 && !f.info.defenderDied) d->SetCurrentHitPoints(1);
  if (shown) ShowDamage(f);

  if (f.info.attackerDied) {
    d->Idle();
    co_await waitDying(f.attacker);
    if ((d = f.targetUnit.Get())) PayKill(d->player);
    // Shots may still be heading for the dead unit, so it is removed only after they are over.
    if (ProjectilesInFlight()) co_await waitProjectiles();
    if ((a = f.attacker.Get())) DestroyUnit(*a);
    if ((d = f.targetUnit.Get())) DefenderStands(*d);
    co_return;
  }
  if (f.info.defenderDied) {
    // Kept now because a bomb is destroyed just below, while the payment comes only after a wait.
    Player* winner = a->player;
    if (IsBomb(*a)) DestroyUnit(*a);
    else a->Idle();
    co_await waitDying(f.targetUnit);
    PayKill(winner);
    if (ProjectilesInFlight()) co_await waitProjectiles();
    // The winner's move into the cell, if any, arrives as its own movement message.
    if ((d = f.targetUnit.Get())) DestroyUnit(*d);
    co_return;
  }
  DefenderStands(*d);
  // Nobody died: a bomb is used up all the same, and any other attacker loses its remaining move
  // points.
  if (IsBomb(*a)) {
    DestroyUnit(*a);
  } else {
    a->Idle();
    a->SetCurrentMovePoints(0);
    a->NoAction();
  }
}

}  // namespace Kelvarin::Game
