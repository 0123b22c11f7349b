/*
 * Runs the galaxy scene in an engine of its own and prints what was loaded. The assets root and
 * the display come first, since either can end the command early; then the engine takes the
 * backend, the scene is built on it and the frames run. The report and the screenshot read the
 * state those frames left.
 */
#include "app/GalaxyCommand.h"

#include <chrono>
#include <filesystem>
#include <ostream>

#include "app/Display.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/backend/OffscreenBackend.h"
#include "galaxy/GalaxyPanels.h"
#include "galaxy/GalaxyScene.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceWorld.h"

namespace Kelvarin::App {

int GalaxyCommand(Context& ctx) {
  const Options& o = ctx.options;
  if (!o.commandArgs.empty()) {
    ctx.err << "vdn galaxy: unexpected argument '" << o.commandArgs.front() << "'\n";
    return 2;
  }
  std::optional<std::filesystem::path> assets = Engine::ProcessAssetsRoot();
  if (!assets) {
    ctx.err << "vdn galaxy: no assets folder found (give --assets-dir DIR or set VDN_ASSETS_DIR)\n";
    return 1;
  }
  Engine::Log log;
  std::optional<Display> display = OpenDisplay(ctx, log, "vdn galaxy");
  if (!display) return 1;
  // Kept aside because the engine takes the backend over below; the screenshot needs this pointer
  // while the engine is still alive.
  Engine::OffscreenBackend* offscreen = display->offscreen;
  if (display->WindowFailed()) ctx.out << "vdn galaxy: " << display->mode << "\n";
  Engine::EngineConfig config;
  config.backend = std::move(display->backend);
  config.log = &log;
  config.randomSeed = static_cast<std::int32_t>(std::chrono::system_clock::now().time_since_epoch().count() & 0x7fffffff);
  Engine::Engine engine(std::move(config));
  engine.GetGraphics().SetAssets(Engine::Assets(*assets));

  Game::Space::GalaxySceneOptions options;
  options.galaxyFolder = *assets / "galaxy";
  Game::Space::GalaxyScene scene(engine, options);
  const Game::Space::SpaceWorld& world = scene.World();
  const Game::Space::SpaceGrid& grid = scene.Grid();
  // A connection attempt with either answer counts, and so does a load error, so a failed load
  // ends the wait too.
  auto settled = [&] { return world.connected.has_value() && (grid.loaded || !grid.loadError.empty()); };

  std::optional<std::uint64_t> frames = o.frames;
  // An explicit frame count wins over both other cases, even if the galaxy is not loaded by then.
  if (frames) {
    engine.Run(*frames);
  } else if (engine.GetBackend().Windowed()) {
    engine.Run();
  } else {
    // Headless or for one picture: until the galaxy is in and its first chunks are full.
    for (int i = 0; i < 100000 && !settled(); ++i) engine.Frame();
    // Also reached when the wait hit its cap of 100000 frames, so the report may describe a galaxy
    // that never loaded.
    engine.Run(120);
  }
  ctx.out << "space layer: " << (world.connected.value_or(false) ? "connected at " : "none at ")
          << world.serviceAddress << ":" << world.servicePort << "\n";
  if (!grid.loadError.empty()) ctx.out << "galaxy: " << grid.loadError << "\n";
  ctx.out << "galaxy: " << grid.places.size() << " places, " << grid.RoutesInOrder().size() << " routes, "
          << grid.gridChunks.size() << " chunks in view\n"
          << "loading panel: " << scene.Loading().txtPercent << " " << scene.Loading().txtMessage << "\n";
  // Set only when --screenshot was given, so `o.screenshot` holds a value here.
  if (offscreen) {
    if (!offscreen->SaveScreenshot(*o.screenshot)) {
      ctx.err << "vdn galaxy: could not write the screenshot " << *o.screenshot << "\n";
      return 1;
    }
    ctx.out << "screenshot: " << *o.screenshot << "\n";
  }
  return grid.loadError.empty() ? 0 : 1;
}

}  // namespace Kelvarin::App
