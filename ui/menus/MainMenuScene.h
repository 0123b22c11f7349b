#pragma once
// The "MainMenu" scene: an event system, a screen stack over the game's layouts, the
// main menu with its settings and file browser, and the rules catalogue the menus and
// the game use.
#include <functional>
#include <memory>

#include "engine/Assets.h"

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::Game {
class GameData;
}

namespace Kelvarin::UI {

struct MainMenuSetup {
  Engine::Assets assets;                   // layouts and text tables
  std::shared_ptr<Game::GameData> rules;  // installed at each visit; none: left as it is
  // Builds the game's scene; none: the headless world scene.
  std::function<void(Engine::Engine&)> buildWorld;
  // The map editor's map drawn with meshes (a window or off-screen drawing).
  bool drawnMapEditor = false;
};

// Builds the scene's objects in `engine`; the menu shows once they have started, and
// its start-up runs on its first frame.
void BuildMainMenuScene(Engine::Engine& engine, const std::shared_ptr<const MainMenuSetup>& setup);
// Makes "MainMenu" a scene that LoadScene builds.
void RegisterMainMenuScene(Engine::Engine& engine, MainMenuSetup setup);
// Makes "MainMenu", "World" and "MapEditor" scenes; the game's scene gets its menu
// (save, load, back to the main menu).
void RegisterGameScenes(Engine::Engine& engine, MainMenuSetup setup);

}  // namespace Kelvarin::UI
