#pragma once
// The army builder: the user's units on one cell that may still join an army, listed
// twice; a unit picked on the left and one on the right, Merge joins the right one into
// the left one's army through `world/Orders.h`. A pair over the army size limit, of two
// types or of one unit with itself cannot stay selected.
#include <vector>

#include "engine/Handle.h"
#include "model/hex/HexCell.h"
#include "model/units/Unit.h"
#include "ui/common/UIScreen.h"
#include "ui/hud/PanelParts.h"
#include "world/UnitChooserSlots.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UIUnitInArmy : public Engine::Component, public Parts::UnitRowWidgets {
 public:
  void Init(Game::Unit& unit, bool left);
  void Tint(bool selected);
  Game::Unit* RowUnit() const { return unit_.Get(); }
  bool IsLeft() const { return left_; }

  Engine::Handle<Engine::Ui::Image> imgBackground;

 private:
  Engine::Handle<Game::Unit> unit_;
  bool left_ = true;
};

class UIArmy : public UIScreen, public Game::ArmyBuilderSlot {
 public:
  using UIScreen::Show;
  // From the orders bar: the ordering unit is selected on the left.
  void Show(Hex::HexCell& cell, Game::Unit& unit) override { ShowFor(cell, &unit); }
  // From the cell panel: nothing selected.
  void ShowFor(Hex::HexCell& cell, Game::Unit* selectUnit);
  void SelectUnit(UIUnitInArmy& row);
  // Merges the selected pair and closes; nothing without a pair or while the game is busy.
  void CreateArmy();

  const std::vector<Engine::Handle<UIUnitInArmy>>& LeftRows() const { return left_; }
  const std::vector<Engine::Handle<UIUnitInArmy>>& RightRows() const { return right_; }
  UIUnitInArmy* LeftSelected() const { return leftSelected_.Get(); }
  UIUnitInArmy* RightSelected() const { return rightSelected_.Get(); }
  bool MergePressable() const;

  void Bind(Bindings& b) override;

 protected:
  // Closed with the other windows as an end of turn starts.
  void OnUpdate() override;

 private:
  void ClearUnits();
  UIUnitInArmy* AddRow(Engine::Object& parent, Game::Unit& unit, bool left);
  void RefreshButton();

  Engine::ObjectHandle lstArmy1_, lstArmy2_;
  RowTemplate unitTemplate_;
  Engine::Handle<Engine::Ui::Button> btnArmy_;
  std::vector<Engine::Handle<UIUnitInArmy>> left_, right_;
  Engine::Handle<UIUnitInArmy> leftSelected_, rightSelected_;
};

}  // namespace Kelvarin::UI
