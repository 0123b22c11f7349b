// The players of a new game: computer players, civilizations and colours, ids, the
// start era's technologies and gold, start cells and first units, one relation per pair,
// and the barbarians with their villages. Spread over frames so the loading overlay
// keeps drawing.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codec/Guid.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "generator/Random.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/Utils.h"
#include "model/units/Unit.h"
#include "world/HexWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using Hex::HexBiomeEnum;
using Hex::HexCell;
using Hex::HexGrid;

namespace {

constexpr int kIdsPerPlayer = 100000;
constexpr int kBarbarianFirstId = -5000000;
constexpr int kVillagesPerPlayer = 2;
constexpr int kVillageTries = 100;
constexpr int kVillageMinDistance = 6;
// Seeded draws before the start cell is chosen among every cell that fits. On a usual
// world a draw fits one time in three or better, so this is reached only on a world
// that is nearly all sea, mountain and ice, or crowded with units.
constexpr int kStartCellDraws = 200;

bool RefusedForStart(HexBiomeEnum b) {
  return b == HexBiomeEnum::Ocean || b == HexBiomeEnum::DeepOcean || b == HexBiomeEnum::Mountain ||
         b == HexBiomeEnum::Ice || b == HexBiomeEnum::Lake || b == HexBiomeEnum::Snow;
}

// Ice and snow are fine for a village: nobody settles there anyway.
bool RefusedForVillage(HexBiomeEnum b) {
  return b == HexBiomeEnum::Ocean || b == HexBiomeEnum::DeepOcean || b == HexBiomeEnum::Mountain ||
         b == HexBiomeEnum::Lake;
}

bool HoldsUnit(const HexCell& cell) {
  return std::any_of(cell.units.begin(), cell.units.end(), [](const auto& h) { return UnitOf(h) != nullptr; });
}

// A land cell's biome under water would put the first units in boats.
bool FitsStart(const HexCell& cell) {
  return !RefusedForStart(cell.biome) && !cell.IsUnderwater() && !HoldsUnit(cell);
}

// A village on a unit, a city or a city's ground would stack two owners on one cell.
bool FitsVillage(const HexCell& cell) {
  return !RefusedForVillage(cell.biome) && !cell.IsUnderwater() && !HoldsUnit(cell) && !cell.city &&
         !cell.territory;
}

// A city there has ground to work: most of the cells around are neither ice, snow nor
// mountain.
bool Feeds(HexGrid& grid, HexCell& cell) {
  int fed = 0;
  for (const HexCell* n : grid.GetCellsInRadius(&cell, 1))
    if (n && n != &cell && n->biome != HexBiomeEnum::Ice && n->biome != HexBiomeEnum::Snow &&
        n->biome != HexBiomeEnum::Mountain)
      ++fed;
  return fed >= 3;
}

// When the draws keep missing, the start is chosen among the cells that fit, still with
// the seeded generator so a seed gives the same start. Each tier asks less: cells that
// fit and feed a city away from the poles, cells that fit away from the poles, cells that
// fit anywhere. A cell where a city cannot stand (ice, snow, mountain, water) is never a
// start: a settler there would never found. Null when no cell fits.
HexCell* FallbackStartCell(HexGrid& grid, Shared::Utils::Random& seeded) {
  auto inDrawnRows = [&](const HexCell& c) {
    return c.xPos >= 1 && c.zPos >= 4 && c.zPos <= grid.cellCountZ - 4;
  };
  for (int tier = 0; tier < 3; ++tier) {
    std::vector<HexCell*> fit;
    for (HexCell* c : grid.cells) {
      if (!c || !FitsStart(*c)) continue;
      const bool ok = tier == 0 ? inDrawnRows(*c) && Feeds(grid, *c) : tier == 1 ? inDrawnRows(*c) : true;
      if (ok) fit.push_back(c);
    }
    if (!fit.empty()) {
      const int last = static_cast<int>(fit.size()) - 1;
      return fit[static_cast<std::size_t>(std::clamp(seeded.NextIntRange(0, last), 0, last))];
    }
  }
  return nullptr;
}

const CivilizationAbility* FindAbility(const Player& player, CivilizationAbilityEnum kind) {
  for (const auto& a : player.abilities)
    if (a && a->ability == kind) return a.get();
  return nullptr;
}

// What a start in an era gives. The era list runs Ancient, Classic, Medieval,
// Renaissance, Industrial...: a later start knows every era before it, so it knows the
// requirements of what it knows and has the start era's technologies to research.
struct StartEra {
  bool agricultureOnly = false;
  bool everyEarlierEra = false;  // and one researchable technology of the start era
  int goldAdded = 0;
  int goldMultiplier = 0;  // of the start-with-more-gold ability
  UnitTypeEnum firstArmyUnit = UnitTypeEnum::Scout;
};

StartEra StartEraOf(EraEnum era) {
  switch (era) {
    case EraEnum::Ancient: return {true, false, 0, 1, UnitTypeEnum::Scout};
    case EraEnum::Medieval: return {false, true, 1000, 10, UnitTypeEnum::Crossbowman};
    case EraEnum::Industrial: return {false, true, 2000, 20, UnitTypeEnum::Rifleman};
    case EraEnum::Modern: return {false, true, 3000, 30, UnitTypeEnum::Marine};
    case EraEnum::Future: return {false, true, 4000, 40, UnitTypeEnum::CyborgSoldier};
    default: return {};
  }
}

const TechnologyType* Draw(const std::vector<const TechnologyType*>& list, Engine::RandomGenerator& random) {
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  return list[static_cast<std::size_t>(std::clamp(random.RangeInt(0, n), 0, n - 1))];
}

void AddStartTechnologies(Player& player, const GameData& rules, EraEnum startEra, const StartEra& row,
                          Engine::RandomGenerator& random) {
  if (row.agricultureOnly) {
    if (const TechnologyType* t = rules.GetTechnology(TechnologyTypeEnum::Agriculture)) player.AddTechnology(*t);
    return;
  }
  if (!row.everyEarlierEra) return;
  for (const TechnologyType& t : rules.technologies)
    if (t.era != EraEnum::None && t.era < startEra) player.AddTechnology(t);
  std::vector<const TechnologyType*> ofEra;
  for (const TechnologyType* t : player.GetTechnologiesToResearch())
    if (t->era == startEra) ofEra.push_back(t);
  if (const TechnologyType* t = Draw(ofEra, random)) player.AddTechnology(*t);
}

bool IsCivilizationSet(const Player& p) {
  return p.civilization && p.civilization->type != CivilizationEnum::None;
}

void Remove(std::vector<const Civilization*>& pool, const Civilization* civ) {
  if (!civ) return;
  pool.erase(std::remove_if(pool.begin(), pool.end(),
                            [civ](const Civilization* c) { return c == civ || c->type == civ->type; }),
             pool.end());
}

void Remove(std::vector<Color>& pool, const Color& color) {
  pool.erase(std::remove(pool.begin(), pool.end(), color), pool.end());
}

void Link(const std::shared_ptr<Player>& a, const std::shared_ptr<Player>& b, const DiplomacyType* type) {
  auto d = std::make_shared<Diplomacy>();
  d->player1 = a;
  d->player2 = b;
  d->diplomacy = type;
  a->diplomacies.push_back(d);
  b->diplomacies.push_back(d);
}

}  // namespace

void HexWorld::RemoveDuplicateAbilities(Player& player) {
  auto& list = player.abilities;
  for (std::size_t i = 0; i < list.size();) {
    bool duplicate = false;
    for (std::size_t j = 0; j < list.size() && !duplicate; ++j)
      duplicate = j != i && list[i] && list[j] && list[i]->IsEqual(*list[j]);
    if (duplicate)
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

void HexWorld::EarnAllTechnologies(Player& player) {
  const GameData* rules = GameData::instance.get();
  if (!rules) return;
  if (const TechnologyType* t = rules->GetTechnology(TechnologyTypeEnum::Agriculture)) player.AddTechnology(*t);
  // Each pass learns one technology the player did not know, so this ends.
  for (auto next = player.GetTechnologiesToResearch(); !next.empty(); next = player.GetTechnologiesToResearch())
    player.AddTechnology(*next.front());
}

Engine::Routine HexWorld::InitPlayers(std::vector<HexCell*>& startingPoints) {
  co_await Engine::EndOfFrame();
  const GameData* rules = GameData::instance.get();
  HexGrid* grid = HexGrid::Instance();
  std::shared_ptr<Party> party = Global::party;
  if (!rules || !grid || !party) {
    GetEngine().GetLog().Warning("InitPlayers: no rules, grid or party");
    co_return;
  }
  Engine::RandomGenerator& random = GetEngine().Random();
  Hex::HexWorldParam& param = party->worldParam;
  if (param.worldSeed == 0) param.worldSeed = static_cast<std::uint32_t>(random.RangeInt(1, 2147483647));
  Shared::Utils::Random seeded(param.worldSeed);

  std::vector<const Civilization*> civilizations;
  for (const Civilization& c : rules->civilizations)
    if (c.type != CivilizationEnum::None) civilizations.push_back(&c);
  Kelvarin::Utils::Utils::Shift(civilizations, random);
  std::vector<Color> colors = Global::playerColors;
  Kelvarin::Utils::Utils::Shift(colors, random);

  const bool network = party->mode == PartyModeEnum::Lan || party->mode == PartyModeEnum::Online;
  // A civilization chosen in the lobby is not drawn again for a player who chose none.
  for (const auto& p : party->players)
    if (p && IsCivilizationSet(*p)) Remove(civilizations, p->civilization);
  for (const auto& p : party->players) {
    if (!p) continue;
    if (!IsCivilizationSet(*p) && !civilizations.empty()) {
      p->civilization = civilizations.front();
      civilizations.erase(civilizations.begin());
    }
    if (!network && p->civilization) p->name = p->civilization->leader;
  }

  if (party->mode != PartyModeEnum::Standalone) {
    for (const auto& p : party->players) {
      if (!p) continue;
      if (!colors.empty()) {
        p->color = colors.front();
        colors.erase(colors.begin());
      }
      Remove(civilizations, p->civilization);
    }
  } else if (party->userPlayer) {
    Remove(colors, party->userPlayer->color);
    Remove(civilizations, party->userPlayer->civilization);
  }

  for (int i = 0; i < party->numAI && !civilizations.empty() && !colors.empty(); ++i) {
    auto ai = std::make_shared<Player>();
    ai->control = PlayerControlEnum::AI;
    ai->civilization = civilizations.front();
    ai->color = colors.front();
    ai->id = -(i + 1);
    ai->name = ai->civilization->leader;
    ai->deviceId = Codec::NewGuid();
    civilizations.erase(civilizations.begin());
    colors.erase(colors.begin());
    party->players.push_back(ai);
  }

  if (!startingPoints.empty()) Kelvarin::Utils::Utils::Shift(startingPoints, random);

  const StartEra era = StartEraOf(party->startEra);
  const DiplomacyType* relation = rules->GetDiplomacyType(
      param.useFogOfWar ? DiplomacyTypeEnum::Unknown
                        : (party->alwaysAtWar ? DiplomacyTypeEnum::War : DiplomacyTypeEnum::None));
  const std::vector<std::shared_ptr<Player>> players = party->players;
  for (std::size_t index = 0; index < players.size(); ++index) {
    const std::shared_ptr<Player>& player = players[index];
    if (!player) continue;
    if (player->civilization)
      player->abilities.insert(player->abilities.end(), player->civilization->abilities.begin(),
                               player->civilization->abilities.end());
    RemoveDuplicateAbilities(*player);
    player->visibility.assign(grid->cells.size(), !param.useFogOfWar);
    player->InitUnitSymbols();
    player->gold = party->startGold;
    player->cityId = player->unitId = static_cast<int>(index) * kIdsPerPlayer;
    UnitTypeEnum firstArmyUnit = UnitTypeEnum::Scout;

    const CivilizationAbility* moreGold = FindAbility(*player, CivilizationAbilityEnum::CustomStartWithMoreGold);
    if (party->hackTechnologies) {
      EarnAllTechnologies(*player);
      if (moreGold) player->gold += 5000 + 50 * moreGold->gold;
    } else {
      AddStartTechnologies(*player, *rules, party->startEra, era, random);
      player->gold += era.goldAdded;
      if (moreGold) player->gold += moreGold->gold * era.goldMultiplier;
      firstArmyUnit = era.firstArmyUnit;
      if (const CivilizationAbility* moreTech =
              FindAbility(*player, CivilizationAbilityEnum::CustomStartWithMoreTech))
        for (int k = 0; k < moreTech->value; ++k) {
          const TechnologyType* t = Draw(player->GetTechnologiesToResearch(), random);
          if (!t) break;
          player->AddTechnology(*t);
        }
    }

    HexCell* start = nullptr;
    for (int draws = 0;;) {
      if (!startingPoints.empty()) {
        start = startingPoints.front();
        startingPoints.erase(startingPoints.begin());
      } else if (draws >= kStartCellDraws) {
        // Not the last cell drawn: that one did not fit.
        start = FallbackStartCell(*grid, seeded);
        break;
      } else {
        const int column = seeded.NextIntRange(1, grid->cellCountX - 1);
        const int row = seeded.NextIntRange(4, grid->cellCountZ - 4);
        start = grid->GetCell(column, row);
        ++draws;
      }
      if (start && FitsStart(*start)) break;
      co_await Engine::EndOfFrame();
    }

    if (!start) {
      GetEngine().GetLog().Error("InitPlayers: no cell where a city can stand is left for the first units of " +
                                 player->name);
    } else {
      if (const UnitType* settler = rules->GetUnitType(UnitTypeEnum::Settler))
        PlaceUnit(*settler, start->xPos, start->zPos, *player, std::nullopt, false);
      HexCell* armyCell = start;
      const std::vector<HexCell*> around = grid->GetCellsInRadius(start, 1);
      for (std::size_t k = 1; k < around.size(); ++k)
        if (around[k] && FitsStart(*around[k])) {
          armyCell = around[k];
          break;
        }
      if (const UnitType* army = rules->GetUnitType(firstArmyUnit))
        PlaceUnit(*army, armyCell->xPos, armyCell->zPos, *player, std::nullopt, false);
    }

    for (const auto& other : players)
      if (other && other != player && !player->GetDiplomacy(*other)) Link(player, other, relation);
    co_await Engine::EndOfFrame();
  }

  // The leader shown on the end-of-turn button comes with the interface.
  if (!party->playerTurn) party->playerTurn = party->userPlayer;
  if (!param.useFogOfWar)
    for (const auto& p : party->players)
      if (p && p != party->userPlayer) AddPlayerToList(*p);
  if (network)
    for (const auto& p : party->players)
      if (p && p->control == PlayerControlEnum::Human) AddPlayerToChat(*p);
  if (!party->noBarbarians) co_await InitBarbarians();
}

Engine::Routine HexWorld::InitBarbarians() {
  const GameData* rules = GameData::instance.get();
  HexGrid* grid = HexGrid::Instance();
  std::shared_ptr<Party> party = Global::party;
  if (!rules || !grid || !party) co_return;
  Engine::RandomGenerator& random = GetEngine().Random();

  auto barbarian = std::make_shared<Player>();
  barbarian->control = PlayerControlEnum::Barbarian;
  barbarian->color = Color{1, 0, 0, 1};
  barbarian->id = Player::kBarbarianId;
  barbarian->cityId = barbarian->unitId = kBarbarianFirstId;
  barbarian->deviceId = Codec::NewGuid();
  barbarian->visibility.assign(grid->cells.size(), !party->worldParam.useFogOfWar);
  barbarian->InitUnitSymbols();
  barbarian->civilization = rules->GetCivilization(CivilizationEnum::None);

  const std::vector<std::shared_ptr<Player>> players = party->players;
  const UnitType* guard = rules->GetUnitType(UnitTypeEnum::Barbarian);
  const int villages = kVillagesPerPlayer * static_cast<int>(players.size());
  for (int v = 0; v < villages; ++v) {
    for (int tries = 0; tries < kVillageTries;) {
      const int column = random.RangeInt(0, grid->cellCountX);
      const int row = random.RangeInt(3, grid->cellCountZ - 3);
      HexCell* cell = grid->GetCell(column, row);
      bool placed = false;
      if (cell && FitsVillage(*cell)) {
        int nearest = 100;
        for (const auto& p : players) {
          const Unit* first = p && !p->units.empty() ? p->units.front().Get() : nullptr;
          if (const HexCell* at = first ? first->Location() : nullptr)
            nearest = std::min(nearest, grid->Distance(cell->coordinates, at->coordinates));
        }
        if (nearest >= kVillageMinDistance &&
            PlaceCity(*barbarian, 1, "Village", column, row, std::nullopt, nullptr, nullptr,
                      CityManageEnum::Balanced, true)) {
          placed = true;
          if (guard)
            if (Unit* u = PlaceUnit(*guard, column, row, *barbarian, std::nullopt, false))
              u->currentAction = UnitActionEnum::Explore;
        }
      }
      co_await Engine::EndOfFrame();
      ++tries;
      if (placed) break;
    }
  }

  const DiplomacyType* war = rules->GetDiplomacyType(DiplomacyTypeEnum::War);
  for (const auto& p : players)
    if (p) Link(p, barbarian, war);
  party->players.push_back(barbarian);
}

}  // namespace Kelvarin::Game
