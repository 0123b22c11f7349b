#pragma once
// The galaxy scene's panels as the scene drives them: the loading panel (percentage,
// bar fill, message, background) and the selected-object panel on the selection
// marker. They keep what they show.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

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

class UISolarSystem : public Engine::Component {
 public:
  bool shown = false;
  void Show() { shown = true; }
  void Hide() { shown = false; }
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

class UIStarSelected : public Engine::Component {
 public:
  std::string txtName;
  std::shared_ptr<SolarSystem> solarSystem;
  bool shown = false;

  void Show(const std::shared_ptr<SolarSystem>& ss);
  void Hide() { shown = false; }
  void Select();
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
