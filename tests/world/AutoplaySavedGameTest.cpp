// A game of computer players saved between two turns and continued by the scene's own
// load path: the same game comes back, and it plays on with the world in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "tests/engine/TempDir.h"
#include "tests/world/WorldInStep.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"
#include "engine/Engine.h"

namespace Kelvarin::Game {
namespace {

using Engine::Testing::TempDir;

// One engine per game, its log's errors kept: a game continued from a file must log none.
struct Session {
  // Declared before the engine because the engine's config holds its address. Members are
  // destroyed in reverse order, so the engine goes first and can still log while it shuts down.
  Engine::Log log{Engine::Log::Silent{}};
  std::vector<std::string> errors;
  std::unique_ptr<Engine::Engine> engine;
  Session() {
    // The sink captures `this`, so a Session has to stay where it was built.
    log.AddSink([this](Engine::LogLevel level, std::string_view m) {
      if (level == Engine::LogLevel::Error) errors.emplace_back(m);
    });
    Engine::EngineConfig config;
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
  }
};

// Saves plainly, whatever the setting, so that two saves compare line by line.
std::string SaveText(AutoplayGame& game, const std::filesystem::path& file) {
  // The setting is global to the process, so it is put back for whatever saves next.
  const bool compress = Global::compressSave;
  Global::compressSave = false;
  game.world->SaveParty(file.string());
  Global::compressSave = compress;
  // A file that cannot be read gives an empty text, which then splits into no lines at all.
  return Engine::ReadFile(file).value_or("");
}

// Line ends are dropped, so a final newline makes no difference: "a\nb" and "a\nb\n" both give two
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Shared by both tests; the first one also compares the loaded world type with it.
constexpr AutoplaySetup kSetup{.seed = 1, .players = 4};

TEST(AutoplaySavedGame, PlayedGameSavedAndLoadedSavesTheSameText) {
  TempDir dir;
  std::string first;
  std::vector<std::string> names;
  {
    // The inner scope ends the first game and its engine before the second starts. Only the file
    // and the copied strings cross over, so the loaded game cannot lean on live objects.
    Session s;
    AutoplayGame game(*s.engine, Testing::Rules(), kSetup);
    ASSERT_TRUE(game.Start());
    for (int turn = 0; turn < 20; ++turn) ASSERT_TRUE(game.PlayTurn());
    first = SaveText(game, dir / "first.vdn");
    // Copied by value, since the players go away with this scope.
    for (const auto& p : game.party->players) names.push_back(p->name);
  }
  Session s;
  AutoplayGame game(*s.engine, Testing::Rules(), AutoplayLoad{(dir / "first.vdn").string()});
  ASSERT_TRUE(game.Start());
  ASSERT_EQ(game.LoadError(), "");
  EXPECT_EQ(game.party->worldParam.worldType, kSetup.type) << "the file's world type once the load is over";
  std::vector<std::string> loadedNames;
  for (const auto& p : game.party->players) loadedNames.push_back(p->name);
  EXPECT_EQ(loadedNames, names);
  EXPECT_EQ(game.party->userPlayer->name, "Observer") << "the user stays outside the party's list";

  // The second save is made before any turn is played, so a difference comes from saving or
  // loading and not from play.
  const std::vector<std::string> a = Lines(first), b = Lines(SaveText(game, dir / "again.vdn"));
  // The sizes are asserted first because the loop indexes both lists with the same position.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i], a[i]) << "line " << i + 1;
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

TEST(AutoplaySavedGame, LoadedGamePlaysOnWithTheWorldInStep) {
  TempDir dir;
  int savedTurn = 0;
  {
    Session s;
    AutoplayGame game(*s.engine, Testing::Rules(), kSetup);
    ASSERT_TRUE(game.Start());
    for (int turn = 0; turn < 20; ++turn) ASSERT_TRUE(game.PlayTurn());
    savedTurn = game.TurnNumber();
    SaveText(game, dir / "game.vdn");
  }
  Session s;
  AutoplayGame game(*s.engine, Testing::Rules(), AutoplayLoad{(dir / "game.vdn").string(), 7});
  ASSERT_TRUE(game.Start());
  ASSERT_EQ(game.LoadError(), "");
  // The turn number has to come from the file; the checks in the loop count on from it, so the
  // first turn played must end at savedTurn + 1.
  ASSERT_EQ(game.TurnNumber(), savedTurn);
  Testing::ExpectWorldInStep(*game.party, game.TurnNumber());
  for (int turn = 0; turn < 20; ++turn) {
    ASSERT_TRUE(game.PlayTurn()) << "turn " << game.TurnNumber() << " never ended";
    ASSERT_EQ(game.TurnNumber(), savedTurn + turn + 1);
    ASSERT_FALSE(game.world->isEndOfTurn);
    Testing::ExpectWorldInStep(*game.party, game.TurnNumber());
    // The checks above can record a failure without leaving this function, so the loop ends itself
    // at the first turn that has one.
    if (HasFailure()) return;
  }
  EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

}  // namespace
}  // namespace Kelvarin::Game
