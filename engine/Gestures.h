#pragma once

// Touch gestures recognised from the frame's touches, delivered to subscribed handlers
// in the input phase (before any component's first-frame or update call).
//
// One gesture runs from the first finger down to the last finger up:
//   TouchStart  the first finger went down
//   TouchDown   every later frame while a finger is held
//   Pinch       a frame in which the distance between the first two fingers changed
//   LongTap     once, when one finger has been held still for longTapSeconds
//   TouchUp     the last finger lifted
//   DoubleTap   right after the TouchUp of a tap that followed another tap closely
// A tap is a gesture of one finger that never moved further than tapMovement from where
// it went down and ended before it became a long tap. Times are the engine's unscaled
// clock, so a paused game still recognises taps and headless runs are exact.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {

class Log;

enum class GestureKind { TouchStart, TouchDown, TouchUp, Pinch, DoubleTap, LongTap };

struct Gesture {
  GestureKind kind = GestureKind::TouchStart;
  // Fingers on the screen this frame, those lifting in it included.
  int fingerCount = 0;
  // The gesture's finger (the first one still down) and its movement since the previous
  // frame, in pixels; the movement is 0 in the frame the finger taking the lead changes.
  Vec2 position;
  Vec2 deltaPosition;
  Vec2 startPosition;
  // Change of the distance between the first two fingers since the previous frame, in
  // pixels: positive when they move apart.
  float pinchDelta = 0;
  // Whether `position` lies over the interface, and whether the gesture began over it.
  bool overUi = false;
  bool startedOverUi = false;
};

struct GestureSettings {
  double doubleTapSeconds = 0.3;  // from the end of the first tap to the start of the second
  float doubleTapDistance = 40;   // pixels between the two taps
  double longTapSeconds = 1.0;
  float tapMovement = 10;  // pixels from where the finger went down
};

class Gestures {
 public:
  using Handler = std::function<void(const Gesture&)>;
  using SubscriptionId = std::uint64_t;

  explicit Gestures(Log& log) : log_(log) {}

  // Handlers run in subscription order. With an owner, the subscription lapses once the
  // owner (a component, say) is destroyed, so a handler never reaches a dead owner.
  SubscriptionId Subscribe(GestureKind kind, Handler handler, const Tracked* owner = nullptr);
  // Unknown and already removed ids are fine; safe from inside a handler.
  void Unsubscribe(SubscriptionId id);
  std::size_t SubscriptionCount() const;

  GestureSettings& Settings() { return settings_; }

  // Whether a gesture is running (a finger is on the screen).
  bool Active() const { return active_; }

  // Called by Input in the input phase with the frame's touches.
  void Process(std::span<const Touch> touches, double now, const Input& input);

 private:
  struct Subscription {
    SubscriptionId id;
    GestureKind kind;
    std::shared_ptr<Handler> handler;
    bool owned;
    std::shared_ptr<const LifeFlag> ownerLife;  // the owner's life flag when owned
  };
  bool Alive(const Subscription& s) const;
  void Raise(Gesture g, const Input& input);

  Log& log_;
  GestureSettings settings_;
  std::vector<Subscription> subscriptions_;
  SubscriptionId nextId_ = 1;

  bool active_ = false;
  std::int64_t lead_ = 0;
  Vec2 startPosition_;
  double startTime_ = 0;
  bool startedOverUi_ = false;
  int mostFingers_ = 0;
  float farthest_ = 0;  // of the lead finger from where the gesture began
  bool longTapRaised_ = false;
  // The pair of fingers measured for pinching last frame.
  bool pairValid_ = false;
  std::int64_t pairA_ = 0, pairB_ = 0;
  float pairDistance_ = 0;
  // The last tap, waiting for a second one.
  bool tapPending_ = false;
  double tapEnd_ = 0;
  Vec2 tapPosition_;
};

}  // namespace Kelvarin::Engine
