// The program's menus lead into the drawn game scene: a game saved there, back on the
// menu, Continue opens it again with the window's interface and the pieces drawn.
#include <gtest/gtest.h>

#include "app/GameScreens.h"
#include "engine/Graphics.h"
#include "engine/backend/GlRenderer.h"
#include "engine/Renderers.h"
#include "model/party/Player.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "tests/support/PlayedGame.h"
#include "ui/common/UILoading.h"
#include "ui/hud/UIStore.h"
#include "ui/hud/UIWorldWindow.h"
#include "ui/menus/UIWorldSettings.h"
#include "ui/screens/city/UICities.h"
#include "ui/screens/city/UICity.h"
#include "world/AdvisorScene.h"
#include "world/CityListSlots.h"
#include "world/MapPanelSlots.h"
#include "world/ScreenSlots.h"
#include "world/TechnologySlots.h"
#include "world/WindowSlots.h"

namespace Kelvarin::UI::Testing {
namespace {

struct MenuToGame : MenuFixture {
  MenuToGame() { RegisterPlayedGame(*this); }

  // The played game's two stacks, the window's and the world menu's, and the menu's panel.
  ScreenStack* windowStack = nullptr;
  ScreenStack* menuStack = nullptr;
  UIWorldSettings* panel = nullptr;
  // From the menu into a new played game, with a question it may have asked first
  // answered; the stacks and the panel found.
  void PlayNewGame() {
    ASSERT_TRUE(OpenMenu());
    NewGameForOnePerson(*ShippedRules(), 7);
    engine->LoadScene("World");
    ASSERT_TRUE(WorldStarted());
    ASSERT_FALSE(engine->FindComponents<UIWorldWindow>().empty());
    windowStack = engine->FindComponents<UIWorldWindow>().front()->GetObject().GetComponent<ScreenStack>();
    for (ScreenStack* s : engine->FindComponents<ScreenStack>())
      if (FindPath(s->GetObject(), "UIMenuButton/Open")) menuStack = s;
    ASSERT_TRUE(windowStack && menuStack && windowStack != menuStack);
    const std::vector<UIWorldSettings*> panels = engine->FindComponents<UIWorldSettings>(true);
    ASSERT_EQ(panels.size(), 1u);
    panel = panels.front();
    stack = windowStack;
    if (Engine::Object* ask = FindPath(stack->GetObject(), "InputBox"); ask && ask->ActiveSelf())
      Click("InputBox/Box/Buttons/Cancel");
    engine->RunFrames(5);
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
  EXPECT_EQ(Game::CityPanelSlot::Instance(), static_cast<Game::CityPanelSlot*>(UICity::Current()));
  EXPECT_EQ(Game::CitiesListSlot::Instance(), static_cast<Game::CitiesListSlot*>(UICities::Current()));
  EXPECT_EQ(Game::CityListRowsSlot::Instance(), static_cast<Game::CityListRowsSlot*>(UICities::Current()))
      << "the world keeps the list's rows current";
  EXPECT_NE(UICity::Current(), nullptr);
  // The advisor and the research, spies and moon screens serve their slots.
  engine->Frame();
  EXPECT_NE(Game::AdvisorSlot::Instance(), nullptr);
  EXPECT_NE(Game::TechnologyWindowSlot::Instance(), nullptr);
  EXPECT_NE(Game::TechnologyDiscoveredSlot::Instance(), nullptr);
  EXPECT_NE(Game::SpiesListSlot::Instance(), nullptr);
  EXPECT_NE(Game::MoonBuildingsSlot::Instance(), nullptr);
  EXPECT_NE(Game::MoonBuildingListSlot::Instance(), nullptr);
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


// The mean brightness (0..765) of a few pixels inside the child's rectangle, away from
// its label: its lower left corner, as last drawn.
float CornerBrightness(Engine::OffscreenBackend& backend, Engine::Object& child) {
  const std::vector<std::uint8_t> frame = backend.ReadFrame();
  const Engine::Ui::Rect r = Engine::Ui::RequireRect(child).ScreenRect();
  float sum = 0;
  int n = 0;
  for (int y = static_cast<int>(r.y) + 3; y < static_cast<int>(r.y) + 9; ++y)
    for (int x = static_cast<int>(r.x) + 3; x < static_cast<int>(r.x) + 15; ++x) {
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
      sum += static_cast<float>(frame[at] + frame[at + 1] + frame[at + 2]);
      ++n;
    }
  return n ? sum / static_cast<float>(n) : -1;
}

// A message box of the played game holds the whole scene under its dimmed background:
// the world menu's button, on a stack of its own beside the window's, is dimmed like the
// rest and opens nothing until the box is closed.
TEST_F(MenuToGame, AMessageBoxHoldsTheWorldMenuButtonUnderItsBackground) {
  PlayNewGame();
  if (HasFatalFailure()) return;
  UIWorldSettings& panel = *this->panel;
  stack = menuStack;
  Engine::Object& button = Find("UIMenuButton/Open");
  const float lit = offscreen ? CornerBrightness(*offscreen, button) : 0;

  Game::WorldDialogsSlot* dialogs = Game::WorldDialogsSlot::Instance();
  ASSERT_TRUE(dialogs);
  dialogs->ShowMessage("Peace", "The Northern tribes have made peace with you for ten turns.", 60, true, nullptr,
                       false, false);
  ASSERT_TRUE(FindPath(windowStack->GetObject(), "MessageBox")->ActiveSelf()) << "the window's own box";
  Click("UIMenuButton/Open");
  EXPECT_FALSE(panel.IsShown()) << "the button under the box opened the menu";
  PictureAs("PlayedGameUnderAMessageBox");
  if (offscreen) {
    const float dimmed = CornerBrightness(*offscreen, button);
    EXPECT_LT(dimmed, lit * 0.7f) << "the button is dimmed like the rest: " << lit << " then " << dimmed;
  }

  stack = windowStack;
  Click("MessageBox/Box/Close");
  stack = menuStack;
  Click("UIMenuButton/Open");
  EXPECT_TRUE(panel.IsShown()) << "with the box closed the button opens the menu";
  PictureAs("PlayedGameUnderTheWorldMenu");

  // The other way round: under the world menu's panel the window's switches take no tap.
  stack = windowStack;
  const bool grid = Game::Settings::showGrid;
  Click("TopBar/Toggles/Grid");
  EXPECT_EQ(Game::Settings::showGrid, grid) << "the window's grid switch changed under the menu's panel";
  stack = menuStack;
  Click("UIWorldSettings/Box/Close");
  stack = windowStack;
  Click("TopBar/Toggles/Grid");
  EXPECT_EQ(Game::Settings::showGrid, !grid) << "with the panel closed the switch is the player's again";
}

// The technology tree covers the map: while it is shown the map is not drawn again (its
// picture from when the tree opened stands behind the tree's margins), and it is drawn
// again in full once the tree is closed.
TEST_F(MenuToGame, TheTechnologyTreeSparesTheDrawingOfTheMapItCovers) {
  if (!offscreen) GTEST_SKIP() << "no off-screen drawing here";
  PlayNewGame();
  if (HasFatalFailure()) return;
  engine->Frame();
  const std::size_t mapCalls = offscreen->LastFrameStats().drawCalls;
  ASSERT_GT(mapCalls, 0u);
  const std::size_t mapTriangles = offscreen->LastFrameStats().triangles;
  EXPECT_FALSE(engine->GetGraphics().SceneCovered());

  Game::TechnologyWindowSlot* tree = Game::TechnologyWindowSlot::Instance();
  ASSERT_TRUE(tree);
  tree->Show();
  engine->Frame();
  EXPECT_FALSE(engine->GetGraphics().SceneCovered()) << "the research list leaves most of the map seen";
  Click("UITechnology/Research/Buttons/TreeButton");
  engine->RunFrames(3);
  const std::vector<std::uint8_t> opened = offscreen->ReadFrame();
  engine->GetGraphics().RequestFrame();
  engine->Frame();
  const Engine::DrawStats covered = offscreen->LastFrameStats();
  // The tree's own many batches are drawn; the map's chunks, the bulk of the triangles, are not.
  EXPECT_LT(covered.triangles, mapTriangles / 4) << "the map's chunks and pieces are not drawn under the tree";
  // A corner in the tree's margin shows the map as it was drawn when the tree opened.
  const std::vector<std::uint8_t> later = offscreen->ReadFrame();
  ASSERT_EQ(opened.size(), later.size());
  ASSERT_GE(later.size(), 4u * 10);
  for (std::size_t i = 0; i < 4 * 10; ++i) EXPECT_EQ(opened[i], later[i]) << "byte " << i << " of the margin";
  PictureAs("TechnologyTreeOverTheKeptMap");

  const std::uint64_t drawn = engine->GetGraphics().DrawnFrameCount();
  engine->RunFrames(60);
  EXPECT_LT(engine->GetGraphics().DrawnFrameCount() - drawn, 60u) << "frames showing the tree as it was are not drawn";
  EXPECT_TRUE(Game::HexWorld::Instance()->isStarted) << "the game goes on under the tree";

  tree->Hide();
  engine->RunFrames(2);
  EXPECT_GT(offscreen->LastFrameStats().drawCalls, mapCalls / 2) << "the map is drawn again once uncovered";
  const std::uint64_t uncovered = engine->GetGraphics().DrawnFrameCount();
  engine->RunFrames(10);
  EXPECT_EQ(engine->GetGraphics().DrawnFrameCount() - uncovered, 10u) << "the live map is drawn every frame";
}

// The quit question of the world menu comes on the window's stack over the menu's panel:
// one Escape answers the question alone, the next closes the panel.
TEST_F(MenuToGame, EscapeAnswersTheQuitQuestionBeforeItClosesTheWorldMenu) {
  PlayNewGame();
  if (HasFatalFailure()) return;
  UIWorldSettings& panel = *this->panel;

  stack = menuStack;
  Click("UIMenuButton/Open");
  ASSERT_TRUE(panel.IsShown());
  Click("UIWorldSettings/Box/MainMenu");
  Engine::Object* question = FindPath(windowStack->GetObject(), "InputBox");
  ASSERT_TRUE(question && question->ActiveSelf()) << "the quit question is the window's";
  Press(Engine::Ui::Key::Escape);
  EXPECT_FALSE(question->ActiveSelf());
  EXPECT_TRUE(panel.IsShown()) << "one Escape closed the question and the panel under it";
  Press(Engine::Ui::Key::Escape);
  EXPECT_FALSE(panel.IsShown());
  EXPECT_TRUE(WorldStarted()) << "the game goes on";
}

// A game of computer players only is saved without that flag. Continued from the menu, it
// must go on playing by itself: the user has no player of his own in it to research or
// end a turn for.
TEST_F(MenuToGame, AGameOfComputerPlayersOnlyContinuedFromTheMenuPlaysOnByItself) {
  ASSERT_TRUE(OpenMenu());
  std::shared_ptr<Game::Party> party = NewGameForOnePerson(*ShippedRules(), 7, 3);
  party->players.clear();  // the user watches: no player of the list is his
  party->numHumans = 0;
  party->onlyAI = true;
  engine->LoadScene("World");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  ASSERT_TRUE(world->AutoSave(AutoSaveFile().string())) << world->lastSaveError;
  world->QuitGame();
  ASSERT_TRUE(MenuStarted());
  ASSERT_FALSE(Game::Global::party->onlyAI) << "the menu starts from a reset party";

  Click("UIMainMenu/Buttons/Continue");
  ASSERT_TRUE(WorldStarted());
  const std::shared_ptr<Game::Party> loaded = Game::Global::party;
  EXPECT_TRUE(loaded->onlyAI);
  EXPECT_EQ(std::count(loaded->players.begin(), loaded->players.end(), loaded->userPlayer), 0);
  const int turn = loaded->turnNumber;
  EXPECT_TRUE(engine->RunUntil([&] { return loaded->turnNumber >= turn + 2; }, 3000))
      << "the turns stay at " << loaded->turnNumber << " with nobody to end them";
}

// Leaving through the world menu's quit question is the player's way back to the menu:
// it takes a few frames, and the log says what the wait cost.
TEST_F(MenuToGame, LeavingThroughTheWorldMenuTakesFewFramesAndSaysWhatItCost) {
  PlayNewGame();
  if (HasFatalFailure()) return;
  std::vector<std::string> lines;
  const int sink = engine->GetLog().AddSink(
      [&](Engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  stack = menuStack;
  Click("UIMenuButton/Open");
  Click("UIWorldSettings/Box/MainMenu");
  stack = windowStack;
  const std::uint64_t before = engine->FramesShown();
  Click("InputBox/Box/Buttons/Ok");
  ASSERT_TRUE(MenuStarted());
  engine->GetLog().RemoveSink(sink);
  EXPECT_LE(engine->FramesShown() - before, 10u);
  const auto left = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.starts_with("left the world: "); });
  ASSERT_NE(left, lines.end()) << "no line says what leaving cost";
  EXPECT_NE(left->find(" s, "), std::string::npos) << *left;
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
