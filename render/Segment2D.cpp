/*
 * Solves where two segments cross as a fraction along each; the yes-or-no test and the point
 * lookup share that one calculation.
 */
#include "render/Segment2D.h"

#include <cmath>

namespace Kelvarin::Geom {

namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// t along p1-p2 of the crossing, when both segments reach it (ends included).
bool Crossing(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4, float& t) {
  Vec2 r = p2 - p1, s = p4 - p3;
  float d = Cross(r, s);
  // Parallel lines and zero-length segments both give zero, which the divisions below could not
  // take.
  if (d == 0) return false;
  float u = (r.x * (p1.y - p3.y) - r.y * (p1.x - p3.x)) / d;
  t = ((p1.y - p3.y) * s.x - (p1.x - p3.x) * s.y) / d;
  return u >= 0 && u <= 1 && t >= 0 && t <= 1;
}

}  // namespace

float Segment2D::Length() const {
  Vec2 d = p1 - p2;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

Vec2 Segment2D::GetIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  float t = 0;
  // A crossing at the origin looks the same as this result; IsIntersecting tells them apart.
  if (!Crossing(p1, p2, p3, p4, t)) return {};
  return p1 + (p2 - p1) * t;
}

bool Segment2D::IsIntersecting(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  float t = 0;
  return Crossing(p1, p2, p3, p4, t);
}

}  // namespace Kelvarin::Geom
