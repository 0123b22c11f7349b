#pragma once
// The unit panels of the game scene, opened hidden on its screen stack, where each takes
// its slot: the orders bar, the unit card, the combat preview, the list of units, the
// choosers and dialogs the orders bar opens and the cell information panel.
namespace Kelvarin::UI {

class ScreenStack;
class UIArmy;
class UICombat;
class UIHexInfo;
class UIImprovement;
class UIPromotions;
class UITerraforming;
class UIUnit;
class UIUnitActions;
class UIUnitUpgrade;
class UIUnitsList;

struct UnitScreens {
  UIUnitActions* bar = nullptr;
  UIUnit* card = nullptr;
  UICombat* preview = nullptr;
  UIUnitsList* list = nullptr;
  UIArmy* army = nullptr;
  UIPromotions* promotions = nullptr;
  UIUnitUpgrade* upgrade = nullptr;
  UIImprovement* improvement = nullptr;
  UITerraforming* terraforming = nullptr;
  UIHexInfo* cellInfo = nullptr;
};
UnitScreens OpenUnitScreens(ScreenStack& stack);

}  // namespace Kelvarin::UI
