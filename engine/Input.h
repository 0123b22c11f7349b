#pragma once

// The frame's input: mouse, keys, the named axes, typed text and touches, read the same
// way whether a window, an off-screen surface or a test delivered the events.
//
// Events are delivered at any time between frames (tests) or from Backend::PollInput
// (windows), and take effect in the frame's input phase, in the order delivered. From
// then until the next input phase the state holds still, so every component of a frame
// reads the same input. Screen positions are pixels with the origin at the bottom left,
// like the camera's screen points.
//
// Each key, button and finger changes at most once per frame, so a press is always seen
// held for at least one frame and a release for one: a change that arrives in the same
// input phase as an earlier change of that control (a quick click between two slow
// frames, or a test delivering both at once) waits for the next frame, and with it every
// later event of that control.
//
// The left mouse button drives one touch (finger kMouseFingerId) on the desktop, so code
// written for fingers works with a mouse; real fingers add touches of their own.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {

class Gestures;
class Log;
struct FrameTime;

enum class MouseButton : int { Left = 0, Right = 1, Middle = 2 };
inline constexpr int kMouseButtonCount = 3;

// Keys by what they mean, not by the platform's codes (backends translate).
enum class Key : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  KeypadEnter,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

// The finger id of the touch that the left mouse button drives.
inline constexpr std::int64_t kMouseFingerId = -1;

struct Touch {
  std::int64_t fingerId = 0;
  Vec2 position;       // this frame
  Vec2 deltaPosition;  // since the previous frame (0 in the frame it began)
  Vec2 startPosition;
  double startTime = 0;  // unscaled engine time of the frame it began
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  explicit Input(Log& log);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // ---- delivering events (backends from PollInput, tests between frames) ----
  void MouseMoved(Vec2 position);
  void MouseButtonChanged(MouseButton button, bool down);
  // Wheel notches: y positive away from the user, x positive to the right.
  void MouseWheel(Vec2 notches);
  void KeyChanged(Key key, bool down);
  // UTF-8 as the platform's text input composed it.
  void TextEntered(std::string_view utf8);
  void FingerDown(std::int64_t fingerId, Vec2 position);
  void FingerMoved(std::int64_t fingerId, Vec2 position);
  void FingerUp(std::int64_t fingerId, Vec2 position);
  // Lets go of every key, button and finger (the window lost the focus, so their
  // releases will never come).
  void ReleaseAll();

  // ---- reading the frame's state ----
  Vec2 MousePosition() const { return mousePosition_; }
  bool GetMouseButton(MouseButton b) const { return buttons_[Index(b)].held; }
  bool GetMouseButtonDown(MouseButton b) const { return buttons_[Index(b)].down; }
  bool GetMouseButtonUp(MouseButton b) const { return buttons_[Index(b)].up; }
  // Wheel notches turned this frame.
  Vec2 MouseScrollDelta() const { return scroll_; }

  // A key that a text field being edited takes (TakenByTextField) reads as not pressed
  // while one is: typing a name must not also pan the map or fire a shortcut.
  bool GetKey(Key k) const { return keys_[Index(k)].held && !Taken(k); }
  bool GetKeyDown(Key k) const { return keys_[Index(k)].down && !Taken(k); }
  bool GetKeyUp(Key k) const { return keys_[Index(k)].up && !Taken(k); }
  // The press as delivered, taken or not: what the interface hands to the focused field.
  bool GetKeyDownForFocused(Key k) const { return keys_[Index(k)].down; }

  // "Horizontal": -1 (left arrow or A), 0 or 1 (right arrow or D); "Vertical" likewise
  // with the up and down arrows, W and S; "Mouse ScrollWheel": this frame's vertical
  // wheel notches times kScrollWheelAxisPerNotch. Any other name reads 0 (logged once).
  float GetAxis(std::string_view name) const;
  // One notch moves "Mouse ScrollWheel" by a tenth, so ten notches sweep a 0..1 zoom.
  static constexpr float kScrollWheelAxisPerNotch = 0.1f;

  // Whether any event (a move, a press, a release, text, a wheel) came in this frame's
  // input phase: what it changes may show, so such a frame is drawn.
  bool EventsThisFrame() const { return eventsThisFrame_; }
  // Text typed this frame.
  const std::string& InputString() const { return text_; }

  // Touches of this frame in the order they began; those that ended this frame are
  // still listed (phase Ended) and are gone the next frame.
  std::span<const Touch> Touches() const { return touches_; }
  std::size_t TouchCount() const { return touches_.size(); }
  const Touch* FindTouch(std::int64_t fingerId) const;

  // ---- the interface's pointer test ----
  // The UI toolkit installs the test of whether a screen point lies over an interface
  // element; without one, nothing is over the interface. A test with an owner lapses
  // when the owner is destroyed, so it never reaches into a dead event system.
  void SetOverUiTest(std::function<bool(Vec2)> test, const Tracked* owner = nullptr);
  // Removes the test if `owner` installed it; a test installed since by another stays.
  void ClearOverUiTest(const Tracked* owner);
  // Who installed the live test (nullptr: nobody, or a test without an owner).
  const Tracked* OverUiTestOwner() const;
  bool HasOverUiTest() const;
  bool IsOverUi(Vec2 screen) const { return HasOverUiTest() && overUi_(screen); }

  // ---- the keys a focused text field takes ----
  // The UI toolkit installs the test of whether a text field is being edited; with it
  // true, the keys the field uses (TakenByTextField) reach no other reader. A test with an
  // owner lapses when the owner is destroyed.
  void SetTextFieldTest(std::function<bool()> test, const Tracked* owner = nullptr);
  void ClearTextFieldTest(const Tracked* owner);
  bool TextFieldEditing() const;
  // Letters, digits, space, the caret keys Left, Right, Home and End, Backspace, Delete
  // and Return; not Escape, Tab, Up or Down, which stay the screen's.
  static bool TakenByTextField(Key k);

  Gestures& GetGestures() { return *gestures_; }
  const Gestures& GetGestures() const { return *gestures_; }

  // The input phase: applies the delivered events, then recognises gestures. Called by
  // the engine once per frame, after the backend's PollInput.
  void Process(const FrameTime& time);

 private:
  enum class Kind { MouseMove, MouseButton, Wheel, Key, Text, FingerDown, FingerMove, FingerUp,
                    ReleaseAll };
  struct Event {
    Kind kind = Kind::MouseMove;
    int code = 0;  // button, key
    std::int64_t finger = 0;
    bool down = false;
    Vec2 position;
    std::string text;
    bool fromQueue = true;  // false once carried over: `position` then holds where it happened
  };
  static Event MakeEvent(Kind kind, int code, std::int64_t finger, bool down, Vec2 position,
                         std::string text = {});
  struct Control {
    bool held = false, down = false, up = false;
  };
  // A control (key, button or finger) for the release-waits rule.
  struct ControlId {
    int space;  // 0 key, 1 button, 2 finger
    std::int64_t code;
    auto operator<=>(const ControlId&) const = default;
  };

  static std::size_t Index(MouseButton b) {
    auto i = static_cast<std::size_t>(b);
    return i < kMouseButtonCount ? i : 0;
  }
  bool Taken(Key k) const { return TakenByTextField(k) && TextFieldEditing(); }
  static std::size_t Index(Key k) {
    auto i = static_cast<std::size_t>(k);
    return i < static_cast<std::size_t>(Key::Count) ? i : 0;
  }

  using Controls = std::set<ControlId>;
  // Applies one event; false when it must wait for the next frame.
  bool Apply(Event& e, double now, Controls& waiting, Controls& changed);
  void BeginTouch(std::int64_t id, Vec2 position, double now);
  void MoveTouch(Touch& t, Vec2 position);
  Touch* Find(std::int64_t id);

  Log& log_;
  std::unique_ptr<Gestures> gestures_;
  std::deque<Event> queue_;
  std::vector<Event> carried_;  // waiting for the next frame

  Vec2 mousePosition_;
  bool eventsThisFrame_ = false;
  std::array<Control, kMouseButtonCount> buttons_{};
  std::array<Control, static_cast<std::size_t>(Key::Count)> keys_{};
  Vec2 scroll_;
  std::string text_;
  std::vector<Touch> touches_;
  std::function<bool(Vec2)> overUi_;
  const Tracked* overUiOwner_ = nullptr;
  std::shared_ptr<const LifeFlag> overUiOwnerLife_;
  std::function<bool()> textField_;
  const Tracked* textFieldOwner_ = nullptr;
  std::shared_ptr<const LifeFlag> textFieldOwnerLife_;
  mutable std::set<std::string, std::less<>> unknownAxes_;
};

}  // namespace Kelvarin::Engine
