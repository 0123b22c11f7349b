#pragma once
// The game's own menu panel: saving the running game, loading a saved one in its
// place, and leaving for the main menu. Saving waits for nothing: while a turn ends or
// a fight runs the button does nothing.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/Assets.h"
#include "engine/Handle.h"
#include "model/EnumTypes.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine {
class Engine;
namespace Ui {
class Text;
class Toggle;
}
}  // namespace Kelvarin::Engine

namespace Kelvarin::UI {

class UIFileBrowser;

// The key of the question asked before the game is left for the main menu: the host of
// a network game ends it for everyone, a connected player leaves the others.
std::string QuitQuestionKey(bool hostsTheGame, bool connected, Game::PartyModeEnum mode);

// The name a saved game is written under: its extension forced to ".vdn" ("mygame",
// "mygame." and "mygame.txt" give "mygame.vdn").
std::filesystem::path SavedGameName(const std::filesystem::path& file);

class UIWorldSettings : public UIScreen {
 public:
  Engine::Handle<UIFileBrowser> fileBrowser;

  void SaveParty();
  void PartyToSave(const std::optional<std::filesystem::path>& file);
  // The game saved to the temporary copy, then uploaded to the cloud storage.
  void PartyToCloud(const std::string& remotePath);
  void LoadParty();
  // The chosen game replaces the running one, as from the main menu; a file that
  // cannot be played shows why and the game goes on.
  void PartyToLoad(const std::optional<std::filesystem::path>& file);
  // Asks first (QuitQuestionKey); the game is left only on OK.
  void GoMainMenu();
  // The display switches, kept in the preferences and applied to the running game.
  void SetGrid(bool on);
  void SetShowResourcesOnMap(bool on);
  void SetAntiAliasing(bool on);

  std::string Notice() const;
  void Bind(Bindings& b) override;
  // The switches show the preferences each time the panel opens.
  void Refresh() override;

 private:
  void SetNotice(std::string text);
  // A save's outcome: the box of that title for `seconds`, and the line on the panel.
  void ShowSaveResult(const std::string& title, const std::string& text, float seconds);
  Engine::Handle<Engine::Ui::Text> txtNotice_;
  Engine::Handle<Engine::Ui::Toggle> grid_, resources_, antiAliasing_;
};

// The game's menu button, always shown: it opens the panel over the game.
class UIMenuButton : public UIScreen {
 public:
  Engine::Handle<UIWorldSettings> panel;
  void Bind(Bindings& b) override;
  bool OnBack() override { return false; }
};

// The game scene's menu: a screen stack with the panel and its file browser, and the
// button that opens the panel, shown once the scene's objects have started. The
// layouts are read from `assets`.
void AddWorldMenu(Engine::Engine& engine, const Engine::Assets& assets);

}  // namespace Kelvarin::UI
