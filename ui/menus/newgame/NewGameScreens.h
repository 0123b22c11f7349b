#pragma once
// The new-game screens of the main menu, in the order a player meets them: world type,
// size, climate, resources, civilization and party options. Each writes its choice into
// the current party at the click (nothing is confirmed at the end), goes forward with
// Show(its own object) and back with Hide. The options' start button loads the scene
// "World", which builds the game from the party.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "model/EnumTypes.h"
#include "ui/common/UIScreen.h"
#include "ui/menus/newgame/NewGameChoices.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Dropdown;
class Slider;
class Text;
class Toggle;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Game {
class Player;
struct Civilization;
struct CivilizationAbility;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

class ScreenStack;
class UIWorldSize;
class UIWorldClimat;
class UIWorldResources;
class UICivilization;
class UIPartyOptions;

class UIWorldType : public UIScreen {
 public:
  Engine::Handle<UIWorldSize> worldSize;
  Engine::Handle<UICivilization> uiCivilization;
  void SetWorldType(int value);
  // The map file chosen in the browser (none: closed).
  void FileSelected(const std::optional<std::string>& fileName);
  void Bind(Bindings& b) override;
};

class UIWorldSize : public UIScreen {
 public:
  Engine::Handle<UIWorldClimat> worldClimat;
  NewGame::SizeChoices choices;
  void Prepare();  // the buttons and slider ranges for the party's world type and this device
  void SelectWorldSize(int value);
  void SetWorldWidth(float value);
  void SetWorldHeight(float value);
  void CustomSizeValidated();
  void Bind(Bindings& b) override;
  void Refresh() override { Prepare(); }

 private:
  Engine::Handle<Engine::Ui::Button> buttons_[5];
  Engine::ObjectHandle customObj_;
  Engine::Handle<Engine::Ui::Slider> sliderWidth_, sliderHeight_;
  Engine::Handle<Engine::Ui::Text> txtWidth_, txtHeight_, txtMemory_;
};

class UIWorldClimat : public UIScreen {
 public:
  Engine::Handle<UIWorldResources> uiWorldResources;
  void SelectClimat(int value);
  void CustomClimatValidated();
  void Bind(Bindings& b) override;

 private:
  Engine::ObjectHandle customObject_;
};

class UIWorldResources : public UIScreen {
 public:
  Engine::Handle<UICivilization> uiCivilization;
  // The weights and totals of the party being set up; the rules catalogue is only read.
  std::unique_ptr<NewGame::PartyRarities> rarities;
  void Select(int preset);
  void SetWeight(Game::ResourceTypeEnum res, float value);
  void SetAmount(float value);
  void GoToNextPage();
  void Bind(Bindings& b) override;

 private:
  void RefreshSliders();
  void ShowTotals();
  void ShowCustom(bool on);
  Engine::ObjectHandle customWindow_;
  std::vector<std::pair<Game::ResourceTypeEnum, Engine::Handle<Engine::Ui::Slider>>> sliders_;
  Engine::Handle<Engine::Ui::Slider> sliderAmount_;
  Engine::Handle<Engine::Ui::Text> txtTotals_;
};

class UICivilization : public UIScreen {
 public:
  Engine::Handle<UIPartyOptions> uiPartyOptions;
  int nbPoints = 6;
  bool comeFromPartyOptions = false;
  // Opened by the LAN parties list for a new member: the choice goes to the host.
  bool forNetParty = false;
  int playerIndex = 0;
  std::shared_ptr<Game::Player> player;

  void Show(Engine::Object* from);
  void SelectCivilization(int value);
  void ShowPartyOptions();
  void ResetCivilization();
  void RefreshPoints();
  bool OnBack() override;
  void Bind(Bindings& b) override;
  std::string PointsText() const;
  std::string Message() const;

 private:
  struct CustomRow {
    std::shared_ptr<Game::CivilizationAbility> ability;
    std::string format;
    Engine::Handle<Engine::Ui::Slider> slider;
    Engine::Handle<Engine::Ui::Text> text;
  };
  void Init();
  void UpdateSlider(CustomRow& row, float value);
  void RefreshAbilities(const Game::Civilization* civ);
  void SetMessage(std::string text);
  bool initialized_ = false;
  std::vector<const Game::Civilization*> civs_;  // dropdown order: the random choice first
  std::vector<CustomRow> custom_;
  Engine::Handle<Engine::Ui::Dropdown> dropdown_;
  Engine::Handle<Engine::Ui::Text> txtLeader_, txtPoints_, txtMessage_;
  Engine::ObjectHandle gridAbilities_;
  RowTemplate abilityRow_;
};

class UIPartyOptions : public UIScreen {
 public:
  Engine::Handle<UICivilization> uiCivilization;
  void SetPartyMode(int value);
  void SetNumHumans(int value);
  void SetNumAI(int value);
  void SetAILevel(int value);
  void SetEra(int value);
  void SetTimePerTurn(int index);
  void SetColor(const std::string& toggleName, bool on);
  void StartGame();
  // The creator's name for a LAN party; with one, the party is hosted.
  void NameEntered(InputBoxResponseEnum response, const std::string& input);
  void Bind(Bindings& b) override;
  void Refresh() override;

 private:
  void AskName(const std::string& title);
  void ShowColor();
  // An online party: a world server is chosen (after a login when needed), then the
  // party is created there.
  Engine::Routine SelectServerAndConnect();
  Engine::RoutineHandle choosing_;
  Engine::ObjectHandle gridColors_, timeRow_;
  Engine::Handle<Engine::Ui::Dropdown> mode_, humans_, ai_, level_, era_, time_;
  std::vector<std::pair<std::string, Engine::Handle<Engine::Ui::Toggle>>> flags_;
};

// Opens the six screens on `stack` and links them; the world-type screen, or nullptr
// when a layout is missing.
UIWorldType* OpenNewGameScreens(ScreenStack& stack);

}  // namespace Kelvarin::UI
