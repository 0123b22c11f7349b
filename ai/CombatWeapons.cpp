// The visual side of a shot: volleys of a unit's weapon, explosion clusters and the
// floating damage numbers. They change no game value; the fight waits on them through
// nbWeaponsLaunched and the shared lists, so every projectile counted must be uncounted
// on every path, or the fight would wait for good.
#include <algorithm>

#include "ai/CombatEffects.h"
#include "ai/CombatInternal.h"
#include "ai/CombatSceneSlots.h"
#include "ai/CombatSystem.h"
#include "engine/Engine.h"
#include "model/combat/CombatResolution.h"
#include "model/rules/GameData.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using Engine::Vec3;
using namespace CombatDetail;

namespace {

// Counted in seconds from the start of a cleanup, not from the launch. A projectile still active
// by then is destroyed, so it cannot hold the fight up any longer.
constexpr double kCleanupDeadline = 5.0;
constexpr float kLaunchAngle = 60.0f;

void PlayOnCamera(const std::string& clip) {
  if (CombatSceneSlot* scene = CombatSceneSlot::Instance()) scene->PlayCameraSound(clip);
}

// The weapons list is shared, so a cleanup may uncount an entry its own volley did not add;
// stopping at zero keeps nbWeaponsLaunched from going negative.
void Lower(std::int32_t& count) {
  if (count > 0) --count;
}

struct LaunchPlan {
  bool launch = false;
  Anim::MissileTypeEnum kind = Anim::MissileTypeEnum::Guided;
  float speed = 0;
  float raise = 0;
};

// The speeds are not on one scale: FastMissile has the larger number when Guided (100 against 60)
// and the smaller when SolSol (0.5 against 1). Missiles and lasers from a shooter in the air start
// unraised, while arrows and rocks are raised by 4 whoever shoots.
LaunchPlan PlanFor(WeaponTypeEnum weapon, bool shooterInAir, UnitDimensionEnum targetDimension) {
  using Anim::MissileTypeEnum;
  const bool fastMissile = weapon == WeaponTypeEnum::FastMissile;
  switch (weapon) {
    case WeaponTypeEnum::Arrow:
    case WeaponTypeEnum::Rock:
      return {true, MissileTypeEnum::SolSol, 1.0f, 4.0f};
    case WeaponTypeEnum::Missile:
    case WeaponTypeEnum::FastMissile:
      if (shooterInAir) return {true, MissileTypeEnum::Guided, fastMissile ? 100.0f : 60.0f, 0};
      if (targetDimension == UnitDimensionEnum::Air)
        return {true, MissileTypeEnum::Guided, fastMissile ? 100.0f : 60.0f, 4.0f};
      return {true, MissileTypeEnum::SolSol, fastMissile ? 0.5f : 1.0f, 4.0f};
    case WeaponTypeEnum::LaserBlue:
    case WeaponTypeEnum::LaserRed:
      return {true, MissileTypeEnum::Guided, 100.0f, shooterInAir ? 0.0f : 4.0f};
    default:
      return {};
  }
}

}  // namespace

// Unit and target come as handles because either may be gone after a wait. The returns before
// nbWeaponsLaunched is raised need no uncounting; after that, a shot has to end in Lower, here or
// in CleanWeapons.
Engine::Routine CombatSystem::LaunchWeapons(Engine::Handle<Unit> unit, Engine::ObjectHandle target,
                                            UnitDimensionEnum targetDimension) {
  const Unit* u = unit.Get();
  const GameData* data = GameData::instance.get();
  if (!u || !u->type || !data) co_return;
  // Catalogue records stay put for the whole game; the unit may not.
  const UnitType& type = *u->type;
  Engine::Engine& engine = GetEngine();
  const WeaponType* weapon = data->GetWeaponType(type.weaponType);

  if (!weapon) {
    const Engine::Object* t = target.Get();
    if (!t) co_return;
    co_await LaunchExplosion(type.explosionType, t->GetTransform().Position(), type.numExplosions);
    co_return;
  }
  if (!weapon->sound.empty()) PlayOnCamera(weapon->sound);
  if (weapon->prefabFile.empty()) {
    // The first sound has already played, so the loop starts at one: numWeapons 3 adds two more
    // sounds, and 1 adds none.
    for (int played = 1; !weapon->sound.empty() && played < type.numWeapons; ++played) {
      co_await Engine::Seconds(engine.Random().RangeFloat(weapon->minWait, weapon->maxWait));
      PlayOnCamera(weapon->sound);
    }
    co_return;
  }

  const int shots = std::max(0, type.numWeapons);
  // The whole volley is counted before the first wait, so ProjectilesInFlight stays true through
  // the charge and the pauses. Counting shot by shot would let it turn false in mid-volley.
  nbWeaponsLaunched = Game::Combat::AddSaturated(nbWeaponsLaunched, shots);
  if (!u->chargeBeforeAttackAnimation.empty() || weapon->type == WeaponTypeEnum::Rock ||
      type.type == UnitTypeEnum::Archer)
    co_await Engine::Seconds(2.0);
  const ExplosionType* explosion = data->GetExplosionType(type.explosionType);

  for (int shot = 0; shot < shots; ++shot) {
    u = unit.Get();
    Engine::ObjectHandle copy;
    if (u) copy = engine.Instantiate(weapon->prefabFile, UnitPosition(*u), Engine::Quat::Identity());
    if (!copy) {
      // No template, or a shooter gone mid-volley: this shot never flies.
      Lower(nbWeaponsLaunched);
      continue;
    }
    weapons.push_back(copy);
    Engine::Transform& placed = copy->GetTransform();
    Engine::Object* t = target.Get();
    if (weapon->type == WeaponTypeEnum::Nuke) {
      if (t) {
        const Vec3 p = t->GetTransform().Position();
        // The height is absolute and does not depend on the target's: a target at (10, 2, 20) puts
        // the copy at (10, 50, 35).
        placed.SetPosition(Vec3(p.x, 50.0f, p.z + 15.0f));
      }
      if (Anim::EffectPlayer* flash = copy->GetComponentInChildren<Anim::EffectPlayer>(true)) {
        flash->Play();
        // The copy can be destroyed during these waits, so the effect is followed through a handle
        // and the copy is tested again afterwards.
        Engine::Handle<Anim::EffectPlayer> h(flash);
        while (h && h->IsPlaying()) co_await Engine::NextFrame();
      }
      // CleanWeapons takes an inactive copy as done, and destroys and uncounts it on its first
      // pass.
      if (copy) copy->SetActive(false);
    } else {
      const LaunchPlan plan = PlanFor(weapon->type, IsAir(*u), targetDimension);
      Anim::Projectile* p = copy->GetComponent<Anim::Projectile>();
      // With the target gone or no Projectile on the copy, the shot stays counted but unlaunched;
      // CleanWeapons settles it, at its deadline at the latest.
      if (plan.launch && p && t) {
        placed.SetPosition(placed.Position() + Vec3(0, plan.raise, 0));
        p->Launch(*t, plan.kind, explosion, plan.speed, kLaunchAngle);
      }
    }
    co_await Engine::Seconds(engine.Random().RangeFloat(weapon->minWait, weapon->maxWait));
  }
  co_await CleanWeapons(true);
}

// Works on the shared list, so it also takes finished projectiles of other volleys, and at the
// deadline their unfinished ones. An entry is erased as it is uncounted, so overlapping cleanups
// do not uncount it twice.
Engine::Routine CombatSystem::CleanWeapons(bool countThem) {
  const double deadline = GetEngine().Time().time + kCleanupDeadline;
  while (true) {
    for (std::size_t i = 0; i < weapons.size();) {
      Engine::Object* o = weapons[i].Get();
      if (o && o->ActiveSelf()) {
        ++i;
        continue;
      }
      if (o) o->Destroy();
      // The index stays put after an erase because the next entry has moved into this slot.
      weapons.erase(weapons.begin() + static_cast<std::ptrdiff_t>(i));
      if (countThem) Lower(nbWeaponsLaunched);
    }
    if (weapons.empty() || GetEngine().Time().time >= deadline) break;
    co_await Engine::NextFrame();
  }
  for (const Engine::ObjectHandle& h : weapons) {
    if (Engine::Object* o = h.Get()) o->Destroy();
    if (countThem) Lower(nbWeaponsLaunched);
  }
  weapons.clear();
}

Engine::Routine CombatSystem::LaunchExplosion(ExplosionTypeEnum type, Vec3 position, int count) {
  const GameData* data = GameData::instance.get();
  const ExplosionType* explosion = data ? data->GetExplosionType(type) : nullptr;
  if (!explosion || explosion->prefabFile.empty()) co_return;
  // The explosions list is shared by the clusters; this one holds just the copies WaitEffects must
  // wait for and destroy.
  std::vector<Engine::ObjectHandle> mine;
  for (int i = 0; i < count; ++i) {
    Engine::ObjectHandle copy =
        GetEngine().Instantiate(explosion->prefabFile, position, Engine::Quat::Identity());
    if (copy) {
      explosions.push_back(copy);
      mine.push_back(copy);
    }
    co_await Engine::Seconds(GetEngine().Random().RangeFloat(0.2f, 0.6f));
  }
  co_await WaitEffects(std::move(mine));
}

// An effect destroyed elsewhere counts as finished through its empty handle. Unlike CleanWeapons
// this has no deadline, so the effects of a template must stop by themselves.
Engine::Routine CombatSystem::WaitEffects(std::vector<Engine::ObjectHandle> mine) {
  std::vector<Engine::Handle<Anim::EffectPlayer>> effects;
  for (const Engine::ObjectHandle& h : mine)
    if (const Engine::Object* o = h.Get())
      for (Anim::EffectPlayer* e : o->GetComponentsInChildren<Anim::EffectPlayer>(true)) effects.emplace_back(e);
  auto playing = [&effects] {
    return std::any_of(effects.begin(), effects.end(),
                       [](const Engine::Handle<Anim::EffectPlayer>& e) { return e && e->IsPlaying(); });
  };
  while (playing()) co_await Engine::NextFrame();
  for (const Engine::ObjectHandle& h : mine) {
    if (Engine::Object* o = h.Get()) o->Destroy();
    std::erase(explosions, h);
  }
  std::erase_if(explosions, [](const Engine::ObjectHandle& h) { return !h; });
}

// ---- damage numbers ----

void CombatSystem::ShowHUDText(Engine::Object& object, int damage) {
  if (hudTextTemplate.empty()) return;
  Engine::ObjectHandle copy = GetEngine().Instantiate(hudTextTemplate, &object);
  if (!copy) return;
  if (Anim::FloatingText* text = copy->GetComponentInChildren<Anim::FloatingText>(true))
    text->Add(std::to_string(damage), Engine::Color(1, 0, 0, 1), 40, 0.0f);
  // Listed even when the copy has no FloatingText, so that ClearAllHUD still removes it.
  hudTexts.push_back(copy);
}

void CombatSystem::ClearAllHUD() {
  if (hudTexts.empty()) return;
  // The batch is taken over at once; a number shown during the one-second delay lands in the
  // emptied list and waits for the next clear.
  std::vector<Engine::ObjectHandle> texts = std::move(hudTexts);
  hudTexts.clear();
  StartRoutine(DropHUDTexts(std::move(texts)), "ClearAllHUD");
}

Engine::Routine CombatSystem::DropHUDTexts(std::vector<Engine::ObjectHandle> texts) {
  co_await Engine::Seconds(1.0);
  for (const Engine::ObjectHandle& h : texts)
    if (Engine::Object* o = h.Get()) o->Destroy();
}

}  // namespace Kelvarin::Game
