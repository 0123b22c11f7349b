#pragma once
// Animation on the engine's clock (scaled time, so headless runs step it exactly):
// a state machine driven by named triggers with enter and exit callbacks per state, the
// older clip player with separate clips by name, and two-key curves. What a state or a
// clip moves on the model is up to whoever listens; these keep the timing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace Kelvarin::Engine {

// A curve through two keys with flat tangents: eases out of the first value and into the
// second; before the first key it holds the first value, after the second the second.
class Curve {
 public:
  Curve() = default;
  Curve(float t0, float v0, float t1, float v1) : t0_(t0), v0_(v0), t1_(t1), v1_(v1) {}
  float Evaluate(float t) const;
  float StartTime() const { return t0_; }
  float EndTime() const { return t1_; }

 private:
  float t0_ = 0, v0_ = 0, t1_ = 1, v1_ = 1;
};

// The hash the state machine knows a trigger or state by (FNV-1a of the name, as int).
int AnimatorHash(std::string_view name);

// States with a length (seconds; a looping state never ends by itself) and a state it
// goes on to when it ends; transitions from a state, or from any state, on a trigger.
// A trigger set stays set until a transition uses it, at the animator's next update;
// one whose transition cannot be taken from the current state is dropped then, so an
// old trigger never fires later by surprise. A state's enter and exit callbacks run once
// per entering and leaving, in the update that changes state (exit before enter).
class Animator : public Component {
 public:
  using StateCallback = std::function<void(Animator&, std::string_view state)>;

  // The first state added is the default, entered on the first update.
  void AddState(std::string name, float length, bool loop, std::string next = {});
  // From `from` (empty: any state) to `to` when `trigger` is set.
  void AddTransition(std::string from, std::string trigger, std::string to);
  void OnStateEnter(std::string state, StateCallback callback);
  void OnStateExit(std::string state, StateCallback callback);

  void SetTrigger(std::string_view name) { SetTrigger(AnimatorHash(name)); }
  void SetTrigger(int hash);
  void ResetTrigger(int hash);
  bool IsTriggerSet(int hash) const;

  // Empty before the first update.
  const std::string& CurrentState() const;
  // Seconds spent in the current state.
  double StateTime() const { return stateTime_; }
  bool HasState(std::string_view name) const;

 protected:
  void OnUpdate() override;

 private:
  struct State {
    std::string name;
    int hash = 0;
    float length = 0;
    bool loop = false;
    std::string next;
    std::vector<StateCallback> enter, exit;
  };
  struct Transition {
    int from = 0;  // 0: any state
    int trigger = 0;
    std::string to;
  };
  State* Find(std::string_view name);
  void Enter(State& s);
  void Change(State& to);

  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::vector<int> triggers_;
  int current_ = -1;
  double stateTime_ = 0;
};

// The older player: clips by name, each with a length and a wrap mode. Playing a clip
// replaces the one playing; a queued clip starts when the current one ends.
class ClipPlayer : public Component {
 public:
  void AddClip(std::string name, float length, bool loop);
  bool HasClip(std::string_view name) const;
  std::optional<float> ClipLength(std::string_view name) const;

  // False for an unknown clip (nothing changes).
  bool Play(std::string_view name);
  bool PlayQueued(std::string_view name);
  void Stop();
  // The clip named plays now (a looping one until stopped or replaced).
  bool IsPlaying(std::string_view name) const;
  bool IsPlaying() const { return playing_ >= 0; }
  const std::string& Current() const;
  double ClipTime() const { return clipTime_; }

 protected:
  void OnUpdate() override;

 private:
  struct Clip {
    std::string name;
    float length = 0;
    bool loop = false;
  };
  int Index(std::string_view name) const;
  std::vector<Clip> clips_;
  int playing_ = -1;
  std::vector<int> queue_;
  double clipTime_ = 0;
};

}  // namespace Kelvarin::Engine
