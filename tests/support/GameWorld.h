#pragma once
// The tests' one generated game, without a window: the shipped rules, a world of
// continents made from a seed, the game scene's controller and a party. It comes to be in
// one of two ways, each a constructor:
// - generated for the test: the headless generator makes the world in an engine of the
//   builder's own, and the test adds the players it needs (AddPlayers), so the end-to-end
//   tests choose their players and drive the turn cycle's operations themselves;
// - started as a new game: the game scene's own start-up builds it in the test's engine
//   (which may draw) with the user and one computer player and their first units, for
//   the screens that show a game as it is played.
// The globals it sets (the party, the rules) are put back when it goes. It builds on the
// world and the generator, not on anything drawn; DrawnWorld.h draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Random.h"
#include "generator/HeadlessGeneration.h"
#include "generator/HexMapEditor.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"

namespace Kelvarin::Game::Testing {

// Loaded once: the cells of every world point into it, and loading is the slow part.
inline std::shared_ptr<GameData> ShippedRules() {
  static const std::shared_ptr<GameData> rules =
      LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return rules;
}

// The new-game screen's Small world of continents.
inline Hex::HexWorldParam SmallWorld(std::uint32_t seed, bool fogOfWar = true) {
  const Hex::HexWorldSize* size = ShippedRules()->GetWorldSize(Hex::HexWorldSizeEnum::Small);
  Hex::HexWorldParam p;
  p.xSize = size ? size->xSize : 64;
  p.zSize = size ? size->zSize : 40;
  p.worldType = Hex::HexWorldTypeEnum::Continents;
  p.climat = Hex::HexWorldClimatEnum::Normal;
  p.numExtraBigIslands = 100;
  p.numBigIslands = 100;
  p.resourceAmount = 25;
  p.useFogOfWar = fogOfWar;
  p.worldSeed = seed;
  return p;
}

// A new game as the new-game screen leaves it: a very small world of continents, one
// person on this device and one computer player, no barbarians.
struct AsNewGame {
  std::uint32_t seed = 3;
};

class GameWorld {
 public:
  // Generated for the test, in an engine of its own; no players yet.
  explicit GameWorld(Hex::HexWorldParam param, PartyModeEnum mode = PartyModeEnum::Standalone)
      : ownEngine_(std::make_unique<Engine::Engine>()), engine(*ownEngine_) {
    engine.SetRandom(std::make_unique<Engine::XorShiftRandom>(11));
    GameData::Install(rules);
    party = std::make_shared<Party>();
    party->worldParam = param;
    party->mode = mode;
    Global::party = party;
    gen.emplace(engine);
    world = &gen->gameScene->GetObject().AddComponent<HexWorld>();
    world->isGenerating = true;
    generated = gen->Run();
    world->isGenerating = false;
    grid_ = gen->grid;
  }

  // Started as a new game by the game scene's start-up, in the test's engine.
  GameWorld(Engine::Engine& testEngine, AsNewGame game) : engine(testEngine) {
    GameData::Install(rules);
    party = std::make_shared<Party>();
    party->mode = PartyModeEnum::Standalone;
    party->numHumans = 1;
    party->numAI = 1;
    party->noBarbarians = true;
    Hex::HexWorldParam& p = party->worldParam;
    if (const Hex::HexWorldSize* size = rules ? rules->GetWorldSize(Hex::HexWorldSizeEnum::VerySmall) : nullptr) {
      p.xSize = size->xSize;
      p.zSize = size->zSize;
    }
    p.worldType = Hex::HexWorldTypeEnum::Continents;
    p.climat = Hex::HexWorldClimatEnum::Normal;
    p.worldSeed = game.seed;
    p.resourceAmount = 25;
    p.useFogOfWar = true;
    p.SetNewGameIslandCounts(engine.Random(), rules ? rules->islandTypes : std::vector<Hex::HexIslandType>{});
    // The user as the new-game screen leaves him: a human on this device, his
    // civilization drawn at the start.
    auto user = std::make_shared<Player>();
    user->id = 0;
    user->deviceId = "this-device";
    user->control = PlayerControlEnum::Human;
    user->color = Global::playerColors.front();
    party->players.push_back(user);
    party->userPlayer = user;
    party->creator = user;
    Global::party = party;
    world = &BuildWorldScene(engine);
    const Engine::Handle<HexWorld> w(world);
    started = engine.RunUntil([&] { return !w || w->isStarted; }, 200000) && w;
    EXPECT_TRUE(started) << "the new game did not start";
    grid_ = Hex::HexGrid::Instance();
  }

  ~GameWorld() {
    // In an engine of its own, everything the party points into goes with the builder;
    // in the test's engine, a party someone else has put in place since stays.
    if (ownEngine_ || Global::party == party) Global::party = std::make_shared<Party>();
    GameData::instance.reset();
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  Hex::HexGrid& Grid() {
    if (!grid_) throw std::logic_error("the game has no map");
    return *grid_;
  }
  std::string MapText() { return Hex::MapFileText(Grid(), Hex::ScanIslands(Grid())); }

  Player& User() const { return *party->userPlayer; }
  // The first computer player.
  Player& Rival() const {
    for (const auto& p : party->players)
      if (p && p != party->userPlayer) return *p;
    throw std::logic_error("the game has no computer player");
  }
  Player& P(std::size_t i) { return *party->players.at(i); }

  // The players of a new game: a civilization each (its leader's name and abilities),
  // their own colour, unit symbols, the start gold, id counters from their place in the
  // list, the cells they have seen, the starting technology, and one relation per pair
  // held by both, unknown while the fog hides them from each other.
  void AddPlayers(int count) {
    std::vector<const Civilization*> civs;
    for (const Civilization& c : rules->civilizations)
      if (c.type != CivilizationEnum::None) civs.push_back(&c);
    for (int i = 0; i < count; ++i) {
      auto p = std::make_shared<Player>();
      p->id = i == 0 ? 0 : -i;
      p->deviceId = i == 0 ? "this-device" : "ai-" + std::to_string(i);
      p->control = i == 0 ? PlayerControlEnum::Human : PlayerControlEnum::AI;
      p->civilization = civs.at(static_cast<std::size_t>(i));
      p->name = p->civilization->leader;
      p->color = Global::playerColors.at(static_cast<std::size_t>(i));
      p->abilities = p->civilization->abilities;
      p->visibility.assign(Grid().cells.size(), !party->worldParam.useFogOfWar);
      p->InitUnitSymbols();
      p->gold = party->startGold;
      p->unitId = p->cityId = i * 100000;
      if (const TechnologyType* first = rules->GetTechnology(TechnologyTypeEnum::Agriculture))
        p->AddTechnology(*first);
      party->players.push_back(p);
    }
    const DiplomacyTypeEnum start =
        party->worldParam.useFogOfWar ? DiplomacyTypeEnum::Unknown
                                      : (party->alwaysAtWar ? DiplomacyTypeEnum::War : DiplomacyTypeEnum::None);
    for (std::size_t i = 0; i < party->players.size(); ++i)
      for (std::size_t j = i + 1; j < party->players.size(); ++j) {
        auto d = std::make_shared<Diplomacy>();
        d->player1 = party->players[i];
        d->player2 = party->players[j];
        d->diplomacy = rules->GetDiplomacyType(start);
        party->players[i]->diplomacies.push_back(d);
        party->players[j]->diplomacies.push_back(d);
      }
    party->userPlayer = party->players.front();
    party->creator = party->players.front();
    party->playerTurn = party->players.front();
  }

  bool IsLand(const Hex::HexCell* c) const {
    return c && !c->IsUnderwater() && c->biome != Hex::HexBiomeEnum::Mountain &&
           c->biome != Hex::HexBiomeEnum::Ice && c->biome != Hex::HexBiomeEnum::Snow;
  }
  // A land cell whose neighbours within `radius` are all walkable land, so a city has
  // its full ring and a unit can step off it.
  bool IsInland(Hex::HexCell* c, int radius) {
    if (!IsLand(c)) return false;
    for (Hex::HexCell* n : Grid().GetCellsInRadius(c, radius))
      if (!IsLand(n)) return false;
    return true;
  }
  std::vector<Hex::HexCell*> InlandCells(int radius) {
    std::vector<Hex::HexCell*> out;
    for (Hex::HexCell* c : Grid().cells)
      if (IsInland(c, radius)) out.push_back(c);
    return out;
  }
  // A city site: plains and grassland all round, so the city eats and builds.
  bool IsFertile(Hex::HexCell* c) {
    if (!IsInland(c, 1)) return false;
    for (Hex::HexCell* n : Grid().GetCellsInRadius(c, 1))
      if (n->biome != Hex::HexBiomeEnum::Plain && n->biome != Hex::HexBiomeEnum::Grassland) return false;
    return true;
  }
  // Two city sites as far apart as the map allows.
  std::pair<Hex::HexCell*, Hex::HexCell*> FarApart() {
    std::vector<Hex::HexCell*> sites;
    for (Hex::HexCell* c : Grid().cells)
      if (IsFertile(c)) sites.push_back(c);
    std::pair<Hex::HexCell*, Hex::HexCell*> best{nullptr, nullptr};
    int bestDistance = -1;
    for (Hex::HexCell* a : sites)
      for (Hex::HexCell* b : sites) {
        const int d = Grid().Distance(a->coordinates, b->coordinates);
        if (d > bestDistance) {
          bestDistance = d;
          best = {a, b};
        }
      }
    return best;
  }

  const UnitType& Type(UnitTypeEnum t) const { return *rules->GetUnitType(t); }
  Unit* Place(UnitTypeEnum t, Hex::HexCell& cell, Player& owner) {
    return world->PlaceUnit(Type(t), cell.xPos, cell.zPos, owner, std::nullopt, false);
  }
  City* Found(Player& owner, Hex::HexCell& cell) {
    return world->PlaceCity(owner, 1, owner.GetNextCityName(), cell.xPos, cell.zPos);
  }

  // One player's end of turn as the turn cycle runs it for what exists so far: income,
  // research, then each city one frame apart, with the clean-up after each city.
  void EndOfTurn(Player& p) {
    p.gold += p.goldPerTurn;
    if (p.currentResearch) {
      p.searchPoints += p.searchPerTurn;
      if (p.searchPoints >= p.currentResearch->cost) {
        p.AddTechnology(*p.currentResearch);
        p.searchPoints = 0;
      }
    }
    const std::vector<Engine::Handle<City>> cities = p.cities;
    for (const auto& h : cities) {
      engine.Frame();
      City* c = h.Get();
      if (!c) continue;
      c->DoEndOfTurn();
      c->isAttacked = false;
      if (c->isDestroyed) world->DestroyCity(*c, false);
    }
    engine.Frame();
  }

  // Each list that refers to a city or a unit agrees with the others.
  void ExpectListsInStep() {
    for (const auto& p : party->players) {
      for (const auto& h : p->cities) {
        City* c = h.Get();
        ASSERT_NE(c, nullptr) << p->name << " lists a destroyed city";
        EXPECT_EQ(c->player, p.get()) << c->cityName;
        ASSERT_NE(c->location.Get(), nullptr) << c->cityName;
        EXPECT_EQ(c->location->city.Get(), c) << c->cityName;
        for (const auto& t : c->territory) {
          ASSERT_NE(t.Get(), nullptr);
          EXPECT_EQ(t->territory.Get(), c) << c->cityName << " cell " << t->index;
        }
        for (const auto& w : c->workingTerritory)
          EXPECT_TRUE(std::any_of(c->territory.begin(), c->territory.end(),
                                  [&](const auto& t) { return t.Get() == w.Get(); }))
              << c->cityName << " works a cell outside its territory";
        for (const auto& u : c->units) {
          ASSERT_NE(u.Get(), nullptr);
          EXPECT_EQ(u->cityHome.Get(), c);
        }
      }
      int power = 0;
      for (const auto& h : p->units) {
        Unit* u = h.Get();
        ASSERT_NE(u, nullptr) << p->name << " lists a destroyed unit";
        power += u->Power();
        EXPECT_EQ(u->player, p.get());
        Hex::HexCell* at = u->Location();
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(std::count_if(at->units.begin(), at->units.end(), [&](const auto& x) { return x.Get() == u; }), 1)
            << "unit " << u->id << " on its cell once";
        if (City* home = u->cityHome.Get()) {
          EXPECT_EQ(home->player, p.get()) << "unit " << u->id << " is homed in a foreign city";
          EXPECT_EQ(
              std::count_if(home->units.begin(), home->units.end(), [&](const auto& x) { return x.Get() == u; }),
              1);
        }
      }
      EXPECT_EQ(p->powerScore, power) << p->name;
      if (City* capital = p->capitalCity.Get()) {
        EXPECT_EQ(capital->player, p.get());
        EXPECT_TRUE(capital->isCapital);
      } else {
        EXPECT_TRUE(p->cities.empty()) << p->name << " has cities but no capital";
      }
    }
    for (Hex::HexCell* c : Grid().cells) {
      for (const auto& h : c->units) {
        const Unit* u = UnitOf(h);
        ASSERT_NE(u, nullptr) << "cell " << c->index << " lists a destroyed unit";
        EXPECT_EQ(u->Location(), c);
      }
      if (City* owner = c->territory.Get()) {
        EXPECT_TRUE(std::any_of(owner->territory.begin(), owner->territory.end(),
                                [&](const auto& t) { return t.Get() == c; }))
            << "cell " << c->index << " names a city that does not hold it";
      }
    }
  }

  std::shared_ptr<GameData> rules = ShippedRules();
  std::shared_ptr<Party> party;

 private:
  std::unique_ptr<Engine::Engine> ownEngine_;  // when generated for the test

 public:
  Engine::Engine& engine;
  std::optional<Hex::HeadlessGeneration> gen;  // when generated for the test
  HexWorld* world = nullptr;
  bool generated = false;  // the generator ran to its end
  bool started = false;    // the new game's start-up ran to its end

 private:
  Hex::HexGrid* grid_ = nullptr;
};

}  // namespace Kelvarin::Game::Testing
