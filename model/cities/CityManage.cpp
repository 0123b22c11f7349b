// Worked cells by focus, and border growth.
#include <algorithm>
#include <unordered_set>

#include "model/cities/CellYields.h"
#include "model/cities/City.h"
#include "model/cities/CityInternal.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/enums/CityEnums.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Game {

using namespace CityDetail;
using Hex::HexCell;
using Hex::HexCellProductionInfo;
using Utils::CellInfos;

namespace {

// One phase of the greedy choice: picks from a ranking while its total is below its need
// (a need phase) or until the citizens are all placed (a fill phase).
struct Choice {
  // These point to lists owned by the caller, which must outlive the choice. Any ranking given to
  // Need or Fill must be among them, or its picked cell would stay at the front and be chosen
  // again.
  std::vector<CellInfos*> rankings;
  std::vector<HexCell*> chosen;
  // The number of cells that may be chosen, one per citizen; the city's own cell is not counted.
  int size = 0;
  // Running totals that start from the yields of the centre and the buildings, so the needs are
  // measured against what the city already gets.
  int food = 0, gold = 0, prod = 0;

  // The ranking must not be empty. The front entry is copied first, because the erasing below
  // removes it from this same ranking and a reference to it would dangle.
  void Pick(CellInfos& ranking) {
    const HexCellProductionInfo pick = ranking.front();
    chosen.push_back(pick.hex);
    food += pick.food;
    gold += pick.gold;
    prod += pick.prod;
    for (CellInfos* r : rankings)
      std::erase_if(*r, [&](const HexCellProductionInfo& i) { return i.hex == pick.hex; });
  }
  // The total is taken by reference because Pick raises it during the loop. With food at 4 and a
  // need of 6, picks worth 1 and 2 bring it to 5 and then 7, where the loop stops.
  void Need(CellInfos& ranking, const int& total, int need) {
    while (static_cast<int>(chosen.size()) < size && !ranking.empty() && total < need)
      Pick(ranking);
  }
  void Fill(CellInfos& ranking) {
    while (static_cast<int>(chosen.size()) < size && !ranking.empty()) Pick(ranking);
  }
};

}  // namespace

void City::SetManage(CityManageEnum newManage) {
  manage = newManage;
  // Until the city has its territory the focus is only remembered.
  if (!hasTerritory_) return;
  HexCell* centre = location.Get();

  // A floating city ignores the focus: it works its own cell, neighbouring deep ocean, and
  // neighbouring ocean that holds no city.
  if (isFloating) {
    workingTerritory.clear();
    if (centre) {
      workingTerritory.emplace_back(*centre);
      for (int d = 0; d < Hex::kHexDirectionCount; ++d) {
        HexCell* n = centre->GetNeighbor(static_cast<Hex::HexDirection>(d));
        if (!n) continue;
        if (n->biome == Hex::HexBiomeEnum::DeepOcean ||
            (n->biome == Hex::HexBiomeEnum::Ocean && !n->city))
          workingTerritory.emplace_back(*n);
      }
    }
  } else if (manage == CityManageEnum::Custom) {
    // The hand-picked cells stay as they are, with no recount and no update sent.
    return;
  } else if (manage != CityManageEnum::Science) {
    // Science keeps the cells already worked; every other focus chooses again.
    if (!player || !centre) return;
    CellInfos candidates;
    int centreFood = 0, centreProd = 0, centreGold = 0;
    for (const CellHandle& h : territory) {
      HexCell* c = h.Get();
      if (!c) continue;
      int f = 0, p = 0, g = 0, s = 0;
      Hex::GetResourceProduction(*c, f, p, g, s, *player);
      // The centre is worked in any case, so its yield goes into the starting totals and it
      // doesn't compete for a citizen.
      if (c == centre) {
        centreFood = f;
        centreProd = p;
        centreGold = g;
      } else {
        candidates.emplace_back(c, f, g, p, s);
      }
    }
    if (candidates.empty()) {
      workingTerritory = {CellHandle(*centre)};
      return;
    }

    const BuildingProductionInfo info = GetBuildingProductionInfo();
    Choice choice;
    choice.size = size;
    choice.food = centreFood + info.food;
    choice.gold = centreGold + info.gold;
    choice.prod = centreProd + info.production;
    // Two food per citizen, less what foodComm brings: size 5 with foodComm 3 needs 7. If centre
    // and buildings give 3, the food phase looks for 4 more.
    const int foodNeed = 2 * size - foodComm;
    const int goldNeed = goldMaintenance - goldComm;
    // Only a negative prodComm makes a need: -3 gives 3, while 2 gives 0 and the production phase
    // is skipped.
    const int prodNeed = prodComm < 0 ? -prodComm : 0;

    CellInfos byFood, byGold, byProd;
    // Needs are met first, with food ahead of the rest, and the focus decides which ranking takes
    // the citizens left over. Each ranking breaks ties by the other yields in the order its sort
    // function names.
    switch (manage) {
      case CityManageEnum::Production:
        byFood = Utils::SortDescendingFoodProdGold(candidates);
        byProd = Utils::SortDescendingProdFoodGold(candidates);
        choice.rankings = {&byFood, &byProd};
        choice.Need(byFood, choice.food, foodNeed);
        if (prodNeed > 0) choice.Need(byProd, choice.prod, prodNeed);
        choice.Fill(byProd);
        break;
      case CityManageEnum::Balanced:
        byFood = Utils::SortDescendingFoodGoldProd(candidates);
        byGold = Utils::SortDescendingGoldProdFood(candidates);
        byProd = Utils::SortDescendingProdGoldFood(candidates);
        choice.rankings = {&byFood, &byGold, &byProd};
        choice.Need(byFood, choice.food, foodNeed);
        choice.Need(byGold, choice.gold, goldNeed);
        if (prodNeed > 0) choice.Need(byProd, choice.prod, prodNeed);
        choice.Fill(byProd);
        break;
      case CityManageEnum::Gold:
        byFood = Utils::SortDescendingFoodGoldProd(candidates);
        byGold = Utils::SortDescendingGoldFoodProd(candidates);
        byProd = Utils::SortDescendingProdFoodGold(candidates);
        choice.rankings = {&byFood, &byGold, &byProd};
        choice.Need(byFood, choice.food, foodNeed);
        if (prodNeed > 0) choice.Need(byProd, choice.prod, prodNeed);
        // Gold has no need phase here, since every remaining citizen goes to the gold ranking
        // anyway.
        choice.Fill(byGold);
        break;
      default:  // Expansion
        byFood = Utils::SortDescendingFoodGoldProd(candidates);
        byGold = Utils::SortDescendingGoldFoodProd(candidates);
        byProd = Utils::SortDescendingProdFoodGold(candidates);
        choice.rankings = {&byFood, &byGold, &byProd};
        choice.Need(byFood, choice.food, foodNeed);
        choice.Need(byGold, choice.gold, goldNeed);
        if (prodNeed > 0) choice.Need(byProd, choice.prod, prodNeed);
        choice.Fill(byFood);
        break;
    }

    workingTerritory.clear();
    // The centre comes on top of the chosen cells, so a city of size 3 works up to four.
    workingTerritory.emplace_back(*centre);
    for (HexCell* c : choice.chosen) workingTerritory.emplace_back(*c);
  }

  UpdateNumbers();
  SendUpdate();
}

void City::ExpandBorders() {
  HexCell* centre = location.Get();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!centre || !grid || !player) {
    // An expansion that claims nothing is taken off the count again, here and where no candidate
    // is found.
    nbCityExpansions -= 1;
    return;
  }
  std::unordered_set<const HexCell*> owned;
  for (const CellHandle& h : territory)
    if (const HexCell* c = h.Get()) owned.insert(c);

  HexCell* fallback = nullptr;
  HexCell* resourceFallback = nullptr;
  HexCell* best = nullptr;
  int bestFood = 0, bestProd = 0, bestGold = 0, bestSearch = 0;
  bool resourceWonTie = false;

  for (HexCell* c : grid->GetCellsInRadius(centre, 5)) {
    // A cell held by any city is passed over, so growth never takes land from a neighbour.
    if (owned.count(c) || c->territory) continue;
    bool touches = false;
    for (int d = 0; d < Hex::kHexDirectionCount && !touches; ++d) {
      const HexCell* n = c->GetNeighbor(static_cast<Hex::HexDirection>(d));
      touches = n && owned.count(n);
    }
    // Only cells next to the present territory qualify, which keeps the borders in one piece.
    if (!touches) continue;

    const bool seenResource = c->GetResourceType(*player) != nullptr;
    // The first eligible cell is remembered because the bests start at 0: a cell without yield or
    // visible resource never beats them, yet it is still better than no growth.
    if (!fallback) fallback = c;
    if (!resourceFallback && seenResource) resourceFallback = c;

    int f = 0, p = 0, g = 0, s = 0;
    Hex::GetResourceProduction(*c, f, p, g, s, *player);
    bool take = false;
    // More food wins outright. On equal food, the first visible resource wins whatever the other
    // yields, and later cells without one can't displace it; otherwise production decides, so food
    // 2 and production 2 beats food 2 and production 1.
    if (f > bestFood) {
      take = true;
    } else if (f == bestFood) {
      if (seenResource && !resourceWonTie) {
        take = true;
        resourceWonTie = true;
      } else if (!seenResource && resourceWonTie) {
        take = false;
      } else {
        take = p > bestProd || (p == bestProd && (g > bestGold || s > bestSearch));
      }
    }
    if (take) {
      best = c;
      bestFood = f;
      bestProd = p;
      bestGold = g;
      bestSearch = s;
    }
  }

  HexCell* chosen = best ? best : resourceFallback ? resourceFallback : fallback;
  if (!chosen) {
    nbCityExpansions -= 1;
    return;
  }
  territory.emplace_back(*chosen);
  // The city's list and the cell's own link must agree, so both are set before the panel is
  // refreshed.
  chosen->SetTerritory(Engine::Handle<City>(this));
  if (CityWorldSlot* world = World()) {
    world->UpdateTerritory(*this);
    world->SetVisibility({chosen}, *player, true);
  }
  // Choosing again under the same focus lets the new cell compete for a citizen.
  SetManage(manage);
  UpdateNumbers();
  score += 10;
  if (chosen->GetResourceTypeForAdmin()) score += 10;
  SendUpdate();
}

// The cell leaves both lists before SetManage runs, because the Custom and Science focuses keep
// the worked cells and would go on working it.
void City::GiveUpCell(HexCell& cell) {
  const auto isCell = [&cell](const CellHandle& h) { return h.Get() == &cell; };
  std::erase_if(territory, isCell);
  std::erase_if(workingTerritory, isCell);
  // The link is cleared only if it still names this city, so a cell already handed to another
  // keeps its new holder.
  if (cell.territory.Get() == this) cell.SetTerritory(nullptr);
  SetManage(manage);
  UpdateNumbers();
  if (CityWorldSlot* world = World()) world->UpdateTerritory(*this);
}

// Callers need not ask whether sending is allowed: Net gives nullptr when it isn't, and the call
// then does nothing.
void City::SendUpdate() const {
  if (CityProtocolSlot* net = Net()) net->UpdateCity(*this);
}

}  // namespace Kelvarin::Game
