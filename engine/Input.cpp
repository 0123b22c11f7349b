/*
 * Queues input events as they are delivered and turns them into one frame's steady state of mouse,
 * keys, text and touches. The delivering methods only append to queue_; Process, run once per
 * frame, clears the previous frame's edges, feeds carried_ and then queue_ through Apply, and
 * hands the finished touches to the gestures. Apply either changes the state or reports that an
 * event must wait, and Process then carries it to the next frame. The interface tests are separate
 * from that flow: they are installed callbacks, tied to an owner's life flag, and are consulted
 * when state is read.
 */
#include "engine/Input.h"

#include <algorithm>

#include "engine/Gestures.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace Kelvarin::Engine {

namespace {

// Keeps the numbers of keys, buttons and fingers apart in one set: Key::A and MouseButton::Right
// both have the code 1 but must not hold each other up.
constexpr int kKeySpace = 0, kButtonSpace = 1, kFingerSpace = 2;

}  // namespace

Input::Event Input::MakeEvent(Kind kind, int code, std::int64_t finger, bool down, Vec2 position,
                              std::string text) {
  Event e;
  e.kind = kind;
  e.code = code;
  e.finger = finger;
  e.down = down;
  e.position = position;
  e.text = std::move(text);
  return e;
}

Input::Input(Log& log) : log_(log), gestures_(std::make_unique<Gestures>(log)) {}
Input::~Input() = default;

void Input::MouseMoved(Vec2 position) {
  queue_.push_back(MakeEvent(Kind::MouseMove, 0, 0, false, position));
}

void Input::MouseButtonChanged(MouseButton button, bool down) {
  queue_.push_back(MakeEvent(Kind::MouseButton, static_cast<int>(Index(button)), 0, down, {}));
}

void Input::MouseWheel(Vec2 notches) { queue_.push_back(MakeEvent(Kind::Wheel, 0, 0, false, notches)); }

void Input::KeyChanged(Key key, bool down) {
  // Index gives 0 for Key::None and for any value outside the enum, so neither is queued and the
  // None slot is never pressed.
  if (Index(key) == 0) return;
  queue_.push_back(MakeEvent(Kind::Key, static_cast<int>(key), 0, down, {}));
}

void Input::TextEntered(std::string_view utf8) {
  if (!utf8.empty()) queue_.push_back(MakeEvent(Kind::Text, 0, 0, false, {}, std::string(utf8)));
}

void Input::FingerDown(std::int64_t id, Vec2 position) {
  queue_.push_back(MakeEvent(Kind::FingerDown, 0, id, true, position));
}

void Input::FingerMoved(std::int64_t id, Vec2 position) {
  queue_.push_back(MakeEvent(Kind::FingerMove, 0, id, false, position));
}

void Input::FingerUp(std::int64_t id, Vec2 position) {
  queue_.push_back(MakeEvent(Kind::FingerUp, 0, id, false, position));
}

void Input::ReleaseAll() { queue_.push_back(MakeEvent(Kind::ReleaseAll, 0, 0, false, {})); }

void Input::SetOverUiTest(std::function<bool(Vec2)> test, const Tracked* owner) {
  overUi_ = std::move(test);
  // An empty test drops its owner too, so no owner is ever recorded without a test to go with it.
  overUiOwner_ = overUi_ ? owner : nullptr;
  overUiOwnerLife_ = overUiOwner_ ? owner->LifeToken() : nullptr;
}

void Input::ClearOverUiTest(const Tracked* owner) {
  // OverUiTestOwner is null once the installing owner has died, so a new object that happens to
  // reuse its address does not match.
  if (owner && OverUiTestOwner() == owner) SetOverUiTest({});
}

void Input::SetTextFieldTest(std::function<bool()> test, const Tracked* owner) {
  textField_ = std::move(test);
  textFieldOwner_ = textField_ ? owner : nullptr;
  textFieldOwnerLife_ = textFieldOwner_ ? owner->LifeToken() : nullptr;
}

void Input::ClearTextFieldTest(const Tracked* owner) {
  if (owner && textFieldOwner_ == owner && (!textFieldOwnerLife_ || textFieldOwnerLife_->alive)) SetTextFieldTest({});
}

bool Input::TextFieldEditing() const {
  return textField_ && (!textFieldOwnerLife_ || textFieldOwnerLife_->alive) && textField_();
}

bool Input::TakenByTextField(Key k) {
  // Relies on the enum keeping A to Z and Alpha0 to Alpha9 in one unbroken run; a key inserted
  // between them would count as taken.
  if (k >= Key::A && k <= Key::Alpha9) return true;
  switch (k) {
    case Key::Space:
    case Key::Return:
    case Key::KeypadEnter:
    case Key::Backspace:
    case Key::Delete:
    case Key::Home:
    case Key::End:
    case Key::LeftArrow:
    case Key::RightArrow:
      return true;
    default:
      return false;
  }
}

const Tracked* Input::OverUiTestOwner() const { return HasOverUiTest() ? overUiOwner_ : nullptr; }

bool Input::HasOverUiTest() const {
  return overUi_ && (!overUiOwnerLife_ || overUiOwnerLife_->alive);
}

const Touch* Input::FindTouch(std::int64_t id) const {
  for (const Touch& t : touches_)
    if (t.fingerId == id) return &t;
  return nullptr;
}

Touch* Input::Find(std::int64_t id) {
  for (Touch& t : touches_)
    if (t.fingerId == id) return &t;
  return nullptr;
}

float Input::GetAxis(std::string_view name) const {
  auto pair = [this](Key negA, Key negB, Key posA, Key posB) {
    // Opposite keys cancel to 0, while two keys of the same side still give 1, not 2. GetKey also
    // makes the letters read 0 while a text field is edited.
    float v = 0;
    if (GetKey(posA) || GetKey(posB)) v += 1;
    if (GetKey(negA) || GetKey(negB)) v -= 1;
    return v;
  };
  if (name == "Horizontal") return pair(Key::LeftArrow, Key::A, Key::RightArrow, Key::D);
  if (name == "Vertical") return pair(Key::DownArrow, Key::S, Key::UpArrow, Key::W);
  if (name == "Mouse ScrollWheel") return scroll_.y * kScrollWheelAxisPerNotch;
  // The insertion succeeds only for a name not met before, which limits the warning to once per
  // name even when the axis is read each frame.
  if (unknownAxes_.emplace(name).second) log_.Warning("unknown input axis '" + std::string(name) + "'");
  return 0;
}

void Input::BeginTouch(std::int64_t id, Vec2 position, double now) {
  Touch t;
  t.fingerId = id;
  t.position = t.startPosition = position;
  t.startTime = now;
  t.phase = TouchPhase::Began;
  touches_.push_back(t);
}

// Steps add up within a frame: moves from x 10 to 13 and then to 17 leave a delta of 7.
void Input::MoveTouch(Touch& t, Vec2 position) {
  // A touch's movement counts from the frame after it began.
  if (t.phase != TouchPhase::Began) t.deltaPosition = t.deltaPosition + (position - t.position);
  t.position = position;
}

// `changed` holds the controls that already changed in this phase, `waiting` those with an event
// put off. Once a control is waiting, its later events wait as well, which keeps them in order.
bool Input::Apply(Event& e, double now, Controls& waiting, Controls& changed) {
  const ControlId mouseTouch{kFingerSpace, kMouseFingerId};
  switch (e.kind) {
    case Kind::MouseMove: {
      mousePosition_ = e.position;
      // The mouse's touch follows unless its release is waiting for the next frame.
      Touch* t = Find(kMouseFingerId);
      if (t && t->phase != TouchPhase::Ended && !waiting.contains(mouseTouch)) MoveTouch(*t, e.position);
      return true;
    }
    case Kind::MouseButton:
    case Kind::Key: {
      bool button = e.kind == Kind::MouseButton;
      ControlId id{button ? kButtonSpace : kKeySpace, e.code};
      bool left = button && e.code == static_cast<int>(MouseButton::Left);
      Control& c = button ? buttons_[static_cast<std::size_t>(e.code)] : keys_[static_cast<std::size_t>(e.code)];
      if (!waiting.contains(id)) {
        if (e.down == c.held) return true;  // key repeat, or a release never pressed
        if (!changed.contains(id)) {
          c.held = e.down;
          (e.down ? c.down : c.up) = true;
          changed.insert(id);
          if (left && e.down) BeginTouch(kMouseFingerId, e.fromQueue ? mousePosition_ : e.position, now);
          if (left && !e.down)
            if (Touch* t = Find(kMouseFingerId)) {
              MoveTouch(*t, e.fromQueue ? mousePosition_ : e.position);
              t->phase = TouchPhase::Ended;
            }
          return true;
        }
      }
      // Where the pointer was when it happened, not where it is when it applies.
      if (e.fromQueue) e.position = mousePosition_;
      waiting.insert(id);
      if (left) waiting.insert(mouseTouch);
      return false;
    }
    case Kind::Wheel:
      scroll_ = scroll_ + e.position;
      return true;
    case Kind::Text:
      text_ += e.text;
      return true;
    case Kind::FingerDown:
    case Kind::FingerMove:
    case Kind::FingerUp: {
      if (e.finger == kMouseFingerId) return true;  // the mouse's own; fingers cannot claim it
      ControlId id{kFingerSpace, e.finger};
      // Moves wait too; otherwise a move made after a delayed lift or press would be applied to
      // the touch before it.
      if (waiting.contains(id)) return false;
      Touch* t = Find(e.finger);
      bool live = t && t->phase != TouchPhase::Ended;
      if (e.kind == Kind::FingerMove) {
        if (live) MoveTouch(*t, e.position);
        return true;
      }
      bool down = e.kind == Kind::FingerDown;
      if (down ? live : !live) return true;  // a repeated down, or the end of no touch
      if (changed.contains(id)) {
        waiting.insert(id);
        return false;
      }
      changed.insert(id);
      if (down) {
        BeginTouch(e.finger, e.position, now);
      } else {
        MoveTouch(*t, e.position);
        t->phase = TouchPhase::Ended;
      }
      return true;
    }
    case Kind::ReleaseAll:
      for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].held) {
          // Keeps the down edge of a press from this same phase, so such a control reads down and
          // up together, but not held.
          buttons_[i] = {false, buttons_[i].down, true};
          changed.insert({kButtonSpace, static_cast<std::int64_t>(i)});
        }
      for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].held) {
          keys_[i] = {false, keys_[i].down, true};
          changed.insert({kKeySpace, static_cast<std::int64_t>(i)});
        }
      for (Touch& t : touches_)
        if (t.phase != TouchPhase::Ended) {
          t.phase = TouchPhase::Ended;
          changed.insert({kFingerSpace, t.fingerId});
        }
      // Nothing is left to wait for, yet `changed` stays: a control released here and pressed
      // again in this phase still waits a frame.
      waiting.clear();
      return true;
  }
  return true;
}

void Input::Process(const FrameTime& time) {
  const double now = time.unscaledTime;
  for (Control& c : buttons_) c.down = c.up = false;
  for (Control& c : keys_) c.down = c.up = false;
  scroll_ = {};
  text_.clear();
  // Ended touches go before any event is applied, so a finger id that comes down again never has
  // two entries in the list.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : touches_) {
    t.deltaPosition = {};
    t.phase = TouchPhase::Stationary;
  }

  // What waited from the last frame goes first, in its order, then this frame's events.
  std::vector<Event> events = std::move(carried_);
  carried_.clear();
  events.insert(events.end(), std::make_move_iterator(queue_.begin()),
                std::make_move_iterator(queue_.end()));
  queue_.clear();
  // Carried events count as well, so a frame that only applies a delayed release still reports
  // events.
  eventsThisFrame_ = !events.empty();
  Controls waiting, changed;
  for (Event& e : events) {
    bool releaseAll = e.kind == Kind::ReleaseAll;
    if (!Apply(e, now, waiting, changed)) {
      e.fromQueue = false;
      carried_.push_back(std::move(e));
    }
    // Drops changes put off earlier in this phase. A delayed press would otherwise take hold next
    // frame, after the release meant to end it.
    if (releaseAll) carried_.clear();
  }

  for (Touch& t : touches_)
    if (t.phase == TouchPhase::Stationary && (t.deltaPosition.x != 0 || t.deltaPosition.y != 0))
      t.phase = TouchPhase::Moved;

  // Runs last, when each touch has its final position, delta and phase for the frame.
  gestures_->Process(touches_, now, *this);
}

}  // namespace Kelvarin::Engine
