/*
 * Turns a scene object toward a point and carries it along a smoothed path, one step per frame.
 * MoveTo waits for LookAt to finish its turn, then follows quadratic curves, writing position and
 * facing to the transform both routines share. Two of them running at once on one object would
 * overwrite each other's rotation.
 */
#include "galaxy/SpaceObjectBehaviour.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "render/Bezier.h"

namespace Kelvarin::Game::Space {

using Engine::Quat;
using Engine::Vec3;

Quat SpaceObjectBehaviour::Slerp(Quat a, Quat b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // b and -b are the same rotation; flipping to a positive dot takes the shorter way round.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  // Nearly equal rotations would divide by a sine close to zero, so they are blended linearly and
  // renormalised.
  if (dot > 0.9995f)
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.Normalized();
  const float theta = std::acos(dot);
  const float s = std::sin(theta);
  const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Engine::Routine SpaceObjectBehaviour::LookAt(Vec3 point) {
  Engine::Transform& t = GetTransform();
  point.y = t.LocalPosition().y;
  const Quat from = t.LocalRotation();
  const Vec3 toward = point - t.LocalPosition();
  if (toward.SquaredLength() <= 0) co_return;
  const Quat to = Quat::LookRotation(toward);
  const float angle = Engine::AngleBetween(from, to);
  if (!(angle > 0)) {
    t.SetLocalRotation(to);
    co_return;
  }
  // Share of the turn done per second: 90 degrees gives 360 / 90 = 4, a quarter of a second.
  const float speed = rotationSpeed / angle;
  auto dt = [this] { return static_cast<float>(GetObject().GetEngine().Time().deltaTime); };
  for (float s = dt() * speed; s < 1; s += dt() * speed) {
    t.SetLocalRotation(Slerp(from, to, s));
    co_await Engine::NextFrame();
  }
  t.SetLocalRotation(to);
}

Engine::Routine SpaceObjectBehaviour::MoveTo(std::vector<Vec3> points) {
  if (points.size() < 2) co_return;
  Engine::Transform& tr = GetTransform();
  auto dt = [this] { return static_cast<float>(GetObject().GetEngine().Time().deltaTime); };
  auto face = [&tr](Vec3 direction) {
    direction.y = 0;
    if (direction.SquaredLength() > 0) tr.SetLocalRotation(Quat::LookRotation(direction));
  };
  co_await LookAt(points[1]);
  Vec3 c = points[0], last = points[0];
  float t = dt() * moveSpeed;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec3 current = points[i];
    const Vec3 a = c, b = last;
    // Curves bend at a path point and end midway to the next, so they join without a corner: x =
    // 0, 10, 20 ends them at 5, 15 and finally 20.
    c = (last + current) * 0.5f;
    while (t < 1) {
      tr.SetLocalPosition(Utils::Bezier::GetPoint(a, b, c, t));
      face(Utils::Bezier::GetDerivative(a, b, c, t));
      co_await Engine::NextFrame();
      t += dt() * moveSpeed;
    }
    // Carries the overshoot on, keeping the pace independent of frame rate: 1.25 starts the next
    // curve at 0.25, and 2.5 skips one curve whole.
    t -= 1;
    last = current;
  }
  const Vec3 a = c, b = points.back();
  while (t < 1) {
    tr.SetLocalPosition(Utils::Bezier::GetPoint(a, b, b, t));
    face(Utils::Bezier::GetDerivative(a, b, b, t));
    co_await Engine::NextFrame();
    t += dt() * moveSpeed;
  }
  tr.SetLocalPosition(points.back());
}

}  // namespace Kelvarin::Game::Space
