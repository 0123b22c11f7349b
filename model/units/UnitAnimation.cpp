/*
 * Plays a unit's animations and sounds and closes the busy states they open. The unit's methods
 * prefer its state machine and fall back to named clips. With the state machine, the hooks set in
 * UnitStateMachine::Bind close an attack or a death; with clips, a routine waits for the clip up
 * to a time limit, then calls AttackEnded or DieEnded. The lower half adapts the engine's
 * animator, clip player and sound source on the same object, and AddUnitAnimations must name its
 * states as Bind expects them.
 */
#include "model/units/UnitAnimation.h"

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "model/hex/HexUnit.h"
#include "model/units/BusyFlag.h"
#include "model/services/Settings.h"
#include "model/units/Unit.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::Game {

int AnimatorStringToHash(std::string_view name) { return Engine::AnimatorHash(name); }

// A state machine wins whenever there is one, and the clip name is then ignored. An empty name
// plays nothing, and a unit with neither player does nothing.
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
    // The state machine goes back to idle by itself, since AddUnitAnimations names Idle as the
    // state after Hit. A clip has no such follow-up, so idle is queued behind it.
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
  // Raised before the routine starts, so the check at the end can lower it again when there is
  // nothing to wait for.
  isAttacking = true;
  if (UnitAnimator* a = animator.Get()) {
    // The attack state's exit hook ends the attack.
    a->SetTrigger(attackId);
    return;
  }
  UnitClipPlayer* p = unitAnimation.Get();
  Engine::RoutineHandle running;
  // The charge clip goes first, and its routine then plays the attack clip. A unit with a charge
  // clip but no attack clip still reaches AttackEnded through PlayAttack.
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
  // With attackAnimationTime 0.8 and a clock at 10.0, the wait ends by about 10.8 even if the clip
  // loops. PlayAttack sets a fresh limit, so charge and attack together may take about twice that
  // time.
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
  // The player is tested on every pass because it may disappear while the routine is suspended;
  // the attack then ends without it.
  while (unitAnimation && unitAnimation->IsPlaying(attackAnimation) && GetEngine().Time().time < end)
    co_await Engine::NextFrame();
  AttackEnded();
}

void Unit::Die() {
  isDying = true;
  if (UnitAnimator* a = animator.Get()) {
    // The death ends as the Die state is entered, not after its length; only the clip path below
    // waits for the animation.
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

// ---- the players on the engine's animation and sound ----

namespace Kelvarin::Game {

Engine::Animator* UnitStateMachine::Bind() {
  // Returning the bound animator early keeps each later trigger from registering the hooks a
  // second time.
  if (Engine::Animator* a = bound_.Get()) return a;
  Engine::Animator* a = GetObject().GetComponent<Engine::Animator>();
  if (!a) return nullptr;
  bound_ = a;
  a->OnStateExit("Attack", [](Engine::Animator& m, std::string_view) { Hex::AttackState{}.OnStateExit(m.GetObject()); });
  a->OnStateEnter("Die", [](Engine::Animator& m, std::string_view) { Hex::DieState{}.OnStateEnter(m.GetObject()); });
  return a;
}

void UnitStateMachine::SetTrigger(int id) {
  if (Engine::Animator* a = Bind()) a->SetTrigger(id);
}

Engine::ClipPlayer* UnitClips::Player() const { return GetObject().GetComponent<Engine::ClipPlayer>(); }

void UnitClips::Play(const std::string& clip) {
  if (Engine::ClipPlayer* p = Player()) p->Play(clip);
}

void UnitClips::PlayQueued(const std::string& clip) {
  if (Engine::ClipPlayer* p = Player()) p->PlayQueued(clip);
}

bool UnitClips::IsPlaying(const std::string& clip) const {
  const Engine::ClipPlayer* p = Player();
  return p && p->IsPlaying(clip);
}

Engine::AudioSource* UnitSound::Source() const { return GetObject().GetComponent<Engine::AudioSource>(); }

void UnitSound::Play() {
  Engine::AudioSource* s = Source();
  if (!s) return;
  // The asset is looked up again only when the name has changed since the last play, so repeated
  // moves reuse the same sound.
  if (clip != loaded_) {
    loaded_ = clip;
    s->clip = clip.empty() ? nullptr : Engine::LoadAudioClip(GetEngine().GetGraphics().GetAssets(), clip);
  }
  // The sound effects' volume of the settings, as it is when the unit sets off.
  s->SetVolume(Settings::soundVolume);
  s->Play();
}

void UnitSound::Stop() {
  if (Engine::AudioSource* s = Source()) s->Stop();
}

bool UnitSound::IsPlaying() const {
  const Engine::AudioSource* s = Source();
  return s && s->IsPlaying();
}

void AddUnitAnimations(Engine::Object& model, UnitAnimationTimes t) {
  Engine::Animator& a = model.AddComponent<Engine::Animator>();
  a.AddState("Idle", 0, true);
  a.AddState("Move", 0, true);
  a.AddState("Attack", t.attack, false, "Idle");
  a.AddState("Hit", t.hit, false, "Idle");
  a.AddState("Defend", 0, true);
  a.AddState("Work", 0, true);
  // No following state is named, so the model stays in its death pose.
  a.AddState("Die", t.die, false);
  // The empty source means any state, and one name serves as both target state and trigger.
  for (const char* s : {"Idle", "Move", "Attack", "Hit", "Defend", "Work", "Die"}) a.AddTransition("", s, s);
  Engine::ClipPlayer& clips = model.AddComponent<Engine::ClipPlayer>();
  clips.AddClip("Idle", 1, true);
  clips.AddClip("Move", 1, true);
  clips.AddClip("Attack", t.attack, false);
  clips.AddClip("Hit", t.hit, false);
  clips.AddClip("Defend", 1, true);
  clips.AddClip("Work", 1, true);
  clips.AddClip("Die", t.die, false);
  model.AddComponent<Engine::AudioSource>();
  model.AddComponent<UnitStateMachine>();
  model.AddComponent<UnitClips>();
  model.AddComponent<UnitSound>();
}

}  // namespace Kelvarin::Game
