// The long waits of the game, in frames shown and wall seconds, with one step a frame
// (budget 0, as the frame loop was) and with the program's work budget (8 ms), in one
// run: a Big new game of twelve computer players from its start to the map; the same
// game saved at turn 300, loaded; one end of turn of it at turn 300 (as its observer,
// after his pause); back to the menu from it. And 15 turns of a Small game of four,
// headless and drawn off-screen, as `vdn autoplay` plays them (the drawn one's time
// against the headless one's).
//
// Run: build/bench/world_bench --benchmark_filter=Wait
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/Paths.h"
#include "engine/Assets.h"
#include "model/hex/HexGrid.h"
#include "render/GameDrawing.h"
#include "model/party/Party.h"
#include "model/rules/RulesLoader.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"
#include "model/enums/MapEnums.h"
#include "tests/engine/TempDir.h"

using namespace Kelvarin;

namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<Game::GameData> Rules() {
  static std::shared_ptr<Game::GameData> rules =
      Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return rules;
}

double Budget(const benchmark::State& state) { return static_cast<double>(state.range(0)) / 1000.0; }

struct Session {
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  explicit Session(double budget, std::unique_ptr<Engine::Backend> backend = nullptr) {
    Engine::EngineConfig config;
    config.log = &log;
    config.backend = std::move(backend);
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->SetWorkBudget(budget);
    engine->RegisterScene("MainMenu", [](Engine::Engine&) {});
  }
  // Frames shown and seconds of one wait.
  template <class F>
  std::pair<double, double> Measure(F&& wait) {
    const std::uint64_t before = engine->FramesShown();
    const auto t0 = Clock::now();
    wait();
    return {static_cast<double>(engine->FramesShown() - before),
            std::chrono::duration<double>(Clock::now() - t0).count()};
  }
};

const Game::AutoplaySetup kBig{.seed = 1, .players = 12, .size = Hex::HexWorldSizeEnum::Big,
                               .type = Hex::HexWorldTypeEnum::Fractal};

// The run's own folder for the games it plays once: removed at the run's end, and never
// the folder of another run going on at the same time.
const std::filesystem::path& RunFolder() {
  static const Engine::Testing::TempDir dir;
  return dir.path;
}

// `setup` played to `turns` and saved to `path`; the path, or empty when the game stopped.
std::string PlayedGameFile(const Game::AutoplaySetup& setup, int turns, const std::filesystem::path& path) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  Session s(Engine::Engine::kFrameWorkBudget);
  Game::AutoplayGame game(*s.engine, Rules(), setup);
  if (!game.Start()) return std::string();
  while (game.TurnNumber() < turns) {
    game.world->timeToWait = 0;
    if (!game.PlayTurn()) return std::string();
  }
  game.world->SaveParty(path.string());
  return path.string();
}

// The Big game at turn 300, played once for the whole run; with VDN_BENCH_TURN300 set,
// played once into that file and read from it by later runs (so that runs of two builds
// can time the same game).
const std::string& Turn300File() {
  static const std::string file = [] {
    const char* kept = std::getenv("VDN_BENCH_TURN300");
    if (kept && *kept && std::filesystem::exists(kept)) return std::string(kept);
    return PlayedGameFile(kBig, 300, kept && *kept ? std::filesystem::path(kept) : RunFolder() / "turn300.vdn");
  }();
  return file;
}

void BM_WaitBigNewGame(benchmark::State& state) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  std::pair<double, double> m;
  for (auto _ : state) {
    Session s(Budget(state));
    Game::AutoplayGame game(*s.engine, Rules(), kBig);
    m = s.Measure([&] {
      if (!game.Start()) state.SkipWithError("the world did not start");
    });
  }
  state.counters["frames"] = m.first;
  state.counters["wait_s"] = m.second;
}

// Loading the turn-300 game, its end of turn, and leaving it.
void BM_WaitBigTurn300(benchmark::State& state) {
  const std::string& file = Turn300File();
  if (file.empty()) {
    state.SkipWithError("the turn-300 game was not played");
    return;
  }
  std::pair<double, double> load, turn, leave;
  for (auto _ : state) {
    Session s(Budget(state));
    Game::AutoplayGame game(*s.engine, Rules(), Game::AutoplayLoad{file, 1});
    load = s.Measure([&] {
      if (!game.Start() || !game.LoadError().empty()) state.SkipWithError("the game did not load");
    });
    game.world->timeToWait = 0;
    turn = s.Measure([&] {
      if (!game.PlayTurn()) state.SkipWithError("the turn did not end");
    });
    Game::HexWorld* world = game.world;
    leave = s.Measure([&] {
      world->StartRoutine(world->ClearMemoryAndQuit(), "ClearMemoryAndQuit");
      s.engine->RunUntil([&] { return s.engine->SceneName() == "MainMenu"; }, 100000);
    });
  }
  state.counters["load_frames"] = load.first;
  state.counters["load_s"] = load.second;
  state.counters["turn_frames"] = turn.first;
  state.counters["turn_s"] = turn.second;
  state.counters["leave_frames"] = leave.first;
  state.counters["leave_s"] = leave.second;
}

// 15 turns of a Small game of four; range(1): drawn off-screen (1) or headless (0).
void BM_WaitAutoplay15Turns(benchmark::State& state) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  std::pair<double, double> m;
  for (auto _ : state) {
    std::unique_ptr<Engine::Backend> backend;
    if (state.range(1)) {
      Engine::Log log{Engine::Log::Silent{}};
      std::string why;
      backend = Engine::OffscreenBackend::Create(log, 1280, 720, &why);
      if (!backend) {
        state.SkipWithError(("no off-screen drawing: " + why).c_str());
        return;
      }
    }
    Session s(Budget(state), std::move(backend));
    Game::AutoplayGame game(*s.engine, Rules(), Game::AutoplaySetup{.seed = 1, .players = 4});
    m = s.Measure([&] {
      if (!game.Start()) state.SkipWithError("the world did not start");
      for (int t = 0; t < 15; ++t) {
        game.world->timeToWait = 0;  // as `vdn autoplay`: nobody watches between the turns
        if (!game.PlayTurn()) state.SkipWithError("a turn did not end");
      }
    });
  }
  state.counters["frames"] = m.first;
  state.counters["wait_s"] = m.second;
}

const Game::AutoplaySetup kBig8{.seed = 1, .players = 8, .size = Hex::HexWorldSizeEnum::Big,
                                .type = Hex::HexWorldTypeEnum::Fractal};

// The Big game of eight at turn 150, played once for the whole run.
const std::string& Turn150File() {
  static const std::string file = PlayedGameFile(kBig8, 150, RunFolder() / "8-turn150.vdn");
  return file;
}

// The waits a player sits through in a window, drawn off-screen at 1280 x 720 as
// `--screenshot` draws (range(1) 1) or headless (0), with one step a frame (range(0) 0)
// or the program's budget (8): a Big new game of eight from its start to the map; the
// same game at turn 150 loaded, one end of turn of it observed, and back to the menu;
// the Big game of twelve at turn 300 loaded. Drawn, the map is made ready for drawing
// as `vdn --screenshot autoplay` makes it, and looked at from the game's load on.
void BM_WaitDrawnBig(benchmark::State& state) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  const std::string& turn150 = Turn150File();
  const std::string& turn300 = Turn300File();
  if (turn150.empty() || turn300.empty()) {
    state.SkipWithError("the saved games were not played");
    return;
  }
  static Engine::Log backendLog{Engine::Log::Silent{}};
  auto backend = [&]() -> std::unique_ptr<Engine::Backend> {
    if (!state.range(1)) return nullptr;
    std::string why;
    std::unique_ptr<Engine::Backend> b = Engine::OffscreenBackend::Create(backendLog, 1280, 720, &why);
    if (!b) state.SkipWithError(("no off-screen drawing: " + why).c_str());
    return b;
  };
  // Drawn, the map is built for drawing as in the game, and a map camera looks at the
  // busiest part of it once it is there.
  auto drawingOf = [&](Session& s, std::optional<Game::GameDrawing>& drawing) {
    if (!state.range(1)) return;
    s.engine->GetGraphics().SetAssets(Engine::Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
    drawing.emplace(*s.engine, *Rules());
  };
  auto look = [&](std::optional<Game::GameDrawing>& drawing) {
    Hex::HexGrid* grid = Hex::HexGrid::Instance();
    const Hex::HexCell* cell = grid ? Game::BusiestCell(*grid, 3) : nullptr;
    if (drawing && cell) drawing->ShowCell(*grid, *cell, 0.5f);
  };
  std::pair<double, double> start, load, turn, leave, load300;
  for (auto _ : state) {
    {
      Session s(Budget(state), backend());
      Game::AutoplayGame game(*s.engine, Rules(), kBig8);
      std::optional<Game::GameDrawing> drawing;
      drawingOf(s, drawing);
      start = s.Measure([&] {
        if (!game.Start()) state.SkipWithError("the world did not start");
      });
    }
    {
      Session s(Budget(state), backend());
      Game::AutoplayGame game(*s.engine, Rules(), Game::AutoplayLoad{turn150, 1});
      std::optional<Game::GameDrawing> drawing;
      drawingOf(s, drawing);
      load = s.Measure([&] {
        if (!game.Start() || !game.LoadError().empty()) state.SkipWithError("the game did not load");
      });
      look(drawing);
      game.world->timeToWait = 0;  // the observer has looked
      turn = s.Measure([&] {
        if (!game.PlayTurn()) state.SkipWithError("the turn did not end");
      });
      Game::HexWorld* world = game.world;
      leave = s.Measure([&] {
        world->StartRoutine(world->ClearMemoryAndQuit(), "ClearMemoryAndQuit");
        s.engine->RunUntil([&] { return s.engine->SceneName() == "MainMenu"; }, 100000);
      });
    }
    {
      Session s(Budget(state), backend());
      Game::AutoplayGame game(*s.engine, Rules(), Game::AutoplayLoad{turn300, 1});
      std::optional<Game::GameDrawing> drawing;
      drawingOf(s, drawing);
      load300 = s.Measure([&] {
        if (!game.Start() || !game.LoadError().empty()) state.SkipWithError("the game did not load");
      });
    }
  }
  state.counters["new_frames"] = start.first;
  state.counters["new_s"] = start.second;
  state.counters["load150_frames"] = load.first;
  state.counters["load150_s"] = load.second;
  state.counters["turn150_frames"] = turn.first;
  state.counters["turn150_s"] = turn.second;
  state.counters["leave_frames"] = leave.first;
  state.counters["leave_s"] = leave.second;
  state.counters["load300_frames"] = load300.first;
  state.counters["load300_s"] = load300.second;
}

}  // namespace

BENCHMARK(BM_WaitDrawnBig)
    ->Args({0, 0})
    ->Args({8, 0})
    ->Args({0, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_WaitBigNewGame)->Arg(0)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_WaitBigTurn300)->Arg(0)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_WaitAutoplay15Turns)
    ->Args({0, 0})
    ->Args({8, 0})
    ->Args({0, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3);
