#pragma once
// What the game scene's controller asks of its window: the dialog boxes, the loading
// overlay, the interface's own start-up steps and the cities' outlines. The window
// registers them while it lives (without it, the game menu's boxes serve the dialogs);
// with nothing registered the controller's message list alone records what would be
// shown and every step is skipped.
// Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "engine/Slot.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

class City;

// The scene's message box and OK/Cancel box.
class WorldDialogsSlot : public Engine::Upward<WorldDialogsSlot, "WorldDialogsSlot"> {
 public:
  virtual ~WorldDialogsSlot() = default;
  // The scene's boxes become the ones every caller reaches, both closed without their
  // end actions.
  virtual void InstallDialogs() = 0;
  // `mustRun`: a later box shown over this one must not drop its end action.
  virtual void ShowMessage(const std::string& title, const std::string& text, float seconds, bool blockBackground,
                           std::function<void()> endAction, bool isBlocked, bool mustRun) = 0;
  virtual void ForceCloseMessage() = 0;
  virtual void AskInput(const std::string& title, const std::string& message, bool withField,
                        const std::string& defaultValue,
                        std::function<void(UI::InputBoxResponseEnum, const std::string&)> answer) = 0;
};

// The loading overlay shown while the world is made.
class WorldLoadingSlot : public Engine::Upward<WorldLoadingSlot, "WorldLoadingSlot"> {
 public:
  virtual ~WorldLoadingSlot() = default;
  // Made and shown once; a later call changes nothing.
  virtual void ShowLoading(const std::string& text, bool withProgressBar, bool withSpriteAnimation,
                           bool blockBackground) = 0;
  // No text: only the bar moves.
  virtual void RefreshLoading(float value, const std::optional<std::string>& text) = 0;
  virtual void HideLoading() = 0;
};

// The in-game interface's part of the start-up.
class WorldInterfaceStepsSlot : public Engine::Upward<WorldInterfaceStepsSlot, "WorldInterfaceStepsSlot"> {
 public:
  virtual ~WorldInterfaceStepsSlot() = default;
  // Every text of the scene, shown or not, that is a translation key takes its text.
  virtual void InitTranslation() = 0;
  // Shows the in-game panels (the connected-players strip only in a network party);
  // the loading overlay is already hidden.
  virtual void InitUI(bool network) = 0;
};

// The outlines of the players' territories.
class WorldOutlinesSlot : public Engine::Upward<WorldOutlinesSlot, "WorldOutlinesSlot"> {
 public:
  virtual ~WorldOutlinesSlot() = default;
  // The outline graph of the whole grid.
  virtual void InitOutlines() = 0;
  virtual void NewTerritory(City& city) = 0;
  // A drawn city's territory or owner changed; a razed city's cells were freed; the
  // scene quits.
  virtual void UpdateTerritory(City&) {}
  virtual void RemoveTerritory(City&) {}
  virtual void Clear() {}
};

}  // namespace Kelvarin::Game
