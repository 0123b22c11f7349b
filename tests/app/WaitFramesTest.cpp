// The long waits of the game (a new world, a saved game loaded, a turn's end, leaving
// for the menu) cost frames for what the player must see, not one for each city, unit,
// row or chunk; and the game played is the same whether its frames are drawn or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "app/AutoplayCommand.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Paths.h"
#include "engine/backend/OffscreenBackend.h"
#include "generator/SavedGame.h"
#include "model/party/Party.h"
#include "model/rules/RulesLoader.h"
#include "tests/engine/TempDir.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::App {
namespace {

std::shared_ptr<Game::GameData> Rules() {
  static const std::shared_ptr<Game::GameData> rules =
      Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return rules;
}

// A budget no step comes near: the frames counted are those the waits ask for
// themselves (texts shown, timed waits, scene loads), not those a slow machine spends.
constexpr double kAmpleBudget = 30.0;

struct Played {
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  Played() {
    Engine::EngineConfig config;
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->SetWorkBudget(kAmpleBudget);
    engine->RegisterScene("MainMenu", [](Engine::Engine&) {});
  }
  template <class F>
  std::uint64_t FramesOf(F&& wait) {
    const std::uint64_t before = engine->FramesShown();
    wait();
    return engine->FramesShown() - before;
  }
};

// Each world size: the frames of a new game's start, of one turn's end (after the four
// seconds an observer is given to look at the map, which are his, not the turn's), of
// leaving for the menu, and of loading the game saved meanwhile.
TEST(WaitFrames, NewGameLoadEndOfTurnAndLeavingTakeFewFramesOnEveryWorldSize) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  Engine::Testing::TempDir dir;
  struct Row {
    Hex::HexWorldSizeEnum size;
    int players;
  };
  const Row rows[] = {{Hex::HexWorldSizeEnum::Small, 4}, {Hex::HexWorldSizeEnum::Big, 12}};
  for (const Row& row : rows) {
    SCOPED_TRACE(EnumName(row.size));
    const std::string file = (dir / (std::string(EnumName(row.size)) + ".vdn")).string();
    {
      Played p;
      Game::AutoplayGame game(*p.engine, Rules(), Game::AutoplaySetup{.seed = 2, .players = row.players, .size = row.size});
      bool started = false;
      EXPECT_LE(p.FramesOf([&] { started = game.Start(); }), 60u) << "new game";
      ASSERT_TRUE(started);
      for (int t = 0; t < 3; ++t) {
        game.world->timeToWait = 0;  // the observer has looked
        bool ended = false;
        const std::uint64_t frames = p.FramesOf([&] { ended = game.PlayTurn(); });
        ASSERT_TRUE(ended);
        EXPECT_LE(frames, 30u) << "end of turn " << game.TurnNumber();
      }
      game.world->SaveParty(file);
      const Engine::Handle<Game::HexWorld> world(game.world);
      world->StartRoutine(world->ClearMemoryAndQuit(), "ClearMemoryAndQuit");
      bool left = false;
      EXPECT_LE(p.FramesOf([&] { left = p.engine->RunUntil([&] { return p.engine->SceneName() == "MainMenu"; }, 5000); }),
                10u)
          << "back to the menu";
      EXPECT_TRUE(left);
    }
    Played p;
    Game::AutoplayGame game(*p.engine, Rules(), Game::AutoplayLoad{file, 2});
    bool loaded = false;
    EXPECT_LE(p.FramesOf([&] { loaded = game.Start(); }), 30u) << "loading";
    EXPECT_TRUE(loaded);
    EXPECT_EQ(game.LoadError(), "");
    EXPECT_EQ(game.TurnNumber(), 4);
  }
}

// The same seed plays the same game drawn off-screen with work steps as headless with
// one step a frame: after 30 turns the printed figures and the saved games are the same.
TEST(WaitFrames, DrawnWithWorkStepsAndHeadlessOneStepAFrameTheSeedPlaysOneGame) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  Engine::Log probe{Engine::Log::Silent{}};
  std::string why;
  const bool canDraw = Engine::OffscreenBackend::Create(probe, 64, 64, &why) != nullptr;
  Engine::Testing::TempDir dir;
  struct Game {
    std::string lines;  // the printed game without its clock readings
    std::string saved;  // the saved game's text, its players' device ids (drawn anew each run) left out
  };
  auto play = [&](bool drawn, double budget, const std::string& name) {
    AutoplayOptions o;
    o.setup.seed = 4;
    o.setup.players = 4;
    o.setup.size = Hex::HexWorldSizeEnum::Small;
    o.turns = 30;
    o.workBudget = budget;
    o.save = (dir / (name + ".vdn")).string();
    if (drawn) o.screenshot = (dir / (name + ".png")).string();
    std::ostringstream out, err;
    EXPECT_EQ(RunAutoplay(o, out, err), 0) << err.str();
    EXPECT_EQ(out.str().find("logged:"), std::string::npos) << out.str();
    std::string text = std::regex_replace(out.str(), std::regex("[0-9]+\\.[0-9]+ s"), "T s");
    text = std::regex_replace(text, std::regex("slowest turn [0-9]+"), "slowest turn N");
    text = std::regex_replace(text, std::regex("(screenshot|saved): .*\n"), "");
    const std::string saved = Hex::SavedGameFileText(Engine::ReadFile(*o.save).value_or(""));
    static const std::regex id("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    return Game{text, std::regex_replace(saved, id, "ID")};
  };
  const Game headless = play(false, 0, "headless");
  ASSERT_FALSE(headless.saved.empty());
  ASSERT_NE(headless.lines.find("turn 30 |"), std::string::npos) << headless.lines;
  const Game stepped = play(false, Engine::Engine::kFrameWorkBudget, "headlessSteps");
  EXPECT_EQ(stepped.lines, headless.lines);
  EXPECT_TRUE(stepped.saved == headless.saved) << "the saved games differ";
  if (!canDraw) GTEST_SKIP() << "no off-screen drawing here: " << why;
  const Game drawn = play(true, Engine::Engine::kFrameWorkBudget, "drawn");
  EXPECT_EQ(drawn.lines, headless.lines);
  EXPECT_TRUE(drawn.saved == headless.saved) << "the saved games differ";
}

}  // namespace
}  // namespace Kelvarin::App
