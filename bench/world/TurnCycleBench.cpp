// Whole games of computer players played by the scene's turn cycle: eight computer
// players and the barbarians on the 64 x 48 world for 200 turns, and on the largest world
// for 100 turns. Counters: the start-up, every 20-turn bucket's mean turn, the slowest
// turn (seconds, wall clock). Peak memory: run under /usr/bin/time -v.
//
// The late game: twelve computer players on the Big Fractal world for 500 turns, its
// turns timed in the thread's processor time (a shared machine's load shows less there
// than on the wall clock). Counters: the whole game, and a turn's time per unit and city
// (the median over the 20 turns up to 300 and up to 500) with the ratio of the two: the
// turn should grow no faster than the empires.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/RulesLoader.h"
#include "world/WorldScene.h"
#include "model/enums/MapEnums.h"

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

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

int UnitsAndCities(const Game::Party& party) {
  int n = 0;
  for (const auto& p : party.players)
    if (p) n += static_cast<int>(p->units.size() + p->cities.size());
  return n;
}

void BM_TwelveComputerPlayers_BigFractal_500Turns(benchmark::State& state) {
  constexpr int kTurns = 500, kWindow = 20;
  std::vector<double> perEach(kTurns, 0.0);  // a turn's seconds per unit and city
  double wholeSeconds = 0;
  for (auto _ : state) {
    Engine::Log log{Engine::Log::Silent{}};
    Engine::EngineConfig config;
    config.log = &log;
    Engine::Engine engine(std::move(config));
    Game::AutoplayGame game(engine, Rules(),
                            Game::AutoplaySetup{.seed = 1,
                                                .players = 12,
                                                .size = Hex::HexWorldSizeEnum::Big,
                                                .type = Hex::HexWorldTypeEnum::Fractal});
    const double t0 = ThreadSeconds();
    if (!game.Start()) state.SkipWithError("the world did not start");
    for (int t = 0; t < kTurns; ++t) {
      const double s = ThreadSeconds();
      if (!game.PlayTurn()) {
        state.SkipWithError("a turn did not end");
        break;
      }
      const double spent = ThreadSeconds() - s;
      perEach[static_cast<std::size_t>(t)] = spent / std::max(UnitsAndCities(*game.party), 1);
    }
    wholeSeconds = ThreadSeconds() - t0;
  }
  auto medianUpTo = [&](int last) {
    std::vector<double> w(perEach.begin() + (last - kWindow), perEach.begin() + last);
    std::nth_element(w.begin(), w.begin() + kWindow / 2, w.end());
    return w[kWindow / 2];
  };
  const double at300 = medianUpTo(300), at500 = medianUpTo(kTurns);
  state.counters["game_s"] = wholeSeconds;
  state.counters["turn300_us_per_unit_city"] = 1e6 * at300;
  state.counters["turn500_us_per_unit_city"] = 1e6 * at500;
  state.counters["ratio_500_to_300"] = at300 > 0 ? at500 / at300 : 0;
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
BENCHMARK(BM_TwelveComputerPlayers_BigFractal_500Turns)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
