// The saved-game reader on arbitrary bytes, plain or deflated: the reading must answer
// with data or a SavedGameError, and data of a small map must load into a game scene
// without a fault, whatever its records name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzScene.h"
#include "generator/HexWorldGenerator.h"
#include "generator/SavedGame.h"

using namespace Kelvarin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Hex::SavedGame game;
  try {
    const std::string text = Hex::SavedGameFileText(bytes);
    if (Hex::SavedGameVersionNumber(text) < 2.0f) {
      (void)Hex::ParseSavedGameV1(text);
      return 0;
    }
    game = Hex::ParseSavedGame(text);
  } catch (const Hex::SavedGameError&) {
    return 0;
  }
  if (game.width > 32 || game.height > 32) return 0;
  FuzzSupport::Scene scene;
  try {
    Hex::CheckSavedGameRecords(game, *scene.data);
  } catch (const Hex::SavedGameError&) {
    return 0;
  }
  auto& gen = scene.engine.CreateObject("Generator").AddComponent<Hex::HexWorldGenerator>();
  gen.worldParam = &scene.party->worldParam;
  scene.world->isGenerating = true;
  Engine::RoutineHandle run = gen.StartRoutine(gen.LoadWorldV2(std::move(game)));
  scene.engine.RunUntil([&] { return !run.IsRunning(); }, 100000);
  if (run.IsRunning()) __builtin_trap();
  scene.world->isGenerating = false;
  scene.engine.RunFrames(2);
  return 0;
}
