#pragma once
// The enumerations of civilizations and their abilities, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Civilization of a player; None is the random choice.
enum class CivilizationEnum : int {
  None = 0,
  America = 1,
  Arabia = 2,
  Austria = 3,
  Aztec = 4,
  Brazil = 5,
  China = 6,
  Egypt = 7,
  England = 8,
  France = 9,
  Germany = 10,
  Greece = 11,
  India = 12,
  Japan = 13,
  Ottoman = 14,
  Persia = 15,
  Poland = 16,
  Portugal = 17,
  Russia = 18,
};

// Kind of a civilization ability; 13 to 22 are the custom abilities.
enum class CivilizationAbilityEnum : int {
  None = 0,
  NoMaintenanceCost = 1,
  CityBonus = 2,
  BonusIfAlreadyInCapital = 3,
  UnhappinessCitiesHalved = 4,
  DiscountTile50 = 5,
  FreeBuilding = 6,
  ConstructionBonus = 7,
  LuxuryResourceBonus = 8,
  MinerBuildingBonus = 9,
  TradeRouteBonus = 10,
  StrategicResourceBonus = 11,
  UnitBonus = 12,
  CustomMerchant = 13,
  CustomLandMaster = 14,
  CustomWorker = 15,
  CustomWarriorCode = 16,
  CustomFreeThought = 17,
  CustomMaritimeInfra = 18,
  CustomMerchantNavy = 19,
  CustomCulturalCenters = 20,
  CustomStartWithMoreGold = 21,
  CustomStartWithMoreTech = 22,
  ForestJungleBonus = 23,
  DesertMaster = 24,
  BonusUnitKilled = 25,
  Scientist = 26,
  ArmyBonus = 27,
};

}  // namespace Kelvarin::Game

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::CivilizationEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::CivilizationAbilityEnum::None) == 0);
