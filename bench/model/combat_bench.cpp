// The estimate of a fight, which the computer players and the choice of a cell's
// defender call in loops, and one whole resolution: the drawn attack of a bomber along a
// flight line watched by interceptors, its damage applied, then the outcome.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "model/combat/CombatResolution.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"
#include "bench/model/BenchMap.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"

namespace {

using namespace Kelvarin;
using Game::Unit;
using A = Game::UnitAbilityTypeEnum;

// The one `percent` flag covers power and defense alike, so an ability that mixes a flat figure
// with a percentage cannot be made here.
std::shared_ptr<Game::UnitAbility> Ability(A kind, int power, int defense, bool percent) {
  auto a = std::make_shared<Game::UnitAbility>();
  a->type = kind;
  a->power = power;
  a->defense = defense;
  a->powerIsPercent = a->defenseIsPercent = percent;
  a->againstUnitDimension = Game::UnitDimensionEnum::Land;
  return a;
}

struct Battle {
  Battle() : engine(Bench::SilentConfig()) {
    auto data = std::make_shared<Game::GameData>();
    // Biome values 0 to 12 each get the same cost and defense bonus, so the ground under a fight
    // does not sway the figures.
    for (int b = 0; b <= 12; ++b) {
      Game::TerrainResources r;
      r.biome = static_cast<Hex::HexBiomeEnum>(b);
      r.moveCost = 10;
      r.bonusDefense = 25;
      data->terrainResources.push_back(r);
    }
    Game::DiplomacyType war;
    war.type = Game::DiplomacyTypeEnum::War;
    data->diplomacyTypes.push_back(war);
    Game::GameData::Install(data);

    grid = &Bench::MakeMap(engine, 32, 24);
    for (Hex::HexCell* c : grid->cells) c->SetElevation(1);

    party = std::make_shared<Game::Party>();
    Game::Global::party = party;
    for (int i = 0; i < 2; ++i) {
      auto p = std::make_shared<Game::Player>();
      // Ids are 1 and 2, while the `owner` that Place takes is the index into the party's players,
      // 0 or 1.
      p->id = i + 1;
      party->players.push_back(p);
    }
    auto d = std::make_shared<Game::Diplomacy>();
    d->player1 = party->players[0];
    d->player2 = party->players[1];
    // Points into the rules' own list, so the war entry has to be in that list before this line.
    d->diplomacy = &data->diplomacyTypes.front();
    // Both players hold the same record, so the two sides cannot disagree about being at war.
    for (auto& p : party->players) p->diplomacies.push_back(d);

    Game::UnitType& infantry = Type(6, 4, Game::UnitCombatTypeEnum::Melee, Game::UnitDimensionEnum::Land);
    // Filled in before the first Place, which copies the list into the unit: an ability added to
    // the type later would not reach units already placed.
    infantry.abilities = {Ability(A::BonusAgainstUnitType, 2, 0, false), Ability(A::BaseBonus, 25, 0, true),
                          Ability(A::BaseBonus, 0, 25, true), Ability(A::RangedBonus, 0, 50, true)};
    Game::UnitType& bomber = Type(12, 2, Game::UnitCombatTypeEnum::Ranged, Game::UnitDimensionEnum::Air);
    Game::UnitType& fighter = Type(6, 3, Game::UnitCombatTypeEnum::Melee, Game::UnitDimensionEnum::Air);
    auto interception = Ability(A::Interception, 0, 0, false);
    interception->value = -45;  // most try and miss, so the whole line is walked
    fighter.abilities = {interception};

    attacker = &Place(infantry, 0, 4, 4);
    defender = &Place(infantry, 1, 5, 4);
    flier = &Place(bomber, 0, 2, 10);
    target = &Place(infantry, 1, 12, 10);
    // Four fighters of the target's owner, at columns 4, 6, 8 and 10 of row 10, between the bomber
    // at column 2 and its target at column 12.
    for (int x = 4; x <= 10; x += 2) interceptors.push_back(&Place(fighter, 1, x, 10));
  }
  Game::UnitType& Type(int power, int defense, Game::UnitCombatTypeEnum combat, Game::UnitDimensionEnum dim) {
    types.emplace_back();
    Game::UnitType& t = types.back();
    t.power = power;
    t.defense = defense;
    t.combatType = combat;
    t.dimension = dim;
    // Very high next to powers of 6 and 12, so that a strike is meant to leave its target
    // standing. BM_WholeResolution writes the same figure back, so change both together.
    t.hitPoints = 1000000;
    return t;
  }
  Unit& Place(const Game::UnitType& type, int owner, int x, int z) {
    Unit& u = engine.CreateObject("Unit").AddComponent<Unit>();
    Game::Player& p = *party->players[static_cast<std::size_t>(owner)];
    u.type = &type;
    // Counts up per player from 1: for owner 1 the defender is 1, the target 2 and the fighters 3
    // to 6.
    u.id = ++p.unitId;
    // The type is held by pointer, but the unit's own power, defense, hit points and abilities are
    // set one by one from it.
    u.SetPower(type.power);
    u.defense = type.defense;
    u.SetHitPoints(type.hitPoints);
    u.SetCurrentHitPoints(type.hitPoints);
    u.abilities.assign(type.abilities.begin(), type.abilities.end());
    p.AddUnit(u);
    u.SetLocation(grid->GetCell(x, z));
    return u;
  }
  // First member, so it is built before the map and units that are created in it, and destroyed
  // after the other members.
  Engine::Engine engine;
  Hex::HexGrid* grid = nullptr;
  std::shared_ptr<Game::Party> party;
  // A deque because units and the constructor's references keep addresses of its elements: adding
  // at the end leaves the earlier ones in place, where a vector could move the infantry type when
  // the bomber is added.
  std::deque<Game::UnitType> types;
  Unit* attacker = nullptr;
  Unit* defender = nullptr;
  Unit* flier = nullptr;
  Unit* target = nullptr;
  std::vector<Unit*> interceptors;
};

// Built on the first call and shared by the benches below, so what one bench changes on a unit is
// still there for the next.
Battle& TheBattle() {
  static Battle battle;
  return battle;
}

void BM_EstimateAttack(benchmark::State& state) {
  Battle& b = TheBattle();
  for (auto _ : state) {
    Game::CombatInfo info = b.attacker->EstimateAttack(*b.defender);
    benchmark::DoNotOptimize(info);
  }
}
BENCHMARK(BM_EstimateAttack);

void BM_WholeResolution(benchmark::State& state) {
  Battle& b = TheBattle();
  for (auto _ : state) {
    // Interceptions and hit points are put back before each pass, so that passes start alike
    // instead of wearing the units down.
    for (Unit* u : b.interceptors) u->numInterceptions = 1;
    b.flier->SetCurrentHitPoints(1000000);
    b.target->SetCurrentHitPoints(1000000);
    // Start has to come first: the `info` it returns is what Outcome is given to work from.
    Game::CombatInfo info = Game::Combat::Start(*b.flier, b.target, nullptr);
    Engine::RoutineHandle h = b.flier->StartRoutine(
        Game::Combat::Outcome(b.flier, b.target, {}, info, Game::Combat::OutcomeOptions{}));
    benchmark::DoNotOptimize(h);
    // Ended routines are let go at the next frame; without one they pile up.
    b.engine.Frame();
  }
}
BENCHMARK(BM_WholeResolution);

// The frame alone, to take out of the figure above.
void BM_EmptyFrame(benchmark::State& state) {
  // Uses the same battle, so the frame runs over the same map and units as the one inside
  // BM_WholeResolution and can be subtracted from it.
  Battle& b = TheBattle();
  for (auto _ : state) b.engine.Frame();
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
