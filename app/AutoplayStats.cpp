/*
 * Turns the state of a party into one JSON line per call, joining plain totals for each player
 * with events found by comparing what stands now with a snapshot kept from the call before. Begin
 * has to come first: it takes the opening snapshot by running Turn and dropping the line, so wars
 * and pacts that already stand are not listed as new. Between two calls UnitCreated queues units,
 * and the next Turn writes the queue and empties it. Since Turn consumes the queue and replaces
 * the snapshot, it is meant to run once per game turn.
 */
#include "app/AutoplayStats.h"

#include <algorithm>

#include "app/AutoplayCommand.h"
#include "codec/Json.h"
#include "model/cities/City.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/units/Unit.h"
#include "world/WorldScene.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::App {

using Game::UnitCategoryEnum;
using Game::UnitDimensionEnum;

// The category is tested before the dimension, so a Siege unit that sails is "siege" and a Missile
// that flies is "missile". What the switch leaves over is split by dimension, and what is neither
// naval, air nor space by combat type, where anything but Ranged counts as melee.
std::string UnitReportCategory(const Game::UnitType& type) {
  switch (type.category) {
    case UnitCategoryEnum::Civilian:
      return "civilian";
    case UnitCategoryEnum::Mounted:
    case UnitCategoryEnum::Armor:
      return "mounted";
    case UnitCategoryEnum::Siege:
      return "siege";
    case UnitCategoryEnum::Bomb:
    case UnitCategoryEnum::Missile:
      return "missile";
    default:
      break;
  }
  if (type.dimension == UnitDimensionEnum::Naval) return "naval";
  if (type.dimension == UnitDimensionEnum::Air || type.dimension == UnitDimensionEnum::Space) return "air";
  return type.combatType == Game::UnitCombatTypeEnum::Ranged ? "landRanged" : "landMelee";
}

// Works on era numbers first and turns them into names once every technology has been seen,
// because "earlier" is decided by comparing numbers.
AutoplayStats::AutoplayStats(const Game::GameData& rules) {
  // A unit type two technologies bring belongs to the earlier era.
  std::map<int, Game::EraEnum> eras;
  for (const Game::TechnologyType& tech : rules.technologies)
    for (Game::UnitTypeEnum unit : tech.units) {
      auto [it, added] = eras.emplace(ToInt(unit), tech.era);
      // emplace leaves an existing entry alone and hands it back with added false. With eras
      // numbered 3 and then 1 for the same unit, 3 is stored, the second emplace fails and 1
      // replaces it; in the other order 1 simply stays. The order of the technologies therefore
      // does not matter.
      if (!added && ToInt(tech.era) < ToInt(it->second)) it->second = tech.era;
    }
  for (const auto& [unit, era] : eras) unitEra_[unit] = std::string(EnumName(era));
}

namespace {

bool IsPlaying(const Game::Player& p) { return p.control != Game::PlayerControlEnum::Barbarian; }

// Puts the smaller id first, so a relation met from either side gives the same key: (5, 2) and (2,
// 5) both become (2, 5) and fill one place in a set.
std::pair<int, int> Pair(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

}  // namespace

// begun_ is set only after the call, since Turn holds back wars, alliances and friendships while
// it is false. Units queued before this point are cleared too and appear in no line.
void AutoplayStats::Begin(const Game::Party& party) {
  Turn(party, 0);
  begun_ = true;
}

// Copies names and eras at once instead of keeping the unit: it may be gone when the line is
// written, and the owner's era and obsolete list may have moved on by then. A unit without a type
// or an owner is not counted.
void AutoplayStats::UnitCreated(const Game::Unit& unit) {
  if (!unit.type || !unit.player) return;
  auto era = unitEra_.find(ToInt(unit.type->type));
  const auto& obsolete = unit.player->obsoleteUnits;
  // No technology brings the barbarians' own unit: it belongs to the first era.
  created_.push_back({unit.player->id, unit.type->name, UnitReportCategory(*unit.type),
                      era != unitEra_.end() ? era->second : std::string(EnumName(Game::EraEnum::Ancient)),
                      std::string(EnumName(unit.player->era)),
                      std::find(obsolete.begin(), obsolete.end(), unit.type) != obsolete.end()});
}

// Gathers totals and current relations player by player, then writes the queued units, then
// compares with the snapshot, and replaces the snapshot last.
std::string AutoplayStats::Turn(const Game::Party& party, int turn) {
  // Built apart and added last: a value's reference into its parent does not survive
  // the parent's next Add.
  Codec::JsonValue players = Codec::JsonValue::MakeArray();
  Codec::JsonValue built = Codec::JsonValue::MakeArray();
  Codec::JsonValue wars = Codec::JsonValue::MakeArray();
  Codec::JsonValue taken = Codec::JsonValue::MakeArray();
  Codec::JsonValue razed = Codec::JsonValue::MakeArray();
  Codec::JsonValue alliances = Codec::JsonValue::MakeArray();
  Codec::JsonValue friendships = Codec::JsonValue::MakeArray();

  std::map<int, int> owners;
  std::set<std::pair<int, int>> atWar, allied, friends;
  // Keyed by address, so a route that several cities hold is counted once.
  std::set<const Game::TradeRoute*> routes;
  for (const auto& p : party.players) {
    if (!p) continue;
    Codec::JsonValue f = Codec::JsonValue::MakeObject();
    f.Add("id", p->id);
    f.Add("name", IsPlaying(*p) ? p->name : std::string("Barbarians"));
    f.Add("barbarian", !IsPlaying(*p));
    // Sums over the player's cities. For unitUpkeep, a city of size 3 with 10 homed units adds 10
    // - (3 + 5) = 2, and one with 8 or fewer adds nothing.
    int cities = 0, citySizes = 0, happy = 0, unhappyCities = 0, maintenance = 0, unitUpkeep = 0, buildings = 0;
    int production = 0, food = 0;
    int cheeredCities = 0, unhappyCheered = 0;  // cities with a building that brings happiness
    for (const auto& c : p->cities) {
      if (!c) continue;
      ++cities;
      citySizes += c->size;
      happy += c->happy;
      unhappyCities += c->happy < 0 ? 1 : 0;
      const bool cheered = std::any_of(c->buildings.begin(), c->buildings.end(),
                                       [](const Game::BuildingType* b) { return b && b->happy > 0; });
      if (cheered) {
        ++cheeredCities;
        unhappyCheered += c->happy < 0 ? 1 : 0;
      }
      maintenance += c->goldMaintenance;
      production += c->production;
      food += c->food;
      buildings += static_cast<int>(c->buildings.size());
      // The same count the city's income subtracts: homed units beyond size + 5.
      unitUpkeep += std::max(static_cast<int>(c->units.size()) - (c->size + 5), 0);
      // The cell's index identifies the city, which is what lets a change of owner be told from a
      // loss.
      if (const Hex::HexCell* cell = c->location.Get()) owners[cell->index] = p->id;
    }
    int units = 0, idleWorkboats = 0;
    for (const auto& h : p->units) {
      const Game::Unit* u = h.Get();
      if (!u) continue;
      ++units;
      const bool idle = u->currentAction == Game::UnitActionEnum::None || u->currentAction == Game::UnitActionEnum::Nothing;
      if (u->type && u->type->type == Game::UnitTypeEnum::Workboat && idle) ++idleWorkboats;
    }
    // Barbarians are left out on both sides, so this counts only relations between players of the
    // game that have passed Unknown.
    int met = 0;
    for (const auto& d : p->diplomacies) {
      if (!d) continue;
      // The two ends are weak references; a relation whose player no longer exists is skipped.
      auto a = d->player1.lock();
      auto b = d->player2.lock();
      if (!a || !b || !IsPlaying(*a) || !IsPlaying(*b)) continue;
      met += d->Type() != Game::DiplomacyTypeEnum::Unknown ? 1 : 0;
      if (d->Type() == Game::DiplomacyTypeEnum::Ally) allied.insert(Pair(a->id, b->id));
      if (d->Type() == Game::DiplomacyTypeEnum::Friend) friends.insert(Pair(a->id, b->id));
    }
    for (const auto& c : p->cities)
      if (c)
        for (const auto& r : c->tradeRoutes) routes.insert(r.get());
    f.Add("cities", cities);
    f.Add("citySizes", citySizes);
    f.Add("happy", happy);
    f.Add("unhappyCities", unhappyCities);
    f.Add("happyBuildingCities", cheeredCities);
    f.Add("unhappyHappyBuildingCities", unhappyCheered);
    f.Add("production", production);
    f.Add("food", food);  // surplus after the citizens have eaten
    f.Add("buildings", buildings);
    f.Add("maintenance", maintenance);
    f.Add("unitUpkeep", unitUpkeep);
    f.Add("units", units);
    f.Add("idleWorkboats", idleWorkboats);  // none or nothing to do
    f.Add("met", met);                      // players of the game it knows
    f.Add("gold", p->gold);
    f.Add("goldPerTurn", p->goldPerTurn);
    f.Add("research", p->searchPerTurn);
    f.Add("technologies", static_cast<int>(p->technologies.size()));
    f.Add("era", std::string(EnumName(p->era)));
    f.Add("score", Game::AutoplayGame::Score(*p));
    for (const auto& d : p->diplomacies) {
      if (!d || d->Type() != Game::DiplomacyTypeEnum::War) continue;
      auto a = d->player1.lock();
      auto b = d->player2.lock();
      if (a && b && IsPlaying(*a) && IsPlaying(*b)) atWar.insert(Pair(a->id, b->id));
    }
    players.Append(std::move(f));
  }
  for (const Created& c : created_) {
    Codec::JsonValue b = Codec::JsonValue::MakeObject();
    b.Add("player", c.player);
    b.Add("type", c.type);
    b.Add("category", c.category);
    b.Add("era", c.era);
    b.Add("builderEra", c.builderEra);
    b.Add("obsolete", c.obsolete);
    built.Append(std::move(b));
  }
  // Emptied after every line, so a unit is listed in exactly one turn.
  created_.clear();
  // Only the state at the end of a turn is compared. A war that starts and ends within one turn is
  // not seen, while one that starts again after a turn of peace is listed again.
  for (const auto& war : atWar) {
    if (!begun_ || atWar_.contains(war)) continue;
    Codec::JsonValue w = Codec::JsonValue::MakeArray();
    w.Append(war.first);
    w.Append(war.second);
    wars.Append(std::move(w));
  }
  // The same rule for both kinds of pact. Each kind has its own snapshot, so a pair that goes from
  // Friend to Ally is listed under alliances, and under friendships if it later goes back.
  auto formed = [this](const std::set<std::pair<int, int>>& now, const std::set<std::pair<int, int>>& before,
                        Codec::JsonValue& out) {
    for (const auto& pair : now) {
      if (!begun_ || before.contains(pair)) continue;
      Codec::JsonValue w = Codec::JsonValue::MakeArray();
      w.Append(pair.first);
      w.Append(pair.second);
      out.Append(std::move(w));
    }
  };
  formed(allied, allied_, alliances);
  formed(friends, friends_, friendships);
  // Walks the former cities, so a newly founded one causes no entry. If player 1 held cell 40, its
  // absence now gives a razed entry for owner 1, and player 3 there gives a taken entry from 1 to
  // 3. During Begin the map is still empty, so begun_ need not be asked.
  for (const auto& [cell, owner] : cityOwner_) {
    auto now = owners.find(cell);
    if (now == owners.end()) {
      Codec::JsonValue r = Codec::JsonValue::MakeObject();
      r.Add("cell", cell);
      r.Add("owner", owner);
      razed.Append(std::move(r));
    } else if (now->second != owner) {
      Codec::JsonValue t = Codec::JsonValue::MakeObject();
      t.Add("cell", cell);
      t.Add("from", owner);
      t.Add("to", now->second);
      taken.Append(std::move(t));
    }
  }
  // Must follow all the comparisons above, which still read the old snapshot; the moved locals are
  // not used again.
  cityOwner_ = std::move(owners);
  atWar_ = std::move(atWar);
  allied_ = std::move(allied);
  friends_ = std::move(friends);
  Codec::JsonValue line = Codec::JsonValue::MakeObject();
  line.Add("turn", turn);
  line.Add("players", std::move(players));
  line.Add("built", std::move(built));
  line.Add("wars", std::move(wars));
  line.Add("taken", std::move(taken));
  line.Add("razed", std::move(razed));
  line.Add("alliances", std::move(alliances));    // pairs that became allies this turn
  line.Add("friendships", std::move(friendships));
  line.Add("tradeRoutes", static_cast<int>(routes.size()));  // standing at the end of the turn
  return Codec::WriteJson(line);
}

}  // namespace Kelvarin::App
