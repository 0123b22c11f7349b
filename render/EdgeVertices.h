#pragma once

// Five points along one cell edge, first corner to second. Rivers run through v3, which
// callers lower to the stream bed. Stored unperturbed: the mesh buffers displace them.

#include "engine/Math.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Hex {

struct EdgeVertices {
  Engine::Vec3 v1, v2, v3, v4, v5;

  constexpr EdgeVertices() = default;
  // The edge cut into four equal parts.
  constexpr EdgeVertices(Engine::Vec3 corner1, Engine::Vec3 corner2)
      : v1(corner1),
        v2(Engine::Lerp(corner1, corner2, 0.25f)),
        v3(Engine::Lerp(corner1, corner2, 0.5f)),
        v4(Engine::Lerp(corner1, corner2, 0.75f)),
        v5(corner2) {}
  // River channels narrow the outer parts to `outerStep`.
  constexpr EdgeVertices(Engine::Vec3 corner1, Engine::Vec3 corner2, float outerStep)
      : v1(corner1),
        v2(Engine::Lerp(corner1, corner2, outerStep)),
        v3(Engine::Lerp(corner1, corner2, 0.5f)),
        v4(Engine::Lerp(corner1, corner2, 1 - outerStep)),
        v5(corner2) {}

  static constexpr EdgeVertices TerraceLerp(const EdgeVertices& a, const EdgeVertices& b, int step) {
    EdgeVertices r;
    r.v1 = HexMetrics::TerraceLerp(a.v1, b.v1, step);
    r.v2 = HexMetrics::TerraceLerp(a.v2, b.v2, step);
    r.v3 = HexMetrics::TerraceLerp(a.v3, b.v3, step);
    r.v4 = HexMetrics::TerraceLerp(a.v4, b.v4, step);
    r.v5 = HexMetrics::TerraceLerp(a.v5, b.v5, step);
    return r;
  }
};

}  // namespace Kelvarin::Hex
