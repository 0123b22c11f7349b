// The interface's frame cost: a list of rows (four texts in a horizontal group each) in
// a vertical group, as the city's production list and the other long lists are built,
// and a pointer sample in a scene full of map components.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Kelvarin::Engine::Ui {
namespace {

struct RowsScene {
  Log log{Log::Silent{}};
  Engine engine{Config(log)};
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;
  std::vector<Text*> texts;

  static EngineConfig Config(Log& log) {
    EngineConfig c;
    c.log = &log;
    return c;
  }

  explicit RowsScene(int rows) {
    engine.GetGraphics().SetScreenSize(1280, 720);
    // Batches are built as a drawing backend would have them.
    engine.GetGraphics().SetRecording(true);
    canvas = &engine.CreateObject("Canvas").AddComponent<Canvas>();
    events = &engine.CreateObject("EventSystem").AddComponent<EventSystem>();
    Object& list = engine.CreateObject("List", &canvas->GetObject());
    RectTransform& lr = RequireRect(list);
    lr.SetAnchorMin({0, 1});
    lr.SetAnchorMax({1, 1});
    lr.SetPivot({0.5f, 1});
    lr.SetSizeDelta({0, 0});
    list.AddComponent<Image>().SetColor({0.1f, 0.1f, 0.1f, 1});
    list.AddComponent<VerticalLayoutGroup>().SetSpacing(2);
    list.AddComponent<ContentSizeFitter>().SetVerticalFit(FitMode::PreferredSize);
    for (int r = 0; r < rows; ++r) {
      Object& row = engine.CreateObject("Row" + std::to_string(r), &list);
      RequireRect(row);
      row.AddComponent<HorizontalLayoutGroup>().SetSpacing(8);
      for (int c = 0; c < 4; ++c) {
        Object& cell = engine.CreateObject("Cell" + std::to_string(c), &row);
        Text& t = cell.AddComponent<Text>();
        t.SetText(c == 0 ? "Row " + std::to_string(r) : std::to_string(r * 10 + c) + " shields");
        t.SetFontSize(16);
        texts.push_back(&t);
      }
    }
    engine.Frame();
  }
};

void BM_UiRowsUnchanged(benchmark::State& state) {
  RowsScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.engine.Frame();
}
BENCHMARK(BM_UiRowsUnchanged)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

void BM_UiRowsOneTextChanged(benchmark::State& state) {
  RowsScene scene(static_cast<int>(state.range(0)));
  Text* changing = scene.texts[scene.texts.size() / 2 + 1];
  int n = 0;
  auto shapes = [&] {
    long total = 0;
    for (Text* t : scene.texts) total += t->ShapeCount();
    return total;
  };
  long before = shapes();
  for (auto _ : state) {
    changing->SetText(std::to_string(++n % 1000) + " shields");
    scene.engine.Frame();
  }
  state.counters["shapes"] = benchmark::Counter(static_cast<double>(shapes() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UiRowsOneTextChanged)->Arg(200)->Unit(benchmark::kMicrosecond);

class Idle : public Component {};

// One pointer sample over a list of 50 rows while 12,000 components of the map stand
// in the scene beside it.
void BM_UiHitTest(benchmark::State& state) {
  RowsScene scene(50);
  Object& map = scene.engine.CreateObject("Map");
  for (int i = 0; i < 12000; ++i) scene.engine.CreateObject("Cell", &map).AddComponent<Idle>();
  scene.engine.Frame();
  float y = 0;
  for (auto _ : state) {
    y = y >= 700 ? 10 : y + 7;
    scene.events->InjectMove({300, y});
    scene.events->Process();
  }
}
BENCHMARK(BM_UiHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Kelvarin::Engine::Ui
