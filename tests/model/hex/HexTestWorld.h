/*
 * Steps the engine one frame at a time, so that a test decides when map creation and pending chunk
 * rebuilds happen. The constructor registers the chunk template, adds the chosen controller if
 * there is one, and creates the grid last. CreateMap then fills the grid, after which cells and
 * chunks can be looked up. Call Settle before the change under test, so that rebuilds left over
 * from map creation are not counted with it.
 */
#pragma once

// A headless scene holding one grid, with chunks that count their rebuilds and stand-in
// scene controllers whose generating flag the tests switch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex::Testing {

class CountingChunk : public HexGridChunk {
 public:
  int rebuilds = 0;

 protected:
  void Triangulate() override { ++rebuilds; }
};

class FakeWorld : public Engine::Component, public HexWorldSlot {
 public:
  bool generating = false;
  bool IsGenerating() const override { return generating; }

 protected:
  void OnCreate() override { HexWorldSlot::SetInstance(*this); }
  void OnDestroy() override { HexWorldSlot::ClearInstance(this); }
};

class FakeEditor : public Engine::Component, public HexMapEditorSlot {
 public:
  bool generating = false;
  bool IsGenerating() const override { return generating; }

 protected:
  void OnCreate() override { HexMapEditorSlot::SetInstance(*this); }
  void OnDestroy() override { HexMapEditorSlot::ClearInstance(this); }
};

enum class Scene { None, World, Editor };

class HexTestWorld {
 public:
  explicit HexTestWorld(Scene scene = Scene::None) : engine_(Config()) {
    engine_.RegisterTemplate("HexGridChunk", [](Engine::Object& root) {
      root.AddComponent<CountingChunk>();
    });
    if (scene == Scene::World)
      world = &engine_.CreateObject("World").AddComponent<FakeWorld>();
    if (scene == Scene::Editor)
      editor = &engine_.CreateObject("Editor").AddComponent<FakeEditor>();
    grid = &engine_.CreateObject("Grid").AddComponent<HexGrid>();
  }

  Engine::Engine& engine() { return engine_; }

  // Runs the map creation to its end and returns the number of frames it took.
  int CreateMap(int x, int z) {
    Engine::RoutineHandle h = grid->StartRoutine(grid->CreateMap(x, z));
    int frames = 0;
    // The cap keeps a routine that never finishes from hanging the test run; in that case the
    // returned count is 10000.
    while (h.IsRunning() && frames < 10000) {
      engine_.Frame();
      ++frames;
    }
    return frames;
  }

  HexCell& Cell(int x, int z) {
    HexCell* c = grid->GetCell(x, z);
    if (!c) throw std::out_of_range("no cell at " + std::to_string(x) + "," + std::to_string(z));
    return *c;
  }
  // The cast is unchecked and relies on the template registered in the constructor, which puts a
  // CountingChunk on the chunk object.
  CountingChunk& ChunkOf(const HexCell& c) { return static_cast<CountingChunk&>(*c.chunk); }
  // Settles every pending rebuild and forgets the counts.
  void Settle() {
    // The frame has to come first: zeroing before it would let the pending rebuilds show up in the
    // next counts.
    engine_.Frame();
    for (HexGridChunk* c : grid->chunks) static_cast<CountingChunk*>(c)->rebuilds = 0;
  }
  std::vector<int> Rebuilds() const {
    std::vector<int> out;
    for (HexGridChunk* c : grid->chunks) out.push_back(static_cast<CountingChunk*>(c)->rebuilds);
    return out;
  }

  std::vector<std::string> errors;
  FakeWorld* world = nullptr;
  FakeEditor* editor = nullptr;
  HexGrid* grid = nullptr;

 private:
  Engine::EngineConfig Config() {
    Engine::EngineConfig config;
    log_.AddSink([this](Engine::LogLevel level, std::string_view message) {
      if (level == Engine::LogLevel::Error) errors.emplace_back(message);
    });
    config.log = &log_;
    return config;
  }

  // Declared before engine_ because Config() uses it while engine_ is being initialised. Members
  // are destroyed in reverse order, so the log and the errors list also outlive the engine.
  Engine::Log log_{Engine::Log::Silent{}};
  Engine::Engine engine_;
};

}  // namespace Kelvarin::Hex::Testing
