#pragma once

// The root of an interface tree. A screen canvas covers the screen in pixels and draws
// over every camera; a world canvas is a flat rectangle in the scene (labels and
// buttons over map cells), drawn by the cameras that see its layer.
//
// Each frame, in the late phase, the canvas lays its tree out (layout groups and
// content fitting) and, when something draws, turns its graphics into quads batched
// in draw order: depth first, siblings in order, so later siblings cover earlier
// ones. Consecutive graphics of one texture share a batch. Headless nothing is built
// unless the frame is being recorded; layout and events work the same either way.

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Handle.h"
#include "engine/ui/Rect.h"

namespace Kelvarin::Engine {
class Camera;
class Mesh;
}

namespace Kelvarin::Engine::Ui {

class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Higher orders draw over lower ones and are hit first.
  int sortingOrder = 0;
  // The camera that sees a world canvas for pointer events; empty: the main camera.
  Handle<Camera> worldCamera;
  // Whether pointers hit this canvas's graphics at all. Labels over the map turn it
  // off: they neither take taps nor count as the pointer being over the interface.
  bool receivesPointer = true;

  bool IsWorldSpace() const { return renderMode == RenderMode::WorldSpace; }
  // The canvas rectangle: the screen on a screen canvas, the canvas's own rectangle
  // around its object's origin on a world canvas.
  Rect GetRect() const;
  // Canvas space to world (a screen canvas's "world" is the screen, z 0).
  Vec3 ToWorld(Vec2 canvasPoint) const;
  // The camera for this canvas's pointer events and screen conversions; nullptr for a
  // screen canvas.
  const Camera* EventCamera() const;
  // The screen point in canvas space; false when it cannot be seen.
  bool ScreenToCanvas(Vec2 screen, const Camera* camera, Vec2& out) const;

  // Lays the tree out now, so that code that has just changed texts or children can
  // read the resulting rectangles in the same frame.
  void ForceUpdateLayout();
  // Active graphics of the tree in draw order.
  std::vector<Graphic*> GraphicsInOrder() const;

  // What the last build produced (empty headless unless recording).
  const CanvasDraw& LastDraw() const { return draw_; }

  // Every active root canvas of the engine, highest sorting order first; screen
  // canvases before world ones.
  static std::vector<Canvas*> All(Engine& engine);

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  bool IsRoot() const;
  void BuildBatches();

  CanvasDraw draw_;
  std::vector<std::shared_ptr<Mesh>> meshes_;  // kept so that unchanged batches upload once
};

}  // namespace Kelvarin::Engine::Ui
