/*
 * Two components advance by the engine's deltaTime in OnUpdate, and a curve is evaluated on
 * demand. For the Animator, SetTrigger only records a hash; the next update matches the recorded
 * hashes against the transitions, then adds the elapsed time and follows a finished state's next.
 * Every state change runs through Enter, which resets the state time. ClipPlayer instead switches
 * at once on Play, and its update only ends a clip or takes the next from the queue. Both hold the
 * current entry as an index into their own vector, with -1 for none.
 */
#include "engine/Animation.h"

#include <algorithm>

#include "engine/Engine.h"

namespace Kelvarin::Engine {

float Curve::Evaluate(float t) const {
  // A curve whose keys coincide or are reversed becomes a step at t0_, which also keeps a zero
  // span out of the division below.
  if (t <= t0_ || t1_ <= t0_) return t <= t0_ ? v0_ : v1_;
  if (t >= t1_) return v1_;
  // Hermite with both tangents flat.
  const float s = (t - t0_) / (t1_ - t0_);
  // Between the values 0 and 10, a quarter of the way in s is 0.25 and the result is 1.5625, not
  // 2.5.
  return v0_ + (v1_ - v0_) * s * s * (3 - 2 * s);
}

int AnimatorHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  // 0 stands for "any state" in transitions.
  return h == 0 ? 1 : static_cast<int>(h);
}

// ---- state machine ----

void Animator::AddState(std::string name, float length, bool loop, std::string next) {
  State s;
  s.hash = AnimatorHash(name);
  s.name = std::move(name);
  s.length = std::max(0.0f, length);
  s.loop = loop;
  s.next = std::move(next);
  states_.push_back(std::move(s));
}

void Animator::AddTransition(std::string from, std::string trigger, std::string to) {
  // An empty from becomes 0, a value AnimatorHash never returns, so it cannot collide with a named
  // state.
  transitions_.push_back({from.empty() ? 0 : AnimatorHash(from), AnimatorHash(trigger), std::move(to)});
}

void Animator::OnStateEnter(std::string state, StateCallback callback) {
  // An unknown name is ignored, so the state must be added before its callbacks.
  if (State* s = Find(state)) s->enter.push_back(std::move(callback));
}

void Animator::OnStateExit(std::string state, StateCallback callback) {
  if (State* s = Find(state)) s->exit.push_back(std::move(callback));
}

void Animator::SetTrigger(int hash) {
  if (!IsTriggerSet(hash)) triggers_.push_back(hash);
}

void Animator::ResetTrigger(int hash) { std::erase(triggers_, hash); }

bool Animator::IsTriggerSet(int hash) const {
  return std::find(triggers_.begin(), triggers_.end(), hash) != triggers_.end();
}

const std::string& Animator::CurrentState() const {
  static const std::string none;
  return current_ >= 0 ? states_[static_cast<std::size_t>(current_)].name : none;
}

bool Animator::HasState(std::string_view name) const {
  return std::any_of(states_.begin(), states_.end(), [&](const State& s) { return s.name == name; });
}

Animator::State* Animator::Find(std::string_view name) {
  auto it = std::find_if(states_.begin(), states_.end(), [&](const State& s) { return s.name == name; });
  return it == states_.end() ? nullptr : &*it;
}

void Animator::Enter(State& s) {
  current_ = static_cast<int>(&s - states_.data());
  stateTime_ = 0;
  // Copies: a callback may add callbacks.
  const auto callbacks = s.enter;
  for (const auto& c : callbacks) c(*this, s.name);
}

void Animator::Change(State& to) {
  if (current_ >= 0) {
    // current_ still names the old state while the exit callbacks run; Enter moves it afterwards.
    const State& from = states_[static_cast<std::size_t>(current_)];
    const auto callbacks = from.exit;
    const std::string name = from.name;
    for (const auto& c : callbacks) c(*this, name);
  }
  Enter(to);
}

void Animator::OnUpdate() {
  if (states_.empty()) return;
  if (current_ < 0) Enter(states_.front());
  // Triggers in the order they were set; each is used by one transition or dropped.
  const std::vector<int> pending = std::move(triggers_);
  triggers_.clear();
  for (int trigger : pending) {
    // Read again for each trigger, since an earlier one may have changed the state.
    const int here = states_[static_cast<std::size_t>(current_)].hash;
    // The first match in the order added wins, whether it names the state or accepts any.
    auto t = std::find_if(transitions_.begin(), transitions_.end(), [&](const Transition& x) {
      return x.trigger == trigger && (x.from == 0 || x.from == here);
    });
    if (t == transitions_.end()) continue;
    if (State* to = Find(t->to)) Change(*to);
  }
  stateTime_ += GetEngine().Time().deltaTime;
  const State& s = states_[static_cast<std::size_t>(current_)];
  // The overshoot is dropped: a state of length 1 left at 1.05 starts the next one at 0.
  if (!s.loop && !s.next.empty() && stateTime_ >= s.length)
    if (State* next = Find(s.next)) Change(*next);
}

// ---- clip player ----

void ClipPlayer::AddClip(std::string name, float length, bool loop) {
  // Replacing in place keeps the indices held by playing_ and queue_ valid.
  if (int i = Index(name); i >= 0) {
    clips_[static_cast<std::size_t>(i)] = {std::move(name), std::max(0.0f, length), loop};
    return;
  }
  clips_.push_back({std::move(name), std::max(0.0f, length), loop});
}

int ClipPlayer::Index(std::string_view name) const {
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool ClipPlayer::HasClip(std::string_view name) const { return Index(name) >= 0; }

std::optional<float> ClipPlayer::ClipLength(std::string_view name) const {
  const int i = Index(name);
  if (i < 0) return std::nullopt;
  return clips_[static_cast<std::size_t>(i)].length;
}

bool ClipPlayer::Play(std::string_view name) {
  const int i = Index(name);
  if (i < 0) return false;
  playing_ = i;
  queue_.clear();
  clipTime_ = 0;
  return true;
}

bool ClipPlayer::PlayQueued(std::string_view name) {
  const int i = Index(name);
  if (i < 0) return false;
  if (playing_ < 0) return Play(name);
  queue_.push_back(i);
  return true;
}

void ClipPlayer::Stop() {
  playing_ = -1;
  queue_.clear();
  clipTime_ = 0;
}

bool ClipPlayer::IsPlaying(std::string_view name) const {
  return playing_ >= 0 && clips_[static_cast<std::size_t>(playing_)].name == name;
}

const std::string& ClipPlayer::Current() const {
  static const std::string none;
  return playing_ >= 0 ? clips_[static_cast<std::size_t>(playing_)].name : none;
}

void ClipPlayer::OnUpdate() {
  if (playing_ < 0) return;
  clipTime_ += GetEngine().Time().deltaTime;
  const Clip& c = clips_[static_cast<std::size_t>(playing_)];
  // A looping clip returns here before the queue is looked at, and its clipTime_ keeps growing
  // past the length.
  if (c.loop || clipTime_ < c.length) return;
  if (queue_.empty()) {
    playing_ = -1;
    clipTime_ = 0;
    return;
  }
  playing_ = queue_.front();
  queue_.erase(queue_.begin());
  clipTime_ = 0;
}

}  // namespace Kelvarin::Engine
