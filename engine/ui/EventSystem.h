#pragma once

// Routes pointer and keyboard input to the interface. Each frame, in its update, the
// event system reads the engine's input state: the mouse is pointer 0 (its position,
// buttons and wheel), each real finger a pointer of its own from 1 up for as long as it
// touches, then the keys and the typed text for the focused object. Inject* queue
// samples of their own (tests that drive the routing without the input state's
// one-change-per-frame pacing); they are handled after the frame's input, in the order
// they came. Each pointer sample is cast over every canvas that takes pointers, screen
// canvases first, then world ones, higher sorting orders first and, within a canvas,
// the graphic drawn last first.
//
// A press goes to the nearest handler of presses above the hit (else of clicks); the
// nearest drag handler is told a drag may follow. Moving beyond the drag threshold
// begins the drag on it (the press then no longer clicks when another object took
// it); the release of the button that pressed goes to the pressed object, clicks it
// when the pointer is still over it, and ends the drag. Other buttons are ignored while
// one is held. Scrolls go to the nearest scroll handler.
//
// Whether a pointer is over the interface is kept per pointer after each sample. While
// enabled, the event system is also the input state's over-interface test, so gestures
// know that a touch began over a panel (a tap over a panel is not a tap on the map);
// only the event system holding that test reads the input state, so two never both
// handle one click.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Events.h"

namespace Kelvarin::Engine::Ui {

class EventSystem : public Component {
 public:
  // Pixels a pressed pointer moves before a drag begins.
  float dragThreshold = 10;
  // Presses closer than this (seconds, unscaled) on one object count as one more click.
  double multiClickTime = 0.3;

  // The event system of the current scene, or nullptr.
  static EventSystem* Current() { return current_.Get(); }

  // ---- injection: queued, handled in this component's update after the input state ----
  void InjectMove(Vec2 position, int pointerId = 0);
  void InjectDown(Vec2 position, PointerButton button = PointerButton::Left, int pointerId = 0);
  void InjectUp(Vec2 position, PointerButton button = PointerButton::Left, int pointerId = 0);
  void InjectScroll(Vec2 position, Vec2 delta, int pointerId = 0);
  void InjectKey(Key key);
  void InjectText(std::string utf8);
  // Handles everything injected so far, now (the input state is read in the update only,
  // once a frame).
  void Process();

  // ---- queries ----
  // Every graphic under the screen point, topmost first.
  std::vector<RaycastResult> RaycastAll(Vec2 screen) const;
  // Whether the pointer was over the interface at its last sample.
  bool IsPointerOverUI(int pointerId = 0) const;
  // Whether anything of the interface is under the screen point now.
  bool IsScreenPointOverUI(Vec2 screen) const { return !RaycastAll(screen).empty(); }
  // Called with (pointer, over) each time a pointer's over-interface flag changes.
  std::function<void(int, bool)> onPointerOverUIChanged;
  const PointerEventData* Pointer(int pointerId) const;

  // ---- keyboard focus ----
  // Keys that the focused object did not use (or that came with nothing focused): a
  // screen stack's back and focus moves.
  UiEvent<Key> onUnhandledKey;
  // How many keys were handed to onUnhandledKey so far: its listeners tell by it whether
  // one of them already took the key under way.
  std::uint64_t KeyPresses() const { return keyPresses_; }
  Object* Selected() const { return selected_.Get(); }
  // Deselects the old object and selects the new one (nullptr: none).
  void SetSelected(Object* object);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  struct Queued {
    enum Kind { Move, Down, Up, Scroll, KeyPress, Text, Lift } kind;
    int pointerId = 0;
    Vec2 position, delta;
    PointerButton button = PointerButton::Left;
    Key key = Key::Unknown;
    std::string text;
  };
  PointerEventData& Data(int pointerId);
  void Moved(PointerEventData& e, Vec2 position);
  void Pressed(PointerEventData& e);
  void Released(PointerEventData& e);
  void Scrolled(PointerEventData& e, Vec2 delta);
  void HoverTo(PointerEventData& e, Object* target);
  void Keyed(const Queued& in);
  // Queues this frame's samples from the engine's input state ahead of injected ones.
  void ReadInputState();
  int FingerPointer(std::int64_t fingerId);
  // A lifted finger leaves what it entered and is forgotten.
  void Forget(int pointerId);
  void UpdateOverUI(PointerEventData& e);

  static Handle<EventSystem> current_;
  std::deque<Queued> queue_;
  std::map<std::int64_t, int> fingers_;  // finger id -> pointer id
  // The mouse counts once it has moved or clicked: before that its position is a
  // default, not a place the user points at (a touch screen never moves it).
  bool mouseKnown_ = false;
  Vec2 lastMouse_;
  std::map<int, PointerEventData> pointers_;
  std::map<int, bool> overUI_;
  ObjectHandle selected_;
  bool processing_ = false;
  std::uint64_t keyPresses_ = 0;
};

}  // namespace Kelvarin::Engine::Ui
