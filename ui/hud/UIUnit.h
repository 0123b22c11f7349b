#pragma once
// The unit card: the selected unit (the user's or another player's) with its numbers,
// its owner and, for the user's own, its current order; buttons centre the camera on it
// and step to the next or previous unit of the same player on a cell the user sees.
#include "engine/Color.h"
#include "engine/Handle.h"
#include "model/units/Unit.h"
#include "ui/common/UIScreen.h"
#include "world/MapPanelSlots.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UIUnit : public UIScreen, public Game::UnitCardSlot {
 public:
  using UIScreen::Show;
  // Closes the city and technology windows and shows the unit.
  void Show(Game::Unit& unit) override;
  void Hide() override;
  // Fills the card from its unit again.
  void Refresh() override;
  void Center();
  void SelectNextUnit() { Step(true); }
  void SelectPrevUnit() { Step(false); }

  Game::Unit* ShownUnit() const { return unit_.Get(); }

  void Bind(Bindings& b) override;
  // The card goes with the selection: back does nothing on it.
  bool OnBack() override { return false; }

 private:
  void Step(bool forward);

  Engine::Handle<Engine::Ui::Text> txtUnit_, txtHP_, txtPower_, txtMove_, txtDefense_, txtAction_, iconLetters_,
      leaderLetters_;
  Engine::Handle<Engine::Ui::Image> imgIcon_, imgType_, imgLeader_;
  Engine::Color leaderPlain_ = Engine::Color::White();
  Engine::Handle<Game::Unit> unit_;
};

}  // namespace Kelvarin::UI
