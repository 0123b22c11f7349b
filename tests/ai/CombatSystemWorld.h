#pragma once
// The combat system on the small combat map: scripted draws, recorded map operations
// and protocol, a camera that says which cells are on screen and records its sounds and
// jumps, and test projectiles and effects that end after a set number of frames.
#include <string>
#include <vector>

#include "ai/CombatEffects.h"
#include "ai/CombatSceneSlots.h"
#include "ai/CombatSystem.h"
#include "engine/Engine.h"
#include "tests/support/TestWorld.h"

namespace Kelvarin::Game::Testing {

class RecordingCamera : public Engine::Component, public CombatSceneSlot {
 public:
  std::vector<const Hex::HexCell*> onScreen;
  std::vector<std::string> calls;

  bool IsCellVisibleOnScreen(const Hex::HexCell& cell) const override {
    return std::find(onScreen.begin(), onScreen.end(), &cell) != onScreen.end();
  }
  void MoveToHexCell(const Hex::HexCell& cell) override { calls.push_back("jump " + std::to_string(cell.index)); }
  void PlayCameraSound(const std::string& clip) override { calls.push_back("sound " + clip); }
  void RefreshEndOfTurn() override { calls.push_back("end of turn"); }

 protected:
  void OnCreate() override { CombatSceneSlot::SetInstance(*this); }
  void OnDestroy() override { CombatSceneSlot::ClearInstance(this); }
};

// Hits after `frames` frames (never when negative), then deactivates its object.
class TestProjectile : public Anim::Projectile {
 public:
  int frames = 3;
  bool launched = false;
  Anim::MissileTypeEnum kind{};
  float speed = 0;
  void Launch(Engine::Object&, Anim::MissileTypeEnum k, const ExplosionType*, float s, float) override {
    launched = true;
    kind = k;
    speed = s;
  }

 protected:
  void OnUpdate() override {
    if (launched && frames >= 0 && frames-- == 0) GetObject().SetActive(false);
  }
};

class TestEffect : public Anim::EffectPlayer {
 public:
  double seconds = 1.0;
  double started = 0;
  void Play() override { started = GetEngine().Time().time; }
  bool IsPlaying() const override { return GetEngine().Time().time - started < seconds; }

 protected:
  void OnEnable() override { Play(); }
};

class CombatSystemWorld : public TestWorld {
 public:
  CombatSystemWorld() : TestWorld(WorldOptions::Fights()) {
    system = &engine().CreateObject("CombatSystem").AddComponent<CombatSystem>();
    camera = &engine().CreateObject("Camera").AddComponent<RecordingCamera>();
    TwoSides();
  }

  void AddWeapon(WeaponTypeEnum type, std::string templateName, std::string sound = {},
                 int hitAfterFrames = 3) {
    WeaponType w;
    w.type = type;
    w.prefabFile = templateName;
    w.sound = std::move(sound);
    rules->weaponTypes.push_back(w);
    if (!templateName.empty())
      engine().RegisterTemplate(templateName, [this, hitAfterFrames](Engine::Object& o) {
        o.AddComponent<TestProjectile>().frames = hitAfterFrames;
        ++made;
      });
  }
  void AddExplosion(ExplosionTypeEnum type, std::string templateName, double seconds) {
    ExplosionType e;
    e.type = type;
    e.prefabFile = templateName;
    rules->explosionTypes.push_back(e);
    engine().RegisterTemplate(templateName, [this, seconds](Engine::Object& o) {
      o.AddComponent<TestEffect>().seconds = seconds;
      ++made;
    });
  }

  // Runs frames until the busy flag clears; returns the frames it took.
  int RunFight(int maxFrames = 3000) {
    int frames = 0;
    while (system->isAttacking && frames < maxFrames) {
      engine().Frame();
      ++frames;
    }
    EXPECT_FALSE(system->isAttacking);
    engine().Frame();
    return frames;
  }

  CombatSystem* system = nullptr;
  RecordingCamera* camera = nullptr;
  int made = 0;  // template copies made
};

}  // namespace Kelvarin::Game::Testing
