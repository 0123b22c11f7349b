#pragma once

// Automatic layout. Layout groups place their children's rectangles (a column, a row
// or a grid of equal cells); a content fitter gives its own element its preferred
// size; a layout element overrides what an element reports. Preferred sizes come from
// the elements themselves: text its shaped extent, an image its sprite, a group the
// sum of its children.
//
// A pass runs first along x for the whole tree, then along y, so that wrapped text
// knows its width before it is asked for its height. Along each axis the sizes are
// measured once, bottom-up, and kept on the elements; then fitters and groups place
// the rectangles top-down from those kept sizes. Groups drive the children they
// place: anchors at the top left, position and size along the axis.
//
// Every setter tells the canvas that its tree needs laying out again.

#include <vector>

#include "engine/Component.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

// Anything that reports a size for layout. Negative: no opinion.
class LayoutSource {
 public:
  virtual ~LayoutSource() = default;
  virtual float MinSize(int /*axis*/) { return -1; }
  virtual float PreferredSize(int axis) = 0;
  virtual float FlexibleSize(int /*axis*/) { return -1; }
};

// The base of the layout components: they tell their element when they come, go or
// change.
class LayoutComponent : public Component {
 protected:
  void OnCreate() override;
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }
  void OnDestroy() override;
  // Lays the element's tree out again.
  void Changed() const;
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
};

// Overrides the reported sizes where its values are not negative.
class LayoutElement : public LayoutComponent, public LayoutSource {
 public:
  bool IgnoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool on) { Set(ignoreLayout_, on); }
  float MinWidth() const { return min_[0]; }
  float MinHeight() const { return min_[1]; }
  float PreferredWidth() const { return preferred_[0]; }
  float PreferredHeight() const { return preferred_[1]; }
  float FlexibleWidth() const { return flexible_[0]; }
  float FlexibleHeight() const { return flexible_[1]; }
  void SetMinWidth(float v) { Set(min_[0], v); }
  void SetMinHeight(float v) { Set(min_[1], v); }
  void SetPreferredWidth(float v) { Set(preferred_[0], v); }
  void SetPreferredHeight(float v) { Set(preferred_[1], v); }
  void SetFlexibleWidth(float v) { Set(flexible_[0], v); }
  void SetFlexibleHeight(float v) { Set(flexible_[1], v); }

  float MinSize(int axis) override { return min_[axis]; }
  float PreferredSize(int axis) override { return preferred_[axis]; }
  float FlexibleSize(int axis) override { return flexible_[axis]; }

 private:
  bool ignoreLayout_ = false;
  float min_[2] = {-1, -1}, preferred_[2] = {-1, -1}, flexible_[2] = {-1, -1};
};

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  float Along(int axis) const { return axis == 0 ? left + right : top + bottom; }
  // Where content starts along the axis, from the left or the top edge.
  float Start(int axis) const { return axis == 0 ? left : top; }
  bool operator==(const Padding&) const = default;
};

// A group's children that take part in layout: active, with a rectangle, not ignoring it.
std::vector<RectTransform*> LayoutChildren(const RectTransform& parent);

class LayoutGroup : public LayoutComponent, public LayoutSource {
 public:
  const Padding& GetPadding() const { return padding_; }
  void SetPadding(Padding p) { Set(padding_, p); }
  TextAnchor ChildAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor a) { Set(childAlignment_, a); }

  // Places the children along one axis inside the element's current rectangle, from
  // the sizes the pass measured.
  virtual void SetChildrenAlongAxis(int axis) = 0;
  float MinSize(int axis) override;

 protected:
  // Moves a child to `pos` (from the left or top edge) with `size` along the axis.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  // Where content of `size` starts along the axis, by the alignment.
  float StartOffset(int axis, float requiredSpace) const;
  RectTransform* OwnRect() const;

  Padding padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float Spacing() const { return spacing_; }
  void SetSpacing(float s) { Set(spacing_, s); }
  // Sets the children's sizes (else their own sizes are kept).
  bool ChildControlWidth() const { return control_[0]; }
  bool ChildControlHeight() const { return control_[1]; }
  void SetChildControlWidth(bool on) { Set(control_[0], on); }
  void SetChildControlHeight(bool on) { Set(control_[1], on); }
  // Shares spare room out to the children (those with flexible sizes when some are).
  bool ChildForceExpandWidth() const { return expand_[0]; }
  bool ChildForceExpandHeight() const { return expand_[1]; }
  void SetChildForceExpandWidth(bool on) { Set(expand_[0], on); }
  void SetChildForceExpandHeight(bool on) { Set(expand_[1], on); }

  float PreferredSize(int axis) override;
  float FlexibleSize(int axis) override;
  void SetChildrenAlongAxis(int axis) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  RectTransform::Sizes ChildSizes(const RectTransform& child, int axis) const;
  RectTransform::Sizes Totals(int axis) const;
  bool vertical_;
  float spacing_ = 0;
  bool control_[2] = {true, true};
  bool expand_[2] = {true, true};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vec2 CellSize() const { return cellSize_; }
  void SetCellSize(Vec2 v) { SetVec(cellSize_, v); }
  Vec2 Spacing() const { return spacing_; }
  void SetSpacing(Vec2 v) { SetVec(spacing_, v); }
  Constraint GetConstraint() const { return constraint_; }
  int ConstraintCount() const { return constraintCount_; }
  // `count` at least 1.
  void SetConstraint(Constraint c, int count = 2);

  float PreferredSize(int axis) override;
  void SetChildrenAlongAxis(int axis) override;

 private:
  void SetVec(Vec2& field, Vec2 v) {
    if (field.x == v.x && field.y == v.y) return;
    field = v;
    Changed();
  }
  // Columns and rows for `count` children in the current rectangle.
  std::pair<int, int> Grid(std::size_t count) const;
  Vec2 cellSize_{100, 100};
  Vec2 spacing_;
  Constraint constraint_ = Constraint::Flexible;
  int constraintCount_ = 2;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own element to what its content reports.
class ContentSizeFitter : public LayoutComponent {
 public:
  FitMode HorizontalFit() const { return fit_[0]; }
  FitMode VerticalFit() const { return fit_[1]; }
  void SetHorizontalFit(FitMode m) { Set(fit_[0], m); }
  void SetVerticalFit(FitMode m) { Set(fit_[1], m); }
  FitMode Fit(int axis) const { return fit_[axis]; }

 private:
  FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

// What the element reports for layout along the axis: the largest of its sources,
// unless a layout element says otherwise. Measures the element's subtree now (the
// pass itself reads the kept sizes instead).
float MinSize(RectTransform& rect, int axis);
float PreferredSize(RectTransform& rect, int axis);
float FlexibleSize(RectTransform& rect, int axis);

// Measures the subtree of `rect` along the axis, bottom-up, keeping the sizes on each
// element. `incremental` (the canvas's pass, x then y) skips subtrees where nothing
// changed since the last pass and, after y, takes note that they are measured.
void Measure(RectTransform& rect, int axis, bool incremental = false);
// Lays out the subtree of `root` now: every fitter and group, x first, then y.
void RebuildLayout(RectTransform& root);

}  // namespace Kelvarin::Engine::Ui
