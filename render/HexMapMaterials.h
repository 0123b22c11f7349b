#pragma once

// The materials and textures the map is drawn with, made once per scene and shared by
// every chunk: the terrain's splat material over the terrain-type texture array, the
// river, the three road kinds, the water shore and estuaries, and the water plane.

#include <memory>

#include "engine/Material.h"
#include "engine/Texture.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::Hex {

// The sea plane's queue: before every solid thing of the map. It is opaque and lies over
// the sea floor, so drawn first it leaves the floor's costly ground shading to be
// refused by the depth test, where the other order shades the floor and then covers it;
// land stands above it and draws over it alike.
inline constexpr int kSeaQueue = static_cast<int>(Engine::RenderQueue::Opaque) - 100;

struct HexMapMaterials {
  std::shared_ptr<Engine::Material> terrain, river, road, railroad, magneticRoad, estuary, waterShore, water,
      bridge;
  std::shared_ptr<Engine::Texture> terrainTypes;  // one layer per terrain type index
  std::shared_ptr<const NoiseTexture> noise;

  // Shaders and textures come from the engine's assets; a missing texture is replaced by
  // a plain stand-in (grey ground, neutral noise) and logged, so the map still draws.
  static std::shared_ptr<HexMapMaterials> Create(Engine::Engine& engine);
};

// The number of terrain type indices the generator assigns.
inline constexpr int kTerrainTypeCount = 14;

}  // namespace Kelvarin::Hex
