#pragma once
// The game scene's objects without a window: the controller with the grid, the world
// generator, the combat system and the end-of-turn button; and a whole party of
// computer players only, set up as a new game and played turn by turn, for the command
// line, the tests and the benchmarks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/enums/MapEnums.h"

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::Game {

class GameData;
class HexWorld;
class Party;
class Player;

// Builds the scene's objects in `engine`; the controller starts the game on its first
// frame from Global::party and the installed rules catalogue.
HexWorld& BuildWorldScene(Engine::Engine& engine);
// Makes "World" a scene that LoadScene builds.
void RegisterWorldScene(Engine::Engine& engine);

struct AutoplaySetup {
  std::uint32_t seed = 1;
  int players = 4;
  Hex::HexWorldSizeEnum size = Hex::HexWorldSizeEnum::Small;
  Hex::HexWorldTypeEnum type = Hex::HexWorldTypeEnum::Continents;
  bool barbarians = true;
};

// A saved game to continue: the file gives the party, the players and the world; the
// seed only seeds the random generator, which the file does not keep.
struct AutoplayLoad {
  std::string file;
  std::uint32_t seed = 1;
};

// One player's figures after a turn.
struct PlayerFigures {
  std::string name;
  int cities = 0;
  int units = 0;
  int gold = 0;
  int technologies = 0;
  std::string research;  // the technology being researched, "-" when none
  int score = 0;
};

// A Standalone party of computer players only. The user's player is an observer: it is
// not in the party's list, owns nothing and takes part in no relation, so every player
// of the list is a computer player (and the barbarians), and its own end of turn, which
// comes last, only hands the turn back.
class AutoplayGame {
 public:
  // The engine must be fresh; it is seeded from the setup so one seed plays one game.
  AutoplayGame(Engine::Engine& engine, std::shared_ptr<GameData> rules, AutoplaySetup setup);
  // Continues a saved game; LoadError says after Start whether the file was refused. A
  // human of the file is the user, and his turns end as the computers' do.
  AutoplayGame(Engine::Engine& engine, std::shared_ptr<GameData> rules, AutoplayLoad load);
  ~AutoplayGame();
  AutoplayGame(const AutoplayGame&) = delete;
  AutoplayGame& operator=(const AutoplayGame&) = delete;

  // Runs frames until the start-up has ended; false when it did not within maxFrames.
  bool Start(std::uint64_t maxFrames = 2000000);
  // Runs frames until the next turn has ended (the button's after-turn work done);
  // false when it did not within maxFrames.
  bool PlayTurn(std::uint64_t maxFrames = 200000);

  int TurnNumber() const;
  // Why the saved game was not loaded ("Error: " and the reason); empty once it was.
  std::string LoadError() const;
  std::vector<PlayerFigures> Figures() const;
  static int Score(const Player& player);

  Engine::Engine& engine;
  std::shared_ptr<Party> party;
  HexWorld* world = nullptr;
  std::uint64_t framesLastTurn = 0;

 private:
  void CreateParty(std::shared_ptr<GameData> rules, std::uint32_t seed);
};

}  // namespace Kelvarin::Game
