#pragma once
// The enumerations of resources and improvements, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Resource of a cell.
enum class ResourceTypeEnum : int {
  None = 0,
  Milk = 1,
  Wheat = 2,
  Banana = 3,
  Corn = 4,
  Meat = 5,
  Fish = 6,
  Wine = 7,
  Gold = 8,
  Coal = 9,
  Horse = 10,
  Sheep = 11,
  Oil = 12,
  Uranium = 13,
  Sugar = 14,
  Iron = 15,
  Aluminium = 16,
  Stone = 17,
  Gems = 18,
  Marble = 19,
  Ivory = 20,
  Citrus = 21,
  Whale = 22,
};

// Improvement built by workers on a cell.
enum class TerrainImprovementTypeEnum : int {
  None = 0,
  Farm = 1,
  Fort = 2,
  Mine = 3,
  Pasture = 4,
  Plantation = 5,
  TradingPost = 6,
  FishingBoat = 7,
  Quarry = 8,
  Camp = 9,
  OilWell = 10,
  OffshorePlatform = 11,
  Dome = 12,
  LumberMill = 13,
};

// Road kind of a cell.
enum class UrbanImprovementTypeEnum : int {
  None = 0,
  Roads = 1,
  Railroads = 2,
  MagneticRoads = 3,
};

}  // namespace Kelvarin::Game

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::ResourceTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::TerrainImprovementTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::UrbanImprovementTypeEnum::None) == 0);
