#pragma once
// A 2D segment whose intersection test counts touching end points and refuses parallel
// segments, overlapping or not (the route network relies on both).
#include "engine/Math.h"

namespace Kelvarin::Geom {

using Engine::Vec2;

class Segment2D {
 public:
  Vec2 p1, p2;

  Segment2D() = default;
  Segment2D(Vec2 a, Vec2 b) : p1(a), p2(b) {}
  Segment2D(float x1, float y1, float x2, float y2) : p1(x1, y1), p2(x2, y2) {}

  float Length() const;
  Vec2 MidPoint() const { return (p1 + p2) * 0.5f; }

  // The crossing of p1-p2 with p3-p4, or the zero point when they do not cross.
  static Vec2 GetIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);
  static bool IsIntersecting(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);
};

}  // namespace Kelvarin::Geom
