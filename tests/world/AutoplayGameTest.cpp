// Whole games of computer players on a generated world, played by the scene's own turn
// cycle: the automatic end of turn, every player's end of turn, the after-turn work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "ai/CombatSystem.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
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
#include "tests/world/WorldInStep.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "engine/Engine.h"

namespace Kelvarin::Game {
namespace {

constexpr int kTurns = 200;

// What each player did at some point of the game, seen from outside.
struct Deeds {
  std::size_t citiesFounded = 0;
  std::size_t technologies = 0;
  bool fought = false;
};

// What the checks between turns must have run over at least once: spies at work, land
// units at sea, cities floating on the sea.
struct Sightings {
  bool spyActed = false;
  bool landUnitAtSea = false;
  bool floatingCity = false;
};

void Observe(const Party& party, Sightings& seen) {
  for (const auto& p : party.players) {
    for (const auto& spy : p->spies)
      if (spy && (spy->xp > 0 || spy->level > 0)) seen.spyActed = true;
    for (const auto& h : p->units)
      if (const Unit* u = h.Get(); u && u->Dimension() == UnitDimensionEnum::Land && u->Location() &&
                                   u->Location()->IsUnderwater())
        seen.landUnitAtSea = true;
    for (const auto& h : p->cities)
      if (const City* c = h.Get(); c && c->isFloating) seen.floatingCity = true;
  }
}

void Observe(const Party& party, std::map<const Player*, Deeds>& deeds) {
  for (const auto& p : party.players) {
    Deeds& d = deeds[p.get()];
    d.citiesFounded = std::max(d.citiesFounded, p->cities.size());
    d.technologies = std::max(d.technologies, p->technologies.size());
    for (const auto& h : p->units)
      if (const Unit* u = h.Get(); u && (u->xp > 0 || u->CurrentHitPoints() < u->HitPoints())) d.fought = true;
    for (const auto& h : p->cities)
      if (const City* c = h.Get(); c && c->currentHP < c->maxHP) d.fought = true;
  }
}

TEST(AutoplayGame, FourComputerPlayersAndBarbariansPlayTwoHundredTurnsInStep) {
  Engine::Log log{Engine::Log::Silent{}};
  std::vector<std::string> errors;
  log.AddSink([&](Engine::LogLevel level, std::string_view m) {
    if (level == Engine::LogLevel::Error) errors.emplace_back(m);
  });
  Engine::EngineConfig config;
  config.log = &log;
  Engine::Engine engine(std::move(config));
  AutoplayGame game(engine, Testing::Rules(), AutoplaySetup{.seed = 1, .players = 4});
  ASSERT_TRUE(game.Start());
  ASSERT_EQ(game.party->players.size(), 5u) << "four computer players and the barbarians";
  const std::vector<std::shared_ptr<Player>> computers(game.party->players.begin(), game.party->players.end() - 1);
  for (const auto& p : computers) ASSERT_EQ(p->control, PlayerControlEnum::AI);
  ASSERT_EQ(game.party->players.back()->control, PlayerControlEnum::Barbarian);

  std::map<const Player*, Deeds> deeds;
  const int first = game.TurnNumber();
  for (int turn = 0; turn < kTurns; ++turn) {
    ASSERT_TRUE(game.PlayTurn()) << "turn " << game.TurnNumber() << " never ended";
    ASSERT_EQ(game.TurnNumber(), first + turn + 1);
    ASSERT_FALSE(game.world->isEndOfTurn);
    Testing::ExpectWorldInStep(*game.party, game.TurnNumber());
    if (HasFatalFailure() || HasFailure()) return;
    Observe(*game.party, deeds);
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
  for (const auto& p : computers) {
    const Deeds& d = deeds[p.get()];
    EXPECT_GE(d.citiesFounded, 2u) << p->name << " founded no city after its first";
    EXPECT_GE(d.technologies, 3u) << p->name << " researched nothing";
    EXPECT_TRUE(d.fought) << p->name << " never fought";
  }
}

// Long enough for spies to act and computer players to found cities on the sea, with
// more players on one world: the same checks after every turn.
TEST(AutoplayGame, SixComputerPlayersPlayThreeHundredTurnsWithSpiesAndFloatingCitiesInStep) {
  Engine::Log log{Engine::Log::Silent{}};
  Engine::EngineConfig config;
  config.log = &log;
  Engine::Engine engine(std::move(config));
  AutoplayGame game(engine, Testing::Rules(), AutoplaySetup{.seed = 2, .players = 6});
  ASSERT_TRUE(game.Start());
  Sightings seen;
  for (int turn = 0; turn < 300; ++turn) {
    ASSERT_TRUE(game.PlayTurn()) << "turn " << game.TurnNumber() << " never ended";
    Testing::ExpectWorldInStep(*game.party, game.TurnNumber());
    if (HasFatalFailure() || HasFailure()) return;
    Observe(*game.party, seen);
  }
  EXPECT_TRUE(seen.spyActed);
  EXPECT_TRUE(seen.landUnitAtSea);
  EXPECT_TRUE(seen.floatingCity);
}

}  // namespace
}  // namespace Kelvarin::Game
