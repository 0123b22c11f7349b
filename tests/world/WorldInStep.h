/*
 * Loads the shared rules once and walks a party's whole object graph to compare links held at both
 * ends. The walk first goes player by player through cities, spies, tactics and units, adding up
 * income and power to compare with the player's stored totals. It then goes cell by cell over the
 * grid, which catches units and territory that no player's list leads to. It needs a live grid and
 * combat system, and reports mismatches as test failures.
 */
#pragma once
// What must hold of a running world between two turns, whatever was played: the checks
// of the long computer games, new or continued from a saved game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "ai/CombatSystem.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/party/Tactic.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/units/Unit.h"

namespace Kelvarin::Game::Testing {

inline std::shared_ptr<GameData> Rules() {
  // Loaded on the first call and kept for the whole test process, so callers share one object and
  // a change made to it by one test is seen by the next.
  static const std::shared_ptr<GameData> rules =
      LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return rules;
}

// Counts by address rather than stopping at the first match, so a check for exactly 1 fails both
// on a missing entry (0) and on a duplicate (2).
inline long Listed(const std::vector<std::shared_ptr<Spy>>& list, const Spy* spy) {
  return std::count_if(list.begin(), list.end(), [&](const auto& x) { return x.get() == spy; });
}
inline long Listed(const std::vector<Engine::Handle<Unit>>& list, const Unit* unit) {
  return std::count_if(list.begin(), list.end(), [&](const auto& x) { return x.Get() == unit; });
}

// Each list that refers to a unit, a city or a spy agrees with the others (a carried
// unit and its carrier name each other, a spy is listed by its owner and its city, an
// attack group's members are its owner's), ids are unique, income and power are the
// sums over the cities and the units, stores stay in what a saved game may hold, and
// nothing is left busy between turns.
inline void ExpectWorldInStep(const Party& party, int turn) {
  SCOPED_TRACE("turn " + std::to_string(turn));
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  // A failed ASSERT leaves only this function, so later checks are skipped while the calling test
  // runs on; an EXPECT records its failure and continues.
  ASSERT_NE(grid, nullptr);
  const CombatSystem* combat = CombatSystem::Instance();
  ASSERT_NE(combat, nullptr);
  EXPECT_FALSE(combat->isAttacking);
  // Keyed by owner and id: two players may each have a unit 7, but one player may not have two.
  // Cities have their own set, so a city 7 may stand beside them.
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
      // A cell names a single city, so if two cities list the same cell, one of them fails here.
      for (const auto& t : c->territory) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->territory.Get(), c) << c->cityName << " cell " << t->index;
      }
      EXPECT_FALSE(c->isMoving);
      EXPECT_GE(c->totalFood, -10'000'000) << c->cityName;
      EXPECT_LE(c->totalFood, 10'000'000) << c->cityName;
      // A city may hold spies of other players, so the list searched is that of the spy's own
      // player, not of p.
      for (const auto& spy : c->spies) {
        ASSERT_NE(spy, nullptr);
        EXPECT_EQ(spy->city.Get(), c) << "spy " << spy->id << " listed by a city it is not in";
        ASSERT_NE(spy->player, nullptr);
        EXPECT_EQ(Listed(spy->player->spies, spy.get()), 1) << "spy " << spy->id << " not in its owner's list";
      }
      if (const std::shared_ptr<AI::Tactic> t = c->tactic.lock()) {
        EXPECT_EQ(t->Owner(), p.get()) << c->cityName << " builds for another player's tactic";
      }
      gold += c->gold;
      search += c->search;
    }
    // Cities giving 3 and 5 gold need a stored 8; a player without cities needs 0.
    EXPECT_EQ(p->goldPerTurn, gold) << p->name;
    EXPECT_EQ(p->searchPerTurn, search) << p->name;
    for (const auto& spy : p->spies) {
      ASSERT_NE(spy, nullptr);
      EXPECT_EQ(spy->player, p.get());
      const City* in = spy->city.Get();
      ASSERT_NE(in, nullptr) << "spy " << spy->id << " in a destroyed city";
      EXPECT_EQ(Listed(in->spies, spy.get()), 1) << "spy " << spy->id << " not once in its city's list";
    }
    for (const auto& t : p->tactics) {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->Owner(), p.get()) << "tactic " << t->id;
      // A member whose handle gives null is passed over here, whereas in the player's own unit
      // list it is a failure.
      for (const auto& m : t->units)
        if (const Unit* u = m.Get()) {
          EXPECT_EQ(u->player, p.get()) << "tactic " << t->id << " unit " << u->id;
        }
      for (const auto& m : t->constructions)
        if (const City* c = m.Get()) {
          EXPECT_EQ(c->player, p.get()) << "tactic " << t->id << " " << c->cityName;
        }
    }
    int power = 0;
    for (const auto& h : p->units) {
      const Unit* u = h.Get();
      ASSERT_NE(u, nullptr) << p->name << " lists a destroyed unit";
      // Cargo counts too: a carried unit stays in its owner's list, and below it must also be in
      // the list of the cell it shares with its carrier.
      power += u->Power();
      if (const Unit* carrier = u->transportedInUnit.Get()) {
        EXPECT_EQ(Listed(carrier->unitTransported, u), 1) << "unit " << u->id << " not once in its carrier's cargo";
        EXPECT_EQ(u->Location(), carrier->Location()) << "unit " << u->id << " away from its carrier";
      }
      for (const auto& cargo : u->unitTransported) {
        const Unit* c = cargo.Get();
        ASSERT_NE(c, nullptr) << "unit " << u->id << " carries a destroyed unit";
        EXPECT_EQ(c->transportedInUnit.Get(), u) << "unit " << u->id << " carries " << c->id << ", which rides elsewhere";
      }
      if (const std::shared_ptr<AI::Tactic> t = u->tactic.lock()) {
        EXPECT_EQ(t->Owner(), p.get()) << "unit " << u->id << " in another player's tactic";
      }
      EXPECT_EQ(u->player, p.get());
      EXPECT_TRUE(unitIds.insert({p.get(), u->id}).second) << p->name << " unit id " << u->id << " twice";
      const Hex::HexCell* at = u->Location();
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(std::count_if(at->units.begin(), at->units.end(), [&](const auto& x) { return x.Get() == u; }), 1)
          << "unit " << u->id << " not once in its cell's list";
      EXPECT_FALSE(u->isMoving || u->isAttacking || u->isDying) << "unit " << u->id << " left busy";
    }
    EXPECT_EQ(p->powerScore, power) << p->name;
  }
  // Starts from the map, since a unit left on a cell after its owner dropped it would never come
  // up in the loop over players.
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
    // The reverse of the territory check above; cells without a city are skipped.
    if (const City* owner = c->territory.Get()) {
      EXPECT_TRUE(std::any_of(owner->territory.begin(), owner->territory.end(),
                              [&](const auto& t) { return t.Get() == c; }))
          << "cell " << c->index << " names a city that does not hold it";
    }
  }
}

}  // namespace Kelvarin::Game::Testing
