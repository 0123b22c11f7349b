/*
 * Turns mouse, touch, keyboard and injected input into one queue of events and delivers them to
 * interface objects. Each update, the system that owns the input's over-interface test samples the
 * devices, and Process then drains the queue. Pointer events first move the pointer, which casts
 * into the canvases and updates hovering and dragging, and then press, release or scroll at that
 * place. Keys and text go to the selected object instead. State for each pointer lives in
 * pointers_ from its first event until Forget drops it, so a press, its drag and its release share
 * the same data.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

// The system enabled last takes this over. Disabling it leaves the handle empty rather than going
// back to an earlier one.
Handle<EventSystem> EventSystem::current_;

// A handler that throws is logged and still counts as having handled the event, so callers do not
// pass it on to someone else. Only a null target or a false result from the callback means
// unhandled.
bool ExecuteOn(Object* target, const std::function<bool(Object&)>& each) {
  if (!target) return false;
  try {
    return each(*target);
  } catch (const std::exception& ex) {
    target->GetEngine().GetLog().Error("interface event on '" + target->Name() + "' failed: " + ex.what());
  } catch (...) {
    target->GetEngine().GetLog().Error("interface event on '" + target->Name() + "' failed");
  }
  return true;
}

void EventSystem::OnEnable() {
  current_ = this;
  // Passing this as the owner lets OnDisable withdraw the test by the same key, and lets OnUpdate
  // tell which system may read the devices.
  GetEngine().GetInput().SetOverUiTest([this](Vec2 p) { return IsScreenPointOverUI(p); }, this);
  GetEngine().GetInput().SetTextFieldTest(
      [this] {
        const Object* selected = Selected();
        const InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
        // Being selected is not enough: the field must be in editing and its object active in the
        // hierarchy.
        return field && field->Editing() && selected->ActiveInHierarchy();
      },
      this);
}

void EventSystem::OnDisable() {
  if (current_.Get() == this) current_.Reset();
  GetEngine().GetInput().ClearOverUiTest(this);
  GetEngine().GetInput().ClearTextFieldTest(this);
}

void EventSystem::OnUpdate() {
  // A system that does not own the input still processes what was injected into it, but does not
  // sample the devices, so one click is not delivered twice.
  if (GetEngine().GetInput().OverUiTestOwner() == this) ReadInputState();
  Process();
}

// Injected input only joins the queue; handlers run when Process gets to it, in the order of the
// calls.
void EventSystem::InjectMove(Vec2 p, int id) { queue_.push_back({Queued::Move, id, p, {}, {}, {}, {}}); }
void EventSystem::InjectDown(Vec2 p, PointerButton b, int id) { queue_.push_back({Queued::Down, id, p, {}, b, {}, {}}); }
void EventSystem::InjectUp(Vec2 p, PointerButton b, int id) { queue_.push_back({Queued::Up, id, p, {}, b, {}, {}}); }
void EventSystem::InjectScroll(Vec2 p, Vec2 d, int id) { queue_.push_back({Queued::Scroll, id, p, d, {}, {}, {}}); }
void EventSystem::InjectKey(Key key) { queue_.push_back({Queued::KeyPress, 0, {}, {}, {}, key, {}}); }
void EventSystem::InjectText(std::string t) { queue_.push_back({Queued::Text, 0, {}, {}, {}, {}, std::move(t)}); }

namespace {

using EngineKey = Kelvarin::Engine::Key;

// Both Enter keys become Return, so handlers need to test for only one.
constexpr std::pair<EngineKey, Key> kKeys[] = {
    {EngineKey::Return, Key::Return},       {EngineKey::KeypadEnter, Key::Return},
    {EngineKey::Escape, Key::Escape},       {EngineKey::Backspace, Key::Backspace},
    {EngineKey::Delete, Key::Delete},       {EngineKey::Tab, Key::Tab},
    {EngineKey::LeftArrow, Key::Left},      {EngineKey::RightArrow, Key::Right},
    {EngineKey::UpArrow, Key::Up},          {EngineKey::DownArrow, Key::Down},
    {EngineKey::Home, Key::Home},           {EngineKey::End, Key::End},
};

constexpr std::pair<MouseButton, PointerButton> kButtons[] = {
    {MouseButton::Left, PointerButton::Left},
    {MouseButton::Right, PointerButton::Right},
    {MouseButton::Middle, PointerButton::Middle},
};

}  // namespace

// Pointer 0 belongs to the mouse, so fingers count from 1. If the fingers down hold 1 and 3, the
// next one gets 2, and a known finger keeps its id until it is lifted.
int EventSystem::FingerPointer(std::int64_t fingerId) {
  if (auto it = fingers_.find(fingerId); it != fingers_.end()) return it->second;
  // The lowest free id keeps ids small however many touches came and went.
  std::set<int> taken;
  for (const auto& [finger, pointer] : fingers_) taken.insert(pointer);
  int id = 1;
  while (taken.contains(id)) ++id;
  fingers_[fingerId] = id;
  return id;
}

void EventSystem::ReadInputState() {
  const Kelvarin::Engine::Input& in = GetEngine().GetInput();
  std::deque<Queued> frame;

  Vec2 mouse = in.MousePosition();
  bool clicked = false;
  for (auto [b, pb] : kButtons) clicked = clicked || in.GetMouseButtonDown(b) || in.GetMouseButtonUp(b);
  Vec2 wheel = in.MouseScrollDelta();
  bool scrolled = wheel.x != 0 || wheel.y != 0;
  // Until the mouse first moves, clicks or scrolls it produces no events, so a cursor position
  // nobody has touched does not hover over anything.
  if (!mouseKnown_ && (clicked || scrolled || mouse.x != lastMouse_.x || mouse.y != lastMouse_.y)) mouseKnown_ = true;
  lastMouse_ = mouse;
  if (mouseKnown_) {
    // Sampled every frame, not only when it moved: a panel that opens or slides under a
    // still pointer is entered all the same.
    frame.push_back({Queued::Move, 0, mouse, {}, {}, {}, {}});
    // Releases are queued before presses because Process ignores a press while one is held: a
    // button let go and pressed again within a frame would otherwise lose the new press.
    for (auto [b, pb] : kButtons)
      if (in.GetMouseButtonUp(b)) frame.push_back({Queued::Up, 0, mouse, {}, pb, {}, {}});
    for (auto [b, pb] : kButtons)
      if (in.GetMouseButtonDown(b)) frame.push_back({Queued::Down, 0, mouse, {}, pb, {}, {}});
    if (scrolled) frame.push_back({Queued::Scroll, 0, mouse, wheel, {}, {}, {}});
  }

  for (const Touch& t : in.Touches()) {
    // The mouse's own touch is pointer 0 already.
    if (t.fingerId == kMouseFingerId) continue;
    // A resting finger needs no event, since its pointer data keeps the last position.
    if (t.phase == TouchPhase::Stationary) continue;
    int id = FingerPointer(t.fingerId);
    frame.push_back({Queued::Move, id, t.position, {}, {}, {}, {}});
    if (t.phase == TouchPhase::Began) frame.push_back({Queued::Down, id, t.position, {}, {}, {}, {}});
    if (t.phase == TouchPhase::Ended) {
      // The release comes before the lift so that a click can still be delivered; the lift then
      // discards the pointer, and the id becomes free for another finger.
      frame.push_back({Queued::Up, id, t.position, {}, {}, {}, {}});
      frame.push_back({Queued::Lift, id, t.position, {}, {}, {}, {}});
      fingers_.erase(t.fingerId);
    }
  }
  // Fingers lifted while this event system was not reading (disabled, or another one
  // held the input) are let go without a click: nobody saw where they were released.
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    if (in.FindTouch(it->first)) {
      ++it;
      continue;
    }
    // Process handles a lift before it looks at positions, so none is given.
    frame.push_back({Queued::Lift, it->second, {}, {}, {}, {}, {}});
    it = fingers_.erase(it);
  }

  // Keys are queued ahead of the frame's text, so a Backspace acts before characters typed in the
  // same frame.
  for (auto [engineKey, key] : kKeys)
    if (in.GetKeyDownForFocused(engineKey)) frame.push_back({Queued::KeyPress, 0, {}, {}, {}, key, {}});
  if (!in.InputString().empty()) frame.push_back({Queued::Text, 0, {}, {}, {}, {}, in.InputString()});

  // The whole frame goes in front of input injected earlier, and keeps its own order.
  queue_.insert(queue_.begin(), std::make_move_iterator(frame.begin()), std::make_move_iterator(frame.end()));
}

// Ends a pointer without a click: a held press gets its pointer-up, a running drag its end, and
// hovered objects their exit. An unknown id does nothing.
void EventSystem::Forget(int id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  PointerEventData& e = it->second;
  if (e.pressed) {
    Execute<PointerUpHandler>(e.pointerPress.Get(), e, &PointerUpHandler::OnPointerUp);
    if (Object* drag = e.pointerDrag.Get(); drag && e.dragging)
      Execute<EndDragHandler>(drag, e, &EndDragHandler::OnEndDrag);
  }
  HoverTo(e, nullptr);
  e.pointerCurrentRaycast = {};
  // Clearing the raycast first makes this report that the pointer left the interface. It has to
  // precede the erase of overUI_, because it would create the entry again.
  UpdateOverUI(e);
  pointers_.erase(it);
  overUI_.erase(id);
}

// Creates the pointer's data on first use; later calls find the same entry, with its press and
// hover state intact.
PointerEventData& EventSystem::Data(int id) {
  PointerEventData& e = pointers_[id];
  e.eventSystem = this;
  e.pointerId = id;
  return e;
}

const PointerEventData* EventSystem::Pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second;
}

bool EventSystem::IsPointerOverUI(int id) const {
  auto it = overUI_.find(id);
  return it != overUI_.end() && it->second;
}

void EventSystem::Process() {
  // A handler that injects input has it handled after what is being handled now.
  if (processing_) return;
  processing_ = true;
  while (!queue_.empty()) {
    // Taken off the queue before it is handled, because handlers may add to the queue while this
    // loop runs.
    Queued in = std::move(queue_.front());
    queue_.pop_front();
    // Keys and text are split off before Data is called, so typing does not bring a mouse pointer
    // into being.
    if (in.kind == Queued::KeyPress || in.kind == Queued::Text) {
      Keyed(in);
      continue;
    }
    if (in.kind == Queued::Lift) {
      Forget(in.pointerId);
      continue;
    }
    PointerEventData& e = Data(in.pointerId);
    // While a button is held, events report it, and only its own release ends the press.
    if (!e.pressed) e.button = in.button;
    // A press or release elsewhere than the last sample moves the pointer there first.
    Moved(e, in.position);
    if (in.kind == Queued::Down && !e.pressed) Pressed(e);
    // With Left held, a Right press is ignored and its release does not match e.button, so the
    // Left press carries on.
    if (in.kind == Queued::Up && e.pressed && e.button == in.button) Released(e);
    if (in.kind == Queued::Scroll) Scrolled(e, in.delta);
  }
  processing_ = false;
}

// Results follow the order of Canvas::All, and within a canvas run from the last graphic to the
// first. Moved takes the front entry as the target, so this order decides who gets the pointer.
std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screen) const {
  std::vector<RaycastResult> out;
  for (Canvas* canvas : Canvas::All(GetEngine())) {
    if (!canvas->ReceivesPointer()) continue;
    Vec2 p;
    if (!canvas->ScreenToCanvas(screen, nullptr, p)) continue;
    const std::vector<Graphic*>& graphics = canvas->Graphics();
    // Tests and then decrements, which keeps the unsigned index from wrapping: three graphics are
    // visited as 2, 1, 0 and an empty list not at all.
    for (std::size_t i = graphics.size(); i-- > 0;) {
      Graphic* g = graphics[i];
      if (!canvas->Hits(i, p)) continue;
      out.push_back({ObjectHandle(&g->GetObject()), Handle<Canvas>(canvas), static_cast<int>(i), screen});
    }
  }
  return out;
}

void EventSystem::UpdateOverUI(PointerEventData& e) {
  bool over = e.pointerCurrentRaycast.Valid();
  // A new pointer's flag starts as false, so its first sample over nothing raises no notification.
  bool& flag = overUI_[e.pointerId];
  if (flag == over) return;
  flag = over;
  if (onPointerOverUIChanged) onPointerOverUIChanged(e.pointerId, over);
}

// Tells objects that the pointer came or went, comparing the old and new chains from target up to
// root. Going from Panel/A to Panel/B sends exit to A and enter to B, while Panel, being in both,
// hears nothing. Exits are sent before enters, innermost first in each.
void EventSystem::HoverTo(PointerEventData& e, Object* target) {
  std::vector<ObjectHandle> chain;
  for (Object* t = target; t; t = t->Parent()) chain.emplace_back(t);
  auto contains = [](const std::vector<ObjectHandle>& list, Object* o) {
    return std::any_of(list.begin(), list.end(), [o](const ObjectHandle& h) { return h.Get() == o; });
  };
  // The old chain is walked from its own handles, so ancestors of an entered object
  // that was destroyed still hear that the pointer left them.
  std::vector<ObjectHandle> old = std::move(e.hovered);
  e.hovered.clear();
  e.pointerEnter = target;
  for (const ObjectHandle& h : old)
    if (Object* o = h.Get(); o && !contains(chain, o)) Execute<PointerExitHandler>(o, e, &PointerExitHandler::OnPointerExit);
  // Handles are read again at each step, since an earlier handler may have destroyed an object
  // further along the chain.
  for (const ObjectHandle& h : chain)
    if (Object* o = h.Get(); o && !contains(old, o)) Execute<PointerEnterHandler>(o, e, &PointerEnterHandler::OnPointerEnter);
  e.hovered = std::move(chain);
}

void EventSystem::Moved(PointerEventData& e, Vec2 position) {
  e.delta = position - e.position;
  e.position = position;
  std::vector<RaycastResult> hits = RaycastAll(position);
  e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  Object* over = e.pointerCurrentRaycast.object.Get();
  // The second test catches an entered object destroyed with nothing now underneath: both pointers
  // are null, yet the hovered list is not empty and its survivors are still owed an exit.
  if (over != e.pointerEnter.Get() || e.hovered.empty() != (over == nullptr)) HoverTo(e, over);
  UpdateOverUI(e);

  Object* drag = e.pointerDrag.Get();
  // Presses and releases move the pointer to where they happen; where it already was,
  // that is no movement and no drag step.
  bool moving = e.delta.x != 0 || e.delta.y != 0;
  if (!e.pressed || !drag || !moving) return;
  if (!e.dragging) {
    Vec2 d = e.position - e.pressPosition;
    // Squares are compared to spare a root. With a threshold of 10, a move of (6, 8) gives 100,
    // which is not below 100, so the drag begins; it is measured from the press, not from the last
    // sample.
    if (d.x * d.x + d.y * d.y < dragThreshold * dragThreshold) return;
    Execute<BeginDragHandler>(drag, e, &BeginDragHandler::OnBeginDrag);
    e.dragging = true;
  }
  // Once a drag runs, a press taken by another object no longer clicks.
  if (Object* press = e.pointerPress.Get(); press && press != drag) {
    // For a button inside a scrolling view, the button gets its pointer-up and the view keeps the
    // drag. When one object takes both, its press stays and it can still click on release.
    Execute<PointerUpHandler>(press, e, &PointerUpHandler::OnPointerUp);
    e.eligibleForClick = false;
    e.pointerPress.Reset();
    e.rawPointerPress.Reset();
  }
  // The handle is read again because the handlers just called may have destroyed the dragged
  // object.
  if (Object* d = e.pointerDrag.Get()) Execute<DragHandler>(d, e, &DragHandler::OnDrag);
}

void EventSystem::Pressed(PointerEventData& e) {
  e.pressed = true;
  e.eligibleForClick = true;
  e.dragging = false;
  // Zeroed so that handlers of the press do not take the jump to the press point for movement.
  e.delta = {};
  e.pressPosition = e.position;
  e.pointerPressRaycast = e.pointerCurrentRaycast;
  Canvas* canvas = e.pointerCurrentRaycast.canvas.Get();
  e.pressEventCamera = canvas ? canvas->EventCamera() : nullptr;
  Object* hit = e.pointerCurrentRaycast.object.Get();

  // A press away from the selected object deselects it. This happens before the pointer-down
  // handlers, so one that selects its own object is not undone.
  if (FindHandler<SelectHandler>(hit) != Selected()) SetSelected(nullptr);

  Object* press = ExecuteHierarchy<PointerDownHandler>(hit, e, &PointerDownHandler::OnPointerDown);
  // An object that handles clicks but not pointer-down still becomes the press, as Released needs
  // it to deliver the click.
  if (!press) press = FindHandler<PointerClickHandler>(hit);
  double now = GetEngine().Time().unscaledTime;
  // Time runs from press to press on the same object: with a multiClickTime of 0.3, presses at
  // 1.0, 1.2 and 1.6 count 1, 2 and 1. Unscaled time keeps this independent of the game's time
  // scale.
  if (press && press == e.lastPress.Get() && now - e.clickTime < multiClickTime)
    ++e.clickCount;
  else
    e.clickCount = 1;
  e.clickTime = now;
  e.pointerPress = press;
  e.rawPointerPress = hit;
  // The drag target is looked up separately from the press, so the two may be different objects.
  // It hears of a possible drag now, before any movement.
  e.pointerDrag = FindHandler<DragHandler>(hit);
  if (Object* drag = e.pointerDrag.Get())
    Execute<InitializePotentialDragHandler>(drag, e, &InitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::Released(PointerEventData& e) {
  Object* press = e.pointerPress.Get();
  Execute<PointerUpHandler>(press, e, &PointerUpHandler::OnPointerUp);
  Object* clickHandler = FindHandler<PointerClickHandler>(e.pointerCurrentRaycast.object.Get());
  // A click needs the pointer to lead to the same click handler as at the press; sliding off
  // before letting go cancels it. Pointer-up is sent either way.
  if (press && press == clickHandler && e.eligibleForClick)
    Execute<PointerClickHandler>(press, e, &PointerClickHandler::OnPointerClick);
  if (Object* drag = e.pointerDrag.Get(); drag && e.dragging)
    Execute<EndDragHandler>(drag, e, &EndDragHandler::OnEndDrag);
  // Cleared only after the handlers have run, so that they still see the press and drag they are
  // being told about.
  e.pressed = false;
  e.eligibleForClick = false;
  e.dragging = false;
  // Null when a drag took the press away, so the next press starts counting from 1 again.
  e.lastPress = press;
  e.pointerPress.Reset();
  e.rawPointerPress.Reset();
  e.pointerDrag.Reset();
}

void EventSystem::Scrolled(PointerEventData& e, Vec2 delta) {
  e.scrollDelta = delta;
  ExecuteHierarchy<ScrollHandler>(e.pointerCurrentRaycast.object.Get(), e, &ScrollHandler::OnScroll);
  // The amount is valid only during the scroll call, so later events of this pointer do not carry
  // a stale one.
  e.scrollDelta = {};
}

// Text goes to the selected object or is dropped. A key passes through stages: the key handler,
// then submit for Return or cancel for Escape, and last the unhandled-key event; whoever takes it
// ends the chain.
void EventSystem::Keyed(const Queued& in) {
  Object* target = Selected();
  KeyEventData k;
  k.eventSystem = this;
  k.key = in.key;
  k.text = in.text;
  if (in.kind == Queued::Text) {
    if (target) Execute<TextInputHandler>(target, k, &TextInputHandler::OnTextInput);
    return;
  }
  if (target) {
    Execute<KeyHandler>(target, k, &KeyHandler::OnKey);
    if (k.used) return;
    BaseEventData b;
    b.eventSystem = this;
    if (in.key == Key::Return && Execute<SubmitHandler>(target, b, &SubmitHandler::OnSubmit)) return;
    if (in.key == Key::Escape && Execute<CancelHandler>(target, b, &CancelHandler::OnCancel)) return;
  }
  // Counts only the keys that no earlier stage took.
  ++keyPresses_;
  onUnhandledKey.Invoke(in.key);
}

void EventSystem::SetSelected(Object* object) {
  Object* old = Selected();
  if (old == object) return;
  // Stored before the handlers run, so a deselect handler that asks for the selection sees the new
  // one.
  selected_ = object;
  BaseEventData b;
  b.eventSystem = this;
  if (old) Execute<DeselectHandler>(old, b, &DeselectHandler::OnDeselect);
  // A deselect handler may itself have selected something else; the object is told it is selected
  // only if that still holds.
  if (object && selected_.Get() == object) Execute<SelectHandler>(object, b, &SelectHandler::OnSelect);
}

}  // namespace Kelvarin::Engine::Ui
