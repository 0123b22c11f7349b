#pragma once
// The orders bar under the map while one of the user's units is selected: one button per
// order the unit is offered (`UnitOrderRules`), Ok and Cancel. Standing orders are given
// at once, targeting orders highlight their cells and wait for the map's tap (`MapTaps`),
// the others open their chooser. Every change to the game goes through `world/Orders.h`;
// orders pressed while the game is busy or the unit walks do nothing.
#include <utility>
#include <vector>

#include "engine/Handle.h"
#include "model/enums/UnitEnums.h"
#include "model/units/Unit.h"
#include "ui/common/UIScreen.h"
#include "world/MapPanelSlots.h"

namespace Kelvarin::Engine::Ui {
class Button;
}

namespace Kelvarin::UI {

class UIUnitActions : public UIScreen, public Game::UnitOrdersBarSlot {
 public:
  using UIScreen::Show;

  // The bar's buttons for the unit; neither the target cells nor the zone are cleared.
  void Show(Game::Unit& unit, bool withOk, bool withCancel) override;
  // Only Cancel (a targeting order waits), or Ok and Cancel (a moon building's target).
  void ShowCancelOnly(Game::Unit* unit);
  void ShowOkCancelOnly(Game::Unit* unit);
  void Hide() override;
  Game::UnitActionEnum ActionSelected() const override { return actionSelected_; }
  void SetActionSelected(Game::UnitActionEnum action) override { actionSelected_ = action; }
  bool IsTarget(const Hex::HexCell& cell) const override;
  void ClearTargetCells() override;
  void SetZoneCells(Game::CellList cells) override { zoneCells_ = std::move(cells); }

  // What a button does (the handler of the order of its name).
  void Order(Game::UnitActionEnum order);
  void Ok();
  void Cancel();

  Game::Unit* ShownUnit() const { return unit_.Get(); }
  const Game::CellList& TargetCells() const { return targetCells_; }
  const Game::CellList& ZoneCells() const { return zoneCells_; }
  // The orders whose buttons are shown, in the bar's order, with whether each can be
  // pressed.
  struct ButtonState {
    Game::UnitActionEnum order;
    bool enabled;
    bool operator==(const ButtonState&) const = default;
  };
  std::vector<ButtonState> ShownOrders() const;
  bool OkShown() const;
  bool CancelShown() const;

  void Bind(Bindings& b) override;
  // The bar stays until the unit is released; back leaves a targeting order that waits
  // for the map (a move, an attack, ...) as Cancel does, and does nothing otherwise.
  bool OnBack() override {
    if (actionSelected_ == Game::UnitActionEnum::None) return false;
    Cancel();
    return true;
  }

 private:
  struct OrderButton {
    Game::UnitActionEnum order;
    Engine::ObjectHandle object;
    Engine::Handle<Engine::Ui::Button> button;
  };
  bool Guarded() const;
  void Message(const char* titleKey, const char* textKey) const;
  void HighlightTargets();
  void ShowZone(const Game::CellList& cells) const;
  void Targeting(Game::UnitActionEnum pending);
  void Attack();
  void Zoned(Game::UnitActionEnum pending, const std::vector<Hex::HexCell*>& zone, std::vector<Hex::HexCell*> targets,
             const char* titleKey, const char* noneKey);
  void Improve(Game::Unit& unit);
  void Disband(Game::Unit& unit);

  std::vector<OrderButton> buttons_;
  Engine::ObjectHandle ok_, cancel_;
  Engine::Handle<Game::Unit> unit_;
  Game::CellList targetCells_, zoneCells_;
  Game::UnitActionEnum actionSelected_{};
};

}  // namespace Kelvarin::UI
