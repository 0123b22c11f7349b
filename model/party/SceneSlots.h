#pragma once
// What the model asks of the game scene's interface and of its world generator, which sit
// above it in the layers. Each implementer registers while it lives; outside the game
// scene (menus, tests, the editor) nothing is registered and the calls do nothing.
// Main thread only, like everything they touch.
#include "engine/Slot.h"

namespace Kelvarin::Game {

struct ResourceType;
}
namespace Kelvarin::Hex {
class HexCell;
}
namespace Kelvarin::Game {

// The in-game resource bar (ui/).
class ResourceBarSlot : public Engine::Upward<ResourceBarSlot, "ResourceBarSlot"> {
 public:
  virtual ~ResourceBarSlot() = default;
  // Rewrites the bar from the user's player.
  virtual void UpdateResourceBar() = 0;
};

// The map objects of resources (the world generator).
class ResourceMapSlot : public Engine::Upward<ResourceMapSlot, "ResourceMapSlot"> {
 public:
  virtual ~ResourceMapSlot() = default;
  // Shows the map objects of every cell holding that resource.
  virtual void ShowResourceType(const ResourceType& resource) = 0;
};

// The resource extractors of moon-base slots on the map (the world scene).
class ResourceExtractorSlot : public Engine::Upward<ResourceExtractorSlot, "ResourceExtractorSlot"> {
 public:
  virtual ~ResourceExtractorSlot() = default;
  virtual void PlaceResourcesExtractor(Hex::HexCell& cell) = 0;
  virtual void RemoveResourcesExtractor(Hex::HexCell& cell) = 0;
};

struct SceneSlots {
  static void PlaceResourcesExtractor(Hex::HexCell& cell) {
    if (ResourceExtractorSlot* map = ResourceExtractorSlot::Instance()) map->PlaceResourcesExtractor(cell);
  }
  static void RemoveResourcesExtractor(Hex::HexCell& cell) {
    if (ResourceExtractorSlot* map = ResourceExtractorSlot::Instance()) map->RemoveResourcesExtractor(cell);
  }
  static void UpdateResourceBar() {
    if (ResourceBarSlot* bar = ResourceBarSlot::Instance()) bar->UpdateResourceBar();
  }
  static void ShowResourceType(const ResourceType& resource) {
    if (ResourceMapSlot* map = ResourceMapSlot::Instance()) map->ShowResourceType(resource);
  }
};

}  // namespace Kelvarin::Game
