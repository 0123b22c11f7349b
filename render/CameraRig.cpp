/*
 * Moves a camera rig from input deltas. Zoom and turn are applied to the rig's transforms at once,
 * while pan and drag only return a target position, which the caller may clamp and must apply.
 * FindRigParts has to run before zooming can move anything, and world_startPoint must hold the
 * first touched point before DragTarget is used.
 */
#include "render/CameraRig.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "model/hex/HexGrid.h"

namespace Kelvarin::Hex {

using Engine::Vec3;

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

Vec3 CameraRig::ClampToMap(Vec3 p, const HexGrid* g) {
  if (!g) return p;
  // The inner max keeps the upper bound from falling below the lower one, which clamp requires.
  // Ten columns allow x up to 9.5 * 17.320507, about 164.5.
  p.x = std::clamp(p.x, 0.0f, std::max(0.0f, (static_cast<float>(g->cellCountX) - 0.5f) * kRigColumnStep));
  p.z = std::clamp(p.z, 0.0f, std::max(0.0f, static_cast<float>(g->cellCountZ - 1) * kRigRowStep));
  return p;
}

void CameraRig::FindRigParts(Engine::Object& root) {
  if (Engine::Object* s = root.Child(0)) {
    swivel = Engine::ObjectHandle(*s);
    if (Engine::Object* k = s->Child(0)) stick = Engine::ObjectHandle(*k);
  }
}

void CameraRig::ZoomRig(float delta) {
  // A delta of 0 reapplies the current zoom to the rig.
  zoom = std::clamp(zoom + delta, 0.0f, 1.0f);
  if (stick) stick->GetTransform().SetLocalPosition({0, 0, Lerp(stickMinZoom, stickMaxZoom, zoom)});
  if (swivel)
    swivel->GetTransform().SetLocalRotation(
        Engine::Quat::AxisAngle(Vec3::Right(), Lerp(swivelMinZoom, swivelMaxZoom, zoom)));
}

Vec3 CameraRig::PanTarget(const Engine::Transform& rig, float xDelta, float zDelta, float deltaTime) const {
  const Vec3 direction = rig.LocalRotation() * Vec3(xDelta, 0, zDelta).Normalized();
  // The larger delta sets the distance, so a pan of (1, 1) goes no further than (1, 0).
  const float distance =
      std::max(std::abs(xDelta), std::abs(zDelta)) * Lerp(moveSpeedMinZoom, moveSpeedMaxZoom, zoom) * deltaTime;
  return rig.LocalPosition() + direction * distance;
}

void CameraRig::TurnRig(Engine::Transform& rig, float delta, float deltaTime) {
  rotationAngle += rotationSpeed * delta * deltaTime;
  // A single correction suffices while one step turns less than a full circle.
  if (rotationAngle < 0)
    rotationAngle += 360;
  else if (rotationAngle >= 360)
    rotationAngle -= 360;
  rig.SetLocalRotation(Engine::Quat::AxisAngle(Vec3::Up(), rotationAngle));
}

bool CameraRig::DragMoves(Engine::Vec2 d) {
  // Once isDraging is set, even tiny movements pass.
  if (!isDraging && std::abs(d.x) <= kDragThreshold && std::abs(d.y) <= kDragThreshold) return false;
  isDraging = true;
  return true;
}

Vec3 CameraRig::DragTarget(Vec3 rig, Vec3 under) {
  world_delta = under - world_startPoint;
  new_pos = {rig.x - world_delta.x, rig.y, rig.z - world_delta.z};
  return new_pos;
}

bool CameraRig::PinchZoom(float pinchDelta) {
  if (pinchDelta <= kPinchThreshold && pinchDelta >= -kPinchThreshold) return false;
  canDrag = false;
  isDraging = true;
  ZoomRig(pinchDelta * kPinchZoomPerPixel);
  return true;
}

}  // namespace Kelvarin::Hex
