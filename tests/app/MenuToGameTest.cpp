// The program's menus lead into the drawn game scene: a game saved there, back on the
// menu, Continue opens it again with the window's interface and the pieces drawn.
#include <gtest/gtest.h>

#include "app/GameScreens.h"
#include "engine/Graphics.h"
#include "engine/Renderers.h"
#include "model/party/Player.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/common/UILoading.h"
#include "ui/hud/UIStore.h"
#include "ui/hud/UIWorldWindow.h"
#include "ui/screens/city/UICities.h"
#include "ui/screens/city/UICity.h"
#include "world/AdvisorScene.h"
#include "world/CityScreenSlots.h"
#include "world/Panels.h"
#include "world/ScreenSlots.h"
#include "world/TechnologySlots.h"

namespace Kelvarin::UI::Testing {
namespace {

struct MenuToGame : MenuFixture {
  MenuToGame() {
    engine->GetGraphics().SetAssets(assets);
    MainMenuSetup setup{assets, ShippedRules(), {}};
    setup.buildWorld = [root = assets.Root()](Engine::Engine& e) { App::BuildPlayedWorldScene(e, root); };
    RegisterGameScenes(*engine, std::move(setup));
  }
};

TEST_F(MenuToGame, ContinueOpensTheDrawnGameWithItsInterface) {
  if (!offscreen) GTEST_SKIP() << "no off-screen drawing here";
  ASSERT_TRUE(OpenMenu());
  NewGameForOnePerson(*ShippedRules(), 7);
  engine->LoadScene("World");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  ASSERT_FALSE(engine->FindComponents<UIWorldWindow>().empty()) << "the drawn scene brings the window's interface";
  // The city panel and the city list serve their slots in the played scene.
  EXPECT_EQ(Game::CityPanelHooks::Instance(), static_cast<Game::CityPanelHooks*>(UICity::Current()));
  EXPECT_EQ(Game::CitiesListHooks::Instance(), static_cast<Game::CitiesListHooks*>(UICities::Current()));
  EXPECT_EQ(Game::CityListRowsHooks::Instance(), static_cast<Game::CityListRowsHooks*>(UICities::Current()))
      << "the world keeps the list's rows current";
  EXPECT_NE(UICity::Current(), nullptr);
  // The advisor and the research, spies and moon screens serve their slots.
  engine->Frame();
  EXPECT_NE(Game::AdvisorHooks::Instance(), nullptr);
  EXPECT_NE(Game::TechnologyWindowHooks::Instance(), nullptr);
  EXPECT_NE(Game::TechnologyDiscoveredHooks::Instance(), nullptr);
  EXPECT_NE(Game::SpiesListHooks::Instance(), nullptr);
  EXPECT_NE(Game::MoonBuildingsHooks::Instance(), nullptr);
  EXPECT_NE(Game::MoonBuildingListHooks::Instance(), nullptr);
  Game::Global::party->turnNumber = 3;
  ASSERT_TRUE(world->AutoSave(AutoSaveFile().string())) << world->lastSaveError;
  const std::size_t players = Game::Global::party->players.size();
  world->QuitGame();
  ASSERT_TRUE(MenuStarted());

  Click("UIMainMenu/Buttons/Continue");
  world = WorldStarted();
  ASSERT_TRUE(world);
  EXPECT_FALSE(engine->FindComponents<UIWorldWindow>().empty());
  EXPECT_EQ(Game::Global::party->turnNumber, 3);
  EXPECT_EQ(Game::Global::party->players.size(), players);
  // Every unit placed has its model from the moment it is placed.
  std::size_t units = 0, drawn = 0;
  for (const auto& p : Game::Global::party->players)
    for (const auto& u : p->units)
      if (const Game::Unit* unit = u.Get()) {
        ++units;
        if (unit->GetObject().GetComponentInChildren<Engine::Renderer>()) ++drawn;
      }
  EXPECT_GT(units, 0u);
  EXPECT_EQ(drawn, units);
  engine->RunFrames(30);
  PictureAs("ContinuedDrawnGame");
  // The Store tab, on the window's own stack beside the menus' one, opens the scene's
  // store: the shipped build's, which says it has none.
  stack = engine->FindComponents<UIWorldWindow>().front()->GetObject().GetComponent<ScreenStack>();
  ASSERT_TRUE(stack);
  Click("StoreTab/Open");
  const std::vector<UIStore*> stores = engine->FindComponents<UIStore>(true);
  ASSERT_EQ(stores.size(), 1u);
  EXPECT_TRUE(stores[0]->IsShown());
  EXPECT_EQ(TextAt("Store/Box/Status"), Utils::TranslationManager::GetTranslationOrKey("StoreUnavailable"));
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
