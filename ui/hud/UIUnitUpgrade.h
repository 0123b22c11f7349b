#pragma once
// The upgrade dialog: the unit's numbers now and after the upgrade, the gold it costs,
// the resource the new type needs and the first requirement that does not hold; Upgrade
// buys it through `world/Orders.h`. It does not open for a type without an upgrade.
#include "engine/Handle.h"
#include "model/units/Unit.h"
#include "ui/common/UIScreen.h"
#include "ui/hud/ChooserFigures.h"
#include "ui/hud/PanelParts.h"
#include "world/UnitChooserSlots.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UIUnitUpgrade : public UIScreen, public Game::UnitUpgradeSlot {
 public:
  using UIScreen::Show;
  void Show(Game::Unit& unit) override;
  void Upgrade();

  const UpgradeFigures& Figures() const { return figures_; }
  bool UpgradePressable() const;

  void Bind(Bindings& b) override;

 protected:
  // Closed with the other windows as an end of turn starts.
  void OnUpdate() override;

 private:
  struct Side : Parts::FigureSide {
    Engine::Handle<Engine::Ui::Text> name, move;
  };
  void BindSide(Bindings& b, const char* name, Side& side);

  Side from_, to_;
  Engine::Handle<Engine::Ui::Text> txtCost_, txtResource_, txtInfo_;
  Engine::Handle<Engine::Ui::Image> imgResource_;
  Engine::Handle<Engine::Ui::Button> btnUpgrade_;
  Engine::Handle<Game::Unit> unit_;
  UpgradeFigures figures_;
};

}  // namespace Kelvarin::UI
