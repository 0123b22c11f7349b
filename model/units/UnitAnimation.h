#pragma once
// The animation and sound players a unit's model may carry. The rendering side supplies
// the real ones as components of the unit's object; headless, a unit has none of them and
// every animation call falls through to "nothing visible" — which is why the busy flags
// must never depend on an animation actually running.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace Kelvarin::Engine {
class Animator;
class AudioClip;
class AudioSource;
class ClipPlayer;
class Object;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Game {

// Hash of a trigger name, as the state machine knows its triggers.
int AnimatorStringToHash(std::string_view name);

// An animation state machine driven by named triggers.
class UnitAnimator : public Engine::Component {
 public:
  virtual void SetTrigger(int id) = 0;
};

// The older clip player: clips by name, an empty name being no clip.
class UnitClipPlayer : public Engine::Component {
 public:
  virtual void Play(const std::string& clip) = 0;
  // Plays `clip` once the current one has finished.
  virtual void PlayQueued(const std::string& clip) = 0;
  virtual bool IsPlaying(const std::string& clip) const = 0;
};

class UnitSoundPlayer : public Engine::Component {
 public:
  std::string clip;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
};

// ---- the players on the engine's animation and sound ----

// Forwards the unit's triggers to the engine's state machine on the same object, whose
// attack state's exit ends the attack and whose die state's entry ends the death.
class UnitStateMachine : public UnitAnimator {
 public:
  void SetTrigger(int id) override;

 protected:
  void OnStart() override { Bind(); }

 private:
  Engine::Animator* Bind();
  Engine::Handle<Engine::Animator> bound_;
};

// The legacy clips on the engine's clip player on the same object.
class UnitClips : public UnitClipPlayer {
 public:
  void Play(const std::string& clip) override;
  void PlayQueued(const std::string& clip) override;
  bool IsPlaying(const std::string& clip) const override;

 private:
  Engine::ClipPlayer* Player() const;
};

// The move sound on the engine's sound source on the same object, at the settings' sound
// volume; `clip` names a sound of the assets (read once, then kept).
class UnitSound : public UnitSoundPlayer {
 public:
  void Play() override;
  void Stop() override;
  bool IsPlaying() const override;

 private:
  Engine::AudioSource* Source() const;
  std::string loaded_;
};

// The unit model's standard state machine, clip set and sound source: states "Idle",
// "Move", "Defend", "Work" (looping), "Attack" and "Hit" (back to idle when they end)
// and "Die" (held), each entered from any state by its trigger; the same names as
// legacy clips; and the three players above. Lengths in seconds.
struct UnitAnimationTimes {
  float attack = 0.8f;
  float hit = 0.4f;
  float die = 1.2f;
};
void AddUnitAnimations(Engine::Object& model, UnitAnimationTimes times = {});

}  // namespace Kelvarin::Game
