#pragma once
// The announcement of a technology the user has just learned: its icon, its name and up
// to six things it unlocks. In a tutorial party it starts the advisor's events of that
// technology, once.
#include <vector>

#include "engine/Color.h"
#include "engine/Slot.h"
#include "ui/common/UIScreen.h"
#include "ui/screens/technology/TechTree.h"
#include "world/TechnologySlots.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}

namespace Kelvarin::UI {

class UITechnologyDiscovered : public UIScreen, public Game::TechnologyDiscoveredSlot {
 public:
  void Bind(Bindings& b) override;
  void Show(const Game::TechnologyType& tech) override;
  const Game::TechnologyType* Shown() const { return tech_; }
  const std::vector<Unlock>& Unlocks() const { return unlocks_; }

 private:
  // On its slot from its binding on, whether shown or not, for as long as it lives.
  Engine::Registration registration0_;
  Engine::Handle<Engine::Ui::Text> name_;
  Engine::ObjectHandle features_;
  Engine::Handle<Engine::Ui::Image> icon_;
  Engine::Color placeholder_ = Engine::Color::White();
  const Game::TechnologyType* tech_ = nullptr;
  std::vector<Unlock> unlocks_;
};

}  // namespace Kelvarin::UI
