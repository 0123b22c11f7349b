// Saving and loading a late game on the largest world: eight computer players and the
// barbarians play 200 turns on the 160 x 96 world, then the game is saved and loaded
// again several times, plain and compressed. The aim is under 50 ms for each.
//
// Counters (medians of the runs, wall clock, milliseconds):
//   text_ms   the party captured and turned into the file's text
//   save_ms   text_ms and the file written (deflated or not, flushed, synced, renamed)
//   read_ms   the file read, inflated, parsed and its records checked
//   load_ms   the generator's LoadWorld into a fresh scene: read_ms and the map, players,
//             cities and units placed (it yields a frame per city and per unit)
//   bytes     the file's size; cities, units: what the game holds
// The turns played before are not timed here (see the turn-cycle bench).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "generator/HexWorldGenerator.h"
#include "generator/SavedGame.h"
#include "generator/SavedGameWriter.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/AdvisorData.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"
#include "tests/engine/TempDir.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

using namespace Kelvarin;

namespace {

constexpr int kRuns = 7;

std::shared_ptr<Game::GameData> Rules() {
  static std::shared_ptr<Game::GameData> rules =
      Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return rules;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Milliseconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Figures {
  double text = 0, save = 0, read = 0, load = 0;
  std::size_t bytes = 0;
  int cities = 0, units = 0;
  bool loaded = true;
};

// The generator's load alone, in a fresh scene whose controller never starts the game.
double LoadOnce(Engine::Log& log, const std::string& file, bool& ok) {
  Engine::EngineConfig config;
  config.log = &log;
  Engine::Engine engine(std::move(config));
  auto party = std::make_shared<Game::Party>();
  party->mode = Game::PartyModeEnum::Standalone;
  party->userPlayer = std::make_shared<Game::Player>();
  party->worldParam.worldType = Hex::HexWorldTypeEnum::Load;
  party->worldParam.worldMapFile = file;
  Game::Global::party = party;
  Engine::Object& root = engine.CreateObject("World");
  Game::HexWorld& world = root.AddComponent<Game::HexWorld>();
  engine.CreateObject("HexGrid", &root).AddComponent<Hex::HexGrid>();
  auto& gen = engine.CreateObject("HexWorldGenerator", &root).AddComponent<Hex::HexWorldGenerator>();
  gen.worldParam = &party->worldParam;
  world.isGenerating = true;
  engine.Frame();
  const double ms = Milliseconds([&] {
    Engine::RoutineHandle run = gen.StartRoutine(gen.LoadWorld());
    auto done = [&] { return !run.IsRunning(); };
    engine.RunUntil(done, 1000000);
  });
  ok = ok && gen.lastError.empty() && !party->players.empty();
  Game::Global::party = std::make_shared<Game::Party>();
  return ms;
}

Figures Measure(const std::filesystem::path& folder, bool compress) {
  static Engine::Log log{Engine::Log::Silent{}};
  const std::string file = (folder / (compress ? "packed.vdn" : "plain.vdn")).string();
  Figures f;
  std::vector<double> text, save, read, load;
  {
    Engine::EngineConfig config;
    config.log = &log;
    Engine::Engine engine(std::move(config));
    Game::AutoplayGame game(engine, Rules(),
                            Game::AutoplaySetup{.seed = 3, .players = 8, .size = Hex::HexWorldSizeEnum::Custom});
    if (!game.Start()) return Figures{.loaded = false};
    for (int t = 0; t < 200; ++t)
      if (!game.PlayTurn()) return Figures{.loaded = false};
    for (const auto& p : game.party->players) {
      f.cities += static_cast<int>(p->cities.size());
      f.units += static_cast<int>(p->units.size());
    }
    Game::Global::compressSave = compress;
    for (int r = 0; r < kRuns; ++r) {
      text.push_back(Milliseconds([&] {
        benchmark::DoNotOptimize(Hex::SavedGameText(Hex::CaptureSavedGame(
            *game.party, *Hex::HexGrid::Instance(), game.world->mapCameraPosition, Game::AdvisorData::instance)));
      }));
      save.push_back(Milliseconds([&] { game.world->SaveParty(file); }));
    }
  }
  f.bytes = std::filesystem::file_size(file);
  for (int r = 0; r < kRuns; ++r) {
    read.push_back(Milliseconds([&] {
      Hex::SavedGame g = Hex::ParseSavedGame(Hex::SavedGameFileText(*Engine::ReadFile(file)));
      Hex::CheckSavedGameRecords(g, *Rules());
      benchmark::DoNotOptimize(g);
    }));
    load.push_back(LoadOnce(log, file, f.loaded));
  }
  f.text = Median(text);
  f.save = Median(save);
  f.read = Median(read);
  f.load = Median(load);
  return f;
}

void SaveAndLoad(benchmark::State& state, bool compress) {
  Game::GameData::Install(Rules());
  const Engine::Testing::TempDir temp;
  const std::filesystem::path& folder = temp.path;
  const bool compressBefore = Game::Global::compressSave;
  Figures f;
  for (auto _ : state) f = Measure(folder, compress);
  Game::Global::compressSave = compressBefore;
  if (!f.loaded) state.SkipWithError("the game did not play or did not load");
  state.counters["text_ms"] = f.text;
  state.counters["save_ms"] = f.save;
  state.counters["read_ms"] = f.read;
  state.counters["load_ms"] = f.load;
  state.counters["bytes"] = static_cast<double>(f.bytes);
  state.counters["cities"] = f.cities;
  state.counters["units"] = f.units;
}

void BM_SavedGame_Largest_Turn200_Plain(benchmark::State& state) { SaveAndLoad(state, false); }
void BM_SavedGame_Largest_Turn200_Compressed(benchmark::State& state) { SaveAndLoad(state, true); }

}  // namespace

BENCHMARK(BM_SavedGame_Largest_Turn200_Plain)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SavedGame_Largest_Turn200_Compressed)->Unit(benchmark::kSecond)->Iterations(1);
