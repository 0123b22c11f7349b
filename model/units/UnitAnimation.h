#pragma once
// The animation and sound players a unit's model may carry. The rendering side supplies
// the real ones as components of the unit's object; headless, a unit has none of them and
// every animation call falls through to "nothing visible" — which is why the busy flags
// must never depend on an animation actually running.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Component.h"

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

}  // namespace Kelvarin::Game
