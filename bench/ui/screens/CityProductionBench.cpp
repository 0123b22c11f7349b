// The production list of a late city: every building and unit type of the rules
// unlocked (about 190 rows). Timed: the first opening of the panel, which makes every
// row; a later opening on the same city, which only rewrites and shows them; and one
// frame of a drag scrolling the list. Headless: layout and events, no drawing.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "model/cities/City.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIWidgets.h"
#include "ui/screens/city/UICity.h"
#include "world/WorldScene.h"

using namespace Kelvarin;

namespace {

// The setup behind all three benchmarks. When the game fails to start or no city turns up, the
// constructor returns early with city, stack and events still null, so a benchmark must check city
// before it calls Open. The members' order matters: the engine is handed a pointer to log and the
// game a reference to the engine, and destruction runs in reverse.
struct LateCity {
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  Engine::Assets assets{std::filesystem::path(VDN_SOURCE_DIR) / "data"};
  std::unique_ptr<Game::AutoplayGame> game;
  UI::ScreenStack* stack = nullptr;
  Engine::Ui::EventSystem* events = nullptr;
  Game::City* city = nullptr;

  LateCity() {
    // Static because the owner's lists below hold pointers into these rules. It is fully built
    // before the scene that uses it, so it is also destroyed after it.
    static const std::shared_ptr<Game::GameData> rules =
        Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
    Engine::EngineConfig config;
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetScreenSize(1280, 720);
    game = std::make_unique<Game::AutoplayGame>(*engine, rules, Game::AutoplaySetup{.seed = 3, .players = 2});
    if (!game->Start()) return;
    // Stops at the first turn that leaves some player with a city, and gives up after 30.
    for (int t = 0; t < 30 && !city; ++t) {
      game->PlayTurn();
      for (const auto& p : game->party->players)
        if (p && !p->cities.empty() && p->cities.front()) {
          city = p->cities.front().Get();
          game->party->userPlayer = p;
          break;
        }
    }
    if (!city) return;
    Game::Player& owner = *city->player;
    // Cleared first, so that a type the player had already unlocked is not listed twice.
    owner.availableBuildings.clear();
    for (const Game::BuildingType& b : rules->buildingTypes) owner.availableBuildings.push_back(&b);
    owner.availableUnits.clear();
    for (const Game::UnitType& u : rules->unitTypes) owner.availableUnits.push_back(&u);
    events = &engine->CreateObject("EventSystem").AddComponent<Engine::Ui::EventSystem>();
    stack = &engine->CreateObject("Screens").AddComponent<UI::ScreenStack>();
    stack->options.assets = &assets;
    Utils::TranslationManager::SetAssets(assets);
    Utils::TranslationManager::LoadJson("en");
    engine->Frame();
  }
  // Returns null when the stack could not open the screen. The frame is run here so that a caller
  // timing Open also times the panel's first frame.
  UI::UICity* Open() {
    UI::UICity* panel = stack->Open<UI::UICity>("screens/city/City");
    if (panel) panel->Show(*city, false, true);
    engine->Frame();
    return panel;
  }
};

// Built on the first call and shared from then on, so each benchmark destroys its panel and runs a
// frame before it ends.
LateCity& Scene() {
  static LateCity scene;
  return scene;
}

void BM_FirstOpeningMakesEveryRow(benchmark::State& state) {
  LateCity& s = Scene();
  if (!s.city) return state.SkipWithError("no city was founded");
  std::size_t rows = 0;
  for (auto _ : state) {
    UI::UICity* panel = s.Open();
    if (!panel) return state.SkipWithError("the panel did not open");
    rows = panel->BuildingRows().size() + panel->UnitRows().size();
    state.PauseTiming();
    // Removed outside the timing, so that the next iteration opens the panel anew.
    panel->GetObject().Destroy();
    s.engine->Frame();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FirstOpeningMakesEveryRow)->Unit(benchmark::kMillisecond);

void BM_ReopeningRewritesTheRows(benchmark::State& state) {
  LateCity& s = Scene();
  if (!s.city) return state.SkipWithError("no city was founded");
  UI::UICity* panel = s.Open();
  if (!panel) return state.SkipWithError("the panel did not open");
  for (auto _ : state) {
    // No frame runs between hiding and showing, so an iteration holds one frame, with the panel
    // shown.
    panel->Hide();
    panel->Show(*s.city, false, true);
    s.engine->Frame();
  }
  panel->GetObject().Destroy();
  s.engine->Frame();
}
BENCHMARK(BM_ReopeningRewritesTheRows)->Unit(benchmark::kMillisecond);

void BM_AFrameOfDraggingTheList(benchmark::State& state) {
  LateCity& s = Scene();
  if (!s.city) return state.SkipWithError("no city was founded");
  UI::UICity* panel = s.Open();
  if (!panel || !panel->ProductionScroll()) return state.SkipWithError("the panel did not open");
  // The press point is read from the list's rectangle, so the layout is brought up to date first.
  s.stack->GetObject().GetComponent<Engine::Ui::Canvas>()->ForceUpdateLayout();
  const Engine::Vec2 at = Engine::Ui::RequireRect(panel->ProductionScroll()->GetObject()).ScreenRect().Center();
  float y = at.y;
  float step = 12;
  s.events->InjectMove(at);
  s.events->InjectDown(at);
  s.engine->Frame();
  for (auto _ : state) {
    y += step;
    // The pointer swings about its start: 21 steps of 12 reach +252, the step turns negative and
    // the next move gives +240; 42 steps down from the top reach -252, where it turns again.
    if (y > at.y + 250 || y < at.y - 250) step = -step;
    s.events->InjectMove({at.x, y});
    s.engine->Frame();
  }
  // The press is released before the panel goes, since the event system outlives it.
  s.events->InjectUp({at.x, y});
  s.engine->Frame();
  panel->GetObject().Destroy();
  s.engine->Frame();
}
BENCHMARK(BM_AFrameOfDraggingTheList)->Unit(benchmark::kMicrosecond);

}  // namespace
