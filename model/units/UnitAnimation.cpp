#include "model/units/UnitAnimation.h"

#include "engine/Engine.h"
#include "model/units/BusyFlag.h"
#include "model/units/Unit.h"

namespace Kelvarin::Game {

int AnimatorStringToHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

void Unit::PlayTrigger(int id, const std::string& clip) {
  if (UnitAnimator* a = animator.Get()) {
    a->SetTrigger(id);
  } else if (UnitClipPlayer* p = unitAnimation.Get(); p && !clip.empty()) {
    p->Play(clip);
  }
}

void Unit::StopSound() {
  UnitSoundPlayer* s = audioSource.Get();
  if (s && !s->clip.empty() && s->IsPlaying()) s->Stop();
}

void Unit::Idle() {
  StopSound();
  PlayTrigger(idleId, idleAnimation);
}

void Unit::Defend() {
  StopSound();
  PlayTrigger(defendId, defendAnimation);
}

void Unit::Hit() {
  if (UnitAnimator* a = animator.Get()) {
    a->SetTrigger(hitId);
  } else if (UnitClipPlayer* p = unitAnimation.Get(); p && !hitAnimation.empty()) {
    p->Play(hitAnimation);
    if (!idleAnimation.empty()) p->PlayQueued(idleAnimation);
  }
}

void Unit::PlayAnimation(UnitActionEnum action) {
  switch (action) {
    case UnitActionEnum::Defend:
    case UnitActionEnum::Rest:
    case UnitActionEnum::Alert:
      Defend();
      break;
    case UnitActionEnum::Improve:
      PlayTrigger(workId, workAnimation);
      break;
    default:
      break;
  }
}

void Unit::Attack() {
  isAttacking = true;
  if (UnitAnimator* a = animator.Get()) {
    // The attack state's exit hook ends the attack.
    a->SetTrigger(attackId);
    return;
  }
  UnitClipPlayer* p = unitAnimation.Get();
  Engine::RoutineHandle running;
  if (p && !chargeBeforeAttackAnimation.empty()) {
    p->Play(chargeBeforeAttackAnimation);
    running = StartRoutine(ChargeBeforeAttack(), "ChargeBeforeAttack");
  } else if (p && !attackAnimation.empty()) {
    p->Play(attackAnimation);
    running = StartRoutine(PlayAttack(), "PlayAttack");
  }
  // No clip to wait for, or a hidden unit whose routine could not start.
  if (!running) isAttacking = false;
}

Engine::Routine Unit::ChargeBeforeAttack() {
  BusyFlag busy(*this, &Unit::isAttacking);
  co_await Engine::NextFrame();
  const double end = GetEngine().Time().time + attackAnimationTime;
  while (unitAnimation && unitAnimation->IsPlaying(chargeBeforeAttackAnimation) &&
         GetEngine().Time().time < end)
    co_await Engine::NextFrame();
  if (UnitClipPlayer* p = unitAnimation.Get(); p && !attackAnimation.empty()) p->Play(attackAnimation);
  co_await PlayAttack();
}

Engine::Routine Unit::PlayAttack() {
  BusyFlag busy(*this, &Unit::isAttacking);
  co_await Engine::NextFrame();
  const double end = GetEngine().Time().time + attackAnimationTime;
  while (unitAnimation && unitAnimation->IsPlaying(attackAnimation) && GetEngine().Time().time < end)
    co_await Engine::NextFrame();
  AttackEnded();
}

void Unit::Die() {
  isDying = true;
  if (UnitAnimator* a = animator.Get()) {
    a->SetTrigger(dieId);
    return;
  }
  Engine::RoutineHandle running;
  if (UnitClipPlayer* p = unitAnimation.Get(); p && !dieAnimation.empty()) {
    p->Play(dieAnimation);
    running = StartRoutine(PlayDie(), "PlayDie");
  }
  if (!running) isDying = false;
}

Engine::Routine Unit::PlayDie() {
  BusyFlag busy(*this, &Unit::isDying);
  co_await Engine::NextFrame();
  const double end = GetEngine().Time().time + dieAnimationTime;
  while (unitAnimation && unitAnimation->IsPlaying(dieAnimation) && GetEngine().Time().time < end)
    co_await Engine::NextFrame();
  DieEnded();
}

}  // namespace Kelvarin::Game
