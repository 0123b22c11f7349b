#pragma once

// The rectangle of an interface element, placed inside its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0, 0 bottom left; 1, 1 top
// right). With both anchors equal the element has a fixed size (`sizeDelta`); with
// them apart it stretches with the parent, `sizeDelta` being what it adds to the span.
// `anchoredPosition` places the pivot relative to the anchor point that the pivot
// selects between the two anchors. Rectangles are in canvas units: screen pixels on a
// screen canvas, the canvas object's local units on a world canvas.

#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Rect.h"

namespace Kelvarin::Engine {
class Camera;
class Object;
}

namespace Kelvarin::Engine::Ui {

class Canvas;

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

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
};

// The object's rectangle, added when it has none yet.
RectTransform& RequireRect(Object& object);

}  // namespace Kelvarin::Engine::Ui
