#pragma once
// The menus leading into the game scene the program plays (its map camera, the window's
// interface and the program's own screens), registered as the program's run command
// registers them; for the tests that go from the menus into the game a player gets.
#include <utility>

#include "app/GameScreens.h"
#include "engine/Graphics.h"
#include "tests/ui/menus/MenuFixture.h"

namespace Kelvarin::UI::Testing {

inline void RegisterPlayedGame(ScreenFixture& f) {
  f.engine->GetGraphics().SetAssets(f.assets);
  MainMenuSetup setup{f.assets, ShippedRules(), {}};
  setup.buildWorld = [root = f.assets.Root()](Engine::Engine& e) { App::BuildPlayedWorldScene(e, root); };
  RegisterGameScenes(*f.engine, std::move(setup));
}

}  // namespace Kelvarin::UI::Testing
