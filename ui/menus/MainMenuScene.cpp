#include "ui/menus/MainMenuScene.h"

#include "engine/Audio.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "model/rules/GameData.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIChatMessage.h"
#include "ui/menus/UIFileBrowser.h"
#include "ui/menus/UIMainMenu.h"
#include "ui/menus/UIMainMenuSettings.h"
#include "ui/menus/UIWorldSettings.h"
#include "ui/menus/account/AccountScreens.h"
#include "ui/menus/lobby/LobbyScreens.h"
#include "ui/menus/editor/MapEditorScene.h"
#include "world/WorldScene.h"
#include "engine/Engine.h"

namespace Kelvarin::UI {

namespace {

// Opens the menu's screens once the stack beside it has started (a scene's objects get
// their callbacks only after its builder returns), and keeps the setup the stack reads
// layouts from for as long as the scene.
class MenuScreens : public Engine::Component {
 public:
  std::shared_ptr<const MainMenuSetup> setup;

 protected:
  void OnCreate() override {
    ScreenStack* stack = GetObject().GetComponent<ScreenStack>();
    if (!stack) return;
    stack->options.assets = &setup->assets;
    UIMainMenu* menu = stack->Open<UIMainMenu>("menus/MainMenu");
    if (!menu) return;
    menu->music = Engine::LoadAudioClip(setup->assets, "Sounds/Music/Menu");
    menu->settings = stack->Open<UIMainMenuSettings>("menus/Settings");
    menu->fileBrowser = stack->Open<UIFileBrowser>("menus/FileBrowser");
    // The chat room, shown from the user badge while an account user is logged in; it
    // is connected after each login.
    menu->uiChatMessage = stack->Open<UIChatMessage>("menus/ChatMessage");
    // The scene's own dialog boxes (the file browser asks before it deletes).
    stack->Open<UIMessageBox>("MessageBox");
    stack->Open<UIInputBox>("InputBox");
    OpenAccountScreens(*stack, menu->GetObject());
    OpenLobbyScreens(*stack);
    menu->Show();
  }
};

}  // namespace

void BuildMainMenuScene(Engine::Engine& engine, const std::shared_ptr<const MainMenuSetup>& setup) {
  if (setup->rules) Game::GameData::Install(setup->rules);
  Engine::Object& root = engine.CreateObject("MainMenu");
  engine.CreateObject("EventSystem", &root).AddComponent<Engine::Ui::EventSystem>();
  Engine::Object& screens = engine.CreateObject("Screens", &root);
  screens.AddComponent<ScreenStack>();
  Engine::Ui::CanvasScaler& scaler = screens.AddComponent<Engine::Ui::CanvasScaler>();
  scaler.SetReferenceResolution({1280, 720});
  scaler.SetMatchWidthOrHeight(0.5f);
  screens.AddComponent<MenuScreens>().setup = setup;
}

void RegisterMainMenuScene(Engine::Engine& engine, MainMenuSetup setup) {
  auto shared = std::make_shared<const MainMenuSetup>(std::move(setup));
  engine.RegisterScene("MainMenu", [shared](Engine::Engine& e) { BuildMainMenuScene(e, shared); });
}

void RegisterGameScenes(Engine::Engine& engine, MainMenuSetup setup) {
  const Engine::Assets assets = setup.assets;
  std::function<void(Engine::Engine&)> buildWorld = setup.buildWorld;
  RegisterMapEditorScene(engine, MapEditorSetup{setup.assets, setup.drawnMapEditor});
  RegisterMainMenuScene(engine, std::move(setup));
  engine.RegisterScene("World", [assets, buildWorld](Engine::Engine& e) {
    if (buildWorld)
      buildWorld(e);
    else
      Game::BuildWorldScene(e);
    AddWorldMenu(e, assets);
  });
}

}  // namespace Kelvarin::UI
