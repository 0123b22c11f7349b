// Whole games of computer players on a generated world, played by the scene's own turn
// cycle: the automatic end of turn, every player's end of turn, the after-turn work.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr int kTurns = 200;

// Each list that refers to a unit or a city agrees with the others, ids are unique,
// income is the sum over the cities, and nothing is left busy between turns.
void ExpectWorldInStep(const Party& party, int turn) {
  SCOPED_TRACE("turn " + std::to_string(turn));
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  ASSERT_NE(grid, nullptr);
  const CombatSystem* combat = CombatSystem::Instance();
  ASSERT_NE(combat, nullptr);
  EXPECT_FALSE(combat->isAttacking);
  std::set<std::pair<const Player*, int>> unitIds;
  std::set<std::pair<const Player*, int>> cityIds;
  for (const auto& p : party.players) {
    int gold = 0;
    int search = 0;
    for (const auto& h : p->cities) {
      const City* c = h.Get();
      ASSERT_NE(c, nullptr) << p->name << " lists a destroyed city";
      EXPECT_EQ(c->player, p.get());
      EXPECT_TRUE(cityIds.insert({p.get(), c->id}).second) << "city id " << c->id << " twice";
      ASSERT_TRUE(c->location);
      EXPECT_EQ(c->location->city.Get(), c);
      for (const auto& t : c->territory) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->territory.Get(), c) << c->cityName << " cell " << t->index;
      }
      EXPECT_FALSE(c->isMoving);
      gold += c->gold;
      search += c->search;
    }
    EXPECT_EQ(p->goldPerTurn, gold) << p->name;
    EXPECT_EQ(p->searchPerTurn, search) << p->name;
    for (const auto& h : p->units) {
      const Unit* u = h.Get();
      ASSERT_NE(u, nullptr) << p->name << " lists a destroyed unit";
      EXPECT_EQ(u->player, p.get());
      EXPECT_TRUE(unitIds.insert({p.get(), u->id}).second) << p->name << " unit id " << u->id << " twice";
      const Hex::HexCell* at = u->Location();
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(std::count_if(at->units.begin(), at->units.end(), [&](const auto& x) { return x.Get() == u; }), 1)
          << "unit " << u->id << " not once in its cell's list";
      EXPECT_FALSE(u->isMoving || u->isAttacking || u->isDying) << "unit " << u->id << " left busy";
    }
  }
  for (const Hex::HexCell* c : grid->cells) {
    for (const auto& h : c->units) {
      const Unit* u = UnitOf(h);
      ASSERT_NE(u, nullptr) << "cell " << c->index << " lists a destroyed unit";
      EXPECT_EQ(u->Location(), c);
      ASSERT_NE(u->player, nullptr);
      EXPECT_EQ(std::count_if(u->player->units.begin(), u->player->units.end(),
                              [&](const auto& x) { return x.Get() == u; }),
                1)
          << "unit " << u->id << " on a cell but not in its owner's list";
    }
    if (const City* owner = c->territory.Get()) {
      EXPECT_TRUE(std::any_of(owner->territory.begin(), owner->territory.end(),
                              [&](const auto& t) { return t.Get() == c; }))
          << "cell " << c->index << " names a city that does not hold it";
    }
  }
}

// What each player did at some point of the game, seen from outside.
struct Deeds {
  std::size_t citiesFounded = 0;
  std::size_t technologies = 0;
  bool fought = false;
};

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
  AutoplayGame game(engine, Rules(), AutoplaySetup{.seed = 1, .players = 4});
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
    ExpectWorldInStep(*game.party, game.TurnNumber());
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

}  // namespace
}  // namespace Kelvarin::Game
