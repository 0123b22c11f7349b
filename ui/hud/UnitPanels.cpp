/*
 * Opens the four unit panels one after another on the caller's stack, each from its own layout,
 * and returns whatever Open gave for each.
 */
#include "ui/hud/UnitPanels.h"

#include "ui/common/ScreenStack.h"
#include "ui/hud/UICombat.h"
#include "ui/hud/UIUnit.h"
#include "ui/hud/UIUnitActions.h"
#include "ui/hud/UIUnitsList.h"

namespace Kelvarin::UI {

UnitPanels OpenUnitPanels(ScreenStack& stack) {
  UnitPanels p;
  p.bar = stack.Open<UIUnitActions>("hud/UnitActions");
  p.card = stack.Open<UIUnit>("hud/UnitCard");
  p.preview = stack.Open<UICombat>("hud/CombatPreview");
  p.list = stack.Open<UIUnitsList>("hud/UnitsList");
  return p;
}

}  // namespace Kelvarin::UI
