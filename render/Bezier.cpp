/*
 * Evaluates curves, aims projectiles and throws, and paints lines into textures. The curve
 * evaluators are plain weighted sums of their points with no shared state. The painters stack on
 * each other: a spline is cut into cubic pieces, a piece into straight joins, and DrawLine sets
 * the pixels. The antialiased line stands apart and spreads coverage over pixel pairs. Coordinates
 * are bounded before they become integers, which keeps the pixel loops finite.
 */
#include "render/Bezier.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Engine.h"
#include "engine/Texture.h"

namespace Kelvarin::Utils {

namespace {

// Pixel loops walk every pixel between the ends; a point a file or a bad sum put a
// billion pixels away must not turn into a billion steps, nor overflow the conversion.
constexpr float kPixelLimit = 1 << 16;

// Clamping alone would let a NaN through to the cast, so it becomes 0, as do the infinities. Other
// values truncate toward zero: 2.9 gives 2 and -0.7 gives 0.
int ToPixel(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

// The alpha given replaces the colour's own, so the caller must already have multiplied the two.
void Plot(Texture& texture, int x, int y, Color color, float alpha) {
  color.a = alpha;
  texture.SetPixel(x, y, color);
}

}  // namespace

Vec3 Bezier::GetPoint(Vec3 a, Vec3 b, Vec3 c, float t) {
  float u = 1 - t;
  return a * (u * u) + b * (2 * u * t) + c * (t * t);
}

// Not normalised: its length is the rate of change per unit of t. At t = 0 it is 2 * (b - a),
// along the line to the control point.
Vec3 Bezier::GetDerivative(Vec3 a, Vec3 b, Vec3 c, float t) {
  return ((b - a) * (1 - t) + (c - b) * t) * 2.0f;
}

Vec3 Bezier::GetQuadraticCoordinates(float t, Vec3 p0, Vec3 p1, Vec3 c0) {
  float u = 1 - t;
  return p0 * (u * u) + c0 * (2 * t * u) + p1 * (t * t);
}

Vec2 Bezier::CalculateBezierPoint(float t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
  float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

Vec3 Bezier::CalculateBezierPoint(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
  float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Solves |dist + velocity * t| = speed * t as a quadratic in t. Dividing 2c by the root, rather
// than dividing by 2a, still works when target and projectile are equally fast and a is 0. A still
// target 10 away at speed 5 gives a = -25, b = 0, c = 100, d = 10000, so t = 200 / 100 = 2.
float Bezier::GetProjFlightTime(Vec3 dist, Vec3 velocity, float speed) {
  float a = Engine::Dot(velocity, velocity) - speed * speed;
  float b = 2 * Engine::Dot(velocity, dist);
  float c = Engine::Dot(dist, dist);
  float d = b * b - 4 * a * c;
  // Written as a negation so that a NaN also ends here.
  if (!(d > 0)) return -1;
  return 2 * c / (std::sqrt(d) - b);
}

Vec3 Bezier::Predict(Vec3 shooter, Vec3 target, Vec3 lastTarget, float speed, float frameTime) {
  // A paused frame gives no velocity to extrapolate with.
  if (!(frameTime > 0)) return target;
  Vec3 v = (target - lastTarget) / frameTime;
  float t = GetProjFlightTime(target - shooter, v, speed);
  // The -1 for no meeting, a negative time and an infinite one all fall back to aiming at the
  // target's present place.
  if (t > 0 && std::isfinite(t)) return target + v * t;
  return target;
}

Vec3 Bezier::Predict(Vec3 shooter, Vec3 target, Vec3 lastTarget, float speed) {
  Engine::Engine* engine = Engine::Engine::Current();
  // Without an engine the zero frame time makes the other overload return the target unchanged.
  float dt = engine ? static_cast<float>(engine->Time().deltaTime) : 0.0f;
  return Predict(shooter, target, lastTarget, speed, dt);
}

// Time must be above zero, since both parts divide by it. Only gravity's length counts; its pull
// is taken as straight down. For a level target 10 away in 2 seconds at 9.81, the launch is 5
// along and 9.81 up.
Vec3 Bezier::CalculateBestThrowSpeed(Vec3 origin, Vec3 target, float time, Vec3 gravity) {
  Vec3 h = target - origin;
  h.y = 0;
  Vec3 horizontal = h.Normalized() * (h.Length() / time);
  float vertical = (target.y - origin.y) / time + gravity.Length() * 0.5f * time;
  return {horizontal.x, vertical, horizontal.z};
}

void Bezier::DrawLine(Vec2 start, Vec2 end, Texture& texture, Color color) {
  int x0 = ToPixel(start.x), y0 = ToPixel(start.y);
  int x1 = ToPixel(end.x), y1 = ToPixel(end.y);
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx - dy;
  for (;;) {
    texture.SetPixel(x0, y0, color);
    if (x0 == x1 && y0 == y1) break;
    // Both tests must read the same e2, taken before either changes err; when both pass, the step
    // is diagonal. From (0,0) to (2,1) the pixels are (0,0), (1,0), (2,1).
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x0 += sx;
    }
    if (e2 < dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Bezier::DrawBezier(int segments, Texture& texture, int width, Vec2 p0, Vec2 p1, Vec2 p2,
                        Vec2 p3, Color color) {
  if (segments < 1) return;
  Vec2 previous = CalculateBezierPoint(0, p0, p1, p2, p3);
  // The pass at 0 joins the start to itself and paints a dot; the remaining passes draw the
  // segments.
  for (int i = 0; i <= segments; ++i) {
    Vec2 point = CalculateBezierPoint(static_cast<float>(i) / static_cast<float>(segments), p0, p1,
                                      p2, p3);
    DrawLine(previous, point, texture, color);
    if (width > 1) {
      float dx = point.x - previous.x, dy = point.y - previous.y;
      // Shallow joins (horizontal ones included) widen across y, steep ones across x.
      bool acrossY = dx != 0 && std::abs(std::atan(dy / dx) * 57.29578f) < 45;
      bool downwards = point.y < previous.y;
      Color shifted = color;
      for (int j = 1; j < width; ++j) {
        // Extra stripes alternate sides and move outward: width 4 gives offsets -1, 1, -2. Alpha
        // fades cumulatively, to 0.9, 0.765 and 0.6885 of the original.
        float offset = j % 2 == 1 ? -static_cast<float>((j + 1) / 2) : static_cast<float>(j / 2);
        shifted.a *= j % 2 == 1 ? 0.9f : 0.85f;
        Vec2 a = previous, b = point;
        if (acrossY) {
          float oy = downwards ? -offset : offset;
          a.y += oy;
          b.y += oy;
        } else {
          a.x += offset;
          b.x += offset;
        }
        DrawLine(a, b, texture, shifted);
      }
    }
    previous = point;
  }
}

void Bezier::DrawSpline(const std::vector<Vec2>& points, Texture& texture, int segments,
                        Color color, int width) {
  if (points.size() < 4) return;
  // Neighbouring pieces share an end point, so n pieces take 3n + 1 points. Seven points give two
  // pieces, 0 to 3 and 3 to 6; an eighth or ninth is ignored.
  std::size_t pieces = (points.size() - 1) / 3;
  for (std::size_t k = 0; k < pieces; ++k) {
    std::size_t i = k * 3;
    DrawBezier(segments, texture, width, points[i], points[i + 1], points[i + 2], points[i + 3],
               color);
  }
}

float Bezier::fPart(float x) {
  float f = x - std::floor(x);
  return x < 0 ? 1 - f : f;
}

void Bezier::DrawAntialiasedLine(Vec2 start, Vec2 end, Texture& texture, Color color) {
  auto clampCoord = [](float v) {
    return std::isfinite(v) ? std::clamp(v, -kPixelLimit, kPixelLimit) : 0.0f;
  };
  float x0 = clampCoord(start.x), y0 = clampCoord(start.y);
  float x1 = clampCoord(end.x), y1 = clampCoord(end.y);
  // Steep lines swap x and y so that the loop advances one pixel at a time along the longer axis;
  // plot swaps them back.
  bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  if (steep) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  float alpha = color.a;
  auto plot = [&](int x, int y, float coverage) {
    if (steep)
      Plot(texture, y, x, color, alpha * coverage);
    else
      Plot(texture, x, y, color, alpha * coverage);
  };
  float dx = x1 - x0, dy = y1 - y0;
  // After the swap dx is zero only when both ends coincide.
  float gradient = dx == 0 ? 1 : dy / dx;

  // The end points round half to even, the pixels between them by round().
  float xEnd = std::nearbyint(x0);
  float yEnd = y0 + gradient * (xEnd - x0);
  // The share of the end column the line covers: a start at x = 2.25 covers 0.25 of column 2,
  // which ends at 2.5.
  float xGap = rfPart(x0 + 0.5f);
  int xPixel1 = static_cast<int>(xEnd);
  int yPixel1 = iPart(yEnd);
  plot(xPixel1, yPixel1, rfPart(yEnd) * xGap);
  plot(xPixel1, yPixel1 + 1, fPart(yEnd) * xGap);
  float intery = yEnd + gradient;

  xEnd = std::nearbyint(x1);
  yEnd = y1 + gradient * (xEnd - x1);
  xGap = fPart(x1 + 0.5f);
  int xPixel2 = static_cast<int>(xEnd);
  int yPixel2 = iPart(yEnd);
  plot(xPixel2, yPixel2, rfPart(yEnd) * xGap);
  plot(xPixel2, yPixel2 + 1, fPart(yEnd) * xGap);

  // Both end columns are already painted, so they are left out. A height of 3.25 gives row 3 a
  // coverage of 0.75 and row 4 the remaining 0.25.
  for (int x = xPixel1 + 1; x < xPixel2; ++x) {
    plot(x, iPart(intery), rfPart(intery));
    plot(x, iPart(intery) + 1, fPart(intery));
    intery += gradient;
  }
}

}  // namespace Kelvarin::Utils
