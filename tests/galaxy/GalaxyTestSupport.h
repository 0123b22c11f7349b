/*
 * Builds a silent, fixed-seed engine holding one SpaceGrid, and clears the shared SpaceData
 * instance afterwards so that its definitions do not carry over into the next test.
 */
#pragma once
// A headless engine with one galaxy grid, for the galaxy's tests.
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceRecords.h"

namespace Kelvarin::Game::Space::Testing {

struct GalaxyEngine {
  // Declared before engine, which is given its address, so that it is destroyed after it.
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  SpaceGrid* grid = nullptr;

  GalaxyEngine() {
    Engine::EngineConfig config;
    config.log = &log;
    config.randomSeed = 5;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    grid = &engine->CreateObject("SpaceGrid").AddComponent<SpaceGrid>();
  }
  ~GalaxyEngine() { SpaceData::instance.reset(); }
};

}  // namespace Kelvarin::Game::Space::Testing
