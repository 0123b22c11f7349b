#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

namespace {

LayoutElement* Override(const RectTransform& rect) {
  auto* e = rect.GetObject().GetComponent<LayoutElement>();
  return e && e->Enabled() ? e : nullptr;
}

template <class Get>
float Reported(RectTransform& rect, float fallback, Get get) {
  if (LayoutElement* e = Override(rect))
    if (float v = get(*static_cast<LayoutSource*>(e)); v >= 0) return v;
  float best = -1;
  for (LayoutSource* s : rect.GetObject().GetComponents<LayoutSource>()) {
    if (dynamic_cast<LayoutElement*>(s)) continue;
    if (auto* c = dynamic_cast<Kelvarin::Engine::Component*>(s); c && !c->Enabled()) continue;
    best = std::max(best, get(*s));
  }
  return best >= 0 ? best : fallback;
}

float Finite(float v) { return std::isfinite(v) ? v : 0; }

}  // namespace

std::vector<RectTransform*> LayoutChildren(const RectTransform& parent) {
  std::vector<RectTransform*> out;
  const Object& o = parent.GetObject();
  for (std::size_t i = 0; i < o.ChildCount(); ++i) {
    Object* child = o.Child(i);
    if (!child->ActiveInHierarchy()) continue;
    auto* rect = child->GetComponent<RectTransform>();
    if (!rect) continue;
    if (LayoutElement* e = Override(*rect); e && e->ignoreLayout) continue;
    out.push_back(rect);
  }
  return out;
}

float MinSize(RectTransform& rect, int axis) {
  return Finite(Reported(rect, 0, [axis](LayoutSource& s) { return s.MinSize(axis); }));
}

float PreferredSize(RectTransform& rect, int axis) {
  float pref = Reported(rect, 0, [axis](LayoutSource& s) { return s.PreferredSize(axis); });
  return std::max(MinSize(rect, axis), Finite(pref));
}

float FlexibleSize(RectTransform& rect, int axis) {
  return std::max(0.0f, Finite(Reported(rect, 0, [axis](LayoutSource& s) { return s.FlexibleSize(axis); })));
}

// ---- groups ----

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  float anchor = axis == 0 ? 0.0f : 1.0f;
  SetAxis(child.anchorMin, axis, anchor);
  SetAxis(child.anchorMax, axis, anchor);
  SetAxis(child.sizeDelta, axis, size);
  // Positions run from the left edge rightwards and from the top edge downwards.
  float p = axis == 0 ? pos + size * child.pivot.x : -pos - size * (1 - child.pivot.y);
  SetAxis(child.anchoredPosition, axis, p);
}

float LayoutGroup::StartOffset(int axis, float requiredSpace) const {
  auto* rect = GetObject().GetComponent<RectTransform>();
  float available = rect ? Axis(rect->Size(), axis) : 0;
  float surplus = available - (requiredSpace + padding.Along(axis));
  float alignment = axis == 0 ? AnchorX(childAlignment) : 1 - AnchorY(childAlignment);
  return padding.Start(axis) + surplus * alignment;
}

float LayoutGroup::MinSize(int axis) { return padding.Along(axis); }

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child,
                                                                                   int axis) const {
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  Sizes s;
  if (control) {
    s.min = Ui::MinSize(child, axis);
    s.preferred = std::max(s.min, Ui::PreferredSize(child, axis));
    s.flexible = Ui::FlexibleSize(child, axis);
  } else {
    s.min = s.preferred = Axis(child.sizeDelta, axis);
    s.flexible = 0;
  }
  if (expand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

namespace {

struct Totals {
  float min = 0, preferred = 0, flexible = 0;
};

}  // namespace

static Totals Calc(const HorizontalOrVerticalLayoutGroup& g, bool vertical, int axis,
                   const std::vector<RectTransform*>& children,
                   const std::function<void(RectTransform&, float&, float&, float&)>& sizes) {
  Totals t;
  bool across = vertical != (axis == 1);
  for (RectTransform* c : children) {
    float mn, pr, fl;
    sizes(*c, mn, pr, fl);
    if (across) {
      t.min = std::max(t.min, mn);
      t.preferred = std::max(t.preferred, pr);
      t.flexible = std::max(t.flexible, fl);
    } else {
      t.min += mn;
      t.preferred += pr;
      t.flexible += fl;
    }
  }
  if (!across && !children.empty()) {
    float gaps = g.spacing * static_cast<float>(children.size() - 1);
    t.min += gaps;
    t.preferred += gaps;
  }
  t.min += g.padding.Along(axis);
  t.preferred = std::max(t.min, t.preferred + g.padding.Along(axis));
  return t;
}

float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) {
  auto children = LayoutChildren(*GetObject().GetComponent<RectTransform>());
  return Calc(*this, vertical_, axis, children, [&](RectTransform& c, float& mn, float& pr, float& fl) {
           Sizes s = ChildSizes(c, axis);
           mn = s.min, pr = s.preferred, fl = s.flexible;
         }).preferred;
}

float HorizontalOrVerticalLayoutGroup::FlexibleSize(int axis) {
  auto children = LayoutChildren(*GetObject().GetComponent<RectTransform>());
  return Calc(*this, vertical_, axis, children, [&](RectTransform& c, float& mn, float& pr, float& fl) {
           Sizes s = ChildSizes(c, axis);
           mn = s.min, pr = s.preferred, fl = s.flexible;
         }).flexible;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  auto* rect = GetObject().GetComponent<RectTransform>();
  if (!rect) return;
  auto children = LayoutChildren(*rect);
  float size = Axis(rect->Size(), axis);
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool across = vertical_ != (axis == 1);
  if (across) {
    float inner = size - padding.Along(axis);
    for (RectTransform* c : children) {
      Sizes s = ChildSizes(*c, axis);
      float required = control ? std::clamp(inner, s.min, s.flexible > 0 ? std::max(s.min, size) : s.preferred)
                               : s.preferred;
      SetChildAlongAxis(*c, axis, StartOffset(axis, required), required);
    }
    return;
  }
  Totals t = Calc(*this, vertical_, axis, children, [&](RectTransform& c, float& mn, float& pr, float& fl) {
    Sizes s = ChildSizes(c, axis);
    mn = s.min, pr = s.preferred, fl = s.flexible;
  });
  float pos = padding.Start(axis);
  float perFlexible = 0;
  float surplus = size - t.preferred;
  if (surplus > 0) {
    if (t.flexible == 0)
      pos = StartOffset(axis, t.preferred - padding.Along(axis));
    else
      perFlexible = surplus / t.flexible;
  }
  // Between the minimum and the preferred total, every child gets the same share of
  // the way from its minimum to its preferred size.
  float share = t.min != t.preferred ? std::clamp((size - t.min) / (t.preferred - t.min), 0.0f, 1.0f) : 1.0f;
  for (RectTransform* c : children) {
    Sizes s = ChildSizes(*c, axis);
    float childSize = s.min + (s.preferred - s.min) * share + s.flexible * perFlexible;
    if (!control) childSize = s.preferred;
    SetChildAlongAxis(*c, axis, pos, childSize);
    pos += childSize + spacing;
  }
}

std::pair<int, int> GridLayoutGroup::Grid(std::size_t count) const {
  int n = static_cast<int>(std::min<std::size_t>(count, 1 << 20));
  int fixed = std::max(1, constraintCount);
  int cols = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cols = fixed;
  } else if (constraint == Constraint::FixedRowCount) {
    cols = std::max(1, (n + fixed - 1) / fixed);
  } else {
    auto* rect = GetObject().GetComponent<RectTransform>();
    float width = rect ? rect->Size().x : 0;
    float step = cellSize.x + spacing.x;
    float fit = step > 0 ? std::floor((width - padding.Along(0) + spacing.x + 0.001f) / step) : 1;
    cols = std::isfinite(fit) ? static_cast<int>(std::clamp(fit, 1.0f, 1e6f)) : 1;
  }
  int rows = constraint == Constraint::FixedRowCount ? fixed : std::max(1, (n + cols - 1) / cols);
  return {cols, rows};
}

float GridLayoutGroup::PreferredSize(int axis) {
  std::size_t n = LayoutChildren(*GetObject().GetComponent<RectTransform>()).size();
  int count;
  if (axis == 0) {
    if (constraint == Constraint::Flexible)
      count = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    else
      count = Grid(n).first;
  } else {
    count = Grid(n).second;
  }
  count = std::max(count, 1);
  if (n == 0) count = 0;
  float cell = Axis(cellSize, axis), gap = Axis(spacing, axis);
  return padding.Along(axis) + count * cell + std::max(0, count - 1) * gap;
}

void GridLayoutGroup::SetChildrenAlongAxis(int axis) {
  auto* rect = GetObject().GetComponent<RectTransform>();
  if (!rect) return;
  auto children = LayoutChildren(*rect);
  if (children.empty()) return;
  auto [cols, rows] = Grid(children.size());
  (void)rows;
  int n = static_cast<int>(children.size());
  int used = axis == 0 ? std::min(cols, n) : (n + cols - 1) / cols;
  float cell = Axis(cellSize, axis), gap = Axis(spacing, axis);
  float required = used * cell + std::max(0, used - 1) * gap;
  float start = StartOffset(axis, required);
  for (std::size_t i = 0; i < children.size(); ++i) {
    int index = static_cast<int>(i);
    int slot = axis == 0 ? index % cols : index / cols;
    SetChildAlongAxis(*children[i], axis, start + slot * (cell + gap), cell);
  }
}

// ---- the pass ----

namespace {

void Apply(RectTransform& rect, int axis) {
  Object& o = rect.GetObject();
  if (!o.ActiveInHierarchy()) return;
  if (auto* fitter = o.GetComponent<ContentSizeFitter>(); fitter && fitter->Enabled()) {
    FitMode fit = fitter->Fit(axis);
    if (fit == FitMode::MinSize) rect.SetSizeWithCurrentAnchors(axis, MinSize(rect, axis));
    if (fit == FitMode::PreferredSize) rect.SetSizeWithCurrentAnchors(axis, PreferredSize(rect, axis));
  }
  if (auto* group = o.GetComponent<LayoutGroup>(); group && group->Enabled()) group->SetChildrenAlongAxis(axis);
  for (std::size_t i = 0; i < o.ChildCount(); ++i)
    if (auto* child = o.Child(i)->GetComponent<RectTransform>()) Apply(*child, axis);
}

}  // namespace

void RebuildLayout(RectTransform& root) {
  Apply(root, 0);
  Apply(root, 1);
}

}  // namespace Kelvarin::Engine::Ui
