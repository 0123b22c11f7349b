// Whole games of computer players played by the scene's turn cycle: eight computer
// players and the barbarians on the 64 x 48 world for 200 turns, and on the largest world
// for 100 turns. Counters: the start-up, every 20-turn bucket's mean turn, the slowest
// turn (seconds, wall clock). Peak memory: run under /usr/bin/time -v.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "model/rules/RulesLoader.h"
#include "world/WorldScene.h"

using namespace Kelvarin;

namespace {

std::shared_ptr<Game::GameData> Rules() {
  static std::shared_ptr<Game::GameData> rules =
      Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return rules;
}

void PlayGame(benchmark::State& state, Hex::HexWorldSizeEnum size, int turns) {
  using Clock = std::chrono::steady_clock;
  Engine::Log log{Engine::Log::Silent{}};
  std::vector<double> perTurn;
  double startSeconds = 0;
  for (auto _ : state) {
    Engine::EngineConfig config;
    config.log = &log;
    Engine::Engine engine(std::move(config));
    Game::AutoplayGame game(engine, Rules(), Game::AutoplaySetup{.seed = 3, .players = 8, .size = size});
    const auto t0 = Clock::now();
    if (!game.Start()) state.SkipWithError("the world did not start");
    startSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    perTurn.clear();
    for (int t = 0; t < turns; ++t) {
      const auto s = Clock::now();
      if (!game.PlayTurn()) {
        state.SkipWithError("a turn did not end");
        break;
      }
      perTurn.push_back(std::chrono::duration<double>(Clock::now() - s).count());
    }
  }
  state.counters["start_s"] = startSeconds;
  for (std::size_t b = 0; b * 20 < perTurn.size(); ++b) {
    const auto first = perTurn.begin() + static_cast<long>(b * 20);
    const auto last = perTurn.begin() + static_cast<long>(std::min(perTurn.size(), (b + 1) * 20));
    double sum = 0;
    for (auto it = first; it != last; ++it) sum += *it;
    char name[32];
    std::snprintf(name, sizeof name, "turns%03zu_ms", b * 20 + 1);
    state.counters[name] = 1000.0 * sum / static_cast<double>(last - first);
  }
  if (!perTurn.empty()) state.counters["slowest_ms"] = 1000.0 * *std::max_element(perTurn.begin(), perTurn.end());
}

void BM_EightComputerPlayers_Small_200Turns(benchmark::State& state) {
  PlayGame(state, Hex::HexWorldSizeEnum::Small, 200);
}
void BM_EightComputerPlayers_Largest_100Turns(benchmark::State& state) {
  PlayGame(state, Hex::HexWorldSizeEnum::Custom, 100);
}

}  // namespace

BENCHMARK(BM_EightComputerPlayers_Small_200Turns)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_EightComputerPlayers_Largest_100Turns)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
