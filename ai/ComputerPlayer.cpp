/*
 * Makes a computer player's end-of-turn choices and answers its spies' requests for orders.
 * DoEndOfTurn runs research, then the settler, then the idle cities; the settler must come before
 * the last step, because it needs a city that is still idle and the last step gives idle cities
 * work. The choices are written straight into the player and its cities. Spy orders take another
 * path: the choice is returned as a value from read-only arguments, and the registration object
 * passes it on to the spy.
 */
#include "ai/ComputerPlayer.h"

#include <algorithm>
#include <vector>

#include "ai/Construction.h"
#include "ai/ScoredList.h"
#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::AI {

using namespace Game;

namespace {

// Without an engine the lower bound comes back, which makes the choices fixed: research takes the
// cheapest candidate, for example.
int Draw(int a, int b) {
  Engine::Engine* engine = Engine::Engine::Current();
  return engine ? engine->Random().RangeInt(a, b) : a;
}

bool IsSettler(const UnitType* t) { return t && t->type == UnitTypeEnum::Settler; }

// Keeps the order of player.cities and drops dead handles. The pointers are raw, so use the list
// within the call and do not store it.
std::vector<City*> LiveCities(const Player& player) {
  std::vector<City*> out;
  for (const auto& h : player.cities)
    if (City* c = h.Get()) out.push_back(c);
  return out;
}

bool HasOwnDefender(const City& city, const Player& player) {
  return std::any_of(city.spies.begin(), city.spies.end(), [&](const std::shared_ptr<Spy>& s) {
    return s && s->player == &player && s->currentAction == SpyActionEnum::DefendCity;
  });
}

// A city without a cell, or with a cell index outside the visibility list, counts as unseen.
bool Sees(const Player& player, const City& city) {
  const Hex::HexCell* cell = city.location.Get();
  if (!cell || cell->index < 0) return false;
  const auto i = static_cast<std::size_t>(cell->index);
  return i < player.visibility.size() && player.visibility[i];
}

}  // namespace

void ChooseResearch(Player& player) {
  if (player.currentResearch) return;
  std::vector<const TechnologyType*> candidates = player.GetTechnologiesToResearch();
  if (candidates.empty()) return;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TechnologyType* a, const TechnologyType* b) { return a->cost < b->cost; });
  const int count = static_cast<int>(candidates.size());
  // With 8 candidates the draw is over 0 to 4, the cheap end of the sorted list. The clamp keeps a
  // valid index whatever the draw returns, also for a single candidate.
  const int index = std::clamp(Draw(0, count / 2), 0, count - 1);
  player.StartResearch(*candidates[static_cast<std::size_t>(index)]);
}

void ChooseSettler(Player& player) {
  const std::vector<City*> cities = LiveCities(player);
  if (cities.empty()) return;
  const bool hasSettler = std::any_of(player.units.begin(), player.units.end(), [](const Engine::Handle<Unit>& h) {
    const Unit* u = h.Get();
    return u && IsSettler(u->type);
  });
  if (hasSettler) return;
  long long total = 0;
  for (const City* c : cities) total += c->size;
  // Whole-number division: sizes 7 and 8 average 7. An average of 6 or less never passes the draw
  // below, 7 passes only on a 6, and 13 or more always passes.
  const long long average = total / static_cast<long long>(cities.size());
  if (Draw(6, 12) >= average) return;
  std::vector<City*> idle;
  for (City* c : cities) {
    // One settler under construction anywhere ends the search, even if idle cities were already
    // collected.
    if (c->constructionType == ConstructTypeEnum::Unit && IsSettler(c->unitInConstruction)) return;
    if (c->constructionType == ConstructTypeEnum::Nothing) idle.push_back(c);
  }
  if (idle.empty()) return;
  std::stable_sort(idle.begin(), idle.end(), [](const City* a, const City* b) { return a->production > b->production; });
  const GameData* data = GameData::instance.get();
  if (const UnitType* settler = data ? data->GetUnitType(UnitTypeEnum::Settler) : nullptr)
    idle.front()->StartConstruction(*settler);
}

void ChooseIdleConstructions(Player& player) {
  // A construction started for one city can change what the next one may build, so the
  // list is read afresh for each.
  for (City* c : LiveCities(player))
    if (c->constructionType == ConstructTypeEnum::Nothing) ChooseBestConstruction(*c, c->isAttacked);
}

void DoEndOfTurn(Player& player) {
  if (player.control != PlayerControlEnum::AI) return;
  ChooseResearch(player);
  ChooseSettler(player);
  ChooseIdleConstructions(player);
}

// A spy in a city of its own player either defends it or is sent abroad; a spy elsewhere gets a
// new task on the spot. An empty result means that the spy is given no new order.
std::optional<SpyOrder> ChooseNextActionForSpy(const Player& player, const Spy& spy) {
  City* here = spy.city.Get();
  if (!here) return std::nullopt;

  if (here->player == &player) {
    // A spy already defending here counts as the defender too, so it is not given the same order
    // again.
    const bool needsDefender = !HasOwnDefender(*here, player) && (here->isCapital || here->spyDefense < 5);
    if (needsDefender) return SpyOrder{SpyActionEnum::DefendCity, here};
    const Party* party = Global::party.get();
    if (!party) return std::nullopt;
    for (const auto& other : party->players) {
      if (!other || other.get() == &player || other->control == PlayerControlEnum::Barbarian) continue;
      const std::vector<City*> cities = LiveCities(*other);
      if (cities.empty()) continue;
      const std::shared_ptr<Diplomacy> relation = player.GetDiplomacy(*other);
      // A missing relation is treated as Unknown, and such players are passed over just like
      // allies.
      const DiplomacyTypeEnum kind = relation ? relation->Type() : DiplomacyTypeEnum::Unknown;
      if (kind == DiplomacyTypeEnum::Unknown || kind == DiplomacyTypeEnum::Ally) continue;
      const bool alreadyThere = std::any_of(player.spies.begin(), player.spies.end(), [&](const auto& s) {
        const City* c = s ? s->city.Get() : nullptr;
        return c && c->player == other.get();
      });
      if (alreadyThere) continue;
      City* target = cities.front();
      if (cities.size() > 1) {
        Utils::ScoredList<City*> bySize;
        for (City* c : cities) bySize.Add(c, static_cast<float>(c->size));
        target = bySize.GetSortedList().front();
      }
      // One city per player is tested. If it is unseen the search moves on to the next player, not
      // to another city of the same one.
      if (Sees(player, *target)) return SpyOrder{SpyActionEnum::MoveToCity, target};
    }
    return std::nullopt;
  }

  // The draw is cast straight to the enum, so renumbering SpyActionEnum changes which orders can
  // come up here.
  const SpyActionEnum order =
      spy.level <= 0 ? SpyActionEnum::Surveillance : static_cast<SpyActionEnum>(Draw(2, 7));
  if (order == spy.currentAction) return std::nullopt;
  return SpyOrder{order, here};
}

Unit* GetNearestBoatToEmbark(const Player& player, const Unit& forUnit) {
  if (!forUnit.type || forUnit.type->dimension != UnitDimensionEnum::Air) return nullptr;
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  const Hex::HexCell* from = forUnit.Location();
  if (!grid || !from) return nullptr;
  Utils::ScoredList<Unit*> candidates;
  for (const auto& h : player.units) {
    Unit* u = h.Get();
    if (!u || !u->type || u->transportCapacity <= 0) continue;
    if (static_cast<int>(u->unitTransported.size()) >= u->transportCapacity) continue;
    // Either list is enough: a carrier qualifies by taking air units in general or by naming this
    // unit's type.
    const auto& dims = u->type->transportUnitDimensions;
    const auto& types = u->type->transportUnitTypes;
    const bool takesIt = std::find(dims.begin(), dims.end(), UnitDimensionEnum::Air) != dims.end() ||
                         std::find(types.begin(), types.end(), forUnit.type->type) != types.end();
    const Hex::HexCell* at = u->Location();
    if (!takesIt || !at) continue;
    candidates.Add(u, static_cast<float>(grid->Distance(from->coordinates, at->coordinates)));
  }
  if (candidates.list.empty()) return nullptr;
  return candidates.GetSortedList().back();
}

void ComputerPlayerRegistration::ChooseNextActionForSpy(Player& player, Spy& spy) {
  // The AI:: prefix is needed: inside this method the plain name finds the method itself, not the
  // free function.
  if (std::optional<SpyOrder> order = AI::ChooseNextActionForSpy(player, spy)) spy.ChangeAction(order->action, order->city);
}

}  // namespace Kelvarin::AI
