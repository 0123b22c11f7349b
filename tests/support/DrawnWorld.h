#pragma once
// The tests' one drawn game: a new game of one person (and `computerPlayers` computer
// players) drawn off-screen at 1280 x 720 in the played scene's window, as the running
// program builds it; for tests that look at or tap the drawn game. It draws what the
// model and the world make, so it is the one fixture that reaches the interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/party/Party.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "tests/engine/Probe.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/UIWorldWindow.h"
#include "world/HexWorld.h"

namespace Kelvarin::UI::Testing {

struct DrawnWorldFixture : ::testing::Test {
  Engine::Testing::LogCapture capture;
  Engine::OffscreenBackend* offscreen = nullptr;
  std::unique_ptr<Engine::Engine> engine;
  const std::filesystem::path data = std::filesystem::path(VDN_SOURCE_DIR) / "data";
  std::shared_ptr<Game::Party> party;
  // Set before SetUp runs: the computer players of the game, and the frames drawn before
  // each picture is taken.
  int computerPlayers = 1;
  int pictureFrames = 2;
  // The window's size, set before SetUp runs.
  int width = 1280, height = 720;

  void SetUp() override {
    if (!Engine::OffscreenBackend::Available()) GTEST_SKIP() << "no off-screen drawing here";
    Engine::EngineConfig config = Engine::Testing::QuietConfig(capture, 1.0 / 60);
    auto b = Engine::OffscreenBackend::Create(capture.log, width, height, nullptr, 1.0 / 60);
    if (!b) GTEST_SKIP() << "no off-screen drawing here";
    offscreen = b.get();
    config.backend = std::move(b);
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetScreenSize(width, height);
    engine->GetGraphics().SetAssets(Engine::Assets(data));
    Utils::TranslationManager::SetAssets(Engine::Assets(data));
    Utils::TranslationManager::LoadJson("en");
    // Small Continents, seed 7: the same world every run.
    party = NewGameForOnePerson(*Game::InstallRules(data / "rules"), 7, computerPlayers);
  }
  void TearDown() override {
    if (engine) {
      EXPECT_TRUE(capture.errors.empty()) << capture.errors.front();
    }
    engine.reset();
    Game::Global::party = std::make_shared<Game::Party>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  // Builds the played scene and runs until the world has started, the tutorial question
  // answered no; saving is a no-op so tests leave no files.
  // The scene as built by the interface over the map; the program's adds its screens.
  virtual Game::HexWorld& BuildScene() { return BuildDrawnWorldScene(*engine, data); }
  Game::HexWorld* StartWorld(int framesAfter = 3) {
    Game::HexWorld& world = BuildScene();
    world.saveParty = [](const std::string&) { return std::string(); };
    const Engine::Handle<Game::HexWorld> w(&world);
    if (!engine->RunUntil([&] { return !w || w->isStarted; }, 20000) || !w) {
      ADD_FAILURE() << "the world did not start";
      return nullptr;
    }
    if (UIInputBox* question = UIInputBox::Instance(); question && question->IsShown()) question->ForceCloseNoEnd();
    Frames(framesAfter);
    return w.Get();
  }
  // The first screen of the kind on the current stack, shown or not.
  template <class S>
  S* Screen() {
    const std::vector<S*> found = ScreenStack::Current()->GetObject().GetComponentsInChildren<S>(true);
    return found.empty() ? nullptr : found.front();
  }
  // A click at the middle of a widget through the event system, the layouts brought up
  // to date first so that it lands where the widget is drawn.
  void ClickAt(Engine::Object& o) {
    for (Engine::Object* root : engine->Roots())
      for (Engine::Ui::Canvas* c : root->GetComponentsInChildren<Engine::Ui::Canvas>()) c->ForceUpdateLayout();
    const Engine::Vec2 at = Engine::Ui::RequireRect(o).ScreenRect().Center();
    Engine::Ui::EventSystem* events = Engine::Ui::EventSystem::Current();
    events->InjectMove(at);
    events->InjectDown(at);
    events->InjectUp(at);
    engine->Frame();
  }
  // Into $VDN_SCREENSHOT_DIR when it is set.
  void Picture(const std::string& name) {
    Frames(pictureFrames);
    const char* dir = std::getenv("VDN_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    EXPECT_TRUE(offscreen->SaveScreenshot(std::filesystem::path(dir) / (name + ".png")));
  }
};

}  // namespace Kelvarin::UI::Testing
