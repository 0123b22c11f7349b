#pragma once

#include <cmath>
#include <vector>

#include "generator/Voronoi.h"

namespace Kelvarin::Hex::Generator::Testing {

// Cell centres of an island as the world generator lays them out: 8 units per cell,
// rows shifted in a cycle of four, first and last columns and rows on the box edges.
inline std::vector<Point> IslandPoints(int xSize, int zSize) {
  const float width = float(8 * xSize), height = float(8 * zSize);
  std::vector<Point> pts;
  for (int z = 0; z < zSize; ++z)
    for (int x = 0; x < xSize; ++x) {
      float px = x == 0 ? 0.0f
                 : x == xSize - 1
                     ? width
                     : ((std::fmod(float(z) * 0.5f, 2.0f) + 0.25f) + float(x)) / float(xSize) * width;
      float pz = z == 0 ? 0.0f : z == zSize - 1 ? height : (float(z) + 0.5f) / float(zSize) * height;
      pts.push_back({px, pz});
    }
  return pts;
}

}  // namespace Kelvarin::Hex::Generator::Testing
