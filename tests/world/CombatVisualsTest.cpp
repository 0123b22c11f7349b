/*
 * Checks missile flights, their explosions and the ripples of a forcefield on a bare engine, with
 * no map or rules. The missile tests build a fresh Sky for each case, launch a shot at a target,
 * run frames and read the missile's public state. A flight ends with isHit set; the object is then
 * switched off at once, or after its explosion if it was given one. Durations are measured on the
 * engine's own clock. The forcefield is driven directly, by setting its time and calling OnHit.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "model/rules/Records.h"
#include "world/CombatVisuals.h"
#include "model/enums/CombatEnums.h"

namespace Kelvarin::Anim {
namespace {

using Engine::Vec3;

// The objects handed out belong to the engine, so their references end with the Sky or with
// Destroy.
struct Sky {
  Engine::Engine engine;
  Engine::Object& Target(Vec3 at) {
    Engine::Object& o = engine.CreateObject("Target");
    o.GetTransform().SetPosition(at);
    return o;
  }
  Missile& Shot(Vec3 at) {
    Engine::Object& o = engine.CreateObject("Shot");
    o.GetTransform().SetPosition(at);
    return o.AddComponent<Missile>();
  }
  // A placeholder blast whose particles play for `seconds` (endless when negative).
  Game::ExplosionType Blast(float seconds) {
    // The explosion type refers to the template by name, so both must say "Blast". `seconds` is
    // captured by value because the factory is called after this function has returned.
    engine.RegisterTemplate("Blast", [seconds](Engine::Object& o) {
      TimedEffect& e = o.AddComponent<TimedEffect>();
      e.duration = seconds;
      e.loop = seconds < 0;
    });
    Game::ExplosionType t;
    t.prefabFile = "Blast";
    return t;
  }
};

TEST(Missile, GuidedAndBallisticFlights) {
  {
    Sky s;
    Missile& m = s.Shot(Vec3(0, 1, 0));
    m.Launch(s.Target(Vec3(1, 1, 0)), MissileTypeEnum::Guided, nullptr, 60, 60);
    s.engine.Frame();
    EXPECT_TRUE(m.isHit) << "one unit away it bursts in its first frame";
    EXPECT_FALSE(m.GetObject().ActiveSelf()) << "without an explosion model it goes at the hit";
  }
  {
    Sky s;
    Missile& m = s.Shot(Vec3(0, -3, 0));
    Engine::Object& t = s.Target(Vec3(40, 0, 0));
    m.Launch(t, MissileTypeEnum::SolSol, nullptr, 1, 60);
    EXPECT_FLOAT_EQ(m.startPos.y, 0.1f) << "a launch below the ground starts at 0.1";
    // The aim point may stray from the target by up to 5 units on each axis: with the target at x
    // = 40, anything from 35 to 45 passes.
    EXPECT_LE(std::abs(m.targetPosition.x - 40), 5.0f);
    EXPECT_LE(std::abs(m.targetPosition.z), 5.0f);
    // Read after the launch, so the difference is the flight alone: one second, give or take 0.05.
    // The 600 frames are only a cap.
    const double launched = s.engine.Time().time;
    ASSERT_TRUE(s.engine.RunUntil([&] { return m.isHit; }, 600));
    EXPECT_NEAR(s.engine.Time().time - launched, 1.0, 0.05);
  }
  {
    Sky s;
    Missile& m = s.Shot(Vec3(0, 5, 0));
    Engine::Object& t = s.Target(Vec3(100, 5, 0));
    m.Launch(t, MissileTypeEnum::Guided, nullptr, 10, 60);
    // The shot is under way before its target is destroyed; the next two frames let it notice the
    // loss.
    s.engine.RunFrames(2);
    t.Destroy();
    s.engine.RunFrames(2);
    EXPECT_TRUE(m.isHit) << "a shot whose target is gone ends";
    EXPECT_FALSE(m.GetObject().ActiveSelf());
  }
}

TEST(Missile, TheExplosionLastsAsLongAsItsParticlesAndAtMostTwoSeconds) {
  // One blast ends by itself after half a second; the other is endless and must be cut off at two
  // seconds.
  for (float particles : {0.5f, -1.0f}) {
    Sky s;
    const Game::ExplosionType blast = s.Blast(particles);
    Missile& m = s.Shot(Vec3(0, 1, 0));
    m.Launch(s.Target(Vec3(1, 1, 0)), MissileTypeEnum::Guided, &blast, 60, 60);
    s.engine.Frame();
    ASSERT_TRUE(m.isHit);
    // The clock starts at the frame of the hit, and the tolerance below leaves room for the length
    // of a frame.
    const double hit = s.engine.Time().time;
    ASSERT_TRUE(s.engine.RunUntil([&] { return !m.GetObject().ActiveSelf(); }, 600));
    EXPECT_NEAR(s.engine.Time().time - hit, particles < 0 ? 2.0 : 0.5, 0.06);
  }
}

TEST(Forcefield, RipplesRespectTheReactionTimeCycleAndFade) {
  Engine::Engine engine;
  Forcefield& f = engine.CreateObject("Shield").AddComponent<Forcefield>();
  engine.Frame();
  ASSERT_EQ(f.shaderPropsID.size(), 5u);
  EXPECT_EQ(f.shaderPropsID[4], "_Pos_4");
  // curTime is set by hand before each hit, so no frames are needed in between. The first hit
  // takes slot 0 and moves curProp to 1, and the one at 0.05 is refused. The five hits at 0.1 then
  // take slots 1, 2, 3, 4 and 0, which leaves x = 14 from the last one in slot 0.
  f.curTime = 1;
  f.OnHit(Vec3(1, 0, 0), 1);
  f.curTime = 0.05f;
  f.OnHit(Vec3(2, 0, 0), 1);
  EXPECT_EQ(f.curProp, 1) << "a second contact 0.05 s later makes no ripple";
  for (int i = 0; i < 5; ++i) {
    f.curTime = 0.1f;
    f.OnHit(Vec3(10.0f + static_cast<float>(i), 0, 0), 3);
  }
  EXPECT_EQ(f.shaderProps[0].x, 14.0f) << "the sixth hit reuses the first slot";
  EXPECT_EQ(f.shaderProps[0].w, 1.0f) << "strength is clamped to 1";
  // No further hits arrive, so every ripple has time to fade. The strength must end at exactly 0,
  // not merely near it.
  engine.RunFrames(600);
  for (const Engine::Vec4& p : f.shaderProps) EXPECT_EQ(p.w, 0.0f);
}

}  // namespace
}  // namespace Kelvarin::Anim
