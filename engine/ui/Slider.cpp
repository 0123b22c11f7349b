/*
 * Keeps a value inside a range and shows it through the anchors of a fill and a handle. Presses
 * and drags share FromPointer, which turns the point into a fraction of the track, and keys step
 * from the current value. Each of these ends in Set, which clamps, rounds, places and then
 * notifies, and does nothing when the value is unchanged.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

void Slider::SetRange(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  Set(value_, true);
  // Set skips placing when the value is unchanged, yet its fraction may differ: 5 is 0.5 of 0..10
  // but 0.25 of 0..20.
  Place();
}

void Slider::SetWholeNumbers(bool on) {
  whole_ = on;
  Set(value_, true);
}

void Slider::SetDirection(Direction d) {
  direction_ = d;
  Place();
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) return;
  v = std::clamp(v, min_, max_);
  if (whole_) v = std::round(v);
  // Rounding can leave a fractional range: with a maximum of 2.5, 2.5 rounds to 3 and is brought
  // back.
  v = std::clamp(v, min_, max_);
  if (v == value_) return;
  value_ = v;
  Place();
  if (notify) onValueChanged.Invoke(v);
}

float Slider::NormalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }

void Slider::SetNormalizedValue(float f) {
  if (std::isnan(f)) return;
  SetValue(min_ + std::clamp(f, 0.0f, 1.0f) * (max_ - min_));
}

void Slider::SetFillRect(Handle<RectTransform> fill) {
  fill_ = std::move(fill);
  Place();
}

void Slider::SetHandleRect(Handle<RectTransform> handle) {
  handle_ = std::move(handle);
  Place();
}

void Slider::Place() {
  int axis = direction_ == Direction::LeftToRight ? 0 : 1;
  float f = NormalizedValue();
  if (RectTransform* fill = fill_.Get()) {
    Vec2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
    SetAxis(lo, axis, 0);
    SetAxis(hi, axis, f);
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* h = handle_.Get()) {
    Vec2 lo = h->AnchorMin(), hi = h->AnchorMax();
    // Both anchors meet at one point, so the handle moves along without stretching, unlike the
    // fill.
    SetAxis(lo, axis, f);
    SetAxis(hi, axis, f);
    h->SetAnchors(lo, hi);
  }
}

void Slider::FromPointer(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !Interactable() || !ActiveAndEnabled()) return;
  RectTransform& r = RequireRect(GetObject());
  Vec2 local;
  if (!r.ScreenPointToLocalPoint(e.position, e.pressEventCamera, local)) return;
  Rect rect = r.GetRect();
  int axis = direction_ == Direction::LeftToRight ? 0 : 1;
  float size = Axis(rect.Size(), axis);
  if (size <= 0) return;
  // Local points have their origin at the pivot.
  float from = Axis(local, axis) + Axis(r.Pivot(), axis) * size;
  // A track 200 wide with pivot 0.5 and a local x of 50 gives 150 / 200 = 0.75.
  SetNormalizedValue(from / size);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  FromPointer(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& e) { FromPointer(e); }

void Slider::OnKey(KeyEventData& e) {
  if (!Interactable()) return;
  bool horizontal = direction_ == Direction::LeftToRight;
  int sign = 0;
  if (e.key == (horizontal ? Key::Right : Key::Up)) sign = 1;
  if (e.key == (horizontal ? Key::Left : Key::Down)) sign = -1;
  if (!sign) return;
  float step = whole_ ? 1.0f : (max_ - min_) * 0.1f;
  SetValue(value_ + static_cast<float>(sign) * step);
  // The other arrows still move the focus.
  e.Use();
}

}  // namespace Kelvarin::Engine::Ui
