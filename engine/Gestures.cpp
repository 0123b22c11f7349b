/*
 * Turns each frame's touches into gestures and calls the subscribed handlers. Process keeps one
 * gesture's state between frames: it starts on a touch in its Began phase, follows a lead finger,
 * and builds a base Gesture that the kinds raised in that frame copy and complete. Raise adds the
 * interface flags and runs the handlers. Within a frame the order is start or held, pinch, long
 * tap, then lift and double tap. The fields of the last tap outlive their gesture so that the next
 * one can be paired with it.
 */
#include "engine/Gestures.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/Handle.h"
#include "engine/Log.h"

namespace Kelvarin::Engine {

namespace {

// A fixed step sums to times like 0.30000000000000004; a limit reached on the clock's
// face counts as reached.
constexpr double kClockSlack = 1e-9;

float Distance2(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

const char* KindName(GestureKind k) {
  switch (k) {
    case GestureKind::TouchStart: return "touch start";
    case GestureKind::TouchDown: return "touch down";
    case GestureKind::TouchUp: return "touch up";
    case GestureKind::Pinch: return "pinch";
    case GestureKind::DoubleTap: return "double tap";
    case GestureKind::LongTap: return "long tap";
  }
  return "gesture";
}

}  // namespace

// An empty handler gets id 0, which no subscription has, since ids count up from 1 and are not
// reused.
Gestures::SubscriptionId Gestures::Subscribe(GestureKind kind, Handler handler,
                                             const Tracked* owner) {
  if (!handler) return 0;
  Subscription s;
  s.id = nextId_++;
  s.kind = kind;
  s.handler = std::make_shared<Handler>(std::move(handler));
  s.owned = owner != nullptr;
  if (owner) s.ownerLife = owner->LifeToken();
  subscriptions_.push_back(std::move(s));
  return subscriptions_.back().id;
}

void Gestures::Unsubscribe(SubscriptionId id) {
  std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
}

// The subscription shares the owner's life flag, so the flag can still be read after the owner is
// gone. One without an owner stays until it is unsubscribed.
bool Gestures::Alive(const Subscription& s) const {
  return !s.owned || s.ownerLife->alive;
}

// Lapsed subscriptions stay in the list until the next Raise, so only live ones are counted.
std::size_t Gestures::SubscriptionCount() const {
  return static_cast<std::size_t>(std::count_if(subscriptions_.begin(), subscriptions_.end(),
                                                [this](const Subscription& s) { return Alive(s); }));
}

void Gestures::Raise(Gesture g, const Input& input) {
  std::erase_if(subscriptions_, [this](const Subscription& s) { return !Alive(s); });
  g.overUi = input.IsOverUi(g.position);
  g.startedOverUi = startedOverUi_;
  // Handlers may subscribe and unsubscribe: walk a snapshot, skipping the removed.
  std::vector<std::pair<SubscriptionId, std::shared_ptr<Handler>>> targets;
  // The snapshot shares each handler, so one that unsubscribes itself stays alive until its call
  // returns. Handlers subscribed meanwhile wait for the next Raise.
  for (const Subscription& s : subscriptions_)
    if (s.kind == g.kind) targets.emplace_back(s.id, s.handler);
  for (auto& [id, handler] : targets) {
    auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                           [id = id](const Subscription& s) { return s.id == id; });
    if (it == subscriptions_.end() || !Alive(*it)) continue;
    // An exception is logged and goes no further, so the remaining handlers and the rest of
    // Process still run.
    try {
      (*handler)(g);
    } catch (const std::exception& e) {
      log_.Error(std::string(KindName(g.kind)) + " handler failed: " + e.what());
    } catch (...) {
      log_.Error(std::string(KindName(g.kind)) + " handler failed: unknown exception");
    }
  }
}

void Gestures::Process(std::span<const Touch> touches, double now, const Input& input) {
  bool starting = false;
  if (!active_) {
    const Touch* first = nullptr;
    for (const Touch& t : touches)
      if (t.phase == TouchPhase::Began) {
        first = &t;
        break;
      }
    if (!first) return;
    active_ = true;
    starting = true;
    lead_ = first->fingerId;
    startPosition_ = first->position;
    startTime_ = now;
    startedOverUi_ = input.IsOverUi(first->position);
    mostFingers_ = 0;
    farthest_ = 0;
    longTapRaised_ = false;
    pairValid_ = false;
  }

  int fingers = static_cast<int>(touches.size());
  // The maximum is kept for the whole gesture, so a second finger that touched only briefly still
  // rules out a tap.
  mostFingers_ = std::max(mostFingers_, fingers);
  std::vector<const Touch*> held;
  for (const Touch& t : touches)
    if (t.phase != TouchPhase::Ended) held.push_back(&t);

  // The lead finger; when it has gone, the first one still down takes over.
  const Touch* lead = nullptr;
  for (const Touch& t : touches)
    if (t.fingerId == lead_) lead = &t;
  bool leadChanged = false;
  if ((!lead || lead->phase == TouchPhase::Ended) && !held.empty()) {
    lead = held.front();
    lead_ = lead->fingerId;
    leadChanged = true;
  }
  if (!lead) {  // every touch vanished without an end (cannot happen through Input)
    active_ = false;
    return;
  }
  // The maximum, not the current distance: a finger that strays 12 pixels and returns is no tap at
  // the default limit of 10.
  farthest_ = std::max(farthest_, Distance2(lead->position, startPosition_));

  Gesture base;
  base.fingerCount = fingers;
  base.position = lead->position;
  base.deltaPosition = leadChanged ? Vec2{} : lead->deltaPosition;
  base.startPosition = startPosition_;

  if (starting) {
    Gesture g = base;
    g.kind = GestureKind::TouchStart;
    g.deltaPosition = {};
    Raise(g, input);
  } else if (!held.empty()) {
    Gesture g = base;
    g.kind = GestureKind::TouchDown;
    Raise(g, input);
  }

  if (held.size() >= 2) {
    const Touch& a = *held[0];
    const Touch& b = *held[1];
    float d = Distance2(a.position, b.position);
    // Only the same two fingers as last frame can be compared; a new pair just sets the distance
    // to measure from. Going from 100 to 130 pixels gives a pinchDelta of 30.
    if (pairValid_ && pairA_ == a.fingerId && pairB_ == b.fingerId && d != pairDistance_) {
      Gesture g = base;
      g.kind = GestureKind::Pinch;
      g.pinchDelta = d - pairDistance_;
      Raise(g, input);
    }
    pairValid_ = true;
    pairA_ = a.fingerId;
    pairB_ = b.fingerId;
    pairDistance_ = d;
  } else {
    pairValid_ = false;
  }

  bool stillTap = mostFingers_ == 1 && farthest_ <= settings_.tapMovement;
  // Needs a finger still held, so one lifted in the very frame the time runs out counts as a tap.
  if (!longTapRaised_ && stillTap && !held.empty() && now - startTime_ >= settings_.longTapSeconds - kClockSlack) {
    longTapRaised_ = true;
    Gesture g = base;
    g.kind = GestureKind::LongTap;
    Raise(g, input);
  }

  if (held.empty()) {
    // Cleared before the handlers run, so those of TouchUp and DoubleTap find Active() false.
    active_ = false;
    Gesture up = base;
    up.kind = GestureKind::TouchUp;
    Raise(up, input);
    bool tap = stillTap && !longTapRaised_;
    if (!tap) {
      tapPending_ = false;
    } else if (tapPending_ && startTime_ - tapEnd_ <= settings_.doubleTapSeconds + kClockSlack &&
               Distance2(startPosition_, tapPosition_) <= settings_.doubleTapDistance) {
      // Spent by this pair, so a third quick tap starts a new pair. At the default limit, a tap
      // ended at 1.0 and one begun at 1.3 belong together: the difference computes to
      // 0.30000000000000004, which the slack lets through.
      tapPending_ = false;
      Gesture g = base;
      g.kind = GestureKind::DoubleTap;
      Raise(g, input);
    } else {
      // A first tap, or one too late or too far from the last, becomes the tap that the next is
      // measured against.
      tapPending_ = true;
      tapEnd_ = now;
      tapPosition_ = base.position;
    }
  }
}

}  // namespace Kelvarin::Engine
