#pragma once
// The enumerations of the dimensions units move in (land, sea, air), with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Where a unit moves.
enum class UnitDimensionEnum : int {
  None = 0,
  Land = 1,
  Naval = 2,
  Air = 3,
  Space = 4,
};

}  // namespace Kelvarin::Game

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::UnitDimensionEnum::None) == 0);
