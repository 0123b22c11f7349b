/*
 * Works out where an element lies from its anchors, pivot and offsets, and keeps the answer until
 * something it depends on changes. Setters drop the kept rectangles below the element and then
 * mark the way up to the root canvas, which runs the next pass. The lookup of components and
 * children is kept in the same lazy way and dropped by the lifecycle hooks. Rotation and scale
 * stay out of the kept rectangles: they are gathered into a matrix when corners or screen points
 * are converted.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Turn.h"

namespace Kelvarin::Engine::Ui {

RectTransform* RectOf(const Object& object) {
  // The rectangle is nearly always the object's first component (RequireRect adds it
  // before anything that needs it).
  if (object.ComponentCount() > 0)
    if (auto* r = dynamic_cast<RectTransform*>(object.ComponentAt(0))) return r;
  return object.GetComponent<RectTransform>();
}

RectTransform* RectTransform::ParentRect() const {
  Object* p = GetObject().Parent();
  return p ? RectOf(*p) : nullptr;
}

// The walk goes on past the first canvas it meets, so with nested canvases the outermost one is
// returned.
Canvas* RectTransform::GetCanvas() const {
  Canvas* found = nullptr;
  for (Object* o = &GetObject(); o; o = o->Parent())
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

// A pure Draw change leaves the measuring flags alone, so the next pass can still skip this
// subtree. Without a canvas above, the flags are set all the same and nobody is told.
void RectTransform::MarkDirty(Dirt dirt) const {
  // A change that may move rectangles leaves a trail up to the canvas, so that the
  // next pass measures this path again and skips the subtrees beside it.
  bool layout = dirt != Dirt::Draw;
  Canvas* found = nullptr;
  for (Object* o = &GetObject(); o; o = o->Parent()) {
    if (layout)
      if (RectTransform* r = RectOf(*o)) r->measureDirty_ = true;
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  }
  if (found) found->MarkDirty(dirt);
}

Rect RectTransform::GetRect() const {
  RectTransform* parentRect = ParentRect();
  if (!parentRect)
    // A canvas's own rectangle follows the screen; it is read as it is.
    if (auto* c = GetObject().GetComponent<Canvas>()) return c->GetRect();
  if (rectKnown_) return rect_;
  // An element with neither a parent rectangle nor a canvas is placed against an empty rectangle
  // at the origin, so its anchors have no effect.
  Rect parent = parentRect ? parentRect->GetRect() : Rect{};
  Vec2 ps = parent.Size();
  Vec2 amin{parent.x + anchorMin_.x * ps.x, parent.y + anchorMin_.y * ps.y};
  Vec2 amax{parent.x + anchorMax_.x * ps.x, parent.y + anchorMax_.y * ps.y};
  // In a parent 800 wide at x 0, anchors 0 and 1 with a size delta of -20 give a width of 780.
  // With pivot 0.5 and position 0 the reference point is 400, so x becomes 400 - 390 = 10.
  Vec2 size{amax.x - amin.x + sizeDelta_.x, amax.y - amin.y + sizeDelta_.y};
  Vec2 ref{amin.x + (amax.x - amin.x) * pivot_.x, amin.y + (amax.y - amin.y) * pivot_.y};
  Vec2 at = ref + anchoredPosition_;
  rect_ = {at.x - pivot_.x * size.x, at.y - pivot_.y * size.y, size.x, size.y};
  rectKnown_ = true;
  return rect_;
}

// Children are visited even when this element's own rectangle is not kept: a root canvas's element
// reads the canvas each time and keeps none, yet its children may hold theirs. Inactive children
// are included, since they can hold a rectangle too.
void RectTransform::InvalidateRect() const {
  rectKnown_ = false;
  if (partsKnown_) {
    for (RectTransform* c : parts_.allChildren) c->ForgetRect();
    return;
  }
  const Object& o = GetObject();
  for (std::size_t i = 0; i < o.ChildCount(); ++i)
    if (RectTransform* c = RectOf(*o.Child(i))) c->ForgetRect();
}

void RectTransform::ForgetRect() const {
  // A kept rectangle was worked out from kept ancestors, so below a forgotten one all
  // are forgotten already and the walk stops there.
  if (!rectKnown_) return;
  InvalidateRect();
}

void RectTransform::Moved() {
  InvalidateRect();
  MarkDirty(Dirt::Layout);
}

namespace {

bool Same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void RectTransform::SetAnchorMin(Vec2 v) {
  if (Same(v, anchorMin_)) return;
  anchorMin_ = v;
  Moved();
}
void RectTransform::SetAnchorMax(Vec2 v) {
  if (Same(v, anchorMax_)) return;
  anchorMax_ = v;
  Moved();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  SetAnchorMin(min);
  SetAnchorMax(max);
}
void RectTransform::SetPivot(Vec2 v) {
  if (Same(v, pivot_)) return;
  pivot_ = v;
  Moved();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  if (Same(v, anchoredPosition_)) return;
  anchoredPosition_ = v;
  Moved();
}
void RectTransform::SetSizeDelta(Vec2 v) {
  if (Same(v, sizeDelta_)) return;
  sizeDelta_ = v;
  Moved();
}

// Both anchors meet on this axis, so the size delta is the size itself; the other axis is
// untouched. When nothing changes it returns early, and the rectangles kept below survive the
// pass.
void RectTransform::PlaceAlongAxis(int axis, float anchor, float size, float position) {
  Vec2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition_;
  SetAxis(amin, axis, anchor);
  SetAxis(amax, axis, anchor);
  SetAxis(sd, axis, size);
  SetAxis(ap, axis, position);
  if (Same(amin, anchorMin_) && Same(amax, anchorMax_) && Same(sd, sizeDelta_) && Same(ap, anchoredPosition_)) return;
  anchorMin_ = amin, anchorMax_ = amax, sizeDelta_ = sd, anchoredPosition_ = ap;
  InvalidateRect();
}

// The size delta is what remains after the part the anchors span. For a size of 300 in a parent
// 800 wide with anchors 0 and 1, it becomes 300 - 800 = -500; with equal anchors it is simply 300.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  RectTransform* p = ParentRect();
  float parentSize = p ? Axis(p->Size(), axis) : 0;
  float span = Axis(anchorMax_, axis) - Axis(anchorMin_, axis);
  Vec2 sd = sizeDelta_;
  SetAxis(sd, axis, size - parentSize * span);
  SetSizeDelta(sd);
}

void RectTransform::Stretch() {
  SetAnchors({0, 0}, {1, 1});
  SetAnchoredPosition({});
  SetSizeDelta({});
}

// The first layout element, group, fitter and mask win; later ones of the same kind are passed
// over. Disabled components are still listed, and only those pending destruction are left out. The
// pointers are not owned, so whatever adds or removes a part must call PartsChanged.
const RectTransform::Parts& RectTransform::GetParts() const {
  if (partsKnown_) return parts_;
  Parts p;
  const Object& o = GetObject();
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    Component* c = o.ComponentAt(i);
    if (c->DestroyPending()) continue;
    if (auto* e = dynamic_cast<LayoutElement*>(c)) {
      if (!p.element) p.element = e;
      // A layout element is a LayoutSource as well; skipping on keeps it out of the sources it
      // overrides.
      continue;
    }
    if (auto* s = dynamic_cast<LayoutSource*>(c)) p.sources.emplace_back(s, c);
    if (auto* g = dynamic_cast<LayoutGroup*>(c); g && !p.group) p.group = g;
    if (auto* f = dynamic_cast<ContentSizeFitter*>(c); f && !p.fitter) p.fitter = f;
    if (auto* m = dynamic_cast<Mask*>(c); m && !p.mask) p.mask = m;
    if (auto* g = dynamic_cast<Graphic*>(c)) p.graphics.push_back(g);
  }
  for (std::size_t i = 0; i < o.ChildCount(); ++i) {
    Object* child = o.Child(i);
    RectTransform* r = RectOf(*child);
    if (!r) continue;
    p.allChildren.push_back(r);
    if (child->ActiveInHierarchy() && !child->DestroyPending()) p.children.push_back(r);
  }
  parts_ = std::move(p);
  partsKnown_ = true;
  return parts_;
}

void RectTransform::PartsChanged() {
  partsKnown_ = false;
  MarkDirty(Dirt::Structure);
}

// The parent's kept lists name this element, so they must be looked up again when it comes, goes
// or switches.
void RectTransform::TellParent() const {
  if (RectTransform* p = ParentRect()) p->PartsChanged();
}

void RectTransform::OnCreate() { TellParent(); }
void RectTransform::OnEnable() {
  TellParent();
  PartsChanged();
}
void RectTransform::OnDisable() {
  TellParent();
  MarkDirty(Dirt::Structure);
}
void RectTransform::OnDestroy() { TellParent(); }
void RectTransform::OnParentChanged() {
  InvalidateRect();
  PartsChanged();
}
void RectTransform::OnChildrenChanged() { PartsChanged(); }

void TurnChanged(const RectTransform& r) {
  Canvas* canvas = r.GetCanvas();
  // The root canvas's own object is placed by its drawing matrix, read every frame.
  if (!canvas || &canvas->GetObject() == &r.GetObject()) return;
  canvas->TurnsChanged();
}

// Moves the pivot to the origin, scales and rotates, then moves it back, so the pivot stays where
// it is. Scaling by 2 about (50, 50) takes (60, 50) to (70, 50). On false, `out` is left unset.
bool LocalTurn(const RectTransform& r, Mat4& out) {
  const Transform& t = r.GetTransform();
  const Quat q = t.LocalRotation();
  const Vec3 s = t.LocalScale();
  if (q == Quat::Identity() && s.x == 1 && s.y == 1 && s.z == 1) return false;
  Rect rect = r.GetRect();
  Vec2 pivot = r.Pivot();
  Vec3 at{rect.x + pivot.x * rect.width, rect.y + pivot.y * rect.height, 0};
  out = Mat4::TRS(at, q, s) * Mat4::Translation(at * -1.0f);
  return true;
}

bool CanvasTurn(const RectTransform& element, Mat4& out) {
  Canvas* canvas = element.GetCanvas();
  bool turned = false;
  for (const RectTransform* r = &element; r && (!canvas || &r->GetObject() != &canvas->GetObject());
       r = r->ParentRect()) {
    Mat4 local;
    if (!LocalTurn(*r, local)) continue;
    // An ancestor's turn is multiplied on the left, so it acts after those of the elements below
    // it.
    out = turned ? local * out : local;
    turned = true;
  }
  return turned;
}

// Solves the x and y part of the matrix by its determinant and ignores z. The negated comparison
// also refuses a NaN determinant, and a scale of 0 fails here. `p` is a copy, so callers may pass
// the same variable as `out`.
bool Unturn(const Mat4& m, Vec2 p, Vec2& out) {
  float a = m.At(0, 0), c = m.At(0, 1), b = m.At(1, 0), d = m.At(1, 1);
  float det = a * d - b * c;
  if (!(std::abs(det) > 1e-9f)) return false;
  float x = p.x - m.At(0, 3), y = p.y - m.At(1, 3);
  out = {(d * x - c * y) / det, (a * y - b * x) / det};
  return true;
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  Rect r = GetRect();
  Vec2 c[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  if (Mat4 turn; CanvasTurn(*this, turn))
    for (Vec2& p : c) {
      Vec3 q = turn.MultiplyPoint({p.x, p.y, 0});
      p = {q.x, q.y};
    }
  std::array<Vec3, 4> out;
  Canvas* canvas = GetCanvas();
  for (int i = 0; i < 4; ++i) out[i] = canvas ? canvas->ToWorld(c[i]) : Vec3{c[i].x, c[i].y, 0};
  return out;
}

// On a world canvas a missing camera is replaced by the canvas's event camera; with neither, the
// result is an empty rectangle. Turned corners are enclosed by their smallest upright rectangle.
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
  // The point is turned back instead of the rectangle being turned, so the rest can work with the
  // upright rectangle.
  if (Mat4 turn; CanvasTurn(*this, turn) && !Unturn(turn, p, p)) return false;
  Rect r = GetRect();
  local = p - Vec2{r.x + pivot_.x * r.width, r.y + pivot_.y * r.height};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen, const Camera* camera) const {
  Vec2 p = screen;
  if (Canvas* canvas = GetCanvas(); canvas && !canvas->ScreenToCanvas(screen, camera, p)) return false;
  if (Mat4 turn; CanvasTurn(*this, turn) && !Unturn(turn, p, p)) return false;
  return GetRect().Contains(p);
}

RectTransform& RequireRect(Object& object) {
  if (auto* r = RectOf(object)) return *r;
  return object.AddComponent<RectTransform>();
}

}  // namespace Kelvarin::Engine::Ui
