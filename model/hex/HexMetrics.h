#pragma once

// The fixed geometry of the map's hexagons and the shared tables that place things on
// them. The model needs the sizes, the edge classification and the hash grid's set-up;
// the terrain mesh builder adds its corner, blend and noise helpers to this class.

#include <array>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Random.h"
#include "model/hex/HexCoordinates.h"

namespace Kelvarin::Hex {

// The noise texture vertices are displaced by. Authored with the grid's scene and
// defined by the renderer, which samples it; the model only hands it over.
class NoiseTexture;

// Five random values in [0, 0.999] stored per entry of the hash grid.
struct HexHash {
  float a = 0, b = 0, c = 0, d = 0, e = 0;

  // Five successive draws of the engine's generator.
  // Five draws from `random`, the engine's generator when none is given (and a fresh
  // unseeded one when no engine lives).
  static HexHash Create();
  static HexHash Create(Engine::RandomGenerator& random);
};

class HexMetrics {
 public:
  static constexpr float outerToInner = 0.8660254f;
  static constexpr float innerToOuter = 1.1547005f;
  static constexpr float outerRadius = 10.0f;
  static constexpr float innerRadius = 8.660254f;
  static constexpr float solidFactor = 0.8f;
  // Computed in single precision as the renderer's blends expect: not quite 0.2.
  static constexpr float blendFactor = 1.0f - solidFactor;
  static constexpr float waterFactor = 0.6f;
  static constexpr float elevationStep = 2.0f;
  static constexpr int terracesPerSlope = 2;
  static constexpr int terraceSteps = terracesPerSlope * 2 + 1;
  static constexpr float horizontalTerraceStepSize = 1.0f / terraceSteps;
  static constexpr float verticalTerraceStepSize = 1.0f / (terracesPerSlope + 1);
  static constexpr float cellPerturbStrength = 4.0f;
  static constexpr float streamBedElevationOffset = -1.75f;
  static constexpr float waterElevationOffset = -0.5f;
  static constexpr float bridgeDesignLength = 7.0f;
  static constexpr float noiseScale = 0.003f;
  static constexpr int chunkSizeX = 8;
  static constexpr int chunkSizeZ = 8;
  static constexpr int hashGridSize = 256;
  static constexpr float hashGridScale = 0.25f;

  static constexpr HexEdgeType GetEdgeType(int elevation1, int elevation2) {
    if (elevation1 == elevation2) return HexEdgeType::Flat;
    int delta = elevation2 - elevation1;
    if (delta == 1 || delta == -1) return HexEdgeType::Slope;
    return HexEdgeType::Cliff;
  }

  // Set by the grid of the current scene from its own setting.
  static std::shared_ptr<const NoiseTexture> noiseSource;

  // Fills the hash grid from `seed` with the engine's generator, then puts the
  // generator's state back, so the game's own sequence of draws is left as it was.
  static void InitializeHashGrid(int seed);
  // The entry covering a point of the map plane; the grid repeats every 1024 units.
  static HexHash SampleHashGrid(Engine::Vec3 position);
  static const std::vector<HexHash>& HashGrid() { return hashGrid_; }

 private:
  static std::vector<HexHash> hashGrid_;
};

}  // namespace Kelvarin::Hex
