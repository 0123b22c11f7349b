#pragma once
// Carried by the models of galaxy objects (ships): which object a model shows, and the
// step routines that turn it toward a point and move it along a path of points.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace Kelvarin::Game::Space {

class SpaceObject;

class SpaceObjectBehaviour : public Engine::Component {
 public:
  static constexpr float rotationSpeed = 360;  // degrees per second
  static constexpr float moveSpeed = 20;       // curves per second

  std::shared_ptr<SpaceObject> spaceObject;

  // Turns about the vertical only, a whole turn in a second.
  Engine::Routine LookAt(Engine::Vec3 point);
  // Turns toward the second point, then follows the curves through the midpoints of
  // the points (local positions), one twentieth of a second each, ending exactly on
  // the last point. Fewer than two points: nothing happens.
  Engine::Routine MoveTo(std::vector<Engine::Vec3> points);

  static Engine::Quat Slerp(Engine::Quat a, Engine::Quat b, float t);
};

}  // namespace Kelvarin::Game::Space
