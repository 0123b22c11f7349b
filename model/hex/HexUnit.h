#pragma once

// The base of every unit on the map: the cell it stands on, its facing, and placing its
// scene object over the cell at the height that suits its kind. The game's Unit derives
// from it and answers the few questions the map asks about a unit (its dimension,
// whether it is carried, what a fight would leave) by overriding the hooks below.

#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/hex/HexBinary.h"

namespace Kelvarin::Hex {

class HexCell;
class HexGrid;

// What an estimated fight leaves of the two sides' hit points.
struct HexAttackEstimate {
  int attackerHP = 0;
  int defenderHP = 0;
};

class HexUnit : public Engine::Component {
 public:
  // The unit template, handed over by the grid of the current scene.
  static inline std::string unitPrefab;

  Engine::Handle<HexCell> location;
  float orientation = 0;

  float Orientation() const { return orientation; }
  // Faces the unit `degrees` about the vertical axis; 90 faces east.
  void SetOrientation(float degrees);

  // Places the unit's object over its cell: air units fly 10 above it, naval units and
  // anything on open sea float 2 above it, the rest stand on it.
  void ValidateLocation();
  void DestroyBase();

  void Save(BinaryWriter& writer) const;
  // Old map files list units, but nothing of a unit is read back from them.
  void Load(BinaryReader& reader, HexGrid& grid);

  // ---- what the derived unit tells the map ----
  virtual Game::UnitDimensionEnum Dimension() const { return Game::UnitDimensionEnum::Land; }
  // Riding in another unit (a boat, a carrier); such a unit never defends its cell.
  virtual bool IsCarried() const { return false; }
  // The fight of this unit against `defender`, predicted without random draws.
  virtual HexAttackEstimate EstimateAttack(const HexUnit& defender) const;
  // The end of the attack and death animations.
  virtual void AttackEnded() {}
  virtual void DieEnded() {}
};

// Animation-state hooks: the animation system calls them on the object it animates
// when the attack state is left and when the death state is entered.
class AttackState {
 public:
  void OnStateExit(Engine::Object& animated);
};

class DieState {
 public:
  void OnStateEnter(Engine::Object& animated);
};

}  // namespace Kelvarin::Hex
