// What a frame costs the main thread when the map is covered or a screen stands still,
// against the same frames drawn in full (as every frame was drawn before frames that
// show nothing new were skipped and covered maps kept).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "bench/render/DrawnGame.h"

namespace Kelvarin::Game {
namespace {

// 0: every frame drawn in full, as before; 1: covered, each frame still drawn (the kept
// map under a changing screen); 2: covered and still (nothing drawn).
enum Mode { kFull = 0, kCoveredDrawn = 1, kCoveredStill = 2 };

// Covers the scene every frame, as a screen over the whole map does.
class Cover : public Engine::Component {
 public:
  bool redraw = false;

 protected:
  void OnLateUpdate() override {
    GetEngine().GetGraphics().CoverScene();
    if (redraw) GetEngine().GetGraphics().RequestFrame();
  }
};

// Asks for every frame, as the loop did before still frames were skipped.
class Redraw : public Engine::Component {
 protected:
  void OnLateUpdate() override { GetEngine().GetGraphics().RequestFrame(); }
};

// The map over its middle with a screen canvas of a panel over it.
struct MapView : DrawnGame {
  explicit MapView(Mode mode) {
    Show(Centre());
    Engine::Object& canvas = engine->CreateObject("Canvas");
    canvas.AddComponent<Engine::Ui::Canvas>();
    Engine::Object& panel = engine->CreateObject("Panel", &canvas);
    Engine::Ui::RequireRect(panel).SetSizeDelta({1240, 680});
    panel.AddComponent<Engine::Ui::Image>().SetColor(Engine::Color{0.06f, 0.09f, 0.12f, 0.96f});
    if (mode != kFull) canvas.AddComponent<Cover>().redraw = mode == kCoveredDrawn;
    engine->RunFrames(3);  // first builds and uploads
  }
};

void BM_CoveredMapFrame(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  MapView v(static_cast<Mode>(state.range(0)));
  const std::uint64_t drawnBefore = v.engine->GetGraphics().DrawnFrameCount();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    v.engine->Frame();
    ++frames;
  }
  const Engine::DrawStats& s = v.backend->LastFrameStats();
  state.counters["draw calls"] = static_cast<double>(s.drawCalls);
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["drawn share"] =
      static_cast<double>(v.engine->GetGraphics().DrawnFrameCount() - drawnBefore) / static_cast<double>(std::max<std::uint64_t>(1, frames));
}
BENCHMARK(BM_CoveredMapFrame)->Arg(kFull)->Arg(kCoveredDrawn)->Arg(kCoveredStill)->ArgName("mode")
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// A menu of 12 buttons with their labels and a title, standing still: arg 0 drawn every
// frame, as before; 1 as the loop now does.
void BM_StillMenuFrame(benchmark::State& state) {
  if (!Engine::OffscreenBackend::Available()) {
    state.SkipWithError("no off-screen drawing here");
    return;
  }
  Engine::Log log{Engine::Log::Silent{}};
  Engine::EngineConfig config;
  config.log = &log;
  auto b = Engine::OffscreenBackend::Create(log, 1280, 720);
  Engine::OffscreenBackend* backend = b.get();
  config.backend = std::move(b);
  Engine::Engine engine(std::move(config));
  Engine::Object& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Engine::Ui::Canvas>();
  if (state.range(0) == 0) canvas.AddComponent<Redraw>();
  Engine::Object& back = engine.CreateObject("Background", &canvas);
  Engine::Ui::RequireRect(back).SetAnchors({0, 0}, {1, 1});
  Engine::Ui::RequireRect(back).SetSizeDelta({0, 0});
  back.AddComponent<Engine::Ui::Image>().SetColor(Engine::Color{0.06f, 0.1f, 0.15f, 1});
  for (int i = 0; i < 12; ++i) {
    Engine::Object& button = engine.CreateObject("Button" + std::to_string(i), &canvas);
    Engine::Ui::RequireRect(button).SetAnchoredPosition({0, 250.0f - 42.0f * static_cast<float>(i)});
    Engine::Ui::RequireRect(button).SetSizeDelta({320, 36});
    button.AddComponent<Engine::Ui::Image>().SetColor(Engine::Color{0.2f, 0.3f, 0.4f, 1});
    Engine::Object& label = engine.CreateObject("Label", &button);
    Engine::Ui::RequireRect(label).SetSizeDelta({300, 30});
    label.AddComponent<Engine::Ui::Text>().SetText("Menu entry " + std::to_string(i));
  }
  engine.RunFrames(3);
  const std::uint64_t drawnBefore = engine.GetGraphics().DrawnFrameCount();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    engine.Frame();
    ++frames;
  }
  state.counters["draw calls"] = static_cast<double>(backend->LastFrameStats().drawCalls);
  state.counters["drawn share"] =
      static_cast<double>(engine.GetGraphics().DrawnFrameCount() - drawnBefore) / static_cast<double>(std::max<std::uint64_t>(1, frames));
}
BENCHMARK(BM_StillMenuFrame)->Arg(0)->Arg(1)->ArgName("still")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace Kelvarin::Game
