#pragma once
// Small helpers the combat system's files share.
#include "engine/Handle.h"
#include "engine/Math.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/units/Unit.h"

namespace Kelvarin::Game {

class CombatSystem;

namespace CombatDetail {

// Clears the combat system's busy flag when the routine holding it ends, however it ends.
class Busy {
 public:
  explicit Busy(CombatSystem& system);
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  ~Busy();

 private:
  Engine::Handle<CombatSystem> system_;
};

inline Engine::Vec3 CellPosition(const Hex::HexCell& cell) { return cell.GetTransform().Position(); }
inline Engine::Vec3 UnitPosition(const Unit& unit) { return unit.GetTransform().Position(); }

// Removed from the map: the object is freed only at the end of the frame, so handles
// still read until then.
inline bool Destroyed(const Unit& unit) {
  return unit.IsDestroyed() || unit.GetObject().DestroyPending() || unit.MainObject().DestroyPending();
}
inline bool Destroyed(const City& city) { return !city.location || city.GetObject().DestroyPending(); }

// Still on the map: a unit the map operations removed also reads 0 hit points.
inline bool Alive(const Unit* unit) { return unit && unit->CurrentHitPoints() > 0 && !Destroyed(*unit); }

inline bool IsAir(const Unit& u) { return u.Dimension() == UnitDimensionEnum::Air; }
inline bool IsLand(const Unit& u) { return u.Dimension() == UnitDimensionEnum::Land; }
inline bool IsMelee(const Unit& u) { return u.type && u.type->combatType == UnitCombatTypeEnum::Melee; }
inline bool IsRanged(const Unit& u) { return u.type && u.type->combatType == UnitCombatTypeEnum::Ranged; }
inline bool IsBomb(const Unit& u) { return u.type && u.type->category == UnitCategoryEnum::Bomb; }
inline bool IsNuclear(const Unit& u) {
  return u.type && (u.type->type == UnitTypeEnum::AtomicBomb || u.type->type == UnitTypeEnum::NuclearMissile);
}
inline bool OnWater(const Unit& u) {
  const Hex::HexCell* cell = u.Location();
  return cell && cell->IsUnderwater();
}

// The user's player has seen the cell.
bool VisibleToUser(const Hex::HexCell& cell);
bool OnScreen(const Hex::HexCell& cell);
void DestroyUnit(Unit& unit);

}  // namespace CombatDetail
}  // namespace Kelvarin::Game
