#pragma once
// The scripts that the combat system's visual objects carry. The combat sequence only
// places copies of the weapon and explosion templates and watches them; how a projectile
// flies or an effect plays belongs to the scene side, which registers the templates and
// derives its scripts from these. Headless placeholders fly and play on the engine's
// clock, so a sequence waits exactly as long in a test as on screen.
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game {
struct ExplosionType;
}

namespace Kelvarin::Anim {

// The projectile script. Once it has hit (after its explosion, if any) it deactivates its
// own object: that is how the combat system learns that a shot is over.
class Projectile : public Engine::Component {
 public:
  // `speed` above 0 replaces the script's own; `angle` 0 means 45 degrees.
  virtual void Launch(Engine::Object& target, MissileTypeEnum kind,
                      const Game::ExplosionType* explosion, float speed, float angle) = 0;
};

// A particle system or an image sequence: what an explosion or a nuclear flash waits on.
class EffectPlayer : public Engine::Component {
 public:
  virtual void Play() = 0;
  virtual bool IsPlaying() const = 0;
};

// The floating-text widget of the damage numbers.
class FloatingText : public Engine::Component {
 public:
  virtual void Add(const std::string& text, Engine::Color color, int fontSize, float duration) = 0;
};

}  // namespace Kelvarin::Anim
