/*
 * Builds a scene with a root, a grid and a generator, then steps the engine until one generation
 * routine ends or the frame limit is reached. Summarize is separate and only reads the finished
 * grid.
 */
#include "generator/HeadlessGeneration.h"

#include "engine/Object.h"
#include "model/hex/HexCell.h"
#include "engine/Engine.h"

namespace Kelvarin::Hex {

HeadlessGeneration::HeadlessGeneration(Engine::Engine& e, Scene scene) : engine(e) {
  Engine::Object& root = engine.CreateObject(scene == Scene::Game ? "World" : "MapEditor");
  if (scene == Scene::Game)
    gameScene = &root.AddComponent<GameSceneStandIn>();
  else
    editor = &root.AddComponent<HexMapEditor>();
  grid = &engine.CreateObject("HexGrid", &root).AddComponent<HexGrid>();
  generator = &engine.CreateObject("HexWorldGenerator", &root).AddComponent<HexWorldGenerator>();
}

bool HeadlessGeneration::Run(std::uint64_t maxFrames) {
  if (gameScene) gameScene->generating = true;
  if (editor) editor->isGenerating = true;
  const std::uint64_t start = engine.Time().frameCount;
  Engine::RoutineHandle run = generator->StartRoutine(generator->Generate());
  const bool done = engine.RunUntil([&] { return !run.IsRunning(); }, maxFrames);
  // Taken as a difference, so a second Run on the same engine counts only its own frames.
  frames = engine.Time().frameCount - start;
  if (gameScene) gameScene->generating = false;
  return done;
}

WorldSummary Summarize(const HexGrid& grid) {
  WorldSummary s;
  for (const HexCell* c : grid.cells) {
    const int b = static_cast<int>(c->biome);
    // A biome value outside the array's 14 slots is left uncounted.
    if (b >= 0 && b < static_cast<int>(s.biomeCells.size())) ++s.biomeCells[static_cast<std::size_t>(b)];
    // A river counts once, at its beginning: one river over 5 cells adds 1 here and 5 to
    // riverCells.
    if (c->RiverBegin()) ++s.rivers;
    if (c->HasRiver()) ++s.riverCells;
    if (c->GetResourceTypeForAdmin()) ++s.resources;
  }
  return s;
}

}  // namespace Kelvarin::Hex
