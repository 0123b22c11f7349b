#include "world/HexWorld.h"

#include "engine/Engine.h"
#include "engine/Object.h"

namespace Kelvarin::Game {

void HexWorld::OnCreate() {
  instance_ = this;
  HexWorldInterface::SetInstance(*this);
  UnitWorldHooks::SetInstance(*this);
  CityWorldHooks::SetInstance(*this);
  SavedGameWorld::SetInstance(*this);
  if (!allUnits) allUnits = GetEngine().CreateObject("AllUnits", &GetObject());
}

void HexWorld::OnDestroy() {
  HexWorldInterface::ClearInstance(this);
  UnitWorldHooks::ClearInstance(this);
  CityWorldHooks::ClearInstance(this);
  SavedGameWorld::ClearInstance(this);
}

}  // namespace Kelvarin::Game
