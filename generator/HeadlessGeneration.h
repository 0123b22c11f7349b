#pragma once

// World generation without a window: a scene with the grid, the generator and a stand-in
// for the game scene's controller (so the generator does everything it does in a game:
// deep ocean, forests, resources, rivers), or the map editor's controller instead.
// Used by `vdn generate`, the tests and the benchmarks.

#include <array>
#include <cstdint>

#include "engine/Component.h"
#include "generator/HexMapEditor.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::Hex {

// Tells the map it is in the game scene, as the scene controller will.
class GameSceneStandIn : public Engine::Component, public HexWorldSlot {
 public:
  bool generating = true;
  bool IsGenerating() const override { return generating; }

 protected:
  void OnCreate() override { HexWorldSlot::SetInstance(*this); }
  void OnDestroy() override { HexWorldSlot::ClearInstance(this); }
};

class HeadlessGeneration {
 public:
  enum class Scene { Game, MapEditor };

  // Builds the scene's objects in `engine`; the party (Game::Global::party) and the
  // rules catalogue must be installed before Run.
  explicit HeadlessGeneration(Engine::Engine& engine, Scene scene = Scene::Game);

  // Runs one Generate to its end; false when it had not ended after maxFrames.
  bool Run(std::uint64_t maxFrames = 1000000);

  Engine::Engine& engine;
  HexGrid* grid = nullptr;
  HexWorldGenerator* generator = nullptr;
  GameSceneStandIn* gameScene = nullptr;
  HexMapEditor* editor = nullptr;
  std::uint64_t frames = 0;  // frames the last Run took
};

// What a generated map holds, for the summary of `vdn generate`.
struct WorldSummary {
  std::array<int, 14> biomeCells{};  // by HexBiomeEnum
  int islands = 0;
  int rivers = 0;
  int riverCells = 0;
  int resources = 0;
};

// Counts biomes, rivers and resources of the grid; `islands` comes from the caller's scan.
WorldSummary Summarize(const HexGrid& grid);

}  // namespace Kelvarin::Hex
