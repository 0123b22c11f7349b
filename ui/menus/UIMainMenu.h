#pragma once
// The controller of the "MainMenu" scene and its first screen: at each visit it resets
// the current party to a new game with the menu's own world parameters and a new seed,
// makes the data folders, logs the device's memory, and carries the buttons: Continue
// (the last autosave), Load (a saved game chosen in the file browser), Settings and
// Quit. A saved game is looked at before anything changes: a damaged or newer file, or
// a network game without a seat for this device or account, only shows why.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "model/party/HexWorldParam.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine {
class AudioClip;
class AudioSource;
class Engine;
namespace Ui {
class Button;
class Text;
}  // namespace Ui
}  // namespace Kelvarin::Engine

namespace Kelvarin::Game {
class Party;
class Player;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

class UIChatMessage;
class UIFileBrowser;
class UIMainMenuSettings;
class UIWorldType;

// Starts the saved game `file` as the current party: nothing when there is no file
// (the browser was closed); else its header is read and, for a game of this device
// (Standalone or hot-seat), the current party takes the file as its world and the
// scene "World" loads. The result is empty once the game loads, else the text to show
// ("Error: ..."), and the current party is left as it was.
std::string StartSavedGame(Engine::Engine& engine, const std::optional<std::filesystem::path>& file);

// What the menu's Load does with a saved game, decided from its header alone.
struct SavedGameChoice {
  enum class Action {
    None,        // no file: the browser was closed
    Play,        // a standalone or hot-seat game, played here
    HostLan,     // a LAN game with a seat of this device: hosted again from here
    TakeOnline,  // an online game from the cloud: taken back to a world server
    Refuse,      // `text` says why not
  };
  Action action = Action::None;
  // HostLan: the saved party ready to be the current one (its world the file, its user
  // and creator the seat found); TakeOnline: the saved party as read.
  std::shared_ptr<Game::Party> party;
  // Refuse: shown in a box of that title for `seconds` when they are not 0, and on the menu.
  std::string title, text;
  float seconds = 0;
};

// `user` is this device's player: a LAN seat is found by its device id; an online game's
// seat is looked up by account only once the player has logged in.
SavedGameChoice ChooseSavedGame(const std::optional<std::filesystem::path>& file, bool fromCloud,
                                const Game::Player& user);

// Where the game keeps the autosave Continue starts.
std::filesystem::path AutoSaveFile();

class UIMainMenu : public UIScreen {
 public:
  // The menu of the scene now loaded, or nullptr.
  static UIMainMenu* Instance() { return instance_.Get(); }

  // The new game's world as the menu offers it; the party takes a copy at each visit.
  Hex::HexWorldParam worldParam = MenuWorldParam();
  // The menu's own starting values: a custom resource amount starts amid the normal
  // preset's range rather than at none.
  static Hex::HexWorldParam MenuWorldParam() {
    Hex::HexWorldParam p;
    p.resourceAmount = 25;
    return p;
  }
  Engine::Handle<UIFileBrowser> fileBrowser;
  Engine::Handle<UIMainMenuSettings> settings;
  Engine::Handle<UIChatMessage> uiChatMessage;
  // The menu's music, looped at the preferences' music volume from each visit's start;
  // no clip, no music.
  std::shared_ptr<Engine::AudioClip> music;
  Engine::Handle<Engine::AudioSource> musicAudio;
  // The start-up steps done (0 to 4); the menu is usable from the first.
  int initStep = 0;

  // The current party made a new game's again, as at each visit: a new seed, the menu's
  // world, nothing left of a saved game that was taken up and then left.
  void NewParty();
  // Opens the first of the new-game screens (made at the first press).
  void NewGame();
  void ContinueLastGame();
  void LoadFile();
  // A standalone or hot-seat game is played at once, a LAN game hosted again, an online
  // game from the cloud taken back to a world server.
  void LoadSavedParty(const std::optional<std::filesystem::path>& file, bool fromCloud = false);
  // A saved game chosen in the cloud storage: downloaded to the temporary folder, then
  // started from there.
  void LoadCloudParty(const std::string& remotePath);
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
  // The login when there is none, the account's seat, then the world server's parties
  // list, where the account's saved games are resumed.
  Engine::Routine LoadOnlineParty(std::shared_ptr<Game::Party> saved);
  void InitNewParty();
  void StartMusic();
  void CheckFreeMemory();
  void SetNotice(std::string text);

  static Engine::Handle<UIMainMenu> instance_;
  Engine::Handle<Engine::Ui::Text> txtVersion_, txtAutoSave_, txtNotice_;
  Engine::Handle<Engine::Ui::Button> btnContinue_;
  Engine::Handle<UIWorldType> newGame_;
  Engine::RoutineHandle takingOnline_;
};

}  // namespace Kelvarin::UI
