/*
 * Moves the game's camera rig by wheel, keys, jumps and glides, and works out which cells the view
 * covers. OnUpdate either advances a running glide or reads the wheel and keys, not both in one
 * frame, and the positions given to the rig are clamped to the map first. RefreshVisibleFrame
 * casts rays through the screen points that InitWindowFrame measured and stores a box of columns
 * and rows, which IsCellVisibleOnScreen compares with a cell without casting again. The box is
 * renewed when a glide ends, not at each of its steps.
 */
#include "render/HexMapCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "model/hex/HexCell.h"

namespace Kelvarin::Hex {

using Engine::Vec2;
using Engine::Vec3;

Vec3 HexMapCamera::SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                              float deltaTime) {
  // The floor keeps a smooth time of zero from dividing by zero below.
  float t = std::max(0.0001f, smoothTime);
  float omega = 2 / t;
  float x = omega * deltaTime;
  // A polynomial stands in for exp(-x). From 0 toward 10 at rest, with a smooth time of 1 and a
  // step of 0.1, omega is 2, x is 0.2 and e about 0.819, so the step lands near 0.17 with a
  // velocity near 3.3.
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * e;
  Vec3 next = target + (change + temp) * e;
  // Both differences point the same way only when the step has passed the target; it then stops
  // there, with no velocity left to swing it back.
  if (Engine::Dot(target - current, next - target) > 0) {
    next = target;
    velocity = Vec3::Zero();
  }
  return next;
}

void HexMapCamera::OnCreate() {
  instance_ = this;
  Game::UnitSelectionSlot::SetInstance(*this);
  Game::MapTouchSlot::SetInstance(*this);
  FindRigParts(GetObject());
  InitTouchInput();
}

void HexMapCamera::OnEnable() { InitWindowFrame(); }

// The gesture handlers capture this camera, so they are unsubscribed when it goes.
void HexMapCamera::OnDestroy() { ResetTouchInput(); }

float HexMapCamera::DeltaTime() const {
  return static_cast<float>(GetObject().GetEngine().Time().deltaTime);
}

// A grid set on the camera takes precedence over the global one.
HexGrid* HexMapCamera::Grid() const { return grid ? grid.Get() : HexGrid::Instance(); }

void HexMapCamera::OnUpdate() {
  Engine::Engine& engine = GetObject().GetEngine();
  if (isMoving) {
    Vec3 next = SmoothDamp(Rig().LocalPosition(), movingDestination, movingVelocity, movingSpeed,
                           DeltaTime());
    auto settled = [](float v) { return v > -kSettledSpeed && v < kSettledSpeed; };
    // The glide's duration is both its smooth time and its shortest length. The time test is
    // needed because a glide starting from rest is slow at first and would otherwise count as
    // settled at once.
    if (engine.Time().time - movingStartTime >= movingSpeed && settled(movingVelocity.x) &&
        settled(movingVelocity.y) && settled(movingVelocity.z)) {
      isMoving = false;
      RefreshVisibleFrame();
    }
    Rig().SetLocalPosition(ClampPosition(next));
    return;
  }
  const Engine::Input& input = engine.GetInput();
  float wheel = input.GetAxis("Mouse ScrollWheel");
  if (wheel != 0) {
    AdjustZoom(wheel);
    RefreshVisibleFrame();
  }
  float h = input.GetAxis("Horizontal"), v = input.GetAxis("Vertical");
  if (h != 0 || v != 0) {
    AdjustPosition(h, v);
    RefreshVisibleFrame();
  }
}

void HexMapCamera::AdjustZoom(float delta) { ZoomRig(delta); }

void HexMapCamera::AdjustPosition(float xDelta, float zDelta) {
  Rig().SetLocalPosition(ClampPosition(PanTarget(Rig(), xDelta, zDelta, DeltaTime())));
}

void HexMapCamera::AdjustRotation(float delta) { TurnRig(Rig(), delta, DeltaTime()); }

Vec3 HexMapCamera::ClampPosition(Vec3 p) const { return ClampToMap(p, Grid()); }

Vec3 HexMapCamera::GetWorldPoint(Vec2 screen) const {
  Engine::Engine& engine = GetObject().GetEngine();
  const Engine::Camera* camera = engine.GetGraphics().MainCamera();
  if (!camera) return Vec3::Zero();
  Engine::RaycastHit hit;
  // A miss gives the same zero vector that the touch handlers test for to tell that a point is off
  // the map.
  if (!engine.GetPhysics().Raycast(camera->ScreenPointToRay(screen), hit)) return Vec3::Zero();
  return hit.point;
}

HexCell* HexMapCamera::GetCell(Vec2 screen) const {
  Engine::Engine& engine = GetObject().GetEngine();
  const Engine::Camera* camera = engine.GetGraphics().MainCamera();
  HexGrid* g = Grid();
  if (!camera || !g) return nullptr;
  Engine::RaycastHit hit;
  // A miss is no cell, never the cell at the origin the zero point would name.
  if (!engine.GetPhysics().Raycast(camera->ScreenPointToRay(screen), hit)) return nullptr;
  return g->GetCell(hit.point);
}

Vec3 HexMapCamera::CentringDestination(Vec3 target) const {
  // The view looks along the stick at the rig's own point, whatever the swivel's tilt:
  // standing on the target centres it. (The root never pitches, so an offset by the
  // root's pitch would be tan(90 degrees) times the rig's height: the far map edge.)
  return {target.x, Rig().Position().y, target.z};
}

void HexMapCamera::MoveToPosition(Vec3 position) {
  // Without this a running glide would pull the rig away again on the next update.
  isMoving = false;
  Rig().SetLocalPosition(ClampPosition(position));
  RefreshVisibleFrame();
}

void HexMapCamera::MoveToObject(const Engine::Object& target) {
  isMoving = false;
  movingDestination = CentringDestination(target.GetTransform().Position());
  Rig().SetLocalPosition(ClampPosition(movingDestination));
  RefreshVisibleFrame();
}

void HexMapCamera::MoveToHexCell(const HexCell& cell) {
  // A running glide goes on from here toward its own destination.
  Rig().SetLocalPosition(ClampPosition(CentringDestination(cell.Position())));
  RefreshVisibleFrame();
}

void HexMapCamera::MoveToObjectSlowly(const Engine::Object& target, float duration) {
  movingStartTime = static_cast<float>(GetObject().GetEngine().Time().time);
  movingSpeed = duration;
  // Clamped up front: the rig is held inside the clamp every frame, so a destination
  // beyond it would keep the glide's velocity up and the glide would never end.
  movingDestination = ClampPosition(CentringDestination(target.GetTransform().Position()));
  isMoving = true;
}

void HexMapCamera::MoveToHexCellSlowly(const HexCell& cell, float duration) {
  movingStartTime = static_cast<float>(GetObject().GetEngine().Time().time);
  movingSpeed = duration;
  movingDestination = ClampPosition(CentringDestination(cell.Position()));
  isMoving = true;
}

// The pixel size is read only here, so after a change of view size this has to run again before
// the visible frame is refreshed. Without a camera all the points collapse to the screen's origin.
void HexMapCamera::InitWindowFrame() {
  const Engine::Camera* camera = GetObject().GetEngine().GetGraphics().MainCamera();
  float w = camera ? static_cast<float>(camera->PixelWidth()) : 0;
  float h = camera ? static_cast<float>(camera->PixelHeight()) : 0;
  vecBottomLeftScreen = {0, 0};
  vecBottomCenterScreen = {w / 2, 0};
  vecTopCenterScreen = {w / 2, h};
  vecTopRightScreen = {w, h};
  vecMiddleLeftScreen = {0, h / 2};
  vecMiddleRightScreen = {w, h / 2};
}

void HexMapCamera::RefreshVisibleFrame() {
  const HexGrid* g = Grid();
  if (!g) return;
  // The lower left corner settles both minimums if it hits a cell. If only the bottom centre hits,
  // the view hangs over the west edge, so the column is 0 and the row is still exact. If both
  // miss, the south edge is in view: the row is 0 and the left middle gives the column, or 0 as
  // well.
  if (HexCell* c = GetCell(vecBottomLeftScreen)) {
    xMinCell = c->xPos;
    zMinCell = c->zPos;
  } else if (HexCell* b = GetCell(vecBottomCenterScreen)) {
    xMinCell = 0;
    zMinCell = b->zPos;
  } else {
    HexCell* m = GetCell(vecMiddleLeftScreen);
    xMinCell = m ? m->xPos : 0;
    zMinCell = 0;
  }
  // The upper right mirrors this with the last column and row: on a grid 40 columns wide, a missed
  // corner with a hit at the top centre gives column 39.
  if (HexCell* c = GetCell(vecTopRightScreen)) {
    xMaxCell = c->xPos;
    zMaxCell = c->zPos;
  } else if (HexCell* t = GetCell(vecTopCenterScreen)) {
    xMaxCell = g->cellCountX - 1;
    zMaxCell = t->zPos;
  } else {
    HexCell* m = GetCell(vecMiddleRightScreen);
    xMaxCell = m ? m->xPos : g->cellCountX - 1;
    zMaxCell = g->cellCountZ - 1;
  }
}

bool HexMapCamera::IsCellVisibleOnScreen(const HexCell& cell) const {
  // Both ends are inclusive, so a box from 3 to 7 holds columns 3 and 7.
  return xMinCell <= cell.xPos && cell.xPos <= xMaxCell && zMinCell <= cell.zPos &&
         cell.zPos <= zMaxCell;
}

}  // namespace Kelvarin::Hex
