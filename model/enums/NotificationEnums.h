#pragma once
// The enumerations of notifications and icons, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Kind of an in-game notification.
enum class NotificationTypeEnum : int {
  None = 0,
  WonderBuilt = 1,
  UnitAttacked = 2,
  CityAttacked = 3,
  Ally = 4,
  War = 5,
  UnitKilled = 6,
  EnemyUnitApproaching = 7,
  CityLost = 8,
  SpyArrested = 9,
  SpySabotage = 10,
  SpyStealTech = 11,
  SpyCivilDisorder = 12,
  SpyCorruption = 13,
  SpyMovedToCity = 14,
  SpySurveillance = 15,
  SpyFailedAction = 16,
  UnitPromotion = 17,
  CityNoFood = 18,
};

// Key of an icon of the rules catalogue.
enum class IconTypeEnum : int {
  None = 0,
  Power = 1,
  Defense = 2,
  Move = 3,
  Visibility = 4,
  AttackRange = 5,
  HP = 6,
  Production = 7,
  Gold = 8,
  Search = 9,
  Culture = 10,
  Happy = 11,
  Food = 12,
  Health = 13,
  Military = 14,
  Marketing = 15,
  Research = 16,
  Manufacturing = 17,
  Land = 18,
  Naval = 19,
  Air = 20,
  Melee = 21,
  Ranged = 22,
  Hex = 23,
  Map = 24,
  Energy = 25,
  Maintenance = 26,
  SpyDefense = 27,
  NotificationWonder = 28,
  NotificationAttacked = 29,
  NotificationAlly = 30,
  NotificationWar = 31,
  NotificationUnitKilled = 32,
  NotificationUnitWarning = 33,
  NotificationSpyArrested = 34,
  NotificationSpySabotage = 35,
  NotificationSpyTech = 36,
  NotificationCityLost = 37,
  Trade = 38,
  Spy = 39,
  NA = 40,
  Army2 = 41,
  Army3 = 42,
  Promotion = 43,
  CityNoFood = 44,
};

}  // namespace Kelvarin::Game

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::NotificationTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::IconTypeEnum::None) == 0);
