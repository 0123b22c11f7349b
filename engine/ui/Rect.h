#pragma once

// Rectangles of the interface, in canvas units with y up, and the nine anchorings that
// text and layout groups share.

#include <algorithm>

#include "engine/Math.h"

namespace Kelvarin::Engine::Ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect FromMinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Size() const { return {width, height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside, so that neighbouring cells of a grid share their border.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// 0, 0.5 or 1: where along x (left to right) and y (bottom to top) an anchoring sits.
inline float AnchorX(TextAnchor a) { return static_cast<int>(a) % 3 * 0.5f; }
inline float AnchorY(TextAnchor a) { return 1.0f - static_cast<int>(a) / 3 * 0.5f; }

inline float Axis(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
inline void SetAxis(Vec2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

}  // namespace Kelvarin::Engine::Ui
