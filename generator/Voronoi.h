#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace Kelvarin::Hex::Generator {

using Point = Kelvarin::Engine::Vec2;

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// One edge of the diagram: the two sites it separates (bit-for-bit copies of input
// points, in the order of the cell it bounds counter-clockwise, then its twin) and the
// Voronoi segment clipped to the box. Both ends are absent when the segment lies wholly
// outside the box; the sites still count as neighbours then.
struct VoronoiEdge {
  Point site0;
  Point site1;
  std::optional<Point> p0;
  std::optional<Point> p1;
};

// The Voronoi diagram of a point set clipped to a rectangle. The sites are snapped to
// an integer grid for the robust integer builder (the finest power-of-two grid that
// keeps every coordinate within 2^30), but every site reported back is the input point
// itself, so callers may look their points up by exact equality.
class Voronoi {
 public:
  // `seed` is accepted for callers that pass the island seed; the diagram does not
  // depend on it. Throws std::invalid_argument on a non-finite coordinate.
  Voronoi(std::span<const Point> points, Rect box, std::uint32_t seed = 0);

  const std::vector<VoronoiEdge>& Edges() const { return edges_; }
  // The region of the site at `site`, counter-clockwise and clipped to the box; empty
  // when `site` is not one of the input points. Equal input points share one region.
  std::vector<Point> Region(Point site) const;

  const Rect& Box() const { return box_; }

 private:
  std::vector<Point> sites_;
  Rect box_;
  std::vector<VoronoiEdge> edges_;
  std::vector<std::vector<int>> neighbours_;      // by site index, the sites across an edge
  std::unordered_map<std::uint64_t, int> lookup_;  // point bits -> site index that owns its cell
};

}  // namespace Kelvarin::Hex::Generator
