#pragma once

// The map dressing's authored data for a drawn scene: the tree pictures, mask and
// shadow, the forest, jungle and fog materials, and the resource models (a sign with
// the resource's icon on a short post, told apart by colour and symbol) with their
// shadow, all from the placeholder art under data/Textures/Dressing/ (written by
// scripts/make-dressing-art.py).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::Game {
class GameData;
}

namespace Kelvarin::Hex {

class HexWorldGenerator;

struct MapDressingArt {
  std::vector<std::shared_ptr<Engine::Texture>> forests, jungles;
  std::shared_ptr<Engine::Texture> treeShadow, treeMap, clouds, resourceIcons;
  std::shared_ptr<Engine::Material> forest, jungle, fog, resource, resourceShadow;
  // One material per resource for its flat icon on the map, by its icon material name:
  // the resource's shipped icon (its `icon` path), else its cell of the sign atlas.
  std::map<std::string, std::shared_ptr<Engine::Material>, std::less<>> icons;
  // The flat icon's quad, lying on the ground.
  std::shared_ptr<Engine::Mesh> iconQuad;

  // Reads the art from the engine's assets; a missing picture is logged and left out
  // (no trees of it, a white sign).
  static std::shared_ptr<MapDressingArt> Load(Engine::Engine& engine, const Game::GameData& rules);

  // Registers every resource's model template (under its model path) and the shadow
  // template "HexResourceShadow".
  void RegisterTemplates(Engine::Engine& engine, const Game::GameData& rules) const;
  // Hands the pictures and materials to the generator before it generates.
  void Dress(HexWorldGenerator& generator) const;
};

// The number of resource icons side by side in Resources.png, in resource number order.
inline constexpr int kResourceIconCount = 22;

}  // namespace Kelvarin::Hex
