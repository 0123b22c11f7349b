/*
 * Times how long a pointer rests over an element and builds a small text box on the canvas when
 * the delay is reached. Enter records the pointer, its position and the time; OnUpdate restarts
 * the time on movement and calls ShowBox once it has run out. Exit, a press, disabling and
 * destruction all end in HideBox. The box's handle doubles as the shown state.
 */
#include "engine/ui/Tooltip.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Kelvarin::Engine::Ui {

namespace {
// The box's corner from the pointer: right of it and below, clear of the cursor.
constexpr Vec2 kOffset{14, -18};
}  // namespace

void Tooltip::SetText(std::string text) {
  text_ = std::move(text);
  if (Object* box = box_.Get())
    if (Object* t = box->FindChild("Text"))
      if (auto* label = t->GetComponent<Text>()) label->SetText(text_);
}

void Tooltip::SetDelay(float seconds) {
  if (std::isfinite(seconds)) delay_ = std::max(0.0f, seconds);
}

void Tooltip::SetFontSize(int size) { fontSize_ = std::clamp(size, Font::kMinSize, Font::kMaxSize); }

void Tooltip::OnPointerEnter(PointerEventData& e) {
  // The first pointer to enter is the one followed; a second is ignored until that one leaves.
  if (hovering_) return;
  hovering_ = true;
  pointerId_ = e.pointerId;
  at_ = e.position;
  since_ = GetEngine().Time().unscaledTime;
}

void Tooltip::OnPointerExit(PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  hovering_ = false;
  HideBox();
}

void Tooltip::OnUpdate() {
  if (!hovering_) return;
  const EventSystem* events = EventSystem::Current();
  const PointerEventData* p = events ? events->Pointer(pointerId_) : nullptr;
  if (p && p->pressed) {
    // A press takes the box away; it comes again only once the pointer, released,
    // moves and rests again, or leaves and comes back.
    HideBox();
    // Now minus infinity is never at least the delay, so the box can't return by waiting alone.
    // The position isn't updated during a press, so a move made while pressed also restarts the
    // time after release.
    since_ = INFINITY;
    return;
  }
  if (p && !IsShown()) {
    // Moving over the element starts the rest again.
    if (p->position.x != at_.x || p->position.y != at_.y) {
      at_ = p->position;
      since_ = GetEngine().Time().unscaledTime;
    }
  }
  if (!IsShown() && !text_.empty() && GetEngine().Time().unscaledTime - since_ >= delay_) ShowBox();
}

void Tooltip::ShowBox() {
  RectTransform& own = RequireRect(GetObject());
  Canvas* canvas = own.GetCanvas();
  // Leaving before box_ is set means OnUpdate tries again on the next frame.
  if (!canvas) return;
  Object& top = canvas->GetObject();
  RectTransform& topRect = RequireRect(top);
  const Camera* camera = canvas->IsWorldSpace() ? canvas->EventCamera() : nullptr;
  Vec2 local;
  if (!topRect.ScreenPointToLocalPoint(at_, camera, local)) return;
  Engine& engine = GetEngine();
  Object& box = engine.CreateObject("Tooltip", &top);
  RectTransform& br = RequireRect(box);
  Vec2 pivot = topRect.Pivot();
  // Both anchors sit on the canvas's pivot, the origin of the local point, so that point can serve
  // directly as an anchored position. The box's own pivot is its top left corner.
  br.SetAnchors(pivot, pivot);
  br.SetPivot({0, 1});
  Image& back = box.AddComponent<Image>();
  back.SetColor({0.06f, 0.07f, 0.1f, 0.94f});
  back.SetRaycastTarget(false);
  auto& row = box.AddComponent<HorizontalLayoutGroup>();
  row.SetPadding({8, 8, 5, 5});
  auto& fit = box.AddComponent<ContentSizeFitter>();
  fit.SetHorizontalFit(FitMode::PreferredSize);
  fit.SetVerticalFit(FitMode::PreferredSize);
  Object& label = engine.CreateObject("Text", &box);
  Text& t = label.AddComponent<Text>();
  t.SetText(text_);
  t.SetFontSize(fontSize_);
  t.SetWrap(false);
  t.SetRaycastTarget(false);
  box_ = ObjectHandle(&box);
  // The fitter sets the box's size during layout, so this must run before the size is read below.
  canvas->ForceUpdateLayout();
  // Inside the canvas: a box that would run off the right or the bottom goes to the
  // other side of the pointer.
  Vec2 size = br.Size(), area = topRect.Size();
  Vec2 at = local + kOffset;
  float right = (1 - pivot.x) * area.x, left = -pivot.x * area.x;
  float bottom = -pivot.y * area.y, topEdge = (1 - pivot.y) * area.y;
  // On an 800 wide canvas with pivot 0.5, right is 400. For a pointer at x 350 and a box 100 wide,
  // 364 + 100 runs past it, so the box moves to 350 - 14 - 100 = 236.
  if (at.x + size.x > right) at.x = local.x - kOffset.x - size.x;
  if (at.y - size.y < bottom) at.y = local.y - kOffset.y + size.y;
  // The inner max and min keep the lower bound from passing the upper one, which std::clamp
  // doesn't allow. A box larger than the canvas then keeps its left and top edges inside.
  at.x = std::clamp(at.x, left, std::max(left, right - size.x));
  at.y = std::clamp(at.y, std::min(topEdge, bottom + size.y), topEdge);
  br.SetAnchoredPosition(at);
}

void Tooltip::HideBox() {
  if (Object* b = box_.Get()) b->Destroy();
  box_ = {};
}

void Tooltip::OnDisable() {
  // Cleared so that enabling the component again waits for a new enter.
  hovering_ = false;
  HideBox();
}

void Tooltip::OnDestroy() { HideBox(); }

}  // namespace Kelvarin::Engine::Ui
