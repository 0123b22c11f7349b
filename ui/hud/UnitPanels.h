#pragma once
// The unit panels of the game scene, opened hidden on its screen stack, where each takes
// its slot: the orders bar, the unit card, the combat preview and the list of units.
namespace Kelvarin::UI {

class ScreenStack;
class UICombat;
class UIUnit;
class UIUnitActions;
class UIUnitsList;

struct UnitPanels {
  UIUnitActions* bar = nullptr;
  UIUnit* card = nullptr;
  UICombat* preview = nullptr;
  UIUnitsList* list = nullptr;
};
UnitPanels OpenUnitPanels(ScreenStack& stack);

}  // namespace Kelvarin::UI
