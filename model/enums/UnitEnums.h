#pragma once
// The enumerations of unit categories, combat types, symbols, orders, abilities and promotions, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Category of a unit type.
enum class UnitCategoryEnum : int {
  None = 0,
  Civilian = 1,
  Infantry = 2,
  Mounted = 3,
  Archery = 4,
  Siege = 5,
  Armor = 6,
  Recon = 7,
  Warship = 8,
  Submarine = 9,
  Fighter = 10,
  Bomber = 11,
  Bomb = 12,
  Missile = 13,
  Carrier = 14,
  Transport = 15,
  Helicopter = 16,
};

// How a unit fights.
enum class UnitCombatTypeEnum : int {
  None = 0,
  Melee = 1,
  Ranged = 2,
};

// Map symbol of a unit type.
enum class UnitSymbolEnum : int {
  None = 0,
  Infantry = 1,
  Mounted = 2,
  Ranged = 3,
  Siege = 4,
  Armor = 5,
  Recon = 6,
  Civilian = 7,
  Ship = 8,
  Submarine = 9,
  Carrier = 10,
  Fighter = 11,
  Bomber = 12,
  Missile = 13,
  Spy = 14,
  Transport = 15,
  Helicopter = 16,
};

// Order of a unit.
enum class UnitActionEnum : int {
  None = 0,
  Nothing = 1,
  Move = 2,
  Defend = 3,
  Attack = 4,
  Bombarde = 5,
  Improve = 6,
  Rest = 7,
  Repair = 8,
  Clean = 9,
  City = 10,
  Trade = 11,
  Disband = 12,
  Alert = 13,
  Explore = 14,
  AutoImprove = 15,
  Upgrade = 16,
  Promotion = 17,
  RoadTo = 18,
  AirTransport = 19,
  Terraform = 20,
  TacticMove = 21,
  TacticReady = 22,
  Army = 23,
  Embark = 24,
  Disembark = 25,
  SelectTargetForSpaceBuilding = 26,
  WaitingOnBoat = 27,
};

// Kind of a unit ability.
enum class UnitAbilityTypeEnum : int {
  None = 0,
  BaseBonus = 1,
  CityBonus = 2,
  RangedBonus = 3,
  BonusAgainstUnitType = 4,
  IgnoreTerrainCost = 5,
  NoDefenseBonus = 6,
  CannotEnterDeepOcean = 7,
  Withdraw = 8,
  Interception = 9,
  Evasion = 10,
  CanSee = 11,
  HealUnits = 12,
  Carry = 13,
  Invisible = 14,
  CannotCaptureCity = 15,
  CanMoveOnRiver = 16,
  Heal = 17,
  NumAttackBonus = 18,
};

// Promotion a unit can take.
enum class UnitPromotionEnum : int {
  None = 0,
  Combat1 = 1,
  Combat2 = 2,
  Combat3 = 3,
  Shock1 = 4,
  Shock2 = 5,
  Drill1 = 6,
  Drill2 = 7,
  Cover1 = 8,
  Cover2 = 9,
  Accuracy1 = 10,
  Accuracy2 = 11,
  Barrage1 = 12,
  Barrage2 = 13,
  Mobility = 14,
  Blitz = 15,
  Medic1 = 16,
  Medic2 = 17,
  Sentry = 18,
  Woodsman = 19,
  Amphibious = 20,
  CityAssault1 = 21,
  CityAssault2 = 22,
  CityGarrison1 = 23,
  CityGarrison2 = 24,
  Boarding1 = 25,
  Boarding2 = 26,
  Coastal1 = 27,
  Coastal2 = 28,
  Interception1 = 29,
  Interception2 = 30,
  Evasion1 = 31,
  Evasion2 = 32,
  DogFighting1 = 33,
  DogFighting2 = 34,
  Withdrawal = 35,
};

}  // namespace Kelvarin::Game

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::UnitCategoryEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::UnitCombatTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::UnitSymbolEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::UnitActionEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::UnitAbilityTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::UnitPromotionEnum::None) == 0);
