#pragma once

// Pointer and keyboard events of the interface and the handler kinds that receive
// them. A component handles a kind by deriving from its handler; an event goes to the
// nearest object, from the one under the pointer up through its ancestors, with an
// active and enabled component of that kind (enter and exit go to every object that
// the pointer entered or left).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Kelvarin::Engine {
class Camera;
}

namespace Kelvarin::Engine::Ui {

class Canvas;
class EventSystem;

// Listeners by id; invoking calls the listeners there were when it began, so one may
// add or remove listeners (itself too) while it runs. A listener added with an owner
// (the panel or component it belongs to) ends with it: once the owner is destroyed the
// listener is dropped uncalled, so a closed panel's code is never reached.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  int AddListener(Listener l) { return Add(std::move(l), nullptr); }
  int AddListener(const Tracked& owner, Listener l) { return Add(std::move(l), owner.LifeToken()); }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (const Entry& e : listeners_) n += e.Live() ? 1 : 0;
    return n;
  }
  void Invoke(Args... args) {
    std::erase_if(listeners_, [](const Entry& e) { return !e.Live(); });
    auto copy = listeners_;
    for (const Entry& e : copy) {
      // An earlier listener may have destroyed this one's owner.
      if (!e.Live()) continue;
      if (e.listener) e.listener(args...);
    }
  }

 private:
  struct Entry {
    int id;
    Listener listener;
    std::shared_ptr<const LifeFlag> owner;  // null: unowned
    bool Live() const { return !owner || owner->alive; }
  };
  int Add(Listener l, std::shared_ptr<const LifeFlag> owner) {
    listeners_.push_back({++nextId_, std::move(l), std::move(owner)});
    return nextId_;
  }
  std::vector<Entry> listeners_;
  int nextId_ = 0;
};

enum class PointerButton { Left, Right, Middle };

struct RaycastResult {
  ObjectHandle object;
  Handle<Canvas> canvas;
  int depth = 0;  // draw order within the canvas: higher covers lower
  Vec2 screenPosition;
  bool Valid() const { return static_cast<bool>(object); }
};

struct BaseEventData {
  EventSystem* eventSystem = nullptr;
  bool used = false;
  void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
  int pointerId = 0;
  PointerButton button = PointerButton::Left;
  Vec2 position, delta, pressPosition, scrollDelta;
  RaycastResult pointerCurrentRaycast, pointerPressRaycast;
  ObjectHandle pointerEnter;     // the object the pointer is over
  ObjectHandle pointerPress;     // the object that took the press
  ObjectHandle rawPointerPress;  // the object hit by the press, handler or not
  ObjectHandle pointerDrag;      // the object that takes the drag
  ObjectHandle lastPress;
  std::vector<ObjectHandle> hovered;  // the entered object and its ancestors
  bool eligibleForClick = false;
  bool dragging = false;
  bool pressed = false;
  int clickCount = 0;
  double clickTime = -1;
  // The camera of the world canvas pressed (nullptr for a screen canvas).
  const Camera* pressEventCamera = nullptr;
};

enum class Key { Unknown, Return, Escape, Backspace, Delete, Tab, Left, Right, Up, Down, Home, End };

struct KeyEventData : BaseEventData {
  Key key = Key::Unknown;
  std::string text;  // typed text, UTF-8, for text input events
};

struct PointerEnterHandler {
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct PointerExitHandler {
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct PointerDownHandler {
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct PointerUpHandler {
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct PointerClickHandler {
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct InitializePotentialDragHandler {
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct BeginDragHandler {
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct DragHandler {
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct EndDragHandler {
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct ScrollHandler {
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
struct SelectHandler {
  virtual ~SelectHandler() = default;
  virtual void OnSelect(BaseEventData& e) = 0;
};
struct DeselectHandler {
  virtual ~DeselectHandler() = default;
  virtual void OnDeselect(BaseEventData& e) = 0;
};
struct SubmitHandler {
  virtual ~SubmitHandler() = default;
  virtual void OnSubmit(BaseEventData& e) = 0;
};
struct CancelHandler {
  virtual ~CancelHandler() = default;
  virtual void OnCancel(BaseEventData& e) = 0;
};
struct KeyHandler {
  virtual ~KeyHandler() = default;
  virtual void OnKey(KeyEventData& e) = 0;
};
struct TextInputHandler {
  virtual ~TextInputHandler() = default;
  virtual void OnTextInput(KeyEventData& e) = 0;
};

// The object's active and enabled components of handler kind H, in component order.
template <class H>
std::vector<H*> HandlersOn(const Object& o) {
  std::vector<H*> out;
  if (!o.ActiveInHierarchy()) return out;
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    Component* c = o.ComponentAt(i);
    if (!c->Enabled() || c->DestroyPending()) continue;
    if (auto* h = dynamic_cast<H*>(c)) out.push_back(h);
  }
  return out;
}

// `start` or its nearest ancestor that handles H; nullptr when none does.
template <class H>
Object* FindHandler(Object* start) {
  for (Object* o = start; o; o = o->Parent())
    if (!HandlersOn<H>(*o).empty()) return o;
  return nullptr;
}

// Runs `each` on `target`; an exception escaping it is logged with the object (the
// event goes no further there) instead of ending the processing of all input.
bool ExecuteOn(Object* target, const std::function<bool(Object&)>& each);

template <class H, class Event>
bool Execute(Object* target, Event& e, void (H::*method)(Event&)) {
  if (!target) return false;
  return ExecuteOn(target, [&](Object& o) {
    // Handlers are collected first: one may add or remove components.
    std::vector<H*> handlers = HandlersOn<H>(o);
    for (H* h : handlers) (h->*method)(e);
    return !handlers.empty();
  });
}

// Sends to the nearest handler of kind H from `start` upwards; returns the object
// that took it, or nullptr.
template <class H, class Event>
Object* ExecuteHierarchy(Object* start, Event& e, void (H::*method)(Event&)) {
  Object* target = FindHandler<H>(start);
  if (target) Execute<H>(target, e, method);
  return target;
}

}  // namespace Kelvarin::Engine::Ui
