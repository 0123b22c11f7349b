// World generation end to end for every world size of the shipped rules: grid creation,
// islands, ice, terrain, coasts, deep ocean, forests, resources, rivers, with every frame
// the routine yields (headless frames do not sleep).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "generator/HeadlessGeneration.h"
#include "model/party/Party.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/enums/MapEnums.h"

using namespace Kelvarin;

namespace {

// The function-local static loads the rules on the first call and hands the same object to later
// ones. Generate calls this before its loop, so reading the files stays out of the timing.
std::shared_ptr<Game::GameData> Rules() {
  static std::shared_ptr<Game::GameData> rules =
      Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return rules;
}

// Each iteration builds a new engine and party, so no world starts from the state of the one
// before; that setup is part of the measured time. Seeds start at 1 on each call and rise by one
// per iteration, which spreads the result over different worlds yet keeps it repeatable.
void Generate(benchmark::State& state, Hex::HexWorldSizeEnum size, Hex::HexWorldTypeEnum type) {
  Game::GameData::Install(Rules());
  const Hex::HexWorldSize* world = Rules()->GetWorldSize(size);
  Engine::Log log{Engine::Log::Silent{}};
  std::uint32_t seed = 1;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    Engine::EngineConfig config;
    config.log = &log;
    Engine::Engine engine(std::move(config));
    engine.SetRandom(std::make_unique<Engine::XorShiftRandom>(static_cast<std::int32_t>(seed)));
    auto party = std::make_shared<Game::Party>();
    Hex::HexWorldParam& p = party->worldParam;
    p.xSize = world->xSize;
    p.zSize = world->zSize;
    p.worldType = type;
    p.climat = Hex::HexWorldClimatEnum::Normal;
    // The increment comes after the engine's generator was seeded above, so both use the same
    // number within an iteration: 1 and 1, then 2 and 2.
    p.worldSeed = seed++;
    p.resourceAmount = 25;
    // Continents asks for the two largest island classes, any other type for medium and small
    // ones. Counts not set here keep the party's defaults.
    if (type == Hex::HexWorldTypeEnum::Continents) {
      p.numExtraBigIslands = 100;
      p.numBigIslands = 100;
    } else {
      p.numMediumIslands = 64;
      p.numSmallIslands = 256;
    }
    // The generation object is given just the engine, so the party is published here before it
    // runs. The reset after the loop drops this global reference.
    Game::Global::party = party;
    Hex::HeadlessGeneration gen(engine);
    if (!gen.Run()) state.SkipWithError("generation did not finish");
    frames = gen.frames;
  }
  state.counters["cells"] = world->xSize * world->zSize;
  // This is the frame count of the last world generated, not a sum or an average.
  state.counters["frames"] = static_cast<double>(frames);
  Game::Global::party.reset();
}

}  // namespace

BENCHMARK_CAPTURE(Generate, VerySmallContinents, Hex::HexWorldSizeEnum::VerySmall, Hex::HexWorldTypeEnum::Continents)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, SmallContinents, Hex::HexWorldSizeEnum::Small, Hex::HexWorldTypeEnum::Continents)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, MediumContinents, Hex::HexWorldSizeEnum::Medium, Hex::HexWorldTypeEnum::Continents)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, BigContinents, Hex::HexWorldSizeEnum::Big, Hex::HexWorldTypeEnum::Continents)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, CustomContinents, Hex::HexWorldSizeEnum::Custom, Hex::HexWorldTypeEnum::Continents)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, CustomFractal, Hex::HexWorldSizeEnum::Custom, Hex::HexWorldTypeEnum::Fractal)->Unit(benchmark::kMillisecond);
