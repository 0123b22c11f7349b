#pragma once
// The research panel: the technologies open to research (a tap chooses one), the tree of
// every technology with its links coloured by the user's progress, and one technology's
// detail window, from which it can be chosen too. Every choice goes through the orders.
#include <vector>

#include "engine/Handle.h"
#include "engine/Slot.h"
#include "ui/common/UIScreen.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Game {
struct TechnologyType;
}

namespace Kelvarin::UI {

class UITechnology : public UIScreen, public Game::TechnologyWindowSlot {
 public:
  void Bind(Bindings& b) override;
  // Ignored while the game is busy; also starts the tutorial's research chain.
  void Show() override;
  void Hide() override;
  bool IsShown() const override { return UIScreen::IsShown(); }
  bool OnBack() override;
  void Refresh() override;

  void ShowHideTechTree();
  bool TreeShown() const;
  void ShowTechDetail(const Game::TechnologyType& tech);
  void HideTechDetail();
  const Game::TechnologyType* DetailShown() const { return detailTech_; }
  // The research rows' technologies, in order.
  const std::vector<const Game::TechnologyType*>& Rows() const { return rows_; }

 private:
  // On its slot from its binding on, whether shown or not, for as long as it lives.
  Engine::Registration registration0_;
  void Select(const Game::TechnologyType& tech);
  void BuildTree();
  void RefreshTechEarned();
  Engine::Handle<Engine::Ui::RectTransform> list_, treeContent_, detailList_;
  Engine::ObjectHandle tree_, detail_;
  Engine::Handle<Engine::Ui::Text> detailName_, detailDescription_;
  Engine::Handle<Engine::Ui::Button> detailResearch_;
  RowTemplate rowTemplate_, nodeTemplate_, unitRowTemplate_, buildingRowTemplate_, improvementRowTemplate_;
  std::vector<const Game::TechnologyType*> rows_;
  std::vector<std::pair<const Game::TechnologyType*, Engine::Handle<Engine::Ui::Image>>> nodes_;
  const Game::TechnologyType* detailTech_ = nullptr;
  bool treeBuilt_ = false;
};

}  // namespace Kelvarin::UI
