#pragma once
// Quadratic and cubic curves, a projectile's aim and a ballistic throw, and lines and
// curves painted into textures. Callers rely on the exact argument order: several take
// the control point in a different place. Nothing clamps t; values outside 0..1
// extrapolate.
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {
class Texture;
}

namespace Kelvarin::Utils {

using Engine::Color;
using Engine::Texture;
using Engine::Vec2;
using Engine::Vec3;

// What a throw falls under when no physics world is at hand.
inline constexpr Vec3 kDefaultGravity{0, -9.81f, 0};

class Bezier {
 public:
  // From a to c with control point b.
  static Vec3 GetPoint(Vec3 a, Vec3 b, Vec3 c, float t);
  static Vec3 GetDerivative(Vec3 a, Vec3 b, Vec3 c, float t);
  // From p0 to p1 with the control point given last.
  static Vec3 GetQuadraticCoordinates(float t, Vec3 p0, Vec3 p1, Vec3 c0);
  static Vec2 CalculateBezierPoint(float t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3);
  static Vec3 CalculateBezierPoint(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3);

  // The time at which a projectile of speed `speed` from the shooter meets a target at
  // `dist` moving at `velocity`, or -1 without a meeting; it may come out negative or
  // infinite, which the caller tests.
  static float GetProjFlightTime(Vec3 dist, Vec3 velocity, float speed);
  // The aim point; the target's velocity is its move over the last frame, of the
  // current engine's frame time or of `frameTime`.
  static Vec3 Predict(Vec3 shooter, Vec3 target, Vec3 lastTarget, float speed);
  static Vec3 Predict(Vec3 shooter, Vec3 target, Vec3 lastTarget, float speed, float frameTime);
  // The launch velocity that reaches `target` after `time` under `gravity`.
  static Vec3 CalculateBestThrowSpeed(Vec3 origin, Vec3 target, float time,
                                      Vec3 gravity = kDefaultGravity);

  // Pixels outside the texture are skipped, so a line may run off its edges.
  static void DrawLine(Vec2 start, Vec2 end, Texture& texture, Color color);
  static void DrawBezier(int segments, Texture& texture, int width, Vec2 p0, Vec2 p1, Vec2 p2,
                         Vec2 p3, Color color);
  static void DrawSpline(const std::vector<Vec2>& points, Texture& texture, int segments,
                         Color color, int width);
  static void DrawAntialiasedLine(Vec2 start, Vec2 end, Texture& texture, Color color);

  static float fPart(float x);
  static float rfPart(float x) { return 1 - fPart(x); }
  static int iPart(float x) { return static_cast<int>(x); }
  static int round(float x) { return iPart(x + 0.5f); }
};

}  // namespace Kelvarin::Utils
