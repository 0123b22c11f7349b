// Long games of many computer players on a Big world: every autosave the game writes
// reads back, and the last one loads into a scene and plays on. Stores, counters and
// experience grow for hundreds of turns, so a number the writer lets beyond its reader's
// range would make the game's own saves refuse to load.
//
// VDN_LONG_GAME_TURNS=N plays N turns a game instead (a longer run by hand).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "generator/SavedGame.h"
#include "model/party/Party.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "tests/engine/TempDir.h"
#include "tests/world/WorldInStep.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"
#include "model/enums/MapEnums.h"
#include "engine/Engine.h"

namespace Kelvarin::Game {
namespace {

using Engine::Testing::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kTurns = 30;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kTurns = 30;
#else
constexpr int kTurns = 120;
#endif
#else
constexpr int kTurns = 120;
#endif

int Turns() {
  if (const char* n = std::getenv("VDN_LONG_GAME_TURNS")) {
    const int v = std::atoi(n);
    if (v > 0) return v;
  }
  return kTurns;
}

struct Session {
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  Session() {
    Engine::EngineConfig config;
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
  }
};

TEST(LongGameSaves, EveryAutosaveOfABigWorldOfManyPlayersLoads) {
  TempDir dir;
  const std::string dataFolder = Global::persistentDataPath;
  Global::SetPersistentDataFolder(dir.path.string());
  const int interval = Settings::autoSave;
  Settings::autoSave = 1;
  const std::filesystem::path autosave = dir / "SavedGame" / "AutoSave.vdn";
  const int turns = Turns();
  int read = 0;
  for (const std::uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    {
      Session s;
      AutoplayGame game(*s.engine, Testing::Rules(),
                        AutoplaySetup{.seed = seed, .players = 8, .size = Hex::HexWorldSizeEnum::Big});
      ASSERT_TRUE(game.Start());
      for (int t = 0; t < turns; ++t) {
        ASSERT_TRUE(game.PlayTurn()) << "turn " << game.TurnNumber();
        ASSERT_EQ(game.world->lastSaveError, "") << "turn " << game.TurnNumber();
        const std::optional<std::string> bytes = Engine::ReadFile(autosave);
        ASSERT_TRUE(bytes) << "no autosave after turn " << game.TurnNumber();
        try {
          const Hex::SavedGame g = Hex::ParseSavedGame(Hex::SavedGameFileText(*bytes));
          Hex::CheckSavedGameRecords(g, *GameData::instance);
          ++read;
        } catch (const std::exception& e) {
          FAIL() << "the autosave of turn " << game.TurnNumber() << " is refused: " << e.what();
        }
      }
    }
    // The last one loads into a scene and plays on.
    Session s;
    AutoplayGame game(*s.engine, Testing::Rules(), AutoplayLoad{autosave.string(), seed});
    ASSERT_TRUE(game.Start());
    ASSERT_EQ(game.LoadError(), "");
    for (int t = 0; t < 3; ++t) ASSERT_TRUE(game.PlayTurn());
    Testing::ExpectWorldInStep(*game.party, game.TurnNumber());
  }
  EXPECT_EQ(read, 2 * turns);
  Settings::autoSave = interval;
  Global::SetPersistentDataFolder(dataFolder);
}

}  // namespace
}  // namespace Kelvarin::Game
