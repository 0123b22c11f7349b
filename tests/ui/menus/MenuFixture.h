#pragma once
// The main menu as the program starts it, over a data folder and a preference file of
// the test's own: the scenes "MainMenu" and "World" registered, the English texts and
// the shipped rules installed. After each scene load the fixture's stack and event
// system are the new scene's.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Preferences.h"
#include "engine/ui/EventSystem.h"
#include "model/party/Party.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "tests/engine/TempDir.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/menus/MainMenuScene.h"
#include "ui/menus/UIMainMenu.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"

namespace Kelvarin::UI::Testing {

using Game::Testing::ShippedRules;

struct MenuFixture : ScreenFixture {
  Engine::Testing::TempDir data, config;
  std::string oldData = Game::Global::persistentDataPath;
  std::unique_ptr<Engine::Preferences> prefs;

  explicit MenuFixture(std::filesystem::path menuAssets = std::filesystem::path(VDN_SOURCE_DIR) / "data") {
    Game::Global::SetPersistentDataFolder(data.path.string());
    Restart();
    Utils::TranslationManager::SetAssets(assets);
    Utils::TranslationManager::LoadJson("en");
    Game::Global::party = std::make_shared<Game::Party>();
    RegisterGameScenes(*engine, MainMenuSetup{Engine::Assets(std::move(menuAssets)), ShippedRules(), {}});
  }
  ~MenuFixture() override {
    Game::Settings::Attach(nullptr, nullptr);
    Game::Global::SetPersistentDataFolder(oldData);
    Game::Global::party = std::make_shared<Game::Party>();
  }

  // The preferences read again from their file, as a new start of the program does.
  void Restart() {
    prefs = std::make_unique<Engine::Preferences>(config / "preferences.txt");
    Game::Settings::Attach(prefs.get(), nullptr, Engine::Environment([](std::string_view) { return std::nullopt; }));
    Game::Settings::LoadPlayerPrefs();
  }

  void Rebind() {
    stack = ScreenStack::Current();
    events = Engine::Ui::EventSystem::Current();
  }
  // Loads the scene and runs frames until `done`; the fixture then drives that scene.
  template <class Pred>
  bool RunUntil(Pred done, std::uint64_t frames = 200000) {
    bool ok = engine->RunUntil(done, frames);
    Rebind();
    return ok;
  }
  // Loads the menu's scene anew and runs its start-up.
  UIMainMenu* OpenMenu() {
    engine->LoadScene("MainMenu");
    return MenuStarted(UIMainMenu::Instance());
  }
  // The menu of the scene loaded next (another than `previous`), once its start-up has ended.
  UIMainMenu* MenuStarted(UIMainMenu* previous = nullptr) {
    const Engine::Handle<UIMainMenu> old(previous);
    RunUntil([&] { return !old && UIMainMenu::Instance() && UIMainMenu::Instance()->initStep == 4; }, 100);
    return UIMainMenu::Instance();
  }
  // The world of the scene loaded next (another than `previous`), once its start-up has ended.
  Game::HexWorld* WorldStarted(const Engine::Handle<Game::HexWorld>& old = {}) {
    RunUntil([&] {
      const Game::HexWorld* w = Game::HexWorld::Instance();
      return w && w->isStarted && !old;
    });
    return Game::HexWorld::Instance();
  }
};

}  // namespace Kelvarin::UI::Testing
