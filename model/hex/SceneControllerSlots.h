#pragma once

// What the map asks of the two scene controllers that host it: the game scene's
// controller (world/) and the map editor's (generator/). The model sits below both, so
// it sees them only through these slots, which the real controllers implement and register
// on when their scene object is created (Engine::Upward).
// A controller that is destroyed without unregistering simply reads as absent.
//
// Knowing which controller exists tells the map which scene it is in: the game scene
// welds the map's east and west edges; the editor gives cells their starting-point icons;
// both hold back chunk rebuilds while a world is being generated.

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Slot.h"

namespace Kelvarin::Hex {

// The game scene's controller (HexWorld) as the map sees it.
class HexWorldSlot : public Engine::Upward<HexWorldSlot, "HexWorldSlot"> {
 public:
  virtual ~HexWorldSlot() = default;

  // Set from the start of the scene's start-up until its world is built.
  virtual bool IsGenerating() const = 0;
};

// The map editor scene's controller (HexMapEditor) as the map sees it.
class HexMapEditorSlot : public Engine::Upward<HexMapEditorSlot, "HexMapEditorSlot"> {
 public:
  virtual ~HexMapEditorSlot() = default;

  virtual bool IsGenerating() const = 0;
};

}  // namespace Kelvarin::Hex
