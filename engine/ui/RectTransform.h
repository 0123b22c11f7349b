#pragma once

// The rectangle of an interface element, placed inside its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0, 0 bottom left; 1, 1 top
// right). With both anchors equal the element has a fixed size (`SizeDelta`); with
// them apart it stretches with the parent, the size delta being what it adds to the
// span. The anchored position places the pivot relative to the anchor point that the
// pivot selects between the two anchors. Rectangles are in canvas units: screen pixels
// on a screen canvas, the canvas object's local units on a world canvas.
//
// The rectangle is worked out once and kept until the element's placement, an
// ancestor's or the parent changes; the setters tell the canvas, which then lays out
// and draws again. The element also keeps what the layout pass needs of its object
// (its layout components, graphics and child rectangles), looked up once after its
// components or children change, and the sizes the last pass measured.

#include <array>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Rect.h"

namespace Kelvarin::Engine {
class Camera;
class Object;
}

namespace Kelvarin::Engine::Ui {

class Canvas;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;
class LayoutSource;
class Mask;

// What a change asks of the canvas: to lay its tree out again and draw it, or only to
// draw it, or to look its tree up again first (elements came, went or moved).
enum class Dirt : unsigned { Draw = 1, Layout = 2, Structure = 4 };

class RectTransform : public Component {
 public:
  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  Vec2 Pivot() const { return pivot_; }
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);

  // The element's rectangle in its canvas's space.
  Rect GetRect() const;
  Vec2 Size() const { return GetRect().Size(); }
  // The parent element, or nullptr for the canvas (or an element outside any).
  RectTransform* ParentRect() const;
  // The root canvas the element belongs to, or nullptr.
  Canvas* GetCanvas() const;

  // Keeps the anchors and the pivot's place and gives the axis (0 x, 1 y) this size.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Stretches over the whole parent.
  void Stretch();

  // Bottom left, top left, top right, bottom right: in screen pixels (z 0) on a screen
  // canvas, in world space on a world canvas.
  std::array<Vec3, 4> GetWorldCorners() const;
  // The screen rectangle around the world corners as `camera` sees them (a screen
  // canvas needs no camera).
  Rect ScreenRect(const Camera* camera = nullptr) const;
  // The screen point in the element's own space (origin at the pivot). False when the
  // point's ray misses the canvas plane or no camera can see a world canvas.
  bool ScreenPointToLocalPoint(Vec2 screen, const Camera* camera, Vec2& local) const;
  // Whether the screen point falls in the rectangle.
  bool ContainsScreenPoint(Vec2 screen, const Camera* camera = nullptr) const;

  // Tells the root canvas what this element's change asks of it.
  void MarkDirty(Dirt dirt) const;

  // ---- what the layout pass and the canvas read (kept, looked up again on change) ----
  struct Parts {
    LayoutElement* element = nullptr;
    LayoutGroup* group = nullptr;
    ContentSizeFitter* fitter = nullptr;
    Mask* mask = nullptr;
    // Other than the layout element, each with its component.
    std::vector<std::pair<LayoutSource*, Component*>> sources;
    std::vector<Graphic*> graphics;           // in component order
    std::vector<RectTransform*> children;     // of active child objects, in sibling order
    std::vector<RectTransform*> allChildren;  // active or not
  };
  const Parts& GetParts() const;
  // The object's components or children changed (ui components and the hierarchy call this).
  void PartsChanged();

  struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
  };
  // What the last layout pass measured along the axis.
  const Sizes& Measured(int axis) const { return measured_[axis]; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnParentChanged() override;
  void OnChildrenChanged() override;

 private:
  friend class LayoutGroup;
  friend class Canvas;
  friend void Measure(RectTransform&, int, bool);

  // Sets without telling the canvas (the layout pass, which the canvas runs itself).
  void PlaceAlongAxis(int axis, float anchor, float size, float position);
  void Moved();
  // Forgets the kept rectangles of this element and its descendants.
  void InvalidateRect() const;
  void ForgetRect() const;
  void TellParent() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_;
  Vec2 sizeDelta_{100, 100};

  mutable Rect rect_;
  mutable bool rectKnown_ = false;
  mutable Parts parts_;
  mutable bool partsKnown_ = false;
  Sizes measured_[2];
  // Whether something in the subtree changed since the last pass measured it, and the
  // width its heights were measured at (wrapped text is as tall as it is narrow).
  mutable bool measureDirty_ = true;
  float measuredAtWidth_ = 0;
};

// The object's rectangle, added when it has none yet.
RectTransform& RequireRect(Object& object);
// The element's rectangle, or nullptr.
RectTransform* RectOf(const Object& object);

}  // namespace Kelvarin::Engine::Ui
