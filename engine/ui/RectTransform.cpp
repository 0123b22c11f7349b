#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"

namespace Kelvarin::Engine::Ui {

RectTransform* RectTransform::ParentRect() const {
  Object* p = GetObject().Parent();
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::GetCanvas() const {
  Canvas* found = nullptr;
  for (Object* o = &GetObject(); o; o = o->Parent())
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

Rect RectTransform::GetRect() const {
  RectTransform* parentRect = ParentRect();
  if (!parentRect)
    if (auto* c = GetObject().GetComponent<Canvas>()) return c->GetRect();
  Rect parent = parentRect ? parentRect->GetRect() : Rect{};
  Vec2 ps = parent.Size();
  Vec2 amin{parent.x + anchorMin.x * ps.x, parent.y + anchorMin.y * ps.y};
  Vec2 amax{parent.x + anchorMax.x * ps.x, parent.y + anchorMax.y * ps.y};
  Vec2 size{amax.x - amin.x + sizeDelta.x, amax.y - amin.y + sizeDelta.y};
  Vec2 ref{amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
  Vec2 at = ref + anchoredPosition;
  return {at.x - pivot.x * size.x, at.y - pivot.y * size.y, size.x, size.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  RectTransform* p = ParentRect();
  float parentSize = p ? Axis(p->Size(), axis) : 0;
  float span = Axis(anchorMax, axis) - Axis(anchorMin, axis);
  SetAxis(sizeDelta, axis, size - parentSize * span);
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  Rect r = GetRect();
  Vec2 c[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  std::array<Vec3, 4> out;
  Canvas* canvas = GetCanvas();
  for (int i = 0; i < 4; ++i) out[i] = canvas ? canvas->ToWorld(c[i]) : Vec3{c[i].x, c[i].y, 0};
  return out;
}

Rect RectTransform::ScreenRect(const Camera* camera) const {
  std::array<Vec3, 4> corners = GetWorldCorners();
  Canvas* canvas = GetCanvas();
  if (canvas && canvas->IsWorldSpace()) {
    if (!camera) camera = canvas->EventCamera();
    if (!camera) return {};
    for (Vec3& c : corners) c = camera->WorldToScreenPoint(c);
  }
  Vec2 lo{corners[0].x, corners[0].y}, hi = lo;
  for (const Vec3& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return Rect::FromMinMax(lo, hi);
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, const Camera* camera, Vec2& local) const {
  Vec2 p = screen;
  if (Canvas* canvas = GetCanvas(); canvas && !canvas->ScreenToCanvas(screen, camera, p)) return false;
  Rect r = GetRect();
  local = p - Vec2{r.x + pivot.x * r.width, r.y + pivot.y * r.height};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen, const Camera* camera) const {
  Vec2 p = screen;
  if (Canvas* canvas = GetCanvas(); canvas && !canvas->ScreenToCanvas(screen, camera, p)) return false;
  return GetRect().Contains(p);
}

RectTransform& RequireRect(Object& object) {
  if (auto* r = object.GetComponent<RectTransform>()) return *r;
  return object.AddComponent<RectTransform>();
}

}  // namespace Kelvarin::Engine::Ui
