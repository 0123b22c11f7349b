/*
 * Decides what a city builds, in ordinary turns, for a war plan's request and under attack. The
 * decision ends up in the city's constructionType, unitInConstruction and buildingInConstruction,
 * either through StartConstruction or written directly for defenders. The ordinary choice is a
 * chain of needs in which the first one that starts something ends the search, so the order of its
 * steps is their priority. The emergency path may instead spend the owner's gold on a unit and
 * then put the interrupted construction back.
 */
#include "ai/Construction.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ai/ScoredList.h"
#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/cities/CellYields.h"
#include "model/cities/Spy.h"
#include "model/hex/HexCell.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"
#include "model/cities/CitySlots.h"

namespace Kelvarin::AI {

using namespace Game;
using Hex::HexBiomeEnum;
using Hex::HexCell;

namespace {

// Gold asked per point of construction cost when a unit is bought outright.
constexpr int kConstructCostRatio = 4;
// Defenders taking longer than this are not worth waiting for under attack.
constexpr int kQuickTurns = 3;

int Draw(int a, int b) {
  Engine::Engine* engine = Engine::Engine::Current();
  return engine ? engine->Random().RangeInt(a, b) : a;
}

// An empty list gives null and uses up no draw. For three entries the draw is over 0 to 3 and is
// clamped to 0 to 2, so the index is valid even if the upper bound comes back.
template <class T>
const T* Pick(const std::vector<const T*>& list) {
  if (list.empty()) return nullptr;
  const int i = std::clamp(Draw(0, static_cast<int>(list.size())), 0, static_cast<int>(list.size()) - 1);
  return list[static_cast<std::size_t>(i)];
}

const UnitType* CatalogueUnit(UnitTypeEnum type) {
  const GameData* data = GameData::instance.get();
  return data ? data->GetUnitType(type) : nullptr;
}

bool OwnerHas(const Player* owner, UnitTypeEnum type) {
  return owner && std::any_of(owner->availableUnits.begin(), owner->availableUnits.end(),
                              [&](const UnitType* t) { return t && t->type == type; });
}

// Writes the three fields itself instead of calling StartConstruction. The building is cleared so
// that the city never points at a unit and a building together; the type is kept by address and
// must outlive the construction.
void SetUnitDirectly(City& city, const UnitType& type) {
  city.constructionType = ConstructTypeEnum::Unit;
  city.unitInConstruction = &type;
  city.buildingInConstruction = nullptr;
}

// Allowed buildings on offer whose yield of one kind is not zero, cheapest first.
template <class Pred>
std::vector<const BuildingType*> AllowedBuildings(const City& city, Pred&& wanted) {
  std::vector<const BuildingType*> out;
  for (const BuildingType* b : city.GetAvailableBuildings())
    if (b && city.CanConstructBuilding(*b) && wanted(*b)) out.push_back(b);
  std::stable_sort(out.begin(), out.end(), [](const BuildingType* a, const BuildingType* b) {
    return a->constructionCost < b->constructionCost;
  });
  return out;
}

// Relies on the order AllowedBuildings gives, cheapest first. False means that nothing was
// started, and the caller goes on to the next need.
bool StartCheapest(City& city, const std::vector<const BuildingType*>& list) {
  if (list.empty()) return false;
  city.StartConstruction(*list.front());
  return true;
}

// Compares catalogue addresses, not type values. Without an owner nothing is obsolete.
bool IsObsolete(const Player* owner, const UnitType* t) {
  return owner && std::find(owner->obsoleteUnits.begin(), owner->obsoleteUnits.end(), t) != owner->obsoleteUnits.end();
}

std::vector<const UnitType*> BuildableUnits(const City& city) {
  std::vector<const UnitType*> out;
  const Player* owner = city.player;
  for (const UnitType* t : city.GetAvailableUnits()) {
    if (!t || t->category == UnitCategoryEnum::Civilian || !city.CanConstructUnit(*t)) continue;
    if (IsObsolete(owner, t)) continue;
    out.push_back(t);
  }
  return out;
}

bool IsWater(HexBiomeEnum b) {
  return b == HexBiomeEnum::Ocean || b == HexBiomeEnum::DeepOcean || b == HexBiomeEnum::Lake;
}

struct WorkerNeeds {
  bool workerWanted = false;
  bool workboatWanted = false;
  bool workerPresent = false;
};

// A land cell asks for a worker when it has no city, no improvement and at least one improvement
// on offer. Water cells count only for a city at distanceToWater 1, and they ask for a workboat
// instead.
WorkerNeeds LookAtTerritory(const City& city) {
  WorkerNeeds n;
  const Player* owner = city.player;
  if (!owner) return n;
  for (const auto& h : city.territory) {
    const HexCell* cell = h.Get();
    if (!cell) continue;
    if (!n.workerWanted && !cell->city && !cell->improvementType) {
      if (!IsWater(cell->biome)) {
        n.workerWanted = !Hex::GetAvailableImprovements(*cell, *owner).empty();
      } else if (city.distanceToWater == 1 && !Hex::GetAvailableImprovements(*cell, *owner).empty()) {
        n.workboatWanted = true;
      }
    }
    // The presence check also covers cells that need no work, since a worker standing anywhere in
    // the territory is enough to hold back a new one.
    for (const auto& uh : cell->units) {
      const auto* u = dynamic_cast<const Unit*>(uh.Get());
      if (!u || u->player != owner || !u->type) continue;
      if (u->type->type == UnitTypeEnum::Worker || u->type->type == UnitTypeEnum::ModernWorker) n.workerPresent = true;
    }
    if (n.workerWanted && n.workerPresent) break;
  }
  return n;
}

struct DefenceCandidate {
  const UnitType* type;
  int turns;
  int price;
  int defense;
};

// An outdated defender is taken only when the owner has nothing current to defend with.
void DropObsoleteWhileCurrentRemain(const Player* owner, std::vector<DefenceCandidate>& list) {
  // With one current and two obsolete types only the current one stays; with obsolete types alone
  // the list is left as it is, so a city can still defend itself.
  const bool anyCurrent =
      std::any_of(list.begin(), list.end(), [&](const DefenceCandidate& c) { return !IsObsolete(owner, c.type); });
  if (anyCurrent)
    std::erase_if(list, [&](const DefenceCandidate& c) { return IsObsolete(owner, c.type); });
}

}  // namespace

// Looks only at units standing on the city's own cell; civilians and bombs do not count as
// defenders. A city without a cell is reported as undefended.
bool IsWithoutDefender(const City& city) {
  const HexCell* cell = city.location.Get();
  if (!cell) return true;
  for (const auto& h : cell->units) {
    const auto* u = dynamic_cast<const Unit*>(h.Get());
    if (!u || !u->type) continue;
    if (u->type->category != UnitCategoryEnum::Civilian && u->type->category != UnitCategoryEnum::Bomb) return false;
  }
  return true;
}

// In danger without a defender, a unit is set at once and the rest is skipped. Otherwise the steps
// run through food, culture, gold, production, workers, supported units, spies, and then whatever
// can be built. If the danger step finds no unit on offer, the ordinary steps still run.
void ChooseBestConstruction(City& city, bool isInDanger) {
  Player* owner = city.player;

  if (isInDanger && IsWithoutDefender(city)) {
    std::vector<DefenceCandidate> list;
    for (const UnitType* t : city.GetAvailableUnits())
      if (t && t->category != UnitCategoryEnum::Civilian)
        list.push_back({t, city.GetRequiredTimeToConstruct(*t), 0, t->defense});
    DropObsoleteWhileCurrentRemain(owner, list);
    if (list.size() == 1) {
      SetUnitDirectly(city, *list.front().type);
      return;
    }
    if (list.size() > 1) {
      // Strongest defense first; among equals the slower one comes first, so a walk forward
      // through them ends on the quicker.
      std::stable_sort(list.begin(), list.end(), [](const DefenceCandidate& a, const DefenceCandidate& b) {
        return a.defense != b.defense ? a.defense > b.defense : a.turns > b.turns;
      });
      const UnitType* chosen = list.front().type;
      // The front is taken whatever its turns; the walk then goes on while entries need three
      // turns or fewer and keeps the last. With defense/turns of 9/6, 7/3, 5/2 and 4/8, the result
      // is 5/2.
      for (std::size_t i = 1; i < list.size() && list[i].turns <= kQuickTurns; ++i) chosen = list[i].type;
      SetUnitDirectly(city, *chosen);
      return;
    }
  }

  // The last step tests this field to learn whether anything was started, so it has to be cleared
  // before the chain begins.
  city.constructionType = ConstructTypeEnum::Nothing;

  if (city.food < 1) {
    // Changing how the city is managed is tried before building: food is read again after the
    // switch, and a building is sought only if it is still below 1. If the switch is enough, the
    // city keeps this setting and the later steps go on.
    city.SetManage(CityManageEnum::Expansion);
    if (city.food < 1) {
      city.SetManage(CityManageEnum::Balanced);
      if (StartCheapest(city, AllowedBuildings(city, [](const BuildingType& b) { return b.food != 0; }))) return;
    }
  }
  if (city.culture == 0 &&
      StartCheapest(city, AllowedBuildings(city, [](const BuildingType& b) { return b.culture != 0; })))
    return;
  if (city.gold < 0) {
    city.SetManage(CityManageEnum::Gold);
    // The way out is stricter than the way in: a city at -2 that rises to 0 still goes back to
    // Balanced and looks for a gold building.
    if (city.gold < 1) {
      city.SetManage(CityManageEnum::Balanced);
      if (StartCheapest(city, AllowedBuildings(city, [](const BuildingType& b) { return b.gold != 0; }))) return;
    }
  }
  // Whole-number division: a city of size 8 needs a production of 2, while one of size 3 needs 0
  // and does not qualify even with no production.
  if (city.production < city.size / 4 &&
      StartCheapest(city, AllowedBuildings(city, [](const BuildingType& b) { return b.production != 0; })))
    return;

  const WorkerNeeds needs = LookAtTerritory(city);
  if (needs.workerWanted && !needs.workerPresent) {
    if (const UnitType* worker = CatalogueUnit(UnitTypeEnum::Worker)) {
      city.StartConstruction(*worker);
      return;
    }
  }

  const std::vector<const BuildingType*> buildings = AllowedBuildings(city, [](const BuildingType& b) {
    return b.type != BuildingTypeEnum::Wealth && b.type != BuildingTypeEnum::Science;
  });

  const int supported = static_cast<int>(city.units.size());
  // A city of size 14 should support two units, so one is too few. Below size 5 the division gives
  // 0, and the separate test for zero still asks for a first unit.
  if (supported == 0 || supported < city.size / 5) {
    const std::vector<const UnitType*> units = BuildableUnits(city);
    if (units.empty()) {
      if (const BuildingType* b = Pick(buildings)) city.StartConstruction(*b);
      return;
    }
    // The empty test comes first because Pick returns null for an empty list and its result is
    // dereferenced; units cannot be empty here.
    if (!buildings.empty() && Draw(0, 100) < 50) {
      city.StartConstruction(*Pick(buildings));
    } else {
      city.StartConstruction(*Pick(units));
    }
    return;
  }

  if (OwnerHas(owner, UnitTypeEnum::Spy)) {
    // Falls with the spies present, whoever they belong to: 3 give 17, and from 15 on it stays at
    // 5.
    const int chance = std::max(20 - static_cast<int>(city.spies.size()), 5);
    if (Draw(0, 100) < chance) {
      if (const UnitType* spy = CatalogueUnit(UnitTypeEnum::Spy)) {
        city.StartConstruction(*spy);
        return;
      }
    }
  }
  if (const BuildingType* b = Pick(buildings)) {
    city.StartConstruction(*b);
  } else if (needs.workboatWanted && city.distanceToWater == 1 && OwnerHas(owner, UnitTypeEnum::Workboat)) {
    if (const UnitType* boat = CatalogueUnit(UnitTypeEnum::Workboat)) city.StartConstruction(*boat);
  }
  // Last resort when no step above has left a construction in place; if no unit can be built
  // either, the city stays idle.
  if (city.constructionType != ConstructTypeEnum::Nothing) return;
  if (const UnitType* u = Pick(BuildableUnits(city))) city.StartConstruction(*u);
}

// Serves a request for a kind of unit. The first type above minPower in the owner's order is
// started at once, not the strongest: with minPower 10 and powers 8, 12 and 20 it is the 12. None
// as combat type accepts any kind, and attackRange is a minimum. False means that no type matched
// and the city was not touched.
bool ChooseBestConstruction(City& city, UnitDimensionEnum dimension, UnitCombatTypeEnum combatType, int minPower,
                            int attackRange) {
  const Player* owner = city.player;
  if (!owner) return false;
  Utils::ScoredList<const UnitType*> matching;
  for (const UnitType* t : owner->availableUnits) {
    if (!t || t->category == UnitCategoryEnum::Civilian) continue;
    // Outdated types never join a group: the war planning then asks for its next kind
    // (a modern navy has no melee ships, so ranged ones are asked for instead).
    if (IsObsolete(owner, t)) continue;
    if (t->dimension != dimension) continue;
    if (combatType != UnitCombatTypeEnum::None && t->combatType != combatType) continue;
    if (t->attackRange < attackRange) continue;
    if (t->power > minPower) {
      city.StartConstruction(*t);
      return true;
    }
    matching.Add(t, static_cast<float>(t->power));
  }
  if (matching.list.empty()) return false;
  city.StartConstruction(*matching.GetSortedList().back());
  return true;
}

void EmergencyDefence(City& city) {
  Player* owner = city.player;
  if (!owner || owner->control != PlayerControlEnum::AI || !city.isAttacked || !IsWithoutDefender(city)) return;

  const ConstructTypeEnum oldType = city.constructionType;
  const BuildingType* oldBuilding = city.buildingInConstruction;
  const UnitType* oldUnit = city.unitInConstruction;
  // Used when nothing can be done and after a purchase, so the city carries on with its earlier
  // construction. Choosing to build a defender skips it, and the defender replaces that
  // construction.
  auto restore = [&] {
    city.constructionType = oldType;
    city.buildingInConstruction = oldBuilding;
    city.unitInConstruction = oldUnit;
  };
  city.constructionType = ConstructTypeEnum::Nothing;
  city.buildingInConstruction = nullptr;
  city.unitInConstruction = nullptr;

  std::vector<DefenceCandidate> list;
  for (const UnitType* t : owner->availableUnits)
    if (t && t->category != UnitCategoryEnum::Civilian)
      list.push_back({t, city.GetRequiredTimeToConstruct(*t), t->constructionCost * kConstructCostRatio, t->defense});
  DropObsoleteWhileCurrentRemain(owner, list);

  const DefenceCandidate* buy = nullptr;
  if (list.empty()) {
    restore();
    return;
  }
  if (list.size() == 1) {
    // A price equal to the gold counts as too dear: a type costing 30 is priced at 120 and needs
    // more than 120 gold.
    if (list.front().price >= owner->gold) {
      SetUnitDirectly(city, *list.front().type);
      return;
    }
    buy = &list.front();
  } else {
    // A copy, because the original is sorted by price below and buy points into it; that list must
    // not be reordered or resized once buy is set.
    std::vector<DefenceCandidate> byTurns = list;
    std::stable_sort(byTurns.begin(), byTurns.end(), [](const DefenceCandidate& a, const DefenceCandidate& b) {
      return a.defense != b.defense ? a.defense > b.defense : a.turns > b.turns;
    });
    std::optional<DefenceCandidate> build;
    // The walk stops at the first entry that is too slow, so if the strongest takes more than
    // three turns there is nothing to build.
    for (const DefenceCandidate& c : byTurns) {
      if (c.turns > kQuickTurns) break;
      build = c;
    }
    std::stable_sort(list.begin(), list.end(), [](const DefenceCandidate& a, const DefenceCandidate& b) {
      return a.defense != b.defense ? a.defense > b.defense : a.price > b.price;
    });
    for (const DefenceCandidate& c : list) {
      if (c.price >= owner->gold) break;
      buy = &c;
    }
    // On equal defense building wins, which saves the gold; a purchase has to be strictly
    // stronger.
    if (build && (!buy || build->defense >= buy->defense)) {
      SetUnitDirectly(city, *build->type);
      return;
    }
    if (!build && !buy) {
      restore();
      return;
    }
  }

  // By now buy is set, as the branches without a purchase have returned. Its price is below the
  // gold, so the treasury stays above zero.
  owner->gold -= buy->price;
  owner->ShowsChanged();
  if (CityWorldSlot* world = CityWorldSlot::Instance()) {
    if (const HexCell* cell = city.location.Get())
      world->PlaceUnit(*buy->type, cell->xPos, cell->zPos, *owner, std::nullopt, false);
  }
  restore();
}

}  // namespace Kelvarin::AI
