#include "world/HexWorld.h"

#include "engine/Engine.h"
#include "engine/Object.h"

namespace Kelvarin::Game {

void HexWorld::OnCreate() {
  instance_ = this;
  HexWorldInterface::SetInstance(*this);
  UnitWorldHooks::SetInstance(*this);
  CityWorldHooks::SetInstance(*this);
  CombatWorldHooks::SetInstance(*this);
  SpyWorldHooks::SetInstance(*this);
  AI::AutomationHooks::SetInstance(*this);
  AI::StrategyHooks::SetInstance(this);
  ResourceExtractorHooks::SetInstance(*this);
  CombatSceneHooks::SetInstance(*this);
  SavedGameWorld::SetInstance(*this);
  if (!allUnits) allUnits = GetEngine().CreateObject("AllUnits", &GetObject());
}

void HexWorld::OnDestroy() {
  HexWorldInterface::ClearInstance(this);
  UnitWorldHooks::ClearInstance(this);
  CityWorldHooks::ClearInstance(this);
  CombatWorldHooks::ClearInstance(this);
  SpyWorldHooks::ClearInstance(this);
  AI::AutomationHooks::ClearInstance(this);
  AI::StrategyHooks::ClearInstance(this);
  ResourceExtractorHooks::ClearInstance(this);
  CombatSceneHooks::ClearInstance(this);
  SavedGameWorld::ClearInstance(this);
}

}  // namespace Kelvarin::Game
