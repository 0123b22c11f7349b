#pragma once
// The enumerations of city management, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Worked-cell focus of a city.
enum class CityManageEnum : int {
  Expansion = 0,
  Production = 1,
  Science = 2,
  Balanced = 3,
  Custom = 4,
  Gold = 5,
};

// What a city builds.
enum class ConstructTypeEnum : int {
  Nothing = 0,
  Unit = 1,
  Building = 2,
};

// What the city screen production list shows.
enum class UICityProductionModeEnum : int {
  Construction = 0,
  Buy = 1,
  Home = 2,
};

}  // namespace Kelvarin::Game
