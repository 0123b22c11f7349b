#pragma once

// What the map benches share: a silent engine, the game scene's controller (so that the
// map is welded as in play) and a map made at a size.

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Bench {

class BenchWorld : public Engine::Component, public Hex::HexWorldSlot {
 public:
  bool IsGenerating() const override { return false; }

 protected:
  void OnCreate() override { HexWorldSlot::SetInstance(*this); }
};

inline Engine::EngineConfig SilentConfig() {
  Engine::EngineConfig c;
  static Engine::Log silent{Engine::Log::Silent{}};
  c.log = &silent;
  return c;
}

// The controller and a map of `x` by `z` cells, made to the end.
inline Hex::HexGrid& MakeMap(Engine::Engine& engine, int x, int z) {
  engine.CreateObject("World").AddComponent<BenchWorld>();
  Hex::HexGrid& grid = engine.CreateObject("Grid").AddComponent<Hex::HexGrid>();
  Engine::RoutineHandle h = grid.StartRoutine(grid.CreateMap(x, z));
  while (h.IsRunning()) engine.Frame();
  return grid;
}

}  // namespace Kelvarin::Bench
