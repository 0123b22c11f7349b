/*
 * Keeps a value and a size in 0..1 and shows them through the handle's anchors. Pointer and key
 * input turn into a new value for Set, which places the handle before it notifies. OnDrag depends
 * on the grab point that OnPointerDown took, so a drag that began off the handle does nothing.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

void Scrollbar::Set(float v, bool notify) {
  if (std::isnan(v)) return;
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == value_) return;
  value_ = v;
  Place();
  if (notify) onValueChanged.Invoke(v);
}

void Scrollbar::SetSize(float s) {
  if (std::isnan(s)) return;
  s = std::clamp(s, 0.0f, 1.0f);
  if (s == size_) return;
  size_ = s;
  Place();
}

void Scrollbar::SetDirection(Direction d) {
  direction_ = d;
  Place();
}

void Scrollbar::SetHandleRect(Handle<RectTransform> handle) {
  handle_ = std::move(handle);
  Place();
}

void Scrollbar::Place() {
  RectTransform* h = handle_.Get();
  if (!h) return;
  int axis = AxisIndex();
  // The low edge travels only the free part of the track: value 0.5 and size 0.2 span 0.4 to 0.6.
  float lo = value_ * (1 - size_);
  Vec2 amin = h->AnchorMin(), amax = h->AnchorMax();
  SetAxis(amin, axis, lo);
  SetAxis(amax, axis, lo + size_);
  // Across the track the handle fills it.
  SetAxis(amin, 1 - axis, 0);
  SetAxis(amax, 1 - axis, 1);
  h->SetAnchors(amin, amax);
}

bool Scrollbar::TrackPoint(const PointerEventData& e, float& out) const {
  RectTransform& r = RequireRect(GetObject());
  Vec2 local;
  if (!r.ScreenPointToLocalPoint(e.position, e.pressEventCamera, local)) return false;
  int axis = AxisIndex();
  float size = Axis(r.GetRect().Size(), axis);
  if (size <= 0) return false;
  // Local points count from the pivot; adding its share of the size counts from the low end. Not
  // clamped here.
  out = (Axis(local, axis) + Axis(r.Pivot(), axis) * size) / size;
  return true;
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  draggingHandle_ = false;
  if (e.button != PointerButton::Left || !Interactable() || !ActiveAndEnabled()) return;
  float at;
  if (!TrackPoint(e, at)) return;
  float lo = value_ * (1 - size_), hi = lo + size_;
  if (at >= lo && at <= hi) {
    draggingHandle_ = true;
    grab_ = at - lo;
    return;
  }
  // Beside the handle: a page towards the press.
  float page = size_ > 0 && size_ < 1 ? size_ / (1 - size_) : 0.1f;
  // A step of size / (1 - size) shifts the handle by its own length: for 0.2, 0.25 * 0.8 = 0.2.
  SetValue(value_ + (at < lo ? -page : page));
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData&) {}

void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !Interactable() || !draggingHandle_) return;
  float at;
  if (!TrackPoint(e, at)) return;
  // A full-size handle has no free track, and the division below would be by zero.
  if (size_ >= 1) return;
  SetValue((at - grab_) / (1 - size_));
}

void Scrollbar::OnKey(KeyEventData& e) {
  if (!Interactable()) return;
  bool horizontal = direction_ == Direction::LeftToRight;
  int sign = 0;
  if (e.key == (horizontal ? Key::Right : Key::Up)) sign = 1;
  if (e.key == (horizontal ? Key::Left : Key::Down)) sign = -1;
  if (!sign) return;
  SetValue(value_ + static_cast<float>(sign) * 0.1f);
  e.Use();
}

}  // namespace Kelvarin::Engine::Ui
