#pragma once

// The fixed geometry of the map's hexagons and the shared tables that place things on
// them. The model needs the sizes, the edge classification and the hash grid's set-up;
// the terrain mesh builder adds its corner, blend and noise helpers to this class.

#include <array>
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Texture.h"
#include "model/hex/HexCoordinates.h"

namespace Kelvarin::Hex {

// The noise texture vertices are displaced by, authored with the grid's scene. Sampled
// on the CPU, so the same map looks the same on every machine.
class NoiseTexture {
 public:
  explicit NoiseTexture(std::shared_ptr<const Engine::Texture> texture) : texture_(std::move(texture)) {}
  const std::shared_ptr<const Engine::Texture>& Texture() const { return texture_; }
  // The four channels, bilinear, at texture coordinates (u, v); zero without a texture.
  Engine::Vec4 Sample(float u, float v) const;

 private:
  std::shared_ptr<const Engine::Texture> texture_;
};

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

  // Corner 0 is due north; the seventh repeats the first, so corner d + 1 exists for
  // every direction.
  static constexpr std::array<Engine::Vec3, 7> corners{{{0, 0, outerRadius},
                                                        {innerRadius, 0, 0.5f * outerRadius},
                                                        {innerRadius, 0, -0.5f * outerRadius},
                                                        {0, 0, -outerRadius},
                                                        {-innerRadius, 0, -0.5f * outerRadius},
                                                        {-innerRadius, 0, 0.5f * outerRadius},
                                                        {0, 0, outerRadius}}};
  static constexpr std::array<std::array<float, 3>, 3> featureThresholds{
      {{0.0f, 0.0f, 0.4f}, {0.0f, 0.4f, 0.6f}, {0.4f, 0.6f, 0.8f}}};

  static constexpr Engine::Vec3 GetFirstCorner(HexDirection d) { return corners[Slot(d)]; }
  static constexpr Engine::Vec3 GetSecondCorner(HexDirection d) { return corners[Slot(d) + 1]; }
  static constexpr Engine::Vec3 GetFirstSolidCorner(HexDirection d) { return corners[Slot(d)] * solidFactor; }
  static constexpr Engine::Vec3 GetSecondSolidCorner(HexDirection d) {
    return corners[Slot(d) + 1] * solidFactor;
  }
  static constexpr Engine::Vec3 GetSolidEdgeMiddle(HexDirection d) {
    return (corners[Slot(d)] + corners[Slot(d) + 1]) * (0.5f * solidFactor);
  }
  static constexpr Engine::Vec3 GetFirstWaterCorner(HexDirection d) { return corners[Slot(d)] * waterFactor; }
  static constexpr Engine::Vec3 GetSecondWaterCorner(HexDirection d) {
    return corners[Slot(d) + 1] * waterFactor;
  }
  // From a cell's solid edge to its neighbour's solid edge across the blend strip.
  static constexpr Engine::Vec3 GetBridge(HexDirection d) {
    return (corners[Slot(d)] + corners[Slot(d) + 1]) * blendFactor;
  }
  // Odd steps rise, even steps run flat: two terraces between the ends of a slope.
  static constexpr Engine::Vec3 TerraceLerp(Engine::Vec3 a, Engine::Vec3 b, int step) {
    const float h = static_cast<float>(step) * horizontalTerraceStepSize;
    a.x += (b.x - a.x) * h;
    a.z += (b.z - a.z) * h;
    const float v = static_cast<float>((step + 1) / 2) * verticalTerraceStepSize;
    a.y += (b.y - a.y) * v;
    return a;
  }
  static constexpr Engine::Color TerraceLerp(Engine::Color a, Engine::Color b, int step) {
    return Engine::Lerp(a, b, static_cast<float>(step) * horizontalTerraceStepSize);
  }
  // Level 1 to 3 is row 0 to 2.
  static constexpr const std::array<float, 3>& GetFeatureThresholds(int level) {
    return featureThresholds[static_cast<std::size_t>(level)];
  }

  // The noise at a map point; zero when no noise texture is set. On a map welded east
  // to west it repeats every `wrapWidth` units, so that a point drawn past the seam (the
  // strips the last column builds there, the first columns drawn again) moves as the
  // same point at home does: the texture alone does not repeat at the map's width, and
  // the two sides would part, showing the sea through the land and breaking roads.
  static Engine::Vec4 SampleNoise(Engine::Vec3 position);
  // The map's width where the grid of the current scene welds it, else 0 (the noise as
  // the texture gives it). Noise within `wrapBlend` units west of the seam fades into the
  // noise east of it, so it stays smooth where the repeat closes.
  static float wrapWidth;
  static constexpr float wrapBlend = 4 * innerRadius;
  // Sideways only, from the position alone, so a vertex shared by triangles, chunks or
  // meshes moves alike wherever it is added.
  static Engine::Vec3 Perturb(Engine::Vec3 position);

  // Set by the grid of the current scene from its own setting.
  static std::shared_ptr<const NoiseTexture> noiseSource;

  // Fills the hash grid from `seed` with the engine's generator, then puts the
  // generator's state back, so the game's own sequence of draws is left as it was.
  static void InitializeHashGrid(int seed);
  // The entry covering a point of the map plane; the grid repeats every 1024 units.
  static HexHash SampleHashGrid(Engine::Vec3 position);
  static const std::vector<HexHash>& HashGrid() { return hashGrid_; }

 private:
  static constexpr std::size_t Slot(HexDirection d) { return static_cast<std::size_t>(d); }
  static std::vector<HexHash> hashGrid_;
};

}  // namespace Kelvarin::Hex
