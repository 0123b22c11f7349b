/*
 * Sizes and places rectangles in two passes per axis: Measure climbs from the children to collect
 * minimum, preferred and flexible sizes, then Apply descends from the root and hands out the real
 * ones. The groups take part in both, reporting totals of their children while measuring and
 * placing them while applying. The results meet in each rectangle's `measured_`, so a group's
 * answers are only as fresh as the last Measure of its children. Width is finished before height
 * is measured, because a height may depend on the width.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

namespace {

// A disabled layout element counts as none, both for its sizes and for its wish to be ignored.
LayoutElement* Override(const RectTransform& rect) {
  LayoutElement* e = rect.GetParts().element;
  return e && e->Enabled() ? e : nullptr;
}

// An infinite or NaN size would spread through the sums of every group above, so it becomes 0.
float Finite(float v) { return std::isfinite(v) ? v : 0; }

}  // namespace

// ---- the components tell their element ----

void LayoutComponent::OnCreate() {
  RequireRect(GetObject()).PartsChanged();
}

void LayoutComponent::OnDestroy() {
  // The rectangle may be missing here, unlike in OnCreate, which requires one.
  if (RectTransform* r = RectOf(GetObject())) r->PartsChanged();
}

void LayoutComponent::Changed() const {
  if (RectTransform* r = RectOf(GetObject())) r->MarkDirty(Dirt::Layout);
}

// Leaves out children that ask to be ignored. Measure and Apply still visit those, so their own
// subtrees are laid out too.
std::vector<RectTransform*> LayoutChildren(const RectTransform& parent) {
  std::vector<RectTransform*> out;
  for (RectTransform* r : parent.GetParts().children) {
    if (LayoutElement* e = Override(*r); e && e->IgnoreLayout()) continue;
    out.push_back(r);
  }
  return out;
}

void Measure(RectTransform& rect, int axis, bool incremental) {
  // A clean rectangle keeps its measured width. Its height is kept only if the width is still the
  // one it was measured at, as wrapped content grows taller when narrowed.
  if (incremental && !rect.measureDirty_ && (axis == 0 || rect.measuredAtWidth_ == rect.Size().x)) return;
  const RectTransform::Parts& parts = rect.GetParts();
  for (RectTransform* c : parts.children) Measure(*c, axis, incremental);
  // The largest opinion of the element's sources, unless its layout element has one.
  float mn = -1, pr = -1, fl = -1;
  // -1 stands for no opinion, so a source that returns a negative size does not count.
  for (const auto& [source, component] : parts.sources) {
    if (!component->Enabled()) continue;
    mn = std::max(mn, source->MinSize(axis));
    pr = std::max(pr, source->PreferredSize(axis));
    fl = std::max(fl, source->FlexibleSize(axis));
  }
  // The element's values win one by one, even when smaller: sources that prefer 200 give way to
  // its 50, while a negative value leaves theirs.
  if (LayoutElement* e = Override(rect)) {
    if (float v = e->MinSize(axis); v >= 0) mn = v;
    if (float v = e->PreferredSize(axis); v >= 0) pr = v;
    if (float v = e->FlexibleSize(axis); v >= 0) fl = v;
  }
  RectTransform::Sizes& s = rect.measured_[axis];
  s.min = Finite(std::max(mn, 0.0f));
  // Preferred never falls below the minimum: 80 and 50 become 80 and 80. The groups' sharing of
  // space relies on this.
  s.preferred = std::max(s.min, Finite(std::max(pr, 0.0f)));
  s.flexible = Finite(std::max(fl, 0.0f));
  // Cleared only after the height. Clearing it after the width would let the height pass skip a
  // changed rectangle whose width stayed the same.
  if (incremental && axis == 1) {
    rect.measureDirty_ = false;
    rect.measuredAtWidth_ = rect.Size().x;
  }
}

// This and the two functions below measure the whole subtree on each call. They leave the dirty
// mark alone, so the next rebuild still does its own measuring.
float MinSize(RectTransform& rect, int axis) {
  Measure(rect, axis);
  return rect.Measured(axis).min;
}

float PreferredSize(RectTransform& rect, int axis) {
  Measure(rect, axis);
  return rect.Measured(axis).preferred;
}

float FlexibleSize(RectTransform& rect, int axis) {
  Measure(rect, axis);
  return rect.Measured(axis).flexible;
}

// ---- groups ----

RectTransform* LayoutGroup::OwnRect() const { return RectOf(GetObject()); }

// `pos` is the distance from the left or top edge to the child's near edge, while the placed point
// is the pivot. On the vertical axis, pos 10, size 40 and pivot 0.5 give -30, the child's middle
// 30 below the top.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  float anchor = axis == 0 ? 0.0f : 1.0f;
  // Positions run from the left edge rightwards and from the top edge downwards.
  float p = axis == 0 ? pos + size * child.pivot_.x : -pos - size * (1 - child.pivot_.y);
  child.PlaceAlongAxis(axis, anchor, size, p);
}

// `requiredSpace` must not include the padding, which is added here. With 200 available, padding
// 10 on both sides and 80 required, the surplus is 100, and an alignment of 0.5 starts at 60. The
// vertical factor is turned round because offsets run down from the top.
float LayoutGroup::StartOffset(int axis, float requiredSpace) const {
  RectTransform* rect = OwnRect();
  float available = rect ? Axis(rect->Size(), axis) : 0;
  float surplus = available - (requiredSpace + padding_.Along(axis));
  float alignment = axis == 0 ? AnchorX(childAlignment_) : 1 - AnchorY(childAlignment_);
  return padding_.Start(axis) + surplus * alignment;
}

float LayoutGroup::MinSize(int axis) { return padding_.Along(axis); }

// A child whose size the group does not control counts with its own size as both minimum and
// preferred, so it cannot shrink. Expanding gives each child a flexible weight of at least 1.
RectTransform::Sizes HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis) const {
  RectTransform::Sizes s;
  if (control_[axis]) {
    s = child.Measured(axis);
    s.preferred = std::max(s.min, s.preferred);
  } else {
    s.min = s.preferred = Axis(child.SizeDelta(), axis);
    s.flexible = 0;
  }
  if (expand_[axis]) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

RectTransform::Sizes HorizontalOrVerticalLayoutGroup::Totals(int axis) const {
  RectTransform::Sizes t;
  RectTransform* rect = OwnRect();
  if (!rect) return t;
  std::vector<RectTransform*> children = LayoutChildren(*rect);
  // True for the axis at right angles to the row or column. There the largest child decides; along
  // it the sizes add up, so three children of 50 with spacing 10 and padding 5 on both sides make
  // 180.
  bool across = vertical_ != (axis == 1);
  for (RectTransform* c : children) {
    RectTransform::Sizes s = ChildSizes(*c, axis);
    if (across) {
      t.min = std::max(t.min, s.min);
      t.preferred = std::max(t.preferred, s.preferred);
      t.flexible = std::max(t.flexible, s.flexible);
    } else {
      t.min += s.min;
      t.preferred += s.preferred;
      t.flexible += s.flexible;
    }
  }
  // The test for no children also keeps the unsigned `size() - 1` from wrapping.
  if (!across && !children.empty()) {
    float gaps = spacing_ * static_cast<float>(children.size() - 1);
    t.min += gaps;
    t.preferred += gaps;
  }
  t.min += padding_.Along(axis);
  t.preferred = std::max(t.min, t.preferred + padding_.Along(axis));
  return t;
}

// Called by the measuring pass after the children were measured.
float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) { return Totals(axis).preferred; }
float HorizontalOrVerticalLayoutGroup::FlexibleSize(int axis) { return Totals(axis).flexible; }

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  RectTransform* rect = OwnRect();
  if (!rect) return;
  std::vector<RectTransform*> children = LayoutChildren(*rect);
  float size = Axis(rect->Size(), axis);
  bool control = control_[axis];
  bool across = vertical_ != (axis == 1);
  if (across) {
    float inner = size - padding_.Along(axis);
    for (RectTransform* c : children) {
      RectTransform::Sizes s = ChildSizes(*c, axis);
      // A flexible child fills the inner space, others stop at their preferred size: with 180
      // inside, a minimum of 20 and 100 preferred, that is 180 or 100. The inner `max` keeps the
      // upper bound from dropping below the lower, which std::clamp requires.
      float required = control ? std::clamp(inner, s.min, s.flexible > 0 ? std::max(s.min, size) : s.preferred)
                               : s.preferred;
      SetChildAlongAxis(*c, axis, StartOffset(axis, required), required);
    }
    return;
  }
  RectTransform::Sizes t = Totals(axis);
  float pos = padding_.Start(axis);
  float perFlexible = 0;
  float surplus = size - t.preferred;
  if (surplus > 0) {
    // Space beyond the preferred total goes to the alignment if no child is flexible. Otherwise it
    // is split by weight: 60 over weights 1 and 2 gives 20 and 40.
    if (t.flexible == 0)
      pos = StartOffset(axis, t.preferred - padding_.Along(axis));
    else
      perFlexible = surplus / t.flexible;
  }
  // Between the minimum and the preferred total, every child gets the same share of
  // the way from its minimum to its preferred size.
  float share = t.min != t.preferred ? std::clamp((size - t.min) / (t.preferred - t.min), 0.0f, 1.0f) : 1.0f;
  for (RectTransform* c : children) {
    RectTransform::Sizes s = ChildSizes(*c, axis);
    // Half way between the totals, a child with minimum 20 and preferred 100 gets 60. Flexible
    // space is handed out only when `share` is already 1. Below the minimum total, controlled
    // children keep their minimum and run past the edge.
    float childSize = s.min + (s.preferred - s.min) * share + s.flexible * perFlexible;
    if (!control) childSize = s.preferred;
    SetChildAlongAxis(*c, axis, pos, childSize);
    pos += childSize + spacing_;
  }
}

void GridLayoutGroup::SetConstraint(Constraint c, int count) {
  Set(constraint_, c);
  Set(constraintCount_, std::max(1, count));
}

std::pair<int, int> GridLayoutGroup::Grid(std::size_t count) const {
  int n = static_cast<int>(std::min<std::size_t>(count, 1 << 20));
  int fixed = std::max(1, constraintCount_);
  int cols = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    cols = fixed;
  } else if (constraint_ == Constraint::FixedRowCount) {
    // Rounded up, so 7 cells in 3 rows need 3 columns.
    cols = std::max(1, (n + fixed - 1) / fixed);
  } else {
    RectTransform* rect = OwnRect();
    float width = rect ? rect->Size().x : 0;
    float step = cellSize_.x + spacing_.x;
    // The last cell has no gap after it, hence the added spacing: 320 wide with cells of 100 and
    // spacing 10 gives 330 / 110, 3 columns. The small extra keeps rounding from losing an exact
    // fit.
    float fit = step > 0 ? std::floor((width - padding_.Along(0) + spacing_.x + 0.001f) / step) : 1;
    // Checked and clamped before the cast, since converting a float that int cannot hold is
    // undefined. At least one column remains, as the row count divides by it.
    cols = std::isfinite(fit) ? static_cast<int>(std::clamp(fit, 1.0f, 1e6f)) : 1;
  }
  int rows = constraint_ == Constraint::FixedRowCount ? fixed : std::max(1, (n + cols - 1) / cols);
  return {cols, rows};
}

float GridLayoutGroup::PreferredSize(int axis) {
  RectTransform* rect = OwnRect();
  std::size_t n = rect ? LayoutChildren(*rect).size() : 0;
  int count;
  if (axis == 0) {
    // A flexible grid cannot ask Grid for its columns here, because that depends on the width
    // being worked out. It prefers a roughly square shape instead: 7 cells ask for 3 columns.
    if (constraint_ == Constraint::Flexible)
      count = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    else
      count = Grid(n).first;
  } else {
    count = Grid(n).second;
  }
  count = std::max(count, 1);
  // An empty grid asks for its padding alone.
  if (n == 0) count = 0;
  float cell = Axis(cellSize_, axis), gap = Axis(spacing_, axis);
  return padding_.Along(axis) + count * cell + std::max(0, count - 1) * gap;
}

void GridLayoutGroup::SetChildrenAlongAxis(int axis) {
  RectTransform* rect = OwnRect();
  if (!rect) return;
  std::vector<RectTransform*> children = LayoutChildren(*rect);
  if (children.empty()) return;
  auto [cols, rows] = Grid(children.size());
  (void)rows;
  int n = static_cast<int>(children.size());
  // Counts only columns in use, so 2 cells in a grid of 5 columns are aligned as a block of 2.
  int used = axis == 0 ? std::min(cols, n) : (n + cols - 1) / cols;
  float cell = Axis(cellSize_, axis), gap = Axis(spacing_, axis);
  float required = used * cell + std::max(0, used - 1) * gap;
  float start = StartOffset(axis, required);
  for (std::size_t i = 0; i < children.size(); ++i) {
    int index = static_cast<int>(i);
    // Cells fill row by row: with 3 columns, index 4 lands in column 1 of row 1, both counted from
    // 0.
    int slot = axis == 0 ? index % cols : index / cols;
    SetChildAlongAxis(*children[i], axis, start + slot * (cell + gap), cell);
  }
}

// ---- the pass ----

namespace {

// The order matters: the fitter settles the rectangle's own size, the group divides that size
// among the children, and only then do the children lay out their own content.
void Apply(RectTransform& rect, int axis) {
  const RectTransform::Parts& parts = rect.GetParts();
  if (ContentSizeFitter* fitter = parts.fitter; fitter && fitter->Enabled()) {
    FitMode fit = fitter->Fit(axis);
    const RectTransform::Sizes& s = rect.Measured(axis);
    if (fit == FitMode::MinSize) rect.SetSizeWithCurrentAnchors(axis, s.min);
    if (fit == FitMode::PreferredSize) rect.SetSizeWithCurrentAnchors(axis, s.preferred);
  }
  if (LayoutGroup* group = parts.group; group && group->Enabled()) group->SetChildrenAlongAxis(axis);
  for (RectTransform* c : parts.children) Apply(*c, axis);
}

}  // namespace

// Each step needs the one before: applying the widths sets the sizes that the height measurement
// reads. An inactive root is left as it is.
void RebuildLayout(RectTransform& root) {
  if (!root.GetObject().ActiveInHierarchy()) return;
  Measure(root, 0, true);
  Apply(root, 0);
  Measure(root, 1, true);
  Apply(root, 1);
}

}  // namespace Kelvarin::Engine::Ui
