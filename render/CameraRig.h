#pragma once
// What the map cameras share (the game map's, the map editor's, the galaxy's): a root
// that pans over a plane (x, z), a swivel below it that the zoom tilts, a stick below
// that the zoom pushes out, and the camera on the stick; the zoom, the pan at a speed
// that follows the zoom, the turn about the vertical, the finger drag that keeps the
// point first touched under the finger, and the pinch zoom. Each camera adds what a
// touch means on its own map and how far its rig may go.
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Kelvarin::Hex {

class HexGrid;

// Distance between two cell centres in a row, and between two rows.
inline constexpr float kRigColumnStep = 17.320507f;
inline constexpr float kRigRowStep = 15.0f;

class CameraRig {
 public:
  // Finger movement per frame, in pixels, beyond which a touch pans; pinch change below
  // which a pinch does nothing; zoom per pixel of pinch.
  static constexpr float kDragThreshold = 3;
  static constexpr float kPinchThreshold = 3;
  static constexpr float kPinchZoomPerPixel = 0.001f;

  // ---- authored ----
  float stickMinZoom, stickMaxZoom;
  float swivelMinZoom, swivelMaxZoom;
  float moveSpeedMinZoom, moveSpeedMaxZoom;
  float rotationSpeed = 180;

  // ---- rig and drag ----
  Engine::ObjectHandle swivel, stick;
  float zoom = 1;
  float rotationAngle = 0;
  Engine::Vec3 world_startPoint, world_delta, new_pos;
  bool canDrag = false;
  bool isDraging = false;

  // The map's own extent: x up to half a cell past the last column, z up to the last
  // row; y kept. Unchanged without a grid.
  static Engine::Vec3 ClampToMap(Engine::Vec3 position, const HexGrid* grid);

 protected:
  struct Authored {
    float stickMinZoom, stickMaxZoom, swivelMinZoom, swivelMaxZoom, moveSpeedMinZoom, moveSpeedMaxZoom;
  };
  explicit CameraRig(Authored a)
      : stickMinZoom(a.stickMinZoom),
        stickMaxZoom(a.stickMaxZoom),
        swivelMinZoom(a.swivelMinZoom),
        swivelMaxZoom(a.swivelMaxZoom),
        moveSpeedMinZoom(a.moveSpeedMinZoom),
        moveSpeedMaxZoom(a.moveSpeedMaxZoom) {}

  // The swivel is the root's first child and the stick the swivel's first child.
  void FindRigParts(Engine::Object& root);
  // Zoom in [0, 1]: the stick's distance and the swivel's pitch follow it.
  void ZoomRig(float delta);
  // Where a pan of (xDelta, zDelta) over `deltaTime` takes the rig, before any clamp.
  Engine::Vec3 PanTarget(const Engine::Transform& rig, float xDelta, float zDelta, float deltaTime) const;
  // Turns the rig about the vertical, the angle kept in [0, 360).
  void TurnRig(Engine::Transform& rig, float delta, float deltaTime);
  // Whether this frame's finger movement pans: once it has passed the threshold in one
  // frame the pan goes on; it marks the drag begun.
  bool DragMoves(Engine::Vec2 fingerDelta);
  // The rig position that keeps the point first touched under the finger, now over
  // `under`, before any clamp; the height is kept.
  Engine::Vec3 DragTarget(Engine::Vec3 rigPosition, Engine::Vec3 under);
  // A pinch past its threshold zooms and ends any pan; false when it was too small.
  bool PinchZoom(float pinchDelta);
};

}  // namespace Kelvarin::Hex
