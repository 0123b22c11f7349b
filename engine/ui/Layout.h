#pragma once

// Automatic layout. Layout groups place their children's rectangles (a column, a row
// or a grid of equal cells); a content fitter gives its own element its preferred
// size; a layout element overrides what an element reports. Preferred sizes come from
// the elements themselves: text its shaped extent, an image its sprite, a group the
// sum of its children.
//
// A pass runs first along x for the whole tree, then along y, so that wrapped text
// knows its width before it is asked for its height. Groups drive the children they
// place: anchors at the top left, position and size along the axis.

#include <vector>

#include "engine/Component.h"
#include "engine/ui/Rect.h"

namespace Kelvarin::Engine::Ui {

class RectTransform;

// Anything that reports a size for layout. Negative: no opinion.
class LayoutSource {
 public:
  virtual ~LayoutSource() = default;
  virtual float MinSize(int /*axis*/) { return -1; }
  virtual float PreferredSize(int axis) = 0;
  virtual float FlexibleSize(int /*axis*/) { return -1; }
};

// Overrides the reported sizes where its values are not negative.
class LayoutElement : public Component, public LayoutSource {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;

  float MinSize(int axis) override { return axis == 0 ? minWidth : minHeight; }
  float PreferredSize(int axis) override { return axis == 0 ? preferredWidth : preferredHeight; }
  float FlexibleSize(int axis) override { return axis == 0 ? flexibleWidth : flexibleHeight; }
};

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  float Along(int axis) const { return axis == 0 ? left + right : top + bottom; }
  // Where content starts along the axis, from the left or the top edge.
  float Start(int axis) const { return axis == 0 ? left : top; }
};

// A group's children that take part in layout: active, with a rectangle, not ignoring it.
std::vector<RectTransform*> LayoutChildren(const RectTransform& parent);

class LayoutGroup : public Component, public LayoutSource {
 public:
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Places the children along one axis inside the element's current rectangle.
  virtual void SetChildrenAlongAxis(int axis) = 0;
  float MinSize(int axis) override;

 protected:
  // Moves a child to `pos` (from the left or top edge) with `size` along the axis.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  // Where content of `size` starts along the axis, by the alignment.
  float StartOffset(int axis, float requiredSpace) const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  // Sets the children's sizes (else their own sizes are kept).
  bool childControlWidth = true, childControlHeight = true;
  // Shares spare room out to the children (those with flexible sizes when some are).
  bool childForceExpandWidth = true, childForceExpandHeight = true;

  float PreferredSize(int axis) override;
  float FlexibleSize(int axis) override;
  void SetChildrenAlongAxis(int axis) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  struct Sizes {
    float min, preferred, flexible;
  };
  Sizes ChildSizes(RectTransform& child, int axis) const;
  bool vertical_;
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
  Vec2 cellSize{100, 100};
  Vec2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;  // at least 1

  float PreferredSize(int axis) override;
  void SetChildrenAlongAxis(int axis) override;

 private:
  // Columns and rows for `count` children in the current rectangle.
  std::pair<int, int> Grid(std::size_t count) const;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own element to what its content reports.
class ContentSizeFitter : public Component {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  FitMode Fit(int axis) const { return axis == 0 ? horizontalFit : verticalFit; }
};

// What the element reports for layout along the axis: the largest of its sources,
// unless a LayoutElement says otherwise.
float MinSize(RectTransform& rect, int axis);
float PreferredSize(RectTransform& rect, int axis);
float FlexibleSize(RectTransform& rect, int axis);

// Lays out the subtree of `root` now: every fitter and group, x first, then y.
void RebuildLayout(RectTransform& root);

}  // namespace Kelvarin::Engine::Ui
