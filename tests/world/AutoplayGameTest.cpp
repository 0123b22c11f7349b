// Whole games of computer players on a generated world, played by the scene's own turn
// cycle: the automatic end of turn, every player's end of turn, the after-turn work.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "ai/CombatSystem.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/units/Unit.h"
#include "world/HexWorld.h"
#include "world/UIEndOfTurn.h"
#include "world/WorldScene.h"

namespace Kelvarin::Game {
namespace {

std::shared_ptr<GameData> Rules() {
  static const std::shared_ptr<GameData> rules =
      LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return rules;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kTurns = 60;
#else
constexpr int kTurns = 200;
#endif

TEST(AutoplayGame, FourComputerPlayersAndBarbariansPlayWholeTurns) {
  Engine::Log log{Engine::Log::Silent{}};
  Engine::EngineConfig config;
  config.log = &log;
  Engine::Engine engine(std::move(config));
  AutoplayGame game(engine, Rules(), AutoplaySetup{.seed = 7, .players = 4});
  ASSERT_TRUE(game.Start());
  const auto t0 = std::chrono::steady_clock::now();
  for (int turn = 0; turn < kTurns; ++turn) {
    ASSERT_TRUE(game.PlayTurn()) << "turn " << game.TurnNumber();
    if (turn % 20 == 0) {
      std::string line = "turn " + std::to_string(game.TurnNumber()) + " frames " + std::to_string(game.framesLastTurn);
      for (const PlayerFigures& f : game.Figures())
        line += " | " + f.name + " c" + std::to_string(f.cities) + " u" + std::to_string(f.units) + " g" +
                std::to_string(f.gold) + " t" + std::to_string(f.technologies) + " s" + std::to_string(f.score);
      std::printf("%s\n", line.c_str());
    }
  }
  std::printf("%.2f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

}  // namespace
}  // namespace Kelvarin::Game
