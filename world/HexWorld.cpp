/*
 * Makes the scene controller reachable through the slots while it lives: creation registers it in
 * each slot and adds a parent object for units unless one is already set, and destruction clears
 * the same slots. A slot added to one list must be added to the other, or it would keep naming a
 * destroyed controller.
 */
#include "world/HexWorld.h"

#include "engine/Engine.h"
#include "engine/Object.h"

namespace Kelvarin::Game {

void HexWorld::OnCreate() {
  instance_ = this;
  HexWorldSlot::SetInstance(*this);
  UnitWorldSlot::SetInstance(*this);
  CityWorldSlot::SetInstance(*this);
  CombatWorldSlot::SetInstance(*this);
  SpyWorldSlot::SetInstance(*this);
  AI::AutomationSlot::SetInstance(*this);
  AI::StrategySlot::SetInstance(this);
  ResourceExtractorSlot::SetInstance(*this);
  CombatSceneSlot::SetInstance(*this);
  SavedGameWorldSlot::SetInstance(*this);
  if (!allUnits) allUnits = GetEngine().CreateObject("AllUnits", &GetObject());
}

void HexWorld::OnDestroy() {
  HexWorldSlot::ClearInstance(this);
  UnitWorldSlot::ClearInstance(this);
  CityWorldSlot::ClearInstance(this);
  CombatWorldSlot::ClearInstance(this);
  SpyWorldSlot::ClearInstance(this);
  AI::AutomationSlot::ClearInstance(this);
  AI::StrategySlot::ClearInstance(this);
  ResourceExtractorSlot::ClearInstance(this);
  CombatSceneSlot::ClearInstance(this);
  SavedGameWorldSlot::ClearInstance(this);
}

}  // namespace Kelvarin::Game
