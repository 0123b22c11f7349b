#pragma once
// The fights' effects as particles: each weapon of the catalogue a small projectile with
// a smoke trail (the combat system's missile script flies it), each explosion a flash,
// sparks and smoke that play out on the engine's clock, which the combat system waits on.
#include <memory>

#include "ai/CombatEffects.h"

namespace Kelvarin::Engine {
class Engine;
class Material;
class ParticleSystem;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Game {
class GameData;
}

namespace Kelvarin::Anim {

// Plays the particle systems of its object and children; playing while any of them is.
class ParticleEffect : public EffectPlayer {
 public:
  void Play() override;
  bool IsPlaying() const override;

 protected:
  void OnEnable() override { Play(); }
};

// Registers the weapons' and explosions' templates the catalogue names (a name already
// registered is left alone). Needs the engine's assets (the shaders).
void RegisterCombatEffects(Engine::Engine& engine, const Game::GameData& rules);

}  // namespace Kelvarin::Anim
