#pragma once
// The galaxy panels on screen, drawn with the interface toolkit's plain widgets: the
// loading panel along the bottom (dimmed background, bar, percentage, message) and the
// selected object's panel at the top left, whose Open button (for a solar system) calls
// the selected-object panel's Select. Each frame they show what the panels' state holds.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Game::Space {

class UISLoading;
class UISpaceObjectSelected;

class GalaxyPanelViews : public Engine::Component {
 public:
  Engine::Handle<UISLoading> loading;
  Engine::Handle<UISpaceObjectSelected> selected;

  // A screen canvas with both panels, under a new root object.
  static GalaxyPanelViews& Create(Engine::Engine& engine, UISLoading& loading, UISpaceObjectSelected& selected);

  Engine::ObjectHandle loadingPanel, loadingBackground, selectedPanel, selectedOpen;
  Engine::Handle<Engine::Ui::Image> bar;
  Engine::Handle<Engine::Ui::Text> percent, message, selectedName, selectedWhere;

 protected:
  void OnLateUpdate() override;
};

}  // namespace Kelvarin::Game::Space
