#pragma once
// The enumerations of the galaxy, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game::Space {

// Kind of a galaxy object.
enum class SpaceObjectTypeEnum : int {
  None = 0,
  SolarSystem = 1,
  Planet = 2,
  Building = 3,
  SpaceShip = 4,
  Notification = 5,
};

// Kind of a star.
enum class StarTypeEnum : int {
  None = 0,
  RedStar = 1,
  BlueStar = 2,
  GreenStar = 3,
};

// Kind of a planet.
enum class PlanetTypeEnum : int {
  None = 0,
  Alien = 1,
  Earthlike = 2,
  Gas = 3,
  Ice = 4,
  Lava = 5,
  Oceanic = 6,
  Rock = 7,
  Sand = 8,
};

// Hull of a space ship.
enum class SpaceShipHullEnum : int {
  None = 0,
  Scout = 1,
};

// Visibility of a galaxy place.
enum class PlaceVisibilityEnum : int {
  None = 0,
  Hidden = 1,
  CanExplore = 2,
  Visible = 3,
};

// Galaxy building (distinct from the game one).
enum class BuildingTypeEnum : int {
  None = 0,
};

// Galaxy troop kind.
enum class TroopTypeEnum : int {
  None = 0,
};

// Galaxy troop dimension.
enum class TroopDimensionEnum : int {
  None = 0,
};

// Galaxy action.
enum class ActionEnum : int {
  None = 0,
};

}  // namespace Kelvarin::Game::Space

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::Space::SpaceObjectTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::Space::StarTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::Space::PlanetTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::Space::SpaceShipHullEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::Space::PlaceVisibilityEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::Space::BuildingTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::Space::TroopTypeEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::Space::TroopDimensionEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::Space::ActionEnum::None) == 0);
