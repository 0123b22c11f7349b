#pragma once
// What the model asks of the game scene and its world generator, which sit above it in
// the layers: the scene installs these when it starts and clears them when it goes, so
// outside the game scene (menus, tests, the editor) they are empty and do nothing.
// Main thread only, like everything they touch.
#include <functional>

namespace Kelvarin::Game {

struct ResourceType;
}
namespace Kelvarin::Hex {
class HexCell;
}
namespace Kelvarin::Game {

struct SceneHooks {
  // Rewrites the resource bar from the user's player.
  static inline std::function<void()> updateResourceBar;
  // Shows the map objects of every cell holding that resource.
  static inline std::function<void(const ResourceType&)> showResourceType;

  // The resource extractor on a moon-base slot's cell, placed or taken away on the map.
  static inline std::function<void(Hex::HexCell&)> placeResourcesExtractor;
  static inline std::function<void(Hex::HexCell&)> removeResourcesExtractor;

  static void PlaceResourcesExtractor(Hex::HexCell& cell) {
    if (placeResourcesExtractor) placeResourcesExtractor(cell);
  }
  static void RemoveResourcesExtractor(Hex::HexCell& cell) {
    if (removeResourcesExtractor) removeResourcesExtractor(cell);
  }
  static void UpdateResourceBar() {
    if (updateResourceBar) updateResourceBar();
  }
  static void ShowResourceType(const ResourceType& resource) {
    if (showResourceType) showResourceType(resource);
  }
};

}  // namespace Kelvarin::Game
