#pragma once
// The enumerations of the tutorial advisor, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Which advisor speaks.
enum class AdvisorTypeEnum : int {
  None = 0,
  Domestic = 1,
  Economic = 2,
  Military = 3,
  Scientist = 4,
};

// Moment an advisor event belongs to.
enum class AdvisorEventTypeEnum : int {
  None = 0,
  WhenGameStarted = 1,
  TechnologyEarned = 2,
  UnitTypeConstructed = 3,
  UnitDimensionConstructed = 4,
  EnemyUnitApproaching = 5,
  BenefitExchangeWithOther = 6,
  HelpNeededForCity = 7,
  HelpNeededForOther = 8,
  TechnologySuggestion = 9,
  UnitSuggestion = 10,
  Explanation = 11,
  CityConstructed = 12,
  CoastalCityConstructed = 13,
};

// Where the advisor box stands.
enum class AdvisorScreenPosEnum : int {
  Center = 0,
  UpRight = 1,
  UpLeft = 2,
  Left = 3,
  Right = 4,
  DownRight = 5,
  DownLeft = 6,
  CenterUp = 7,
  CenterDown = 8,
};

// Pointer of the advisor box.
enum class AdvisorTooltipArrow : int {
  None = 0,
  Left = 1,
  Top = 2,
  Right = 3,
  Bottom = 4,
  TopLeft = 5,
  TopRight = 6,
  BottomLeft = 7,
  BottomRight = 8,
};

}  // namespace Kelvarin::Game

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::AdvisorTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::AdvisorEventTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::AdvisorTooltipArrow::None) == 0);
