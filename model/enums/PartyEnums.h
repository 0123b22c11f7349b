#pragma once
// The enumerations of parties and players, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

// How a party is played.
enum class PartyModeEnum : int {
  Standalone = 0,
  LocalMultiplayer = 1,
  Lan = 2,
  Online = 3,
};

// Lobby state of a party.
enum class PartyStatusEnum : int {
  None = 0,
  WaitingOnPlayers = 1,
  Starting = 2,
  Playing = 3,
};

// Lobby visibility of a party.
enum class PartyVisibilityEnum : int {
  Open = 0,
  Private = 1,
  Secret = 2,
};

// Who plays a player.
enum class PlayerControlEnum : int {
  Human = 0,
  AI = 1,
  Barbarian = 2,
};

// Network status of a player.
enum class PlayerStatusEnum : int {
  None = 0,
  Ready = 1,
  Busy = 2,
  Loading = 3,
  Playing = 4,
};

// Level of the computer players.
enum class AILevelEnum : int {
  Rookie = 0,
  Equal = 1,
  Prince = 2,
  King = 3,
};

// Era of technologies and players.
enum class EraEnum : int {
  None = 0,
  Ancient = 1,
  Classic = 2,
  Medieval = 3,
  Renaissance = 4,
  Industrial = 5,
  Modern = 6,
  Future = 7,
};

}  // namespace Kelvarin::Game

// Headers that hold only the declarations write `{}` for None.
static_assert(static_cast<int>(Kelvarin::Game::PartyStatusEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::PlayerStatusEnum::None) == 0);
static_assert(static_cast<int>(Kelvarin::Game::EraEnum::None) == 0);
