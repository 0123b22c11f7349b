// The memory of a drawing program stays flat frame after frame: the generated Big world
// drawn for hundreds of frames, off-screen and (where a display is) in a window. The
// counter "growth MB" is the resident memory added between frame 100 and the last; more
// than a few megabytes fails the run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/backend/WindowBackend.h"
#include "render/DrawnWorld.h"

namespace Kelvarin::Hex {
namespace {

constexpr int kFrames = 600;
constexpr double kMostGrowthMb = 16;

double ResidentMb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void DrawFrames(benchmark::State& state, std::unique_ptr<Engine::Backend> backend, Engine::Log& log) {
  const std::filesystem::path data = std::filesystem::path(VDN_SOURCE_DIR) / "data";
  Engine::EngineConfig config;
  config.log = &log;
  config.backend = std::move(backend);
  Engine::Engine engine(std::move(config));
  engine.GetGraphics().SetAssets(Engine::Assets(data));
  DrawnWorld world(engine, data / "rules", DrawnWorldOptions{.seed = 7, .mapCamera = true});
  double growth = 0;
  for (auto _ : state) {
    engine.RunFrames(100);
    const double before = ResidentMb();
    engine.RunFrames(kFrames - 100);
    growth = ResidentMb() - before;
  }
  state.counters["growth MB"] = growth;
  state.counters["resident MB"] = ResidentMb();
  if (growth > kMostGrowthMb) state.SkipWithError("memory grows frame after frame");
}

void BM_OffscreenFramesKeepMemoryFlat(benchmark::State& state) {
  Engine::Log log{Engine::Log::Silent{}};
  std::string why;
  auto backend = Engine::OffscreenBackend::Create(log, 1280, 720, &why);
  if (!backend) {
    state.SkipWithError(("no off-screen drawing here: " + why).c_str());
    return;
  }
  DrawFrames(state, std::move(backend), log);
}
BENCHMARK(BM_OffscreenFramesKeepMemoryFlat)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WindowFramesKeepMemoryFlat(benchmark::State& state) {
  Engine::Log log{Engine::Log::Silent{}};
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display here");
    return;
  }
  std::string why;
  Engine::WindowOptions options;
  options.vsync = false;
  auto backend = Engine::WindowBackend::Create(log, options, &why);
  if (!backend) {
    state.SkipWithError(("no window here: " + why).c_str());
    return;
  }
  DrawFrames(state, std::move(backend), log);
}
BENCHMARK(BM_WindowFramesKeepMemoryFlat)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace Kelvarin::Hex
