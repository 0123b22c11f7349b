#pragma once
// The enumerations of fights, weapons and their animations, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Kind of a combat outcome.
enum class CombatResultTypeEnum : int {
  None = 0,
  Balance = 1,
  LowVictory = 2,
  HighVictory = 3,
  CompleteVictory = 4,
  LowDefeat = 5,
  HighDefeat = 6,
  CompleteDefeat = 7,
};

// Projectile of a unit volley.
enum class WeaponTypeEnum : int {
  None = 0,
  Arrow = 1,
  Rock = 2,
  Sword = 3,
  Missile = 4,
  Nuke = 5,
  Musket = 6,
  MachineGun = 7,
  HeavyMachineGun = 8,
  LaserBlue = 9,
  LaserRed = 10,
  FastMissile = 11,
  SpaceRocket = 12,
};

// Explosion effect.
enum class ExplosionTypeEnum : int {
  None = 0,
  Explosion1 = 1,
  Explosion2 = 2,
  Explosion3 = 3,
  Obus = 4,
  BigObus = 5,
  SmallExplosion = 6,
  FastObus = 7,
};

}  // namespace Kelvarin::Game

namespace Kelvarin::Anim {

// Flight of a projectile (Missile::MissileTypeEnum).
enum class MissileTypeEnum : int {
  Guided = 0,
  Predictive = 1,
  SolSol = 2,
};

// Simple interface animation (SimpleAnimUI::AnimTypeEnum).
enum class AnimTypeEnum : int {
  Translate = 0,
  Scale = 1,
  TranslateAndScale = 2,
};

}  // namespace Kelvarin::Anim

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::CombatResultTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::WeaponTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::ExplosionTypeEnum::None) == 0);
