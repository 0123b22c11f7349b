/*
 * Opens the unit panels, the choosers and the cell information panel on the caller's stack, each
 * from its own layout, and gathers the results so that the caller can wire them together.
 */
#include "ui/hud/UnitScreens.h"

#include "ui/common/ScreenStack.h"
#include "ui/hud/UIArmy.h"
#include "ui/hud/UICombat.h"
#include "ui/hud/UIHexInfo.h"
#include "ui/hud/UIImprovement.h"
#include "ui/hud/UIPromotions.h"
#include "ui/hud/UITerraforming.h"
#include "ui/hud/UIUnit.h"
#include "ui/hud/UIUnitActions.h"
#include "ui/hud/UIUnitUpgrade.h"
#include "ui/hud/UIUnitsList.h"

namespace Kelvarin::UI {

UnitScreens OpenUnitScreens(ScreenStack& stack) {
  UnitScreens p;
  // These first four use the same types and layouts as OpenUnitPanels, so calling both on one
  // stack asks for them twice.
  p.bar = stack.Open<UIUnitActions>("hud/UnitActions");
  p.card = stack.Open<UIUnit>("hud/UnitCard");
  p.preview = stack.Open<UICombat>("hud/CombatPreview");
  p.list = stack.Open<UIUnitsList>("hud/UnitsList");
  p.army = stack.Open<UIArmy>("hud/Army");
  p.promotions = stack.Open<UIPromotions>("hud/Promotions");
  p.upgrade = stack.Open<UIUnitUpgrade>("hud/UnitUpgrade");
  p.improvement = stack.Open<UIImprovement>("hud/Improvement");
  p.terraforming = stack.Open<UITerraforming>("hud/Terraforming");
  p.cellInfo = stack.Open<UIHexInfo>("hud/CellInfo");
  return p;
}

}  // namespace Kelvarin::UI
