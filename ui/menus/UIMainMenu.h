#pragma once
// The controller of the "MainMenu" scene and its first screen: at each visit it resets
// the current party to a new game with the menu's own world parameters and a new seed,
// makes the data folders, logs the device's memory, and carries the buttons: Continue
// (the last autosave), Load (a saved game chosen in the file browser), Settings and
// Quit. A saved game is looked at before anything changes: a damaged or newer file, or
// a network game this device cannot resume here, only shows why.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "model/party/HexWorldParam.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine {
class Engine;
namespace Ui {
class Button;
class Text;
}  // namespace Ui
}  // namespace Kelvarin::Engine

namespace Kelvarin::UI {

class UIFileBrowser;
class UIMainMenuSettings;

// Starts the saved game `file` as the current party: nothing when there is no file
// (the browser was closed); else its header is read and, for a game of this device
// (Standalone or hot-seat), the current party takes the file as its world and the
// scene "World" loads. The result is empty once the game loads, else the text to show
// ("Error: ..."), and the current party is left as it was.
std::string StartSavedGame(Engine::Engine& engine, const std::optional<std::filesystem::path>& file);

// Where the game keeps the autosave Continue starts.
std::filesystem::path AutoSaveFile();

class UIMainMenu : public UIScreen {
 public:
  // The menu of the scene now loaded, or nullptr.
  static UIMainMenu* Instance() { return instance_.Get(); }

  // The new game's world as the menu offers it; the party takes a copy at each visit.
  Hex::HexWorldParam worldParam;
  Engine::Handle<UIFileBrowser> fileBrowser;
  Engine::Handle<UIMainMenuSettings> settings;
  // The start-up steps done (0 to 4); the menu is usable from the first.
  int initStep = 0;

  void ContinueLastGame();
  void LoadFile();
  void LoadSavedParty(const std::optional<std::filesystem::path>& file);
  void ShowSettings();
  // The "MapEditor" scene.
  void OpenMapEditor();
  void QuitGame();
  // Shows whether an autosave is there to continue.
  void Refresh() override;

  std::string Notice() const;
  // What Continue would start: the autosave's header line, or that there is none.
  std::string AutoSaveText() const;
  void Bind(Bindings& b) override;
  bool OnBack() override { return false; }  // the first screen stays

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Engine::Routine Init();
  void InitNewParty();
  void CheckFreeMemory();
  void SetNotice(std::string text);

  static Engine::Handle<UIMainMenu> instance_;
  Engine::Handle<Engine::Ui::Text> txtVersion_, txtAutoSave_, txtNotice_;
  Engine::Handle<Engine::Ui::Button> btnContinue_;
};

}  // namespace Kelvarin::UI
