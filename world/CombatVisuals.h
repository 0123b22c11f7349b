#pragma once
// The scripts of the combat visuals: the projectile flown from a weapon's template and
// the ripples of a city's shield bubble, and the placeholder templates of the catalogue's
// weapons and explosions until the renderer brings their models. Everything runs on the
// engine's clock, so a headless game waits for a volley as long as a shown one.
#include <string>
#include <vector>

#include "ai/CombatEffects.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "model/enums/CombatEnums.h"

namespace Kelvarin::Engine {
class Engine;
class MeshFilter;
class Renderer;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Game {
class GameData;
}

namespace Kelvarin::Anim {

class Missile : public Projectile {
 public:
  MissileTypeEnum missileType = MissileTypeEnum::Guided;
  Engine::ObjectHandle target;
  float distanceDetonation = 2.0f;
  // Guided and predictive: units per second; ballistic: seconds from launch to target.
  float velocity = 300.0f;
  float alignSpeed = 20.0f;
  float rayCastAdvance = 2.0f;
  bool isHit = false;
  Engine::Vec3 targetPosition;
  float timer = 0;
  Engine::Vec3 targetLastPos;
  Engine::Vec3 step;
  float startTime = 0;
  Engine::Vec3 startPos;
  bool isLaunched = false;
  Engine::Vec3 centerPos;
  // The explosion played on impact; empty for none.
  std::string explosionTemplate;

  void Launch(Engine::Object& target, MissileTypeEnum kind, const Game::ExplosionType* explosion,
              float speed, float angle) override;
  void OnHit();
  // A physical contact; ignored in the first two seconds of flight.
  void OnContact();

 protected:
  void OnUpdate() override;

 private:
  Engine::Routine Explode();
};

// Up to `interpolators` recent hits on a shield bubble, passed to its material as
// "_Pos_<slot>" vectors (local point, strength), each fading out.
class Forcefield : public Engine::Component {
 public:
  // The shield's renderer, whose own material copy takes the ripples.
  Engine::Handle<Engine::Renderer> mat;
  Engine::Handle<Engine::MeshFilter> mesh;
  int interpolators = 5;
  std::vector<std::string> shaderPropsID;
  std::vector<Engine::Vec4> shaderProps;
  int curProp = 0;
  float curTime = 0;
  Engine::ObjectHandle shield;
  bool CollisionEnter = false;
  float DecaySpeed = 2.0f;
  float ReactSpeed = 0.1f;
  bool FixNonUniformScale = false;

  void OnHit(Engine::Vec3 point, float alpha);
  // A physical contact at these world points.
  void OnContact(const std::vector<Engine::Vec3>& points);

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

// The particles of a placeholder explosion: they play for `duration` seconds of scaled
// time from their start, as a real effect's would.
class TimedEffect : public EffectPlayer {
 public:
  float duration = 1.0f;
  bool loop = false;

  void Play() override;
  bool IsPlaying() const override;

 protected:
  void OnEnable() override;

 private:
  double startedAt_ = 0;
};

// Registers the component types and, for every weapon and explosion of the catalogue
// whose template is not registered yet, a placeholder template under its resource path.
void RegisterCombatTemplates(Engine::Engine& engine, const Game::GameData& rules);

}  // namespace Kelvarin::Anim
