#pragma once
// What the drawing benches time their frames over: a started game of four computer
// players drawn off-screen at 1280 x 720 under the map camera, its turn cycle held so
// that no turn ends while frames are timed, the camera over the map's middle.

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexMetrics.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "render/GameDrawing.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"

namespace Kelvarin::Game {

struct DrawnGame {
  Engine::Log log{Engine::Log::Silent{}};
  Engine::OffscreenBackend* backend = nullptr;
  std::unique_ptr<Engine::Engine> engine;
  std::shared_ptr<GameData> rules;
  std::optional<AutoplayGame> game;
  std::optional<GameDrawing> drawing;

  DrawnGame() {
    const std::filesystem::path data = std::filesystem::path(VDN_SOURCE_DIR) / "data";
    Engine::EngineConfig config;
    config.log = &log;
    auto b = Engine::OffscreenBackend::Create(log, 1280, 720);
    backend = b.get();
    config.backend = std::move(b);
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(data));
    rules = InstallRules(data / "rules");
    game.emplace(*engine, rules, AutoplaySetup{.seed = 7, .players = 4});
    drawing.emplace(*engine, *rules);
    game->Start();
    game->world->timeToWait = 1e9f;
  }
  DrawnGame(const DrawnGame&) = delete;
  DrawnGame& operator=(const DrawnGame&) = delete;
  ~DrawnGame() {
    game.reset();
    Hex::HexMetrics::noiseSource.reset();
  }

  static Hex::HexCell& Centre() {
    Hex::HexGrid& grid = *Hex::HexGrid::Instance();
    return *grid.GetCell(grid.cellCountX / 2, grid.cellCountZ / 2);
  }
  // The map camera over `cell`, at the default zoom.
  void Show(Hex::HexCell& cell) { drawing->ShowCell(*Hex::HexGrid::Instance(), cell, 0.0f); }
};

}  // namespace Kelvarin::Game
