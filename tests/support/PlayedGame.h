#pragma once
// The menus leading into the game scene the program plays (its map camera, the window's
// interface and the program's own screens), registered as the program's run command
// registers them; for the tests that go from the menus into the game a player gets.
#include <utility>
#include <vector>

#include "app/GameScreens.h"
#include "engine/Graphics.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/hud/UIWorldWindow.h"
#include "world/HexWorld.h"

namespace Kelvarin::UI::Testing {

inline void RegisterPlayedGame(ScreenFixture& f) {
  f.engine->GetGraphics().SetAssets(f.assets);
  MainMenuSetup setup{f.assets, ShippedRules(), {}};
  setup.buildWorld = [root = f.assets.Root()](Engine::Engine& e) { App::BuildPlayedWorldScene(e, root); };
  RegisterGameScenes(*f.engine, std::move(setup));
}

// From the open menu into a new one-person game (seed 7) in the played scene, the
// window's stack the fixture's and a question it may have asked first answered; null,
// with the failure reported, when the world does not start.
inline Game::HexWorld* PlayNewGameInWindow(MenuFixture& f) {
  NewGameForOnePerson(*ShippedRules(), 7);
  f.engine->LoadScene("World");
  Game::HexWorld* world = f.WorldStarted();
  const std::vector<UIWorldWindow*> windows = f.engine->FindComponents<UIWorldWindow>();
  if (!world || windows.empty()) {
    ADD_FAILURE() << "the world did not start with its window";
    return nullptr;
  }
  f.stack = windows.front()->GetObject().GetComponent<ScreenStack>();
  if (!f.stack) {
    ADD_FAILURE() << "the window has no screen stack";
    return nullptr;
  }
  if (Engine::Object* ask = FindPath(f.stack->GetObject(), "InputBox"); ask && ask->ActiveSelf())
    f.Click("InputBox/Box/Buttons/Cancel");
  f.engine->RunFrames(5);
  return world;
}

}  // namespace Kelvarin::UI::Testing
