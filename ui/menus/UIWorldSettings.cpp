/*
 * Saves, uploads and replaces the running game from a panel, switches three display preferences,
 * and leaves for the main menu after a question. AddWorldMenu builds the objects; once its screens
 * component is created it opens the panel, the file browser and the button, and links them through
 * handles. Save and Load hand over to the browser, whose callback brings a path later, so the
 * panel is looked up again by then. Outcomes end on the panel's notice line, and those of a save
 * in a message box too.
 */
#include "ui/menus/UIWorldSettings.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "generator/HexWorldGenerator.h"
#include "model/party/Party.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "net/web/DropBoxClient.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIFileBrowser.h"
#include "ui/menus/UIMainMenu.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/WindowSlots.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {

namespace fs = std::filesystem;
namespace Ui = Engine::Ui;

// The host's question wins whatever the mode. A connected player gets the second key only in Lan
// or Online; connected with Standalone, or Lan without a connection, both fall through to the last
// one.
std::string QuitQuestionKey(bool hostsTheGame, bool connected, Game::PartyModeEnum mode) {
  if (hostsTheGame) return "YouServerDisconnect";
  if (connected && (mode == Game::PartyModeEnum::Lan || mode == Game::PartyModeEnum::Online))
    return "ConnectedSureToQuit";
  return "Are you sure you want to quit the game ?";
}

// Only the last extension is replaced, so "war.old.txt" gives "war.old.vdn" and "round.12" gives
// "round.vdn"; the folder part is kept.
fs::path SavedGameName(const fs::path& file) {
  fs::path out = file;
  out.replace_extension(".vdn");
  return out;
}

void UIWorldSettings::Bind(Bindings& b) {
  txtNotice_ = b.Get<Ui::Text>("Box/Notice");
  if (auto* s = b.Get<Ui::Button>("Box/Save").Get()) s->onClick.AddListener(*this, [this] { SaveParty(); });
  if (auto* l = b.Get<Ui::Button>("Box/Load").Get()) l->onClick.AddListener(*this, [this] { LoadParty(); });
  if (auto* m = b.Get<Ui::Button>("Box/MainMenu").Get()) m->onClick.AddListener(*this, [this] { GoMainMenu(); });
  if (auto* c = b.Get<Ui::Button>("Box/Close").Get()) c->onClick.AddListener(*this, [this] { Hide(); });
  // One row per switch: where its toggle sits, which handle keeps it, and which setter a change
  // runs. A new switch needs a row here, and a line in Refresh to show its preference.
  struct Flag {
    const char* path;
    Engine::Handle<Ui::Toggle>* field;
    void (UIWorldSettings::*set)(bool);
  };
  const Flag flags[] = {{"Box/Grid", &grid_, &UIWorldSettings::SetGrid},
                        {"Box/ResourcesOnMap", &resources_, &UIWorldSettings::SetShowResourcesOnMap},
                        {"Box/AntiAliasing", &antiAliasing_, &UIWorldSettings::SetAntiAliasing}};
  for (const Flag& f : flags) {
    *f.field = b.Get<Ui::Toggle>(f.path);
    if (Ui::Toggle* t = f.field->Get()) {
      t->SetGraphic(Engine::Handle<Ui::Graphic>(b.Get<Ui::Image>(std::string(f.path) + "/Box/Check").Get()));
      // The setter is captured by value because f and the table are locals, gone when a change
      // arrives.
      t->onValueChanged.AddListener(*this, [this, set = f.set](bool on) { (this->*set)(on); });
    }
  }
  SetModal(true);
}

void UIWorldSettings::Refresh() {
  // Set without their setters: showing the panel changes nothing.
  if (auto* t = grid_.Get()) t->SetIsOnWithoutNotify(Game::Settings::showGrid);
  if (auto* t = resources_.Get()) t->SetIsOnWithoutNotify(Game::Settings::showResOnMap);
  if (auto* t = antiAliasing_.Get()) t->SetIsOnWithoutNotify(Game::Settings::antiAliasing);
}

// The preference is kept even with no generator; when there is one, its flag is changed too.
void UIWorldSettings::SetGrid(bool on) {
  Game::Settings::SetShowGrid(on);
  if (Hex::HexWorldGenerator* gen = Hex::HexWorldGenerator::Instance()) gen->gridLinesOn = on;
}

void UIWorldSettings::SetShowResourcesOnMap(bool on) {
  Game::Settings::SetShowResOnMap(on);
  if (on)
    Game::HexWorld::ShowResourcesOnMap();
  else
    Game::HexWorld::HideResourcesOnMap();
}

void UIWorldSettings::SetAntiAliasing(bool on) {
  Game::Settings::SetAntiAliasing(on);
  GetEngine().Switches().antiAliasing = on ? 4 : 0;
}

std::string UIWorldSettings::Notice() const { return txtNotice_ ? txtNotice_->GetText() : std::string(); }

void UIWorldSettings::SetNotice(std::string text) {
  if (txtNotice_) txtNotice_->SetText(std::move(text));
}

// The notice is set first, so the outcome is on the panel even when neither kind of dialog exists.
// The message box is used only when there is no dialogs slot.
void UIWorldSettings::ShowSaveResult(const std::string& title, const std::string& text, float seconds) {
  SetNotice(text);
  if (Game::WorldDialogsSlot* dialogs = Game::WorldDialogsSlot::Instance())
    dialogs->ShowMessage(title, text, seconds, true, nullptr, false, false);
  else if (UIMessageBox* box = UIMessageBox::Instance())
    box->Show(title, text, seconds, true, nullptr, false);
}

// Does nothing without a world, while the game is busy, or without a browser. The browser gets two
// callbacks, one for a file on this device and one for a remote path, and the choice decides which
// save runs.
void UIWorldSettings::SaveParty() {
  if (!Game::HexWorld::Instance() || Game::Busy()) return;
  UIFileBrowser* browser = fileBrowser.Get();
  if (!browser) return;
  // The callbacks may run after the panel is destroyed; the handle then gives null and the choice
  // is dropped, where a captured this would dangle.
  const Engine::Handle<UIWorldSettings> self(this);
  browser->Show(
      [self](const std::optional<fs::path>& f) {
        if (UIWorldSettings* s = self.Get()) s->PartyToSave(f);
      },
      ".vdn", true, [self](const std::string& remote) {
        if (UIWorldSettings* s = self.Get()) s->PartyToCloud(remote);
      });
}

void UIWorldSettings::PartyToCloud(const std::string& remotePath) {
  Game::HexWorld* world = Game::HexWorld::Instance();
  if (!world) return;
  // Saved to the temporary copy first, then that copy goes up under the chosen name.
  const std::string local = Game::Global::tempFolder + "/dropboxtemp.vdn";
  // A failed save returns before the upload, so an older temporary copy is not sent in its place.
  try {
    world->SaveParty(local);
  } catch (const std::exception& e) {
    ShowSaveResult("DropBox Save", std::string("Error: ") + e.what(), 5);
    return;
  }
  const Engine::Handle<UIWorldSettings> self(this);
  // The remote name gets the same forced extension, with forward slashes: "saves/war.txt" goes up
  // as "saves/war.vdn". The result arrives through the callbacks, which is why they hold the
  // handle.
  Net::DropBoxClient::Upload(
      local, SavedGameName(remotePath).generic_string(),
      [self](const Net::DropBoxMetadata&) {
        if (UIWorldSettings* s = self.Get()) s->ShowSaveResult("DropBox Save", "Success", 3);
      },
      [self](const std::string& e) {
        if (UIWorldSettings* s = self.Get()) s->ShowSaveResult("DropBox Save", "Error: " + e, 5);
      });
}

void UIWorldSettings::PartyToSave(const std::optional<fs::path>& file) {
  // An absent or empty path ends here; an empty one would otherwise become a file named just
  // ".vdn".
  if (!file || file->empty()) return;
  Game::HexWorld* world = Game::HexWorld::Instance();
  if (!world) return;
  try {
    world->SaveParty(SavedGameName(*file).string());
    ShowSaveResult("Party Save", "Success", 3);
  } catch (const std::exception& e) {
    ShowSaveResult("Party Save", std::string("Error: ") + e.what(), 5);
  }
}

void UIWorldSettings::LoadParty() {
  UIFileBrowser* browser = fileBrowser.Get();
  if (!browser) return;
  const Engine::Handle<UIWorldSettings> self(this);
  browser->Show(
      [self](const std::optional<fs::path>& f) {
        if (UIWorldSettings* s = self.Get()) s->PartyToLoad(f);
      },
      ".vdn", false);
}

void UIWorldSettings::PartyToLoad(const std::optional<fs::path>& file) {
  // A network game's players are on other devices: only a game of this device is
  // replaced from here.
  if (Game::Global::party && Game::Global::party->mode != Game::PartyModeEnum::Standalone &&
      Game::Global::party->mode != Game::PartyModeEnum::LocalMultiplayer) {
    SetNotice("Error: a network game cannot be replaced by a saved game");
    return;
  }
  SetNotice(StartSavedGame(GetEngine(), file));
}

void UIMenuButton::Bind(Bindings& b) {
  if (auto* open = b.Get<Ui::Button>("Open").Get())
    open->onClick.AddListener(*this, [this] {
      // The panel is read at the click, not at binding, because WorldMenuScreens sets it after the
      // button has been opened. A panel already shown is left as it is.
      if (UIWorldSettings* p = panel.Get(); p && !p->IsShown()) p->Show(nullptr);
    });
}

void UIWorldSettings::GoMainMenu() {
  UIInputBox* box = UIInputBox::Instance();
  if (!box) return;
  const Game::HexWorld* world = Game::HexWorld::Instance();
  const Game::PartyModeEnum mode = Game::Global::party ? Game::Global::party->mode : Game::PartyModeEnum::Standalone;
  // The host runs as a process of its own (`vdn host`), never inside a player's game.
  const std::string key = QuitQuestionKey(false, world && world->IsConnected(), mode);
  // With no translation the key itself is shown as the question. The callback captures nothing and
  // finds the world again, so the answer works even if this panel has gone; an answer other than
  // Ok leaves the game running.
  box->Show("", Utils::TranslationManager::GetTranslation(key).value_or(key), false, "",
            [](UIInputBox::Response answer, const std::string&) {
              if (answer != UIInputBox::Response::Ok) return;
              if (Game::HexWorld* world = Game::HexWorld::Instance()) world->QuitGame();
            });
}

namespace {

// The world's own questions and messages (the name of a new network game, the tutorial
// offer) in a scene without the game's window: they go to the panel's boxes. A window
// made later takes the slot over.
class WorldMenuDialogs : public Engine::Component, public Game::WorldDialogsSlot {
 public:
  Engine::Handle<UIMessageBox> message;
  Engine::Handle<UIInputBox> input;

  // Registers the two boxes as the current instances, then force-closes them so that neither stays
  // open. A missing box is skipped and the other still installed.
  void InstallDialogs() override {
    if (UIMessageBox* box = message.Get()) {
      UIMessageBox::SetInstance(box);
      box->ForceCloseNoEnd();
    }
    if (UIInputBox* box = input.Get()) {
      UIInputBox::SetInstance(box);
      box->ForceCloseNoEnd();
    }
  }
  // Turns the mustRun flag into the box's own EndKeep value: true gives MustRun, and false, which
  // ShowSaveResult passes, gives Replaceable.
  void ShowMessage(const std::string& title, const std::string& text, float seconds, bool blockBackground,
                   std::function<void()> endAction, bool isBlocked, bool mustRun) override {
    if (UIMessageBox* box = message.Get())
      box->Show(title, text, seconds, blockBackground, std::move(endAction), isBlocked,
                mustRun ? UIMessageBox::EndKeep::MustRun : UIMessageBox::EndKeep::Replaceable);
  }
  void ForceCloseMessage() override {
    if (UIMessageBox* box = message.Get()) box->ForceCloseNoEnd();
  }
  void AskInput(const std::string& title, const std::string& text, bool withField, const std::string& defaultValue,
                std::function<void(InputBoxResponseEnum, const std::string&)> answer) override {
    if (UIInputBox* box = input.Get()) box->Show(title, text, withField, defaultValue, std::move(answer));
  }

 protected:
  // Passes itself so that the slot is not left pointing at a destroyed component.
  void OnDestroy() override { Game::WorldDialogsSlot::ClearInstance(this); }
};

// Opens the panel, its browser and its button once the stack beside it has started.
class WorldMenuScreens : public Engine::Component {
 public:
  // A copy of its own, because the stack's options keep its address: it must outlive the use the
  // stack makes of it.
  Engine::Assets assets;

 protected:
  void OnCreate() override {
    ScreenStack* stack = GetObject().GetComponent<ScreenStack>();
    if (!stack) return;
    stack->options.assets = &assets;
    auto* settings = stack->Open<UIWorldSettings>("menus/WorldSettings");
    // A scene drawn without the game's window has no dialog boxes of its own; the panel
    // and the world ask through these then.
    if (!UIInputBox::Instance()) {
      auto* message = stack->Open<UIMessageBox>("MessageBox");
      auto* input = stack->Open<UIInputBox>("InputBox");
      if (!Game::WorldDialogsSlot::Peek()) {
        auto& dialogs = GetObject().AddComponent<WorldMenuDialogs>();
        dialogs.message = message;
        dialogs.input = input;
        Game::WorldDialogsSlot::SetInstance(dialogs);
      }
    }
    auto* opener = stack->Open<UIMenuButton>("menus/WorldMenuButton");
    // Without the panel or the button there is no menu to show; dialog boxes opened above stay.
    if (!settings || !opener) return;
    settings->fileBrowser = stack->Open<UIFileBrowser>("menus/FileBrowser");
    if (UIFileBrowser* browser = settings->fileBrowser.Get()) {
      browser->root = Game::Global::persistentDataPath;
      browser->startFolder = Game::Global::savedGameFolder;
    }
    opener->panel = settings;
    // Shown last, once its panel is linked; the panel itself waits for the click.
    opener->Show();
  }
};

}  // namespace

void AddWorldMenu(Engine::Engine& engine, const Engine::Assets& assets) {
  Engine::Object& root = engine.CreateObject("WorldMenu");
  if (!Ui::EventSystem::Current()) engine.CreateObject("EventSystem", &root).AddComponent<Ui::EventSystem>();
  Engine::Object& screens = engine.CreateObject("Screens", &root);
  screens.AddComponent<ScreenStack>();
  Ui::CanvasScaler& scaler = screens.AddComponent<Ui::CanvasScaler>();
  scaler.SetReferenceResolution({1280, 720});
  scaler.SetMatchWidthOrHeight(0.5f);
  // The stack was added first because WorldMenuScreens fetches it from the same object. The assets
  // must be copied in before its OnCreate runs, which opens the layouts from them.
  screens.AddComponent<WorldMenuScreens>().assets = assets;
}

}  // namespace Kelvarin::UI
