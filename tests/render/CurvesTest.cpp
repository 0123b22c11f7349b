#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/Texture.h"
#include "render/Bezier.h"
#include "render/Segment2D.h"
#include "render/Vector2Extensions.h"

namespace Kelvarin::Utils {
namespace {

using Engine::Color;
using Engine::Texture;
using Geom::Segment2D;

using Pixels = std::set<std::pair<int, int>>;

Pixels Painted(const Texture& t) {
  Pixels out;
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x)
      if (t.GetPixel(x, y).a > 0) out.insert({x, y});
  return out;
}

Texture Blank(int w = 32, int h = 32) {
  Texture t(w, h);
  t.SetPixels(std::vector<Color>(static_cast<std::size_t>(w * h), Color::Clear()));
  return t;
}

void ExpectNear(Engine::Vec3 a, Engine::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Bezier, CurvesTakeTheirControlPointWhereTheirCallersPutIt) {
  Engine::Vec3 a{0, 0, 0}, b{5, 10, 0}, c{10, 0, 0};
  ExpectNear(Bezier::GetPoint(a, b, c, 0), a);
  ExpectNear(Bezier::GetPoint(a, b, c, 1), c);
  ExpectNear(Bezier::GetPoint(a, b, c, 0.5f), {5, 5, 0});
  ExpectNear(Bezier::GetDerivative(a, b, c, 0), {10, 20, 0});
  ExpectNear(Bezier::GetDerivative(a, b, c, 1), {10, -20, 0});
  // The control point is the last argument here: t = 1 ends on p1.
  ExpectNear(Bezier::GetQuadraticCoordinates(1, a, c, b), c);
  ExpectNear(Bezier::GetQuadraticCoordinates(0.5f, a, c, b), {5, 5, 0});
  // No clamping: t = 2 extrapolates.
  ExpectNear(Bezier::GetPoint(a, b, c, 2), {20, -40, 0});
  Engine::Vec2 q = Bezier::CalculateBezierPoint(0.5f, {0, 0}, {0, 8}, {8, 8}, {8, 0});
  EXPECT_FLOAT_EQ(q.x, 4);
  EXPECT_FLOAT_EQ(q.y, 6);
  ExpectNear(Bezier::CalculateBezierPoint(1, Engine::Vec3{}, a, b, c), c);
}

TEST(Bezier, AimLeadsAMovingTargetOnlyWhenTheShotCanCatchIt) {
  Engine::Vec3 shooter{0, 0, 0};
  // Still target: aim at it.
  ExpectNear(Bezier::Predict(shooter, {10, 0, 0}, {10, 0, 0}, 5, 0.1f), {10, 0, 0});
  // Crossing at 1 unit/s, shot of 2 units/s from 10 away: aim ahead on its track.
  Engine::Vec3 aim = Bezier::Predict(shooter, {10, 0, 0}, {10, 0, -0.1f}, 2, 0.1f);
  float t = aim.z;  // the target moved 1 unit per second for t seconds
  EXPECT_GT(t, 0);
  EXPECT_NEAR(Engine::Vec3(10, 0, t).Length(), 2 * t, 1e-3f);
  // Faster than the shot and moving away: no positive meeting, aim at the target.
  ExpectNear(Bezier::Predict(shooter, {10, 0, 0}, {9, 0, 0}, 2, 0.1f), {10, 0, 0});
  // A paused frame has no velocity.
  ExpectNear(Bezier::Predict(shooter, {10, 0, 0}, {9, 0, 0}, 2, 0), {10, 0, 0});
  EXPECT_EQ(Bezier::GetProjFlightTime({10, 0, 0}, {0, 0, 0}, 0), -1);
}

TEST(Bezier, ThrowLandsOnTheTargetUnderGravity) {
  Engine::Vec3 origin{1, 2, 3}, target{7, 0, -5};
  float time = 2;
  Engine::Vec3 g{0, -9.81f, 0};
  Engine::Vec3 v = Bezier::CalculateBestThrowSpeed(origin, target, time, g);
  Engine::Vec3 landed = origin + v * time + g * (0.5f * time * time);
  ExpectNear(landed, target);
}

TEST(Bezier, PixelLinesIncludeTheirEnd) {
  struct Case {
    Engine::Vec2 a, b;
    Pixels expected;
  } cases[] = {
      {{0, 0}, {5, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {{2.9f, 3.9f}, {2.1f, 3.1f}, {{2, 3}}},  // truncated, one pixel
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {{3, 0}, {0, 1}, {{3, 0}, {2, 0}, {1, 1}, {0, 1}}},
      {{-2, 0}, {1, 0}, {{0, 0}, {1, 0}}},  // off the texture: skipped, not wrapped
  };
  for (const Case& c : cases) {
    Texture t = Blank();
    Bezier::DrawLine(c.a, c.b, t, Color::White());
    EXPECT_EQ(Painted(t), c.expected) << c.a.x << "," << c.a.y;
  }
}

TEST(Bezier, FarOffEndsAreBoundedNotWalkedForEver) {
  Texture t = Blank(8, 8);
  Bezier::DrawLine({0, 0}, {2147483647.0f, 0}, t, Color::White());
  Bezier::DrawAntialiasedLine({0, 0}, {1e30f, 3}, t, Color::White());
  Vector2Extensions::DrawLine(t, 0, 1, 2147483647, 1, Color::White());
  EXPECT_TRUE(Painted(t).contains({7, 0}));
  EXPECT_TRUE(Painted(t).contains({7, 1}));
}

TEST(Bezier, WideCurvesAddFadingParallelLinesAcrossTheirSlope) {
  // A flat curve along row 10 (off the pixel edge, so sums that land a hair low still
  // truncate to it): width 4 adds y - 1, y + 1, y - 2 with alphas 0.9, 0.765,
  // 0.6885 of the colour's.
  Texture t = Blank();
  Bezier::DrawBezier(3, t, 4, {2, 10.5f}, {6, 10.5f}, {12, 10.5f}, {16, 10.5f}, Color::White());
  EXPECT_FLOAT_EQ(t.GetPixel(8, 10).a, 1);
  EXPECT_NEAR(t.GetPixel(8, 9).a, 0.9f, 0.01f);
  EXPECT_NEAR(t.GetPixel(8, 11).a, 0.765f, 0.01f);
  EXPECT_NEAR(t.GetPixel(8, 8).a, 0.6885f, 0.01f);
  EXPECT_EQ(t.GetPixel(8, 12).a, 0);
  // A steep one widens across x instead.
  Texture s = Blank();
  Bezier::DrawBezier(3, s, 2, {10.5f, 2}, {10.5f, 6}, {10.5f, 12}, {10.5f, 16}, Color::White());
  EXPECT_NEAR(s.GetPixel(9, 8).a, 0.9f, 0.01f);
  EXPECT_EQ(s.GetPixel(10, 8).a, 1);
  EXPECT_EQ(s.GetPixel(11, 8).a, 0);
}

TEST(Bezier, SplinesDrawOnlyWholePieces) {
  auto pieces = [](std::size_t count) {
    std::vector<Engine::Vec2> pts;
    for (std::size_t i = 0; i < count; ++i)
      pts.push_back({static_cast<float>(i * 4), static_cast<float>(i % 2 ? 20 : 2)});
    Texture t = Blank(64, 32);
    Bezier::DrawSpline(pts, t, 8, Color::White(), 1);
    // The last painted column tells how far the pieces reached.
    int right = -1;
    for (auto [x, y] : Painted(t)) right = std::max(right, x);
    return right;
  };
  EXPECT_EQ(pieces(3), -1);
  EXPECT_EQ(pieces(4), 12);
  EXPECT_EQ(pieces(6), 12);
  EXPECT_EQ(pieces(7), 24);
}

TEST(Bezier, AntialiasedLineSharesCoverageBetweenTwoPixels) {
  Texture t = Blank();
  Bezier::DrawAntialiasedLine({0, 0}, {8, 4}, t, Color(1, 1, 1, 0.5f));
  // Halfway across, the line sits at y = 2.5 at x = 5: half of the alpha on each row.
  EXPECT_NEAR(t.GetPixel(5, 2).a, 0.25f, 0.01f);
  EXPECT_NEAR(t.GetPixel(5, 3).a, 0.25f, 0.01f);
  EXPECT_NEAR(t.GetPixel(4, 2).a, 0.5f, 0.01f);
  struct {
    float x, f, i, r;
  } parts[] = {{2.25f, 0.25f, 2, 2}, {-2.25f, 0.25f, -2, -1}, {2.5f, 0.5f, 2, 3}, {0, 0, 0, 0}};
  for (auto p : parts) {
    EXPECT_FLOAT_EQ(Bezier::fPart(p.x), p.f) << p.x;
    EXPECT_FLOAT_EQ(Bezier::rfPart(p.x), 1 - p.f) << p.x;
    EXPECT_EQ(Bezier::iPart(p.x), p.i) << p.x;
    EXPECT_EQ(Bezier::round(p.x), p.r) << p.x;
  }
}

TEST(Segment2D, IntersectionCountsTouchingEndsButNotParallels) {
  struct Case {
    Engine::Vec2 p1, p2, p3, p4;
    bool crosses;
    Engine::Vec2 at;
  } cases[] = {
      {{0, 0}, {4, 4}, {0, 4}, {4, 0}, true, {2, 2}},
      {{0, 0}, {2, 0}, {2, 0}, {2, 5}, true, {2, 0}},     // touching at an end
      {{0, 0}, {4, 0}, {2, 0}, {6, 0}, false, {0, 0}},    // collinear, overlapping
      {{0, 0}, {4, 0}, {0, 1}, {4, 1}, false, {0, 0}},    // parallel
      {{0, 0}, {1, 1}, {3, 0}, {2, 1}, false, {0, 0}},    // lines cross beyond the ends
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Segment2D::IsIntersecting(c.p1, c.p2, c.p3, c.p4), c.crosses);
    Engine::Vec2 at = Segment2D::GetIntersection(c.p1, c.p2, c.p3, c.p4);
    EXPECT_NEAR(at.x, c.at.x, 1e-5f);
    EXPECT_NEAR(at.y, c.at.y, 1e-5f);
  }
  Segment2D s(1, 1, 4, 5);
  EXPECT_FLOAT_EQ(s.Length(), 5);
  EXPECT_EQ(s.MidPoint(), Engine::Vec2(2.5f, 3));
}

TEST(Vector2Extensions, IntegerLinesStopShortOfTheirEnd) {
  auto mid = Vector2Extensions::Interpolate({0, 0}, {10, 20}, 0.25f);
  EXPECT_FLOAT_EQ(mid.x, 7.5f);  // f weighs the first point
  EXPECT_FLOAT_EQ(mid.y, 15);
  struct Case {
    int x0, y0, x1, y1;
    Pixels expected;
  } cases[] = {
      {0, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {3, 3, 3, 3, {{3, 3}}},
      {0, 4, 0, 0, {{0, 4}, {0, 3}, {0, 2}, {0, 1}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},  // the error term starts at 0: y steps first
  };
  for (const Case& c : cases) {
    Texture t = Blank();
    Vector2Extensions::DrawLine(t, c.x0, c.y0, c.x1, c.y1, Color::White());
    EXPECT_EQ(Painted(t), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

}  // namespace
}  // namespace Kelvarin::Utils
