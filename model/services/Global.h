#pragma once
// Stand-in until the application state lands: the current party and the saved-game
// version a new party takes.
#include <memory>
#include <string>

#include "model/services/Color.h"

namespace Kelvarin::Game {

class Party;

class Global {
 public:
  static inline const std::string saveGameVersion = "2.8";
  // The current game. The party's own module creates the start-up party (its
  // constructor reads nothing of Global); the main menu resets it.
  static inline std::shared_ptr<Party> party;
};

}  // namespace Kelvarin::Game
