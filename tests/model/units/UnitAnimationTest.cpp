/*
 * Checks that a unit's isAttacking and isDying flags, raised by Attack and Die, come down again
 * however the unit is animated. The first tests put simple recording players under the unit, one
 * counting frames and one noting trigger ids; the later ones use the engine's own state machine or
 * clip player and measure engine time. Where something plays, the end comes from running frames,
 * from a state hook or from hiding the object, so a test acts, brings one of these about and then
 * looks at the flag.
 */
#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "tests/support/TestWorld.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Testing::TestWorld;
using Testing::WorldOptions;

// Play starts a count of three that OnUpdate takes down by one each update, and IsPlaying holds
// for the latest clip until the count is 0. Tests set the loops flag to get a clip that never ends
// by itself.
class Clips : public UnitClipPlayer {
 public:
  std::vector<std::string> played;
  std::string playing;
  bool loops = false;
  int framesLeft = 0;  // how long a clip keeps playing when it does not loop

  void Play(const std::string& clip) override {
    played.push_back(clip);
    playing = clip;
    framesLeft = 3;
  }
  // Only noted, with a prefix: the queued clip does not become the playing one, so IsPlaying still
  // answers for the clip before it.
  void PlayQueued(const std::string& clip) override { played.push_back("then " + clip); }
  bool IsPlaying(const std::string& clip) const override {
    // True for whatever name is asked, so a routine waiting for the end of a clip can finish only
    // by its own time limit.
    if (loops) return true;
    return clip == playing && framesLeft > 0;
  }

 protected:
  void OnUpdate() override {
    if (framesLeft > 0) --framesLeft;
  }
};

class Triggers : public UnitAnimator {
 public:
  std::vector<int> fired;
  void SetTrigger(int id) override { fired.push_back(id); }
};

struct AnimatedUnit {
  TestWorld w;
  Unit* u = nullptr;
  AnimatedUnit() {
    Player& p = w.AddPlayer(1);
    u = &w.AddUnit(UnitTypeEnum::Warrior, p, 1, 1);
  }
  Clips& AddClips() {
    Clips& c = u->GetObject().AddComponent<Clips>();
    u->unitAnimation = &c;
    u->idleAnimation = "idle";
    u->attackAnimation = "attack";
    u->dieAnimation = "die";
    u->hitAnimation = "hit";
    u->defendAnimation = "defend";
    return c;
  }
  // Frames until the flag clears (capped).
  int FramesWhile(const bool& flag) {
    // The flag is a reference to the unit's own field, so each turn reads its present value. The
    // cap makes a flag that never clears fail the caller's bounds instead of hanging the test.
    int n = 0;
    while (flag && n < 1000) {
      w.RunFrames(1);
      ++n;
    }
    return n;
  }
};

TEST(UnitAnimation, WithoutAnythingToPlayNothingStaysBusy) {
  AnimatedUnit a;
  a.u->Attack();
  EXPECT_FALSE(a.u->isAttacking);
  a.u->Die();
  EXPECT_FALSE(a.u->isDying);
  a.u->Hit();
  a.u->Idle();
  a.u->PlayAnimation(UnitActionEnum::Rest);
}

TEST(UnitAnimation, LegacyAttackEndsWithTheClipOrAfterItsTime) {
  AnimatedUnit shortClip;
  shortClip.AddClips();
  shortClip.u->Attack();
  EXPECT_TRUE(shortClip.u->isAttacking);
  // The clip lasts three updates, so fewer than 10 frames shows that its end was noticed; waiting
  // for the time limit would take 120.
  EXPECT_LT(shortClip.FramesWhile(shortClip.u->isAttacking), 10);

  AnimatedUnit looping;
  looping.AddClips().loops = true;
  looping.u->Attack();
  const int frames = looping.FramesWhile(looping.u->isAttacking);
  // 2 seconds at 60 frames a second, plus the frame the routine waits first.
  EXPECT_GE(frames, 120);
  EXPECT_LE(frames, 123);
}

TEST(UnitAnimation, AChargeComesBeforeTheAttack) {
  AnimatedUnit a;
  Clips& clips = a.AddClips();
  a.u->chargeBeforeAttackAnimation = "charge";
  a.u->Attack();
  a.FramesWhile(a.u->isAttacking);
  EXPECT_EQ(clips.played, (std::vector<std::string>{"charge", "attack"}));
}

TEST(UnitAnimation, StoppedAnimationsClearTheirFlags) {
  AnimatedUnit a;
  a.AddClips().loops = true;
  a.u->Attack();
  a.u->Die();
  a.w.RunFrames(3);
  ASSERT_TRUE(a.u->isAttacking);
  ASSERT_TRUE(a.u->isDying);
  // No frame runs between this and the checks: hiding the object must clear both flags at once,
  // although the looping clips would have kept them up.
  a.u->GetObject().SetActive(false);
  EXPECT_FALSE(a.u->isAttacking);
  EXPECT_FALSE(a.u->isDying);
  // Hidden, nothing can run: the flags are not set for good either.
  a.u->Attack();
  EXPECT_FALSE(a.u->isAttacking);
}

TEST(UnitAnimation, StateMachinesGetTriggersAndTheirHooksEndTheAnimations) {
  AnimatedUnit a;
  Triggers& t = a.u->GetObject().AddComponent<Triggers>();
  a.w.RunFrames(1);  // the unit finds its state machine when it starts
  ASSERT_EQ(a.u->animator.Get(), &t);
  EXPECT_EQ(a.u->attackId, AnimatorStringToHash("Attack"));
  a.u->Attack();
  EXPECT_TRUE(a.u->isAttacking);
  // Triggers has no states of its own, so the test calls the hook that a real state machine would
  // call on leaving the attack state.
  Hex::AttackState().OnStateExit(a.u->GetObject());
  EXPECT_FALSE(a.u->isAttacking);
  a.u->Die();
  Hex::DieState().OnStateEnter(a.u->GetObject());
  EXPECT_FALSE(a.u->isDying);
  a.u->PlayAnimation(UnitActionEnum::Move);
  a.u->PlayAnimation(UnitActionEnum::Alert);
  a.u->Improve();
  EXPECT_EQ(t.fired, (std::vector<int>{a.u->attackId, a.u->dieId, a.u->defendId, a.u->workId}));
}

TEST(UnitAnimation, HitQueuesIdleBehindIt) {
  AnimatedUnit a;
  Clips& clips = a.AddClips();
  a.u->Hit();
  EXPECT_EQ(clips.played, (std::vector<std::string>{"hit", "then idle"}));
}

}  // namespace
}  // namespace Kelvarin::Game

namespace Kelvarin::Game {
namespace {

// The engine's state machine and clip player under the unit: Attack and Die end on
// the engine's clock, each state callback once.
struct EngineAnimatedUnit {
  TestWorld w;
  Unit* u = nullptr;
  explicit EngineAnimatedUnit(bool stateMachine) {
    Player& p = w.AddPlayer(1);
    u = &w.AddUnit(UnitTypeEnum::Warrior, p, 1, 1);
    if (stateMachine) {
      AddUnitAnimations(u->GetObject(), {.attack = 0.5f, .hit = 0.25f, .die = 1.0f});
      u->animator = u->GetObject().GetComponent<UnitStateMachine>();
      u->attackId = AnimatorStringToHash("Attack");
      u->dieId = AnimatorStringToHash("Die");
      u->idleId = AnimatorStringToHash("Idle");
    } else {
      // A model with clips only.
      Engine::ClipPlayer& clips = u->GetObject().AddComponent<Engine::ClipPlayer>();
      clips.AddClip("Attack", 0.5f, false);
      clips.AddClip("Die", 1.0f, false);
      clips.AddClip("Idle", 1.0f, true);
      u->unitAnimation = &u->GetObject().AddComponent<UnitClips>();
      u->attackAnimation = "Attack";
      u->dieAnimation = "Die";
      u->idleAnimation = "Idle";
    }
    // One frame passes before the test acts, so that the unit's start is already behind it.
    w.RunFrames(1);
  }
  // Measures engine time, not frames, and can overshoot by the frame in which the flag clears. The
  // cap of 1000 frames ends the wait for a flag that stays up.
  double SecondsWhile(const bool& flag) {
    const double start = u->GetEngine().Time().time;
    for (int n = 0; flag && n < 1000; ++n) w.RunFrames(1);
    return u->GetEngine().Time().time - start;
  }
};

TEST(UnitAnimation, EnginePlayersEndAttackAndDeathOnTheClock) {
  for (bool stateMachine : {true, false}) {
    SCOPED_TRACE(stateMachine ? "state machine" : "legacy clips");
    EngineAnimatedUnit a(stateMachine);
    a.u->Attack();
    EXPECT_TRUE(a.u->isAttacking);
    const double attack = a.SecondsWhile(a.u->isAttacking);
    EXPECT_FALSE(a.u->isAttacking);
    // At 60 frames a second 0.06 is between three and four frames, room for the start and the last
    // frame.
    EXPECT_NEAR(attack, 0.5, 0.06);
    a.u->Die();
    EXPECT_TRUE(a.u->isDying);
    const double die = a.SecondsWhile(a.u->isDying);
    EXPECT_FALSE(a.u->isDying);
    // The die state's entry ends the death at once; the legacy clip is waited for.
    EXPECT_NEAR(die, stateMachine ? 0.02 : 1.0, 0.06);
  }
}

TEST(UnitAnimation, TheAttackStatesExitFiresOnceForOneAttack) {
  EngineAnimatedUnit a(true);
  Engine::Animator* m = a.u->GetObject().GetComponent<Engine::Animator>();
  ASSERT_TRUE(m);
  int exits = 0;
  m->OnStateExit("Attack", [&](Engine::Animator&, std::string_view) { ++exits; });
  a.u->Attack();
  a.SecondsWhile(a.u->isAttacking);
  // Two more seconds after the attack has ended, so that a second exit, if there were one, would
  // be counted too.
  a.w.RunFrames(120);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(m->CurrentState(), "Idle");
}

}  // namespace
}  // namespace Kelvarin::Game
