#include "world/HexWorldCities.h"

#include <algorithm>
#include <climits>

#include "engine/Engine.h"
#include "engine/Renderers.h"
#include "model/cities/City.h"
#include "model/cities/CityInternal.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/services/ViewRefresh.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexMetrics.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"
#include "world/CityListSlots.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::Game {

using Hex::HexGrid;
namespace Detail = CityDetail;

namespace {

std::vector<HexCell*> Cells(const std::vector<City::CellHandle>& handles) {
  std::vector<HexCell*> out;
  out.reserve(handles.size());
  for (const auto& h : handles)
    if (HexCell* c = h.Get()) out.push_back(c);
  return out;
}

// A city's balance from one route: what the other side sends minus what its own sends.
void ApplyBalance(City& city, const TradeCity& own, const TradeCity& other, int sign) {
  city.foodComm += sign * (other.food - own.food);
  city.prodComm += sign * (other.production - own.production);
  city.goldComm += sign * (other.gold - own.gold);
}

bool EraseRoute(City& city, const std::shared_ptr<TradeRoute>& route) {
  auto it = std::find(city.tradeRoutes.begin(), city.tradeRoutes.end(), route);
  if (it == city.tradeRoutes.end()) return false;
  city.tradeRoutes.erase(it);
  return true;
}

Engine::ObjectHandle InstantiateIfKnown(const std::string& name, Engine::Object& parent) {
  Engine::Engine& engine = parent.GetEngine();
  if (name.empty() || !engine.HasTemplate(name)) return {};
  return engine.Instantiate(name, &parent);
}

// Floating cities hover over the sea, and a shielded one over its shield's rim.
constexpr float kFloatingLift = 5.0f;
constexpr float kShieldLift = 4.0f;

// The drawn size of a city's model. Until the renderer gives the models meshes, a city
// is taken to fill its cell's inner circle and to be as tall as two elevation steps.
Engine::Vec3 CityModelSize(const City& city) {
  if (const Engine::Object* model = city.city3dObject.Get())
    if (const Engine::Renderer* r = model->GetComponentInChildren<Engine::Renderer>(); r && r->DrawnMesh())
      return r->WorldBounds().Size();
  constexpr float width = 2.0f * Hex::HexMetrics::innerRadius;
  return {width, 2.0f * Hex::HexMetrics::elevationStep, width};
}

}  // namespace

City* HexWorldCities::MakeCity(HexCell& cell) {
  Engine::Engine& engine = cell.GetEngine();
  Engine::Object& object = engine.CreateObject("City");
  City& city = object.AddComponent<City>();
  // The cell's resource object would stand inside the city.
  if (Engine::Object* res = cell.resourceObj.Get()) res->Destroy();
  cell.resourceObj.Reset();
  return &city;
}

City* HexWorldCities::PlaceCity(Player& owner, int size, const std::string& name, int column,
                                int row, std::optional<int> id,
                                const std::vector<HexCell*>* territory,
                                const std::vector<HexCell*>* workedCells,
                                Game::CityManageEnum manage, bool fromNet) {
  // The user's list of cities, and the owner's income and score.
  ViewRefresh::Request(View::CityList);
  owner.ShowsChanged();
  // Whatever the set-up would send on the way goes out once, whole, as the new city's
  // record at the end; a replayed city sends nothing at all.
  std::optional<Detail::ReplayScope> quiet(std::in_place, true);
  HexGrid* grid = HexGrid::Instance();
  HexCell* cell = grid ? grid->GetCell(column, row) : nullptr;
  if (!cell) return nullptr;
  const bool barbarian = owner.control == Game::PlayerControlEnum::Barbarian;

  std::vector<HexCell*> cells;
  if (territory) {
    cells = *territory;
  } else if (barbarian) {
    cells = {cell};
  } else {
    for (HexCell* c : grid->GetCellsInRadius(cell, 1)) {
      City* other = c->territory.Get();
      if (c == cell || !other) cells.push_back(c);
    }
  }
  // A centre inside another city's borders is given up by that city.
  if (City* other = cell->territory.Get()) other->GiveUpCell(*cell);

  City* city = MakeCity(*cell);
  const int cityId = id ? *id : ++owner.cityId;
  city->Init(cityId, name, owner, size, *cell, cells, &cell->GetObject());
  if (!barbarian) city->Update3DCity();
  else city->city3dObject = InstantiateIfKnown(barbarianCampTemplate, city->GetObject());
  owner.AddCity(*city);

  if (const Game::GameData* rules = Detail::Rules()) {
    for (const auto& a : owner.abilities) {
      if (!a || a->ability != Game::CivilizationAbilityEnum::FreeBuilding) continue;
      if (const Game::BuildingType* b = rules->GetBuildingType(a->buildingType)) {
        city->freeBuildings.push_back(b);
        city->AddBuilding(*b, false);
      }
    }
  }
  if (workedCells) {
    city->workingTerritory.clear();
    for (HexCell* c : *workedCells)
      if (c) city->workingTerritory.emplace_back(*c);
  }
  SetVisibility(Cells(city->territory), owner, true);
  city->SetManage(manage);
  city->UpdateNumbers();
  if (Detail::IsUserPlayer(&owner)) AddCityToList(*city);

  quiet.reset();
  if (Detail::NetworkParty() && !Detail::Generating()) {
    if (fromNet) UpdateTerritory(*city);
    else if (Game::CityProtocolSlot* net = Game::CityProtocolSlot::Instance()) net->CreateCity(*city);
  }
  return city;
}

City* HexWorldCities::PlaceFloatingCity(Player& owner, int size, const std::string& name,
                                        int column, int row, std::optional<int> id,
                                        bool fromNet) {
  ViewRefresh::Request(View::CityList);
  owner.ShowsChanged();
  // Whatever the set-up would send on the way goes out once, whole, as the new city's
  // record at the end; a replayed city sends nothing at all.
  std::optional<Detail::ReplayScope> quiet(std::in_place, true);
  HexGrid* grid = HexGrid::Instance();
  HexCell* cell = grid ? grid->GetCell(column, row) : nullptr;
  if (!cell) return nullptr;
  // As on land: a cell inside another city's borders is given up by that city.
  if (City* other = cell->territory.Get()) other->GiveUpCell(*cell);

  Engine::Object* parent = floatingCitiesParent.Get();
  City* city = MakeCity(*cell);
  const int cityId = id ? *id : ++owner.cityId;
  city->Init(cityId, name, owner, size, *cell, {cell}, parent);
  city->isFloating = true;
  city->distanceToWater = 1;
  city->GetTransform().SetPosition(cell->GetTransform().Position());
  SetFloatingHeight(*city);
  // The island is a child of its own that stays for the city's life; the city model on
  // it is the era's and size's, replaced as the city grows like any other city's.
  if (const Game::GameData* rules = Detail::Rules())
    InstantiateIfKnown(rules->floatingCityModel, city->GetObject());
  if (owner.control != Game::PlayerControlEnum::Barbarian) city->Update3DCity();
  else city->city3dObject = InstantiateIfKnown(barbarianCampTemplate, city->GetObject());
  owner.AddCity(*city);

  if (const Game::GameData* rules = Detail::Rules()) {
    for (const auto& a : owner.abilities) {
      if (!a || a->ability != Game::CivilizationAbilityEnum::FreeBuilding) continue;
      if (const Game::BuildingType* b = rules->GetBuildingType(a->buildingType)) {
        city->freeBuildings.push_back(b);
        city->AddBuilding(*b, false);
      }
    }
  }
  SetVisibility(grid->GetCellsInRadius(cell, 1), owner, true);
  city->SetManage(Game::CityManageEnum::Balanced);
  city->UpdateNumbers();
  if (Detail::IsUserPlayer(&owner)) AddCityToList(*city);
  quiet.reset();
  if (!fromNet)
    if (Game::CityProtocolSlot* net = Detail::Net()) net->CreateCity(*city);
  return city;
}

void HexWorldCities::AddCityToList(City& city) {
  if (CityListRowsSlot* rows = CityListRowsSlot::Instance()) rows->AddCity(city);
}

void HexWorldCities::RemoveCityFromList(City& city) {
  if (CityListRowsSlot* rows = CityListRowsSlot::Instance()) rows->RemoveCity(city);
}

void HexWorldCities::DestroyCity(City& city, bool fromNet) {
  ViewRefresh::Request(View::CityList);
  ViewRefresh::Request(View::CityScreen, &city);
  if (city.player) city.player->ShowsChanged();
  const Detail::ReplayScope replay(fromNet);
  Player* owner = city.player;

  // Routes go while the city still counts for its owner: removing one recomputes the
  // city, and a city already out of its owner's income would put its share back.
  while (!city.tradeRoutes.empty()) {
    const std::shared_ptr<TradeRoute> route = city.tradeRoutes.front();
    const bool started = route && route->fromCity.city.Get() == &city;
    if (route) RemoveTradeRoute(route);
    if (!city.tradeRoutes.empty() && city.tradeRoutes.front() == route)
      city.tradeRoutes.erase(city.tradeRoutes.begin());
    if (started)
      if (Game::Unit* carrier = route->unit.Get()) DestroyUnit(*carrier, fromNet);
  }
  // Its units lose their home now, for the same reason: a unit that dies later would
  // recompute a city that no longer counts.
  for (const auto& h : city.units)
    if (Game::Unit* u = h.Get(); u && u->cityHome.Get() == &city) u->cityHome.Reset();
  city.units.clear();

  if (owner) owner->RemoveCity(city);
  for (const auto& h : city.territory)
    if (HexCell* c = h.Get(); c && c->territory.Get() == &city) c->SetTerritory(nullptr);
  if (!owner || owner->control != Game::PlayerControlEnum::Barbarian) RemoveTerritoryOutline(city);
  if (HexCell* centre = city.location.Get(); centre && centre->city.Get() == &city) centre->SetCity(nullptr);
  RemoveCityFromList(city);

  if (!fromNet) {
    // Sending a spy away takes it out of this list: walk a copy.
    const auto spies = city.spies;
    HexGrid* grid = HexGrid::Instance();
    const HexCell* centre = city.location.Get();
    for (const auto& spy : spies) {
      // A spy that left the list meanwhile (destroyed, or moved on) is skipped.
      if (!spy || !spy->player) continue;
      if (std::find(city.spies.begin(), city.spies.end(), spy) == city.spies.end()) continue;
      City* nearest = nullptr;
      int best = INT_MAX;
      for (const auto& h : spy->player->cities) {
        City* c = h.Get();
        const HexCell* at = c ? c->location.Get() : nullptr;
        if (!at || c == &city) continue;
        const int d = grid && centre ? grid->Distance(centre->coordinates, at->coordinates) : 0;
        if (d < best) {
          best = d;
          nearest = c;
        }
      }
      if (nearest) SendSpyToCity(*spy, *nearest);
      else DestroySpy(*spy, false);
    }
  }
  CancelTacticsAimedAt(city);
  if (!fromNet) {
    if (Game::CityProtocolSlot* net = Detail::Net()) net->DeleteCity(city);
    // The human who created the party stays in it without cities, as with units.
    const Party* party = Detail::CurrentParty();
    const bool humanCreator = owner && owner->control == Game::PlayerControlEnum::Human && party &&
                              party->creator.get() == owner;
    if (owner && !humanCreator) CheckIfPlayerIsEliminated(*owner);
  }
  if (Detail::IsUserPlayer(owner)) {
    ForgetCityWithoutConstruction(city);
    RefreshEndOfTurn();
  }

  city.location.Reset();
  city.GetObject().Destroy();
}

void HexWorldCities::AddTradeRoute(const std::shared_ptr<TradeRoute>& route) {
  if (!route) return;
  City* from = route->fromCity.city.Get();
  City* with = route->withCity.city.Get();
  // A side that no longer exists (razed, or unknown to this device) carries nothing.
  if (!from || !with) return;
  from->tradeRoutes.push_back(route);
  with->tradeRoutes.push_back(route);
  ApplyBalance(*from, route->fromCity, route->withCity, +1);
  ApplyBalance(*with, route->withCity, route->fromCity, +1);
  Game::Unit* carrier = route->unit.Get();
  if (carrier) {
    carrier->Trade();
    ParkCarrier(*carrier);
  }
  if (!Detail::Generating()) {
    from->RefreshAvailableResources();
    with->RefreshAvailableResources();
    from->UpdateNumbers();
    with->UpdateNumbers();
    if (carrier && Detail::IsUserPlayer(carrier->player)) RefreshEndOfTurn();
  }
}

void HexWorldCities::RemoveTradeRoute(const std::shared_ptr<TradeRoute>& route) {
  if (!route) return;
  // Each city gives back only what it took: a route it never listed changes nothing.
  for (TradeCity* own : {&route->fromCity, &route->withCity}) {
    TradeCity& other = own == &route->fromCity ? route->withCity : route->fromCity;
    City* city = own->city.Get();
    if (!city || !EraseRoute(*city, route)) continue;
    ApplyBalance(*city, *own, other, -1);
    city->RefreshAvailableResources();
    city->UpdateNumbers();
  }
  if (Game::Unit* carrier = route->unit.Get()) {
    carrier->currentAction = Game::UnitActionEnum::None;
    ReturnCarrier(*carrier);
    if (Detail::IsUserPlayer(carrier->player)) RefreshEndOfTurn();
  }
}

void HexWorldCities::SetFloatingHeight(City& city) {
  const HexCell* cell = city.location.Get();
  if (!city.isFloating || !cell) return;
  Engine::Vec3 position = city.GetTransform().Position();
  position.y = cell->GetTransform().Position().y + kFloatingLift + (city.cityShield ? kShieldLift : 0.0f);
  city.GetTransform().SetPosition(position);
}

void HexWorldCities::PlaceCityShield(City& city) {
  if (city.cityShield) return;
  const Game::GameData* rules = Detail::Rules();
  Engine::ObjectHandle shield = InstantiateIfKnown(rules ? rules->cityShield : std::string(), city.GetObject());
  if (!shield) shield = &city.GetEngine().CreateObject("CityShield", &city.GetObject());
  Engine::Transform& t = shield->GetTransform();
  t.SetLocalPosition({0, 0, 0});
  // One factor over the template's own scale covers the widest of the three needs.
  const Engine::Vec3 model = CityModelSize(city);
  if (const Engine::Renderer* r = shield->GetComponentInChildren<Engine::Renderer>()) {
    const Engine::Vec3 own = r->WorldBounds().Size();
    float scale = 0.0f;
    if (own.x > 0) scale = std::max(scale, model.x / own.x);
    if (own.y > 0) scale = std::max(scale, 2.0f * model.y / own.y);
    if (own.z > 0) scale = std::max(scale, model.z / own.z);
    if (scale > 0) t.SetLocalScale(t.LocalScale() * scale);
  }
  city.cityShield = shield;
  SetFloatingHeight(city);
}

void HexWorldCities::DestroyCityShield(City& city) {
  Engine::Object* shield = city.cityShield.Get();
  if (!shield) return;
  shield->Destroy();
  city.cityShield.Reset();
  SetFloatingHeight(city);
}

void HexWorldCities::PlaceCityJet(City& city, const Game::BuildingType& building) {
  if (city.cityJet) return;
  city.cityJet = InstantiateIfKnown(building.modelFile, city.GetObject());
}

void HexWorldCities::DestroyCityJet(City& city) {
  Engine::Object* jet = city.cityJet.Get();
  if (!jet) return;
  jet->Destroy();
  city.cityJet.Reset();
}

}  // namespace Kelvarin::Game
