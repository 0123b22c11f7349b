#pragma once
// Clears one of a unit's busy flags (isMoving, isAttacking, isDying) when the routine
// that holds it ends, however it ends: finished, thrown out of, or stopped because the
// unit was destroyed or hidden. Code that sequences moves, fights and turns waits on
// these flags, so a flag left set would hang it for good.
#include "engine/Handle.h"
#include "model/units/Unit.h"

namespace Kelvarin::Game {

class BusyFlag {
 public:
  BusyFlag(Unit& unit, bool Unit::*flag) : unit_(&unit), flag_(flag) {}
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  ~BusyFlag() {
    if (Unit* u = unit_.Get()) u->*flag_ = false;
  }

 private:
  Engine::Handle<Unit> unit_;
  bool Unit::*flag_;
};

}  // namespace Kelvarin::Game
