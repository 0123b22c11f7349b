// The map file reader on arbitrary bytes: it must answer with parsed data or a
// MapFileError, and parsed data of a small map must build a grid without a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/Engine.h"
#include "generator/HeadlessGeneration.h"
#include "generator/MapFile.h"
#include "model/party/Party.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"

using namespace Kelvarin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Hex::MapFileData map;
  try {
    map = Hex::ParseMapFile(text, 64, 64);
  } catch (const Hex::MapFileError&) {
    return 0;
  }
  if (map.xSize > 32 || map.zSize > 32) return 0;

  static Engine::Log log{Engine::Log::Silent{}};
  Engine::EngineConfig config;
  config.log = &log;
  Engine::Engine engine(std::move(config));
  auto rules = std::make_shared<Game::GameData>();
  Game::GameData::Install(rules);
  Game::Global::party = std::make_shared<Game::Party>();
  Hex::HeadlessGeneration gen(engine, Hex::HeadlessGeneration::Scene::Game);
  gen.generator->worldParam = &Game::Global::party->worldParam;
  gen.generator->numIslands = map.numIslands;
  const bool v1 = map.isV1;
  Engine::RoutineHandle run = gen.generator->StartRoutine(
      v1 ? gen.generator->LoadCustomMapV1(std::move(map)) : gen.generator->LoadCustomMapV2(std::move(map)));
  engine.RunUntil([&] { return !run.IsRunning(); }, 10000);
  if (gen.grid->cells.empty()) __builtin_trap();
  Game::Global::party.reset();
  Game::GameData::instance.reset();
  return 0;
}
