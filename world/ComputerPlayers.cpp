#include "world/ComputerPlayers.h"

#include <algorithm>

#include "model/cities/City.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"

namespace Kelvarin::Game::ComputerPlayers {

namespace {

// Enough settlers to spread over a small island, not so many that the empire stalls.
constexpr int kCitiesWanted = 6;
constexpr int kDefendersPerCity = 2;

int CountUnits(const Player& player, bool (*which)(const UnitType&)) {
  return static_cast<int>(std::count_if(player.units.begin(), player.units.end(),
                                        [&](const auto& h) { return h && h->type && which(*h->type); }));
}

bool IsSettler(const UnitType& t) { return t.type == UnitTypeEnum::Settler; }
bool IsMilitaryLand(const UnitType& t) {
  return t.category != UnitCategoryEnum::Civilian && t.dimension == UnitDimensionEnum::Land &&
         (t.combatType == UnitCombatTypeEnum::Melee || t.combatType == UnitCombatTypeEnum::Ranged);
}

}  // namespace

Engine::Routine CheckTactics(Player&) { co_await Engine::NextFrame(); }

void DoEndOfTurn(Player& player) {
  if (!player.currentResearch) {
    const std::vector<const TechnologyType*> open = player.GetTechnologiesToResearch();
    const auto cheapest = std::min_element(open.begin(), open.end(), [](const auto* a, const auto* b) {
      return a->cost < b->cost;
    });
    if (cheapest != open.end()) player.StartResearch(**cheapest);
  }
  const std::vector<Engine::Handle<City>> cities = player.cities;
  for (const auto& h : cities)
    if (City* city = h.Get(); city && city->constructionType == ConstructTypeEnum::Nothing)
      ChooseBestConstruction(*city, false);
}

void ChooseBestConstruction(City& city, bool onlyBuildings) {
  Player* owner = city.player;
  if (!owner) return;
  if (!onlyBuildings) {
    const int cities = static_cast<int>(owner->cities.size());
    const UnitType* settler = nullptr;
    const UnitType* defender = nullptr;
    for (const UnitType* t : city.GetAvailableUnits()) {
      if (!t || !city.CanConstructUnit(*t)) continue;
      if (IsSettler(*t)) settler = t;
      else if (IsMilitaryLand(*t) && (!defender || t->power > defender->power)) defender = t;
    }
    if (settler && city.size >= 2 && cities < kCitiesWanted && CountUnits(*owner, IsSettler) == 0) {
      city.StartConstruction(*settler);
      return;
    }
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
