#pragma once

// The root of an interface tree. A screen canvas covers the screen in pixels and draws
// over every camera; a world canvas is a flat rectangle in the scene (labels and
// buttons over map cells), drawn by the cameras that see its layer.
//
// In the late phase the canvas lays its tree out (layout groups and content fitting)
// and, when something draws, turns its graphics into quads batched in draw order:
// depth first, siblings in order, so later siblings cover earlier ones. Consecutive
// graphics of one texture share a batch. Headless nothing is built unless the frame is
// being recorded; layout and events work the same either way.
//
// Only what changed costs: the setters of its elements tell the canvas, and a canvas
// told nothing since the last frame neither lays out nor builds, and draws what it
// built before. It keeps its graphics in draw order for drawing and pointer tests,
// looked up again only after elements came, went, moved or were (de)activated.

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Handle.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"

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
  Canvas();
  ~Canvas() override;

  RenderMode GetRenderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  // Higher orders draw over lower ones and are hit first; of one order, the canvas made
  // later is over the earlier.
  int SortingOrder() const { return place_.sortingOrder; }
  void SetSortingOrder(int order) { place_.sortingOrder = order; }
  // A raised root canvas draws over, and is hit before, every canvas of its kind not
  // raised, whatever their orders; the last raised is on top. Lowered, it is back in its
  // place by its order. What holds the pointer of a whole scene (a modal screen's stack)
  // is raised while it does.
  void Raise();
  void Lower() { place_.raised = 0; }
  bool Raised() const { return place_.raised != 0; }
  // Where it stands among the root canvases, for drawing and for pointer tests alike.
  const CanvasPlace& Place() const { return place_; }
  // The camera that sees a world canvas for pointer events; empty: the main camera.
  Handle<Camera> worldCamera;
  // Whether pointers hit this canvas's graphics at all. Labels over the map turn it
  // off: they neither take taps nor count as the pointer being over the interface.
  bool ReceivesPointer() const { return receivesPointer_; }
  void SetReceivesPointer(bool on) { receivesPointer_ = on; }

  bool IsWorldSpace() const { return renderMode_ == RenderMode::WorldSpace; }
  // Pixels per canvas unit: set by a CanvasScaler on a screen canvas, else 1.
  float ScaleFactor() const;
  // The canvas rectangle: the screen (in canvas units) on a screen canvas, the canvas's own rectangle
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
  // Active graphics of the tree in draw order (kept; valid for the current call only).
  const std::vector<Graphic*>& Graphics();
  std::vector<Graphic*> GraphicsInOrder() { return Graphics(); }
  // Whether the graphic at `index` of Graphics() (just read) takes a pointer at the
  // canvas point: a raycast target whose rectangle, and every mask above it, holds it.
  bool Hits(std::size_t index, Vec2 canvasPoint) const;
  // Takes note of what a change of an element asks for (the elements call this).
  void MarkDirty(Dirt dirt);
  // An element's rotation or scale changed (Turn.h's TurnChanged): its tree is drawn and
  // hit anew.
  void TurnsChanged();

  // What the last build produced (empty headless unless recording).
  const CanvasDraw& LastDraw() const { return draw_; }
  // How many layout passes and batch builds the canvas ran (what its frames cost).
  int LayoutCount() const { return layoutCount_; }
  int BuildCount() const { return buildCount_; }

  // Every active root canvas of the engine, the one hit first first: screen canvases
  // before world ones, each kind from the greatest place down.
  static std::vector<Canvas*> All(Engine& engine);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;

 private:
  bool IsRoot() const;
  void Collect(RectTransform& r, int clip, int parentNode);
  // Works the elements' turns out again when something moved or turned.
  void KnowTurns();
  // The turn (index in turns_) that draws the graphic at `index`, or -1.
  int GraphicTurn(std::size_t index) const { return nodeTurns_[static_cast<std::size_t>(graphicNodes_[index])]; }
  Rect ClipRect(int clip) const;
  // Brings the kept graphics, and with `layout` the layout, up to date.
  void Refresh(bool layout);
  void BuildBatches();

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  CanvasPlace place_;
  bool receivesPointer_ = true;
  unsigned dirt_ = static_cast<unsigned>(Dirt::Structure) | static_cast<unsigned>(Dirt::Layout) |
                   static_cast<unsigned>(Dirt::Draw);
  bool layingOut_ = false;
  Rect lastRect_;
  float lastScale_ = 1;
  std::vector<Graphic*> graphics_;
  std::vector<int> graphicClips_;  // per graphic: its innermost mask in clips_, or -1
  std::vector<int> graphicNodes_;  // per graphic: its element in nodes_
  // The tree's elements in draw order, each with its parent's place (-1 for the root).
  struct Node {
    RectTransform* rect;
    int parent;
  };
  std::vector<Node> nodes_;
  // The composed turns of the turned elements and all below them; unturned ones cost
  // nothing but a look at their transform when the tree moved.
  std::vector<Mat4> turns_;
  std::vector<int> nodeTurns_;  // per node: its turn in turns_, or -1
  bool turnsKnown_ = false;
  std::uint64_t turnsVersion_ = 0;
  struct Clip {
    RectTransform* mask;
    int parent;  // the mask around this one, or -1
    int node;    // the mask's element in nodes_
  };
  std::vector<Clip> clips_;
  struct Chunk {
    struct Member {
      Graphic* graphic;
      std::uint64_t version;
      std::uint64_t turns;  // the turns it was drawn with, 0 unturned
      bool operator==(const Member&) const = default;
    };
    std::shared_ptr<Texture> texture;
    int clip = -1;
    Rect clipRect;
    std::vector<Member> members;
    std::vector<int> memberTurns;  // per member: its turn in turns_, or -1
    std::shared_ptr<Mesh> mesh;
  };
  std::vector<Chunk> chunks_;
  int layoutCount_ = 0, buildCount_ = 0;
  CanvasDraw draw_;
};

}  // namespace Kelvarin::Engine::Ui
