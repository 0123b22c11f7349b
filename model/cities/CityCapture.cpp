// A city changing hands, and a floating city moving one step over the sea.
#include <algorithm>

#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/cities/CityInternal.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Tactic.h"
#include "model/units/Unit.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::Game {

using namespace CityDetail;
using Engine::Vec3;

namespace {

Vec3 BezierPoint(Vec3 a, Vec3 b, Vec3 c, float t) {
  const float u = 1.0f - t;
  return a * (u * u) + b * (2.0f * u * t) + c * (t * t);
}

Vec3 PositionOf(const Hex::HexCell& cell) { return cell.GetTransform().Position(); }

}  // namespace

void City::SetOwner(Player& owner, bool fromNet) {
  if (player == &owner) return;
  Player* old = player;
  if (!fromNet)
    if (CityProtocolSlot* net = Net()) net->SetCityOwner(*this, owner);

  std::erase_if(units, [this](const Engine::Handle<Unit>& h) {
    Unit* u = h.Get();
    if (!u || u->cityHome.Get() != this) return false;
    u->cityHome.Reset();
    return true;
  });

  // Routes go while the city still counts for its old owner: removing one recomputes the
  // city, which must change the income of the owner that holds its share.
  CityWorldSlot* world = World();
  while (!tradeRoutes.empty()) {
    const std::shared_ptr<TradeRoute> route = tradeRoutes.front();
    const bool started = route && route->fromCity.city.Get() == this;
    if (world && route) world->RemoveTradeRoute(route);
    // Whatever the world did, this route must leave the list or the walk never ends.
    if (!tradeRoutes.empty() && tradeRoutes.front() == route) tradeRoutes.erase(tradeRoutes.begin());
    if (started && world)
      if (Unit* carrier = route->unit.Get()) world->DestroyUnit(*carrier, fromNet);
  }

  // What the city builds from now on is the new owner's: the old owner's attack group
  // neither waits for it nor gets it.
  if (const std::shared_ptr<AI::Tactic> group = tactic.lock())
    std::erase_if(group->constructions, [this](const Engine::Handle<City>& h) { return !h || h.Get() == this; });
  tactic.reset();

  if (old) old->RemoveCity(*this);
  // The old owner's income has given up this city's share; the new owner's never held it.
  gold = 0;
  search = 0;

  if (world) {
    world->RemoveCityFromList(*this);
    world->CancelTacticsAimedAt(*this);
  }

  if (!fromNet && world && old) world->CheckIfPlayerIsEliminated(*old);

  owner.AddCity(*this);
  SetPlayer(&owner);
  if (IsUserPlayer(&owner) && world) world->AddCityToList(*this);

  UpdateNumbers();
  if (world) world->UpdateTerritory(*this);
}

bool City::MoveToHex(Hex::HexCell& cell, float boost, bool fromNet) {
  if (movePoints <= 0 || isMoving) return false;
  Hex::HexCell* from = location.Get();
  if (!from) return false;
  movePoints -= 1;
  isMoving = true;

  CityWorldSlot* world = World();
  const auto aboard = from->units;  // moving a unit changes the cell's list
  for (const auto& h : aboard) {
    Unit* u = UnitOf(h);
    if (!u) continue;
    if (world) world->SetUnitShown(*u, false);
    u->SetLocation(&cell);
  }

  StartRoutine(TravelPath(CellHandle(*from), CellHandle(cell), boost), "TravelPath");

  if (!fromNet)
    if (CityProtocolSlot* net = Net()) net->MoveCity(*this, cell);

  if (from->city.Get() == this) from->SetCity(nullptr);
  if (from->territory.Get() == this) from->SetTerritory(nullptr);
  // A cell inside another city's borders is given up by that city, as for a new city.
  if (City* other = cell.territory.Get(); other && other != this) other->GiveUpCell(cell);
  location = CellHandle(cell);
  cell.SetCity(Engine::Handle<City>(this));
  cell.SetTerritory(Engine::Handle<City>(this));
  territory = {CellHandle(cell)};
  {
    const ReplayScope replay(fromNet);
    SetManage(manage);
  }
  return true;
}

Engine::Routine City::TravelPath(CellHandle from, CellHandle to, float boost) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  Engine::Transform& transform = GetTransform();
  auto frameStep = [this, boost] {
    return static_cast<float>(GetEngine().Time().deltaTime) * boost;
  };

  Hex::HexCell* fromCell = from.Get();
  Hex::HexCell* toCell = to.Get();
  if (!fromCell || !toCell) {
    isMoving = false;
    co_return;
  }
  Vec3 a = PositionOf(*fromCell);
  Vec3 b = a;
  Vec3 c = a;
  float t = frameStep();

  // The one segment: from the previous cell towards the midpoint of the next.
  {
    b = PositionOf(*fromCell);
    Vec3 next = PositionOf(*toCell);
    c = (b + next) * 0.5f;
    const int lastColumn = grid ? grid->cellCountX - 1 : -1;
    const bool eastToWest = fromCell->xPos == lastColumn && toCell->xPos == 0;
    const bool westToEast = fromCell->xPos == 0 && toCell->xPos == lastColumn && lastColumn > 0;
    if (eastToWest || westToEast) {
      // Across the seam the curve runs over one cell width, not across the whole map.
      b = c = next;
      a = PositionOf(*fromCell);
      a.x = westToEast ? b.x + 17.0f : b.x - 17.0f;
    }
    RevealAround(*toCell);
    while (t < 1.0f) {
      transform.SetPosition(BezierPoint(a, b, c, t));
      co_await Engine::EndOfFrame();
      t += frameStep();
    }
    t -= 1.0f;
  }

  if (Hex::HexCell* here = location.Get()) {
    a = c;
    b = c = PositionOf(*here);
    RevealAround(*here);
    while (t < 1.0f) {
      transform.SetPosition(BezierPoint(a, b, c, t));
      co_await Engine::EndOfFrame();
      t += frameStep();
    }
    transform.SetPosition(PositionOf(*here));

    if (const Party* party = CurrentParty()) {
      for (const auto& p : party->players) {
        if (!p || p.get() == player) continue;
        const auto index = static_cast<std::size_t>(here->index);
        if (index < p->visibility.size() && p->visibility[index]) MeetCivilization(*p);
      }
    }
    if (CityWorldSlot* world = World()) {
      const auto aboard = here->units;
      for (const auto& h : aboard)
        if (Unit* u = UnitOf(h)) world->SetUnitShown(*u, true);
    }
  }
  isMoving = false;
}

void City::RevealAround(Hex::HexCell& cell) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid || !player) return;
  const std::vector<Hex::HexCell*> seen = grid->GetVisibleCells(&cell, 1);
  if (CityWorldSlot* world = World()) world->SetVisibility(seen, *player, true);
  MeetOwnersSeenFrom(seen);
}

void City::MeetOwnersSeenFrom(const std::vector<Hex::HexCell*>& cells) {
  for (const Hex::HexCell* c : cells) {
    if (const City* owning = c->territory.Get()) {
      if (owning->player && owning->player != player) MeetCivilization(*owning->player);
      continue;
    }
    for (const auto& h : c->units) {
      const Unit* u = UnitOf(h);
      if (u && u->player && u->player != player) MeetCivilization(*u->player);
    }
  }
}

void City::MeetCivilization(Player& other) {
  if (!player) return;
  const std::shared_ptr<Diplomacy> relation = player->GetDiplomacy(other);
  if (!relation || relation->Type() != DiplomacyTypeEnum::Unknown) return;
  const GameData* rules = Rules();
  relation->diplomacy = rules ? rules->GetDiplomacyType(DiplomacyTypeEnum::None) : nullptr;
  if (CityWorldSlot* world = World()) {
    if (IsUserPlayer(player)) world->AddPlayerToList(other);
    else if (IsUserPlayer(&other)) world->AddPlayerToList(*player);
  }
  if (CityProtocolSlot* net = Net()) net->MeetCivilization(*player, other);
}

}  // namespace Kelvarin::Game
