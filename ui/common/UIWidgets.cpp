/*
 * Drives a frame-rate label, a button that clicks on release, and a line drawn as quads. The
 * button shares `hasDrag` with the scroll view above it: a drag forwarded from the button sets the
 * flag, and the release reads and clears it.
 */
#include "ui/common/UIWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Kelvarin::UI {

Engine::Color UIFPS::ColorOf(float rate) {
  if (rate < 10) return {1, 0, 0, 1};
  if (rate < 30) return {1, 0.92156863f, 0.015686275f, 1};
  return {0, 1, 0, 1};
}

void UIFPS::OnUpdate() {
  const Engine::FrameTime& time = GetEngine().Time();
  const float dt = static_cast<float>(time.deltaTime);
  timeLeft_ -= dt;
  // A paused frame (no time passed) has no rate to add.
  if (time.unscaledDeltaTime > 0) accum_ += static_cast<float>(time.timeScale / time.unscaledDeltaTime);
  frames_ += 1;
  // `timeLeft_` starts at zero, so the first update already writes a text, and at least one frame
  // has been counted before the division.
  if (timeLeft_ > 0) return;
  // This is the mean of the frames' own rates, not frames over time: at normal speed, frames of
  // 0.01 s and 0.1 s give (100 + 10) / 2 = 55.
  const float rate = accum_ / frames_;
  char text[48];
  std::snprintf(text, sizeof text, "%.2f FPS", static_cast<double>(rate));
  format_ = text;
  if (Engine::Ui::Text* t = txtFPS.Get()) {
    t->SetColor(ColorOf(rate));
    t->SetText(format_);
  }
  accum_ = 0;
  frames_ = 0;
  timeLeft_ = updateInterval;
}

void UIButtonUp::OnCreate() {
  if (Engine::Object* parent = GetObject().Parent()) scrollRectParent_ = parent->GetComponentInParent<CustomScrollRect>();
}

void UIButtonUp::SetInteractable(bool on) {
  interactable_ = on;
  if (Engine::Ui::Image* i = image.Get()) i->SetColor(on ? normalColor : disabledColor);
}

void UIButtonUp::OnPointerUp(Engine::Ui::PointerEventData&) {
  if (!interactable_) return;
  if (CustomScrollRect* scroll = scrollRectParent_.Get()) {
    const bool dragged = scroll->hasDrag;
    // Cleared whether or not a click follows, or one drag would silence the next release too.
    scroll->hasDrag = false;
    if (!dragged && onHover_) onClick.Invoke();
    return;
  }
  if (onHover_) onClick.Invoke();
}

void UIButtonUp::OnBeginDrag(Engine::Ui::PointerEventData& e) {
  if (CustomScrollRect* scroll = scrollRectParent_.Get()) scroll->OnBeginDrag(e);
}

void UIButtonUp::OnDrag(Engine::Ui::PointerEventData& e) {
  if (CustomScrollRect* scroll = scrollRectParent_.Get()) scroll->OnDrag(e);
}

void UIButtonUp::OnEndDrag(Engine::Ui::PointerEventData& e) {
  if (CustomScrollRect* scroll = scrollRectParent_.Get()) scroll->OnEndDrag(e);
}

void UILine::OnCreate() {
  Graphic::OnCreate();
  SetRaycastTarget(false);
}

void UILine::SetPoints(std::vector<Engine::Vec2> points) {
  points_ = std::move(points);
  SetDirty();
}

void UILine::SetThickness(float thickness) {
  thickness_ = std::max(0.0f, thickness);
  SetDirty();
}

void UILine::Populate(Engine::Ui::QuadWriter& out, const Engine::Ui::Rect& r) {
  const Engine::Color c = DrawnColor();
  // Points are measured from the top-left corner with y up, so the origin is the rectangle's top
  // edge.
  const Engine::Vec2 origin{r.x, r.y + r.height};
  const float half = thickness_ / 2;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const Engine::Vec2 a{origin.x + points_[i - 1].x, origin.y + points_[i - 1].y};
    const Engine::Vec2 b{origin.x + points_[i].x, origin.y + points_[i].y};
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two equal points have no direction, and dividing by their length would spoil the corners.
    if (length <= 0) continue;
    // Across the segment, half the thickness each way.
    const float nx = -dy / length * half, ny = dx / length * half;
    // Taken before the insert, since the writer may already hold vertices. A segment from (0, 0)
    // to (10, 0) at thickness 3 has the normal (0, 1.5), so its corners lie 1.5 above and below
    // it.
    auto base = static_cast<std::uint32_t>(out.positions.size());
    out.positions.insert(out.positions.end(),
                         {{a.x + nx, a.y + ny, 0}, {b.x + nx, b.y + ny, 0}, {b.x - nx, b.y - ny, 0}, {a.x - nx, a.y - ny, 0}});
    out.uvs.insert(out.uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    out.colors.insert(out.colors.end(), {c, c, c, c});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

}  // namespace Kelvarin::UI
