#pragma once
// The galaxy scene's panels as the scene drives them: the loading panel (percentage,
// bar fill, message, background) and the selected-object panel on the selection
// marker, which keep what they show, and the two screens of the interface toolkit,
// the selected star (data/ui/galaxy/StarSelected.json) and the solar system
// (data/ui/galaxy/SolarSystem.json), whose buttons call their Select and Hide.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Game::Space {

class SpaceObject;
class SolarSystem;

class UISLoading : public Engine::Component {
 public:
  std::string txtPercent = "0%";
  std::string txtMessage;
  float progressFill = 0;  // 0..1
  bool backgroundShown = false;
  bool shown = false;

  void Show(const std::string& message, bool showBackground);
  void Hide() { shown = false; }
  // A present message replaces the text; the bar is full from 100 up.
  void UpdateInfo(int percent, const std::string* message);
};

// Shown over the galaxy by the Select of the star panel or the selected-object panel;
// its Close button hides it. It names the system and says what is known of it, so an
// open system whose planets the space layer has not sent says so instead of being blank.
class UISolarSystem : public UI::UIScreen {
 public:
  static constexpr const char* kLayout = "galaxy/SolarSystem";

  // The system shown, or none.
  std::shared_ptr<SolarSystem> solarSystem;

  void ShowSystem(std::shared_ptr<SolarSystem> ss);
  void Bind(UI::Bindings& b) override;
  void Refresh() override;

 private:
  Engine::Handle<Engine::Ui::Button> close_;
  Engine::Handle<Engine::Ui::Text> name_, info_;
};

// The galaxy's own bar, always shown under its panels: its Leave button, and Escape when
// no panel is open, end the galaxy.
class UIGalaxyBar : public UI::UIScreen {
 public:
  static constexpr const char* kLayout = "galaxy/GalaxyBar";

  void Leave();
  void Bind(UI::Bindings& b) override;

 protected:
  bool OnBack() override {
    Leave();
    return true;
  }
};

// Sits on the selection marker: showing it shows the marker.
class UISpaceObjectSelected : public Engine::Component {
 public:
  std::shared_ptr<SpaceObject> spaceObject;
  std::string txtName;

  void Show(const std::shared_ptr<SpaceObject>& so);
  void Hide();
  void Select();
};

// The chosen star's name and place, with Select (opens the solar-system screen) and
// Hide buttons.
class UIStarSelected : public UI::UIScreen {
 public:
  static constexpr const char* kLayout = "galaxy/StarSelected";

  std::string txtName;
  std::shared_ptr<SolarSystem> solarSystem;

  void Show(const std::shared_ptr<SolarSystem>& ss);
  void Select();
  void Bind(UI::Bindings& b) override;
  void Refresh() override;

 private:
  Engine::Handle<Engine::Ui::Text> name_, where_;
  Engine::Handle<Engine::Ui::Button> select_, hide_;
};

// Keeps its object (the selection marker) facing the camera: each frame its local
// rotation is the rig's swivel's world rotation.
class SpaceObjectLookAt : public Engine::Component {
 public:
  Engine::ObjectHandle swivel;

 protected:
  void OnUpdate() override;
};

}  // namespace Kelvarin::Game::Space
