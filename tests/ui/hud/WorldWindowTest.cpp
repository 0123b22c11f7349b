// The game scene drawn off-screen with its window: the loading overlay while the world
// is made, then the map with the interface on top and the tutorial question over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "tests/engine/Probe.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UILoading.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/UIWorldWindow.h"
#include "world/HexWorld.h"
#include "world/Panels.h"

namespace Kelvarin::UI {
namespace {

namespace fs = std::filesystem;

struct DrawnScene : ::testing::Test {
  Engine::Testing::LogCapture capture;
  Engine::OffscreenBackend* offscreen = nullptr;
  std::unique_ptr<Engine::Engine> engine;
  const fs::path data = fs::path(VDN_SOURCE_DIR) / "data";

  void SetUp() override {
    if (!Engine::OffscreenBackend::Available()) GTEST_SKIP() << "no off-screen drawing here";
    Engine::EngineConfig config = Engine::Testing::QuietConfig(capture, 1.0 / 60);
    auto b = Engine::OffscreenBackend::Create(capture.log, 1280, 720, nullptr, 1.0 / 60);
    if (!b) GTEST_SKIP() << "no off-screen drawing here";
    offscreen = b.get();
    config.backend = std::move(b);
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetScreenSize(1280, 720);
    engine->GetGraphics().SetAssets(Engine::Assets(data));
    Utils::TranslationManager::SetAssets(Engine::Assets(data));
    Utils::TranslationManager::LoadJson("en");
    std::shared_ptr<Game::GameData> rules = Game::InstallRules(data / "rules");
    // A new game of one person against two computer players on a small world.
    NewGameForOnePerson(*rules, 7);
  }
  void TearDown() override {
    if (engine) {
      EXPECT_TRUE(capture.errors.empty()) << capture.errors.front();
    }
    engine.reset();
    Game::Global::party = std::make_shared<Game::Party>();
  }
  void Picture(const std::string& name) {
    engine->Frame();
    const char* dir = std::getenv("VDN_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    std::error_code ec;
    fs::create_directories(dir, ec);
    EXPECT_TRUE(offscreen->SaveScreenshot(fs::path(dir) / (name + ".png")));
  }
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
};

TEST_F(DrawnScene, TheLoadingOverlayGivesWayToTheMapWithTheInterfaceAndTheTutorialQuestion) {
  Game::HexWorld& world = BuildDrawnWorldScene(*engine, data);
  const Engine::Handle<Game::HexWorld> w(&world);
  auto* window = dynamic_cast<UIWorldWindow*>(Game::WorldDialogs::Instance());
  ASSERT_TRUE(window);

  // The overlay comes on the first frames and follows the generation's phases.
  auto generating = [&] {
    const UILoading* l = window->Loading();
    return l && l->IsShown() && l->Text() != "Loading ..." && l->Amount() > 0;
  };
  ASSERT_TRUE(engine->RunUntil(generating, 5000));
  EXPECT_TRUE(w->isGenerating);
  Picture("WorldLoading");

  auto started = [&] { return !w || w->isStarted; };
  ASSERT_TRUE(engine->RunUntil(started, 20000));
  ASSERT_TRUE(w);
  EXPECT_FALSE(window->Loading()->IsShown()) << "the interface shows once the world is made";
  ASSERT_TRUE(window->Hud());
  EXPECT_TRUE(window->Hud()->ActiveSelf());
  UIInputBox* question = UIInputBox::Instance();
  ASSERT_TRUE(question);
  EXPECT_TRUE(question->IsShown());
  EXPECT_FALSE(question->WithInputField());
  Engine::Object* turn = FindPath(*window->Hud(), "TurnPanel/Turn");
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->GetComponent<Engine::Ui::Text>()->GetText(), "Turn 1") << "the translation of TURN and the turn";
  for (int i = 0; i < 30; ++i) engine->Frame();
  Picture("WorldTutorialQuestion");

  Engine::Object* ok = FindPath(question->GetObject(), "Box/Buttons/Ok");
  ASSERT_TRUE(ok);
  ClickAt(*ok);
  EXPECT_FALSE(question->IsShown());
  EXPECT_TRUE(Game::Global::party->tutorial) << "OK turns the tutorial on";

  // The unit panels serve their slots: a unit selected gets its card and orders bar.
  Game::UnitSelectionHooks* selection = Game::UnitSelectionHooks::Instance();
  ASSERT_TRUE(selection);
  ASSERT_FALSE(Game::Global::party->userPlayer->units.empty());
  selection->SelectUnit(*Game::Global::party->userPlayer->units.front().Get());
  auto* bar = dynamic_cast<UIScreen*>(Game::UnitOrdersBarHooks::Instance());
  auto* card = dynamic_cast<UIScreen*>(Game::UnitCardHooks::Instance());
  ASSERT_TRUE(bar && card);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_TRUE(card->IsShown());
  EXPECT_TRUE(Game::CombatPreviewHooks::Instance());
  for (int i = 0; i < 30; ++i) engine->Frame();
  Picture("WorldUnitSelected");
}

}  // namespace
}  // namespace Kelvarin::UI
