#pragma once
// The game scene's window side: the scene's message box, OK/Cancel box and loading
// overlay, the texts' translation and the in-game interface over the map (the frame
// counter and the turn label for now; each panel plugs in at InitUI as it lands).
// It sits on the object of the scene's screen stack and serves the world controller's
// window interfaces while it lives.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "world/WindowSlots.h"

namespace Kelvarin::Engine {
class Engine;
}
namespace Kelvarin::Engine::Ui {
class Text;
}
namespace Kelvarin::Game {
class GameData;
class PieceArt;
class HexWorld;
class Party;
}
namespace Kelvarin::Hex {
struct HexMapMaterials;
struct MapDressingArt;
}

namespace Kelvarin::UI {

class ScreenStack;
class UIFPS;
class UIInputBox;
class UILoading;
class UIMessageBox;

class UIWorldWindow : public Engine::Component,
                      public Game::WorldDialogsSlot,
                      public Game::WorldLoadingSlot,
                      public Game::WorldInterfaceStepsSlot {
 public:
  // The boxes, opened from the stack on first use (nullptr when a layout is missing).
  UIMessageBox* MessageBox();
  UIInputBox* InputBox();
  UILoading* Loading() const { return loading_.Get(); }
  Engine::Object* Hud() const { return hud_.Get(); }
  Engine::Object* MiniMap() const { return miniMap_.Get(); }

  // Drawing the map: kept for the scene's life; the map camera is made once the world is.
  std::shared_ptr<const Hex::HexMapMaterials> materials;
  std::shared_ptr<Hex::MapDressingArt> art;
  // The units' and cities' models, cards and badges, and the fights' effects.
  std::shared_ptr<Game::PieceArt> pieces;
  // Where the stack reads its layouts, for the scene's life.
  std::unique_ptr<Engine::Assets> assets;

  void InstallDialogs() override;
  void ShowMessage(const std::string& title, const std::string& text, float seconds, bool blockBackground,
                   std::function<void()> endAction, bool isBlocked, bool mustRun) override;
  void ForceCloseMessage() override;
  void AskInput(const std::string& title, const std::string& message, bool withField, const std::string& defaultValue,
                std::function<void(UI::InputBoxResponseEnum, const std::string&)> answer) override;
  void ShowLoading(const std::string& text, bool withProgressBar, bool withSpriteAnimation,
                   bool blockBackground) override;
  void RefreshLoading(float value, const std::optional<std::string>& text) override;
  void HideLoading() override;
  void InitTranslation() override;
  void InitUI(bool network) override;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  ScreenStack* Stack() const;
  Engine::Handle<UIMessageBox> messageBox_;
  Engine::Handle<UIInputBox> inputBox_;
  Engine::Handle<UILoading> loading_;
  Engine::ObjectHandle hud_;
  Engine::ObjectHandle miniMap_;
  Engine::Handle<Engine::Ui::Text> turn_;
  bool cameraMade_ = false;
};

// The game scene drawn in a window (or off-screen): the map's drawing, the screen
// stack with its event system, the window above and the world controller, which starts
// the game from Global::party and the installed rules on the next frame. `data` is the
// game's data folder (layouts, textures, rules).
Game::HexWorld& BuildDrawnWorldScene(Engine::Engine& engine, const std::filesystem::path& data);

// A new Standalone game of one person, "Ada", against `computerPlayers` on a Small
// Continents world of that seed, made Global::party.
std::shared_ptr<Game::Party> NewGameForOnePerson(const Game::GameData& rules, std::uint32_t seed,
                                                 int computerPlayers = 2);

}  // namespace Kelvarin::UI
