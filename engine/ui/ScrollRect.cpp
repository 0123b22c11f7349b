/*
 * Scrolls a content rectangle inside a view by drag, wheel, scrollbar or code. Input handlers and
 * setters move the content at once; OnLateUpdate then runs spring and inertia, samples the drag
 * speed, updates the bars and raises the change event. Offsets and normalized positions come from
 * the cached viewBounds_ and contentBounds_, so UpdateBounds must run after a move and before
 * either is worked out. EvaluateRoute can hand a gesture to an enclosing handler, which then gets
 * it in this view's place.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

namespace {

// A critically damped spring towards `target`; `speed` is its running speed.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // A smooth time of zero, which SetElasticity allows, would divide by zero on the next line.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  // Close to e^-x for small steps: smoothTime 0.1 and dt 0.02 give x = 0.4 and a factor of about
  // 0.67.
  float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // No overshoot past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

// Overshoot to show for a pull of `over` past the edge: it keeps the sign and grows ever slower,
// staying below viewSize. With a view of 200, 100 gives (1 - 1 / 1.275) * 200, about 43.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

}  // namespace

void ScrollRect::SetContent(Handle<RectTransform> content) {
  content_ = std::move(content);
  barsStale_ = true;  // the scrollbars follow at the next frame
}

void ScrollRect::SetViewport(Handle<RectTransform> viewport) {
  viewport_ = std::move(viewport);
  barsStale_ = true;
}

void ScrollRect::SetElasticity(float seconds) {
  if (std::isfinite(seconds)) elasticity_ = std::max(0.0f, seconds);
}

void ScrollRect::SetInertia(bool on) {
  inertia_ = on;
  if (!on) velocity_ = {};
}

void ScrollRect::SetDecelerationRate(float rate) {
  if (std::isfinite(rate)) decelerationRate_ = std::clamp(rate, 0.0f, 1.0f);
}

void ScrollRect::SetScrollSensitivity(float s) {
  if (std::isfinite(s)) scrollSensitivity_ = s;
}

// The id in `listener` belongs to the old bar, so it is removed before the handle is replaced; it
// is 0 while there is no bar.
void ScrollRect::SetScrollbar(int axis, Handle<Scrollbar> bar) {
  Bar& b = scrollbars_[axis & 1];
  if (Scrollbar* old = b.bar.Get()) old->onValueChanged.RemoveListener(b.listener);
  b.bar = std::move(bar);
  b.listener = 0;
  if (Scrollbar* now = b.bar.Get())
    b.listener = now->onValueChanged.AddListener(*this, [this, axis](float v) { SetNormalizedPosition(axis & 1, v); });
  barsStale_ = true;
}

void ScrollRect::SetScrollbarVisibility(int axis, ScrollbarVisibility v) {
  scrollbars_[axis & 1].visibility = v;
  barsStale_ = true;
}

void ScrollRect::SetScrollbarSpacing(int axis, float gap) {
  if (!std::isfinite(gap)) return;
  scrollbars_[axis & 1].spacing = std::max(0.0f, gap);
  barsStale_ = true;
}

// Measures against this object's own rectangle, not the viewport's current one, so the result does
// not depend on the layout it replaces.
void ScrollRect::ExpandViewport() {
  RectTransform* view = viewport_.Get();
  RectTransform* c = content_.Get();
  if (!view || !c || view->GetObject().Parent() != &GetObject()) return;
  bool expands = false;
  for (const Bar& b : scrollbars_)
    expands = expands || (b.bar && b.visibility == ScrollbarVisibility::AutoHideAndExpandViewport);
  if (!expands) return;
  // Which bars show follows from the whole view, less the other bar where it shows.
  Vec2 whole = RequireRect(GetObject()).Size(), content = c->Size();
  auto thickness = [&](int axis) {
    const Bar& b = scrollbars_[axis];
    Scrollbar* bar = b.bar.Get();
    if (!bar || b.visibility != ScrollbarVisibility::AutoHideAndExpandViewport) return 0.0f;
    // A horizontal bar takes height, a vertical one width.
    return Axis(RequireRect(bar->GetObject()).Size(), 1 - axis) + b.spacing;
  };
  bool need[2] = {false, false};
  need[1] = vertical_ && content.y > whole.y + 0.01f;
  need[0] = horizontal_ && content.x > whole.x - (need[1] ? thickness(1) : 0) + 0.01f;
  // Asked again because the horizontal bar takes height. In 200 x 200 with bars 20 thick, content
  // of 210 x 190 needs no vertical bar at first, then a horizontal one, and 190 > 180 then calls
  // for both.
  need[1] = vertical_ && content.y > whole.y - (need[0] ? thickness(0) : 0) + 0.01f;
  view->SetAnchors({0, 0}, {1, 1});
  view->SetAnchoredPosition({0, 0});
  view->SetSizeDelta({need[1] ? -thickness(1) : 0, need[0] ? -thickness(0) : 0});
  UpdateBounds();
}

// `offset` is the overshoot, which shortens the handle: a view of 200 and content of 800 give a
// size of 0.25, but 160 / 800 = 0.2 when 40 past the end.
void ScrollRect::UpdateScrollbars(Vec2 offset) {
  ExpandViewport();
  for (int axis = 0; axis < 2; ++axis) {
    Scrollbar* bar = scrollbars_[axis].bar.Get();
    if (!bar) continue;
    if (scrollbars_[axis].visibility != ScrollbarVisibility::Permanent)
      bar->GetObject().SetActive(ScrollingNeeded(axis));
    float content = Axis(contentBounds_.Size(), axis), view = Axis(viewBounds_.Size(), axis);
    bar->SetSize(content > 0 ? std::clamp((view - std::abs(Axis(offset, axis))) / content, 0.0f, 1.0f) : 1.0f);
    // Notifying would run the listener from SetScrollbar, which would push an elastic overshoot
    // back to its edge and stop the axis.
    bar->SetValueWithoutNotify(NormalizedPosition(axis));
  }
}

bool ScrollRect::Active() const { return ActiveAndEnabled() && content_.Get(); }

RectTransform& ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport_.Get()) return *v;
  return RequireRect(GetObject());
}

void ScrollRect::OnEnable() { FindParentHandlers(); }

void ScrollRect::OnDisable() {
  velocity_ = {};
  dragging_ = false;
  routeToParent_ = false;
}

// Starts at the parent so the view does not find itself. Each kind is looked up alone, so the
// handles may name different objects.
void ScrollRect::FindParentHandlers() {
  Object* parent = GetObject().Parent();
  parentPotentialDrag_ = FindHandler<InitializePotentialDragHandler>(parent);
  parentBeginDrag_ = FindHandler<BeginDragHandler>(parent);
  parentDrag_ = FindHandler<DragHandler>(parent);
  parentEndDrag_ = FindHandler<EndDragHandler>(parent);
  parentScroll_ = FindHandler<ScrollHandler>(parent);
}

// With content set, its bounds come out at least as large as the view on both axes;
// CalculateOffset and the normalized position rely on that.
void ScrollRect::UpdateBounds() {
  viewBounds_ = ViewRect().GetRect();
  RectTransform* c = content_.Get();
  if (!c) {
    contentBounds_ = {};
    return;
  }
  Rect b = c->GetRect();
  // Content smaller than the view counts as the view's size, placed by its pivot.
  Vec2 pivot = c->Pivot();
  for (int axis = 0; axis < 2; ++axis) {
    float view = Axis(viewBounds_.Size(), axis), size = Axis(b.Size(), axis);
    if (size >= view) continue;
    float grow = view - size;
    float centre = (axis == 0 ? b.x + b.width / 2 : b.y + b.height / 2) + grow * (Axis(pivot, axis) - 0.5f);
    if (axis == 0)
      b.x = centre - view / 2, b.width = view;
    else
      b.y = centre - view / 2, b.height = view;
  }
  contentBounds_ = b;
}

// Content from -30 to 270 in a view from 0 to 200, moved by 50, starts at 20 and gets -20.
// Unrestricted movement, or an axis that does not scroll, gets 0.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset;
  if (movementType_ == MovementType::Unrestricted) return offset;
  Vec2 min = contentBounds_.Min(), max = contentBounds_.Max();
  if (horizontal_) {
    min.x += delta.x, max.x += delta.x;
    if (min.x > viewBounds_.x)
      offset.x = viewBounds_.x - min.x;
    else if (max.x < viewBounds_.x + viewBounds_.width)
      offset.x = viewBounds_.x + viewBounds_.width - max.x;
  }
  if (vertical_) {
    min.y += delta.y, max.y += delta.y;
    if (max.y < viewBounds_.y + viewBounds_.height)
      offset.y = viewBounds_.y + viewBounds_.height - max.y;
    else if (min.y > viewBounds_.y)
      offset.y = viewBounds_.y - min.y;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vec2 position) {
  RectTransform* c = content_.Get();
  if (!c) return;
  Vec2 now = c->AnchoredPosition();
  // An axis the view does not scroll keeps its value.
  if (!horizontal_) position.x = now.x;
  if (!vertical_) position.y = now.y;
  if (position.x == now.x && position.y == now.y) return;
  c->SetAnchoredPosition(position);
  UpdateBounds();
}

bool ScrollRect::ScrollingNeeded(int axis) const {
  return Axis(contentBounds_.Size(), axis) > Axis(viewBounds_.Size(), axis) + 0.01f;
}

// Share of the hidden length below or left of the view: 150 of 800 - 200 gives 0.25. Not clamped,
// so an overshoot leaves 0..1. Content that fits has nothing to divide by and gives 0 or 1.
float ScrollRect::NormalizedPosition(int axis) {
  UpdateBounds();
  float content = Axis(contentBounds_.Size(), axis), view = Axis(viewBounds_.Size(), axis);
  float contentMin = Axis(contentBounds_.Min(), axis), viewMin = Axis(viewBounds_.Min(), axis);
  if (content <= view) return viewMin > contentMin ? 1.0f : 0.0f;
  return (viewMin - contentMin) / (content - view);
}

Vec2 ScrollRect::NormalizedPosition() { return {NormalizedPosition(0), NormalizedPosition(1)}; }

// The reverse of NormalizedPosition: 0.5 with a view from 0 to 200 and content 800 long starting
// at -150 wants a start of -300, a shift of -150. Unlike SetContentPosition it also moves an axis
// whose scrolling is off.
void ScrollRect::SetNormalizedPosition(int axis, float value) {
  RectTransform* c = content_.Get();
  if (!c || !std::isfinite(value)) return;
  UpdateBounds();
  float content = Axis(contentBounds_.Size(), axis), view = Axis(viewBounds_.Size(), axis);
  float contentMin = Axis(contentBounds_.Min(), axis), viewMin = Axis(viewBounds_.Min(), axis);
  float wantMin = viewMin - value * (content - view);
  float shift = wantMin - contentMin;
  if (std::abs(shift) <= 0.01f) return;
  Vec2 p = c->AnchoredPosition();
  SetAxis(p, axis, Axis(p, axis) + shift);
  c->SetAnchoredPosition(p);
  SetAxis(velocity_, axis, 0);
  UpdateBounds();
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  SetNormalizedPosition(0, p.x);
  SetNormalizedPosition(1, p.y);
}

// The larger component picks the axis to judge; a tie, such as no movement at all, stays with this
// view.
void ScrollRect::EvaluateRoute(Vec2 push) {
  routeToParent_ = false;
  if (!forwardUnusedEvents_) return;
  UpdateBounds();
  float ax = std::abs(push.x), ay = std::abs(push.y);
  if (ax == ay) return;
  int axis = ax > ay ? 0 : 1;
  bool scrolls = axis == 0 ? horizontal_ : vertical_;
  float d = Axis(push, axis);
  float at = NormalizedPosition(axis);
  // At 0 the view shows the content's low end: a push towards + would pull past it.
  bool stays = scrolls && ScrollingNeeded(axis) && !(at == 0 && d > 0) && !(at == 1 && d < 0);
  routeToParent_ = !stays;
}

bool ScrollRect::LocalPoint(const PointerEventData& e, Vec2& out) const {
  return ViewRect().ScreenPointToLocalPoint(e.position, e.pressEventCamera, out);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  velocity_ = {};
  // An enclosing view stops its own motion as well, whichever way the drag goes.
  Execute<InitializePotentialDragHandler>(parentPotentialDrag_.Get(), e,
                                          &InitializePotentialDragHandler::OnInitializePotentialDrag);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  EvaluateRoute(e.delta);
  if (routeToParent_ && parentBeginDrag_) {
    Execute<BeginDragHandler>(parentBeginDrag_.Get(), e, &BeginDragHandler::OnBeginDrag);
    return;
  }
  routeToParent_ = false;
  if (e.button != PointerButton::Left || !Active()) return;
  UpdateBounds();
  // A point that cannot be mapped leaves dragging_ false, and OnDrag then ignores the rest of the
  // gesture.
  if (!LocalPoint(e, pointerStart_)) return;
  contentStart_ = content_->AnchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (routeToParent_ && parentDrag_) {
    Execute<DragHandler>(parentDrag_.Get(), e, &DragHandler::OnDrag);
    return;
  }
  if (e.button != PointerButton::Left || !Active() || !dragging_) return;
  Vec2 local;
  if (!LocalPoint(e, local)) return;
  UpdateBounds();
  // Measured from the start of the drag, so content held back at an edge adds no drift against the
  // pointer.
  Vec2 position = contentStart_ + (local - pointerStart_);
  // The bounds are those of the current position, so the move is taken from there. Adding the
  // offset lands on the edge; the elastic branch then gives part back, about 43 of a 100 overshoot
  // in a view of 200.
  Vec2 offset = CalculateOffset(position - content_->AnchoredPosition());
  position = position + offset;
  if (movementType_ == MovementType::Elastic) {
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (routeToParent_ && parentEndDrag_) {
    Execute<EndDragHandler>(parentEndDrag_.Get(), e, &EndDragHandler::OnEndDrag);
  } else {
    if (e.button != PointerButton::Left) return;
    dragging_ = false;
  }
  routeToParent_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  Vec2 d = e.scrollDelta;
  // The wheel's y is turned round: a positive delta moves the content down, which shows more of
  // its top end.
  EvaluateRoute({d.x, -d.y});
  if (routeToParent_ && parentScroll_) {
    Execute<ScrollHandler>(parentScroll_.Get(), e, &ScrollHandler::OnScroll);
    routeToParent_ = false;
    return;
  }
  routeToParent_ = false;
  if (!Active()) return;
  UpdateBounds();
  Vec2 move{d.x, -d.y};
  // A wheel turns a one-way view along its own axis.
  if (vertical_ && !horizontal_) move = std::abs(d.x) > std::abs(d.y) ? Vec2{0, d.x} : Vec2{0, -d.y};
  if (horizontal_ && !vertical_) move = std::abs(d.y) > std::abs(d.x) ? Vec2{-d.y, 0} : Vec2{d.x, 0};
  Vec2 position = content_->AnchoredPosition() + move * scrollSensitivity_;
  if (movementType_ == MovementType::Clamped) position = position + CalculateOffset(position - content_->AnchoredPosition());
  SetContentPosition(position);
}

void ScrollRect::OnLateUpdate() {
  RectTransform* c = content_.Get();
  if (!c) return;
  UpdateBounds();
  auto dt = static_cast<float>(GetEngine().Time().unscaledDeltaTime);
  Vec2 offset = CalculateOffset({});
  Vec2 position = c->AnchoredPosition();
  if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0) && dt > 0) {
    for (int axis = 0; axis < 2; ++axis) {
      float v = Axis(velocity_, axis), off = Axis(offset, axis), p = Axis(position, axis);
      if (movementType_ == MovementType::Elastic && off != 0) {
        p = SmoothDamp(p, p + off, v, elasticity_, dt);
        // Close enough is home: a spring that never quite arrives would lay the view
        // out again every frame.
        if (std::abs(v) < 1 && std::abs(off) < 0.05f) p = Axis(position, axis) + off, v = 0;
      } else if (inertia_) {
        // Raising to dt makes the slowdown independent of the frame rate: at the default 0.135,
        // half a second keeps about 0.37 of the speed, in one frame or many.
        v *= std::pow(decelerationRate_, dt);
        if (std::abs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
      SetAxis(velocity_, axis, v);
      SetAxis(position, axis, p);
    }
    if (movementType_ == MovementType::Clamped && (velocity_.x != 0 || velocity_.y != 0))
      position = position + CalculateOffset(position - c->AnchoredPosition());
    SetContentPosition(position);
  }
  if (dragging_ && inertia_ && dt > 0) {
    Vec2 now = c->AnchoredPosition();
    Vec2 target = (now - prevPosition_) * (1 / dt);
    // Blends towards this frame's speed, by 0.2 at a dt of 0.02, which evens out jerky input.
    // Holding still before release lets the speed die away.
    float share = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (target - velocity_) * share;
  }
  Vec2 now = c->AnchoredPosition();
  bool moved = !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
               now.x != prevPosition_.x || now.y != prevPosition_.y;
  if (moved || barsStale_) UpdateScrollbars(CalculateOffset({}));
  barsStale_ = false;
  if (moved) {
    onValueChanged.Invoke(NormalizedPosition());
    // Saved after UpdateScrollbars, so a viewport it resized does not count as a move next frame.
    // prevPosition_ gets the position read before the event, so a listener's move is noticed next
    // frame.
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = now;
  }
}

}  // namespace Kelvarin::Engine::Ui
