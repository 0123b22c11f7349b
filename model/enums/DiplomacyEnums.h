#pragma once
// The enumerations of relations, offers and spies, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// Relation between two players.
enum class DiplomacyTypeEnum : int {
  Unknown = 0,
  None = 1,
  Friend = 2,
  Ally = 3,
  War = 4,
};

// Kind of an entry of a diplomacy offer.
enum class DiplomacyOfferTypeEnum : int {
  Treaty = 0,
  Gold = 1,
  OpenBorders = 2,
  Technology = 3,
  DeclareWarOnPlayer = 4,
  ExchangeMaps = 5,
};

// Order of a spy.
enum class SpyActionEnum : int {
  Nothing = 0,
  MoveToCity = 1,
  Surveillance = 2,
  StealTechnology = 3,
  Sabotage = 4,
  Corruption = 5,
  CivilDisorder = 6,
  DefendCity = 7,
};

}  // namespace Kelvarin::Game
