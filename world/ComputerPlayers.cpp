/*
 * Plays a computer player's turn by simple rules that keep no state of their own: each call reads
 * the player, its units and cities afresh. The war step marks units with an attack order and a
 * target cell and leaves the fighting to other code. The end-of-turn step picks research if none
 * is running, then hands each city with nothing to build to the construction choice, which tries a
 * settler, a defender and a building in that order.
 */
#include "world/ComputerPlayers.h"

#include <algorithm>
#include <utility>

#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/services/Global.h"
#include "model/units/UnitLinks.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"

namespace Kelvarin::Game::ComputerPlayers {

namespace {

// Enough settlers to spread over a small island, not so many that the empire stalls.
constexpr int kCitiesWanted = 6;
// Used twice: as the garrison below which cities build defenders, and as the part of the army an
// attack must exceed.
constexpr int kDefendersPerCity = 2;
constexpr int kFirstAttackTurn = 30;

// Empty handles and units without a type are skipped, so the predicate can take a reference.
int CountUnits(const Player& player, bool (*which)(const UnitType&)) {
  return static_cast<int>(std::count_if(player.units.begin(), player.units.end(),
                                        [&](const auto& h) { return h && h->type && which(*h->type); }));
}

bool IsSettler(const UnitType& t) { return t.type == UnitTypeEnum::Settler; }
bool IsMilitaryLand(const UnitType& t) {
  return t.category != UnitCategoryEnum::Civilian && t.dimension == UnitDimensionEnum::Land &&
         (t.combatType == UnitCombatTypeEnum::Melee || t.combatType == UnitCombatTypeEnum::Ranged);
}

// Units that reach a neighbouring cell come first: the shipped rules give melee units
// no attack range, and a unit's attack needs its target within that range.
std::pair<bool, int> Rank(const UnitType& t) { return {t.attackRange > 0, t.power}; }

}  // namespace

// An attack on the nearest enemy city in sight, by the defenders the empire can spare:
// the simplest war that keeps the game moving.
Engine::Routine CheckTactics(Player& player) {
  // Without a party or grid, before turn 30 or with no city left, the step plans nothing and only
  // waits its frame.
  const Party* party = Global::party.get();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (party && grid && party->turnNumber >= kFirstAttackTurn && !player.cities.empty()) {
    std::vector<Unit*> idle;
    int military = 0;
    bool attacking = false;
    for (const auto& h : player.units) {
      Unit* u = h.Get();
      // Carried units count neither towards the army's strength nor as available for orders.
      if (!u || !u->type || !IsMilitaryLand(*u->type) || u->transportedInUnit) continue;
      ++military;
      // One unit still on an attack order blocks a new wave, so waves don't overlap.
      if (u->currentAction == UnitActionEnum::Attack) attacking = true;
      else if (u->attackRange > 0 &&
               (u->currentAction == UnitActionEnum::None || u->currentAction == UnitActionEnum::Defend))
        idle.push_back(u);
    }
    const Hex::HexCell* home = player.cities.front() ? player.cities.front()->location.Get() : nullptr;
    // Strictly more than the garrison is required: with 3 cities, 2 * 3 + 1 = 7 land units.
    // Distances are measured from the first city in the list, which must have a cell.
    if (!attacking && home && military >= kDefendersPerCity * static_cast<int>(player.cities.size()) + 1) {
      const City* target = nullptr;
      int best = 0;
      for (const auto& other : party->players) {
        if (!other || other.get() == &player || RelationOf(player, other.get()) != DiplomacyTypeEnum::War) continue;
        for (const auto& h : other->cities) {
          const City* c = h.Get();
          const Hex::HexCell* at = c ? c->location.Get() : nullptr;
          // A cell index beyond the player's visibility list counts as unseen, which also keeps
          // the lookup in bounds.
          if (!at || static_cast<std::size_t>(at->index) >= player.visibility.size() ||
              !player.visibility[static_cast<std::size_t>(at->index)])
            continue;
          const int d = grid->Distance(home->coordinates, at->coordinates);
          // On equal distance the city found first stays.
          if (!target || d < best) {
            target = c;
            best = d;
          }
        }
      }
      // Half of the idle units go; the others stay home.
      if (target)
        for (std::size_t i = 0; i < idle.size() / 2 + 1 && i < idle.size(); ++i) {
          // Five idle units send 3 (5 / 2 + 1) and a single one goes alone; the second bound
          // matters for an empty list, where the count would still be 1.
          idle[i]->currentAction = UnitActionEnum::Attack;
          idle[i]->targetCell = target->location;
        }
    }
  }
  // Planning is finished before this suspension, so no raw unit or city pointer is used after it.
  co_await Engine::NextFrame();
}

void DoEndOfTurn(Player& player) {
  if (!player.currentResearch) {
    const std::vector<const TechnologyType*> open = player.GetTechnologiesToResearch();
    const auto cheapest = std::min_element(open.begin(), open.end(), [](const auto* a, const auto* b) {
      return a->cost < b->cost;
    });
    // The list may be empty, and then no research starts; among equal costs the first listed wins.
    if (cheapest != open.end()) player.StartResearch(**cheapest);
  }
  // Iterates over a copy, so a change to the player's city list during the loop cannot invalidate
  // it.
  const std::vector<Engine::Handle<City>> cities = player.cities;
  for (const auto& h : cities)
    if (City* city = h.Get(); city && city->constructionType == ConstructTypeEnum::Nothing)
      ChooseBestConstruction(*city, false);
}

// Starts at most one construction, and none if nothing qualifies or the city has no owner. With
// onlyBuildings the unit choices are skipped.
void ChooseBestConstruction(City& city, bool onlyBuildings) {
  Player* owner = city.player;
  if (!owner) return;
  if (!onlyBuildings) {
    const int cities = static_cast<int>(owner->cities.size());
    const UnitType* settler = nullptr;
    const UnitType* defender = nullptr;
    for (const UnitType* t : city.GetAvailableUnits()) {
      if (!t || !city.CanConstructUnit(*t)) continue;
      // The last settler type listed is kept, but the best-ranked defender: range 1 with power 10
      // beats range 0 with power 50.
      if (IsSettler(*t)) settler = t;
      else if (IsMilitaryLand(*t) && (!defender || Rank(*t) > Rank(*defender))) defender = t;
    }
    // An existing settler must be used up before another is started.
    if (settler && city.size >= 2 && cities < kCitiesWanted && CountUnits(*owner, IsSettler) == 0) {
      city.StartConstruction(*settler);
      return;
    }
    // An owner with 3 cities wants 6 land units; max keeps the target at 2 when the city list is
    // empty.
    if (defender && CountUnits(*owner, IsMilitaryLand) < kDefendersPerCity * std::max(1, cities)) {
      city.StartConstruction(*defender);
      return;
    }
  }
  for (const BuildingType* b : city.GetAvailableBuildings())
    if (b && city.CanConstructBuilding(*b)) {
      city.StartConstruction(*b);
      return;
    }
}

}  // namespace Kelvarin::Game::ComputerPlayers
