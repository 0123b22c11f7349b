// The city's record form and the merge of a received record.
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "model/cities/City.h"
#include "model/cities/CityInternal.h"
#include "model/cities/NetCity.h"
#include "model/cities/RecordRead.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using namespace CityDetail;

namespace {

// Columns and rows alternate in one flat list: cells (3,4) and (5,6) become "3;4;5;6". ReadCells
// takes the same form apart, so the two must change together.
std::string CellList(const std::vector<City::CellHandle>& cells) {
  std::string out;
  for (const auto& h : cells) {
    const Hex::HexCell* c = h.Get();
    if (!c) continue;
    if (!out.empty()) out += ';';
    out += std::to_string(c->xPos);
    out += ';';
    out += std::to_string(c->zPos);
  }
  return out;
}

// Pairs naming no cell of this map are skipped: the sender's map may differ at its edge,
// and the other cells are still right.
std::vector<Hex::HexCell*> ReadCells(std::string_view text, const Hex::HexGrid& grid) {
  const std::vector<int> numbers = SplitInts(text);
  // The loop below reads two numbers at a time, and an odd count would take it past the end of the
  // list.
  if (numbers.size() % 2 != 0) Malformed("a cell list needs a row for every column");
  std::vector<Hex::HexCell*> cells;
  cells.reserve(numbers.size() / 2);
  for (std::size_t i = 0; i < numbers.size(); i += 2)
    if (Hex::HexCell* c = grid.GetCell(numbers[i], numbers[i + 1])) cells.push_back(c);
  return cells;
}

}  // namespace

// The keys written here are the ones NetCity::FromJson compares against, and one it doesn't know
// is passed over in silence, so a renamed key must be changed in both places.
std::string City::ToJson() const {
  // The handle may lead to no cell, in which case the position is written as 0, 0. A missing owner
  // is likewise written as id 0 with an empty device id.
  const Hex::HexCell* centre = location.Get();
  Codec::RecordWriter w;
  w.Reserve(512);
  w.BeginObject();
  w.Field("id", id);
  w.Field("playerId", player ? player->id : 0);
  w.Field("playerDeviceId", player ? std::string_view(player->deviceId) : std::string_view());
  w.Field("name", cityName);
  w.Field("xPos", centre ? centre->xPos : 0);
  w.Field("zPos", centre ? centre->zPos : 0);
  w.Field("size", size);
  w.Field("isFloating", isFloating);
  w.Field("movePoints", movePoints);
  w.Field("isAttacked", isAttacked);
  w.Field("territory", CellList(territory));
  w.Field("workingTerritory", CellList(workingTerritory));
  w.Field("manage", static_cast<int>(manage));
  // An empty list is left out of the record altogether, as are an unset construction and an empty
  // set of trade routes below; the reader then keeps the value its NetCity started with.
  if (!buildings.empty()) {
    std::vector<int> kinds;
    for (const BuildingType* b : buildings)
      if (b) kinds.push_back(static_cast<int>(b->type));
    w.Field("buildings", JoinNumbers(kinds));
  }
  w.Field("constructionType", static_cast<int>(constructionType));
  if (buildingInConstruction)
    w.Field("buildingInConstruction", static_cast<int>(buildingInConstruction->type));
  if (unitInConstruction) w.Field("unitInConstruction", static_cast<int>(unitInConstruction->type));
  w.Field("totalProduction", totalProduction);
  w.Field("totalFood", totalFood);
  w.Field("totalCulture", totalCulture);
  w.Field("isCapital", isCapital);
  w.Field("nbCityExpansions", nbCityExpansions);
  w.Field("maxHP", maxHP);
  w.Field("currentHP", currentHP);
  w.Field("defense", defense);
  w.Field("spyDefense", spyDefense);
  w.Field("civilDisorderPower", civilDisorderPower);
  w.Field("civilDisorderTurnsLeft", civilDisorderTurnsLeft);
  if (!tradeRoutes.empty()) {
    w.BeginArray("tradeRoutes");
    // Each route writes its own JSON object, which is put into the array as it stands rather than
    // quoted as a string.
    for (const auto& route : tradeRoutes)
      if (route) w.RawValue(route->ToJson());
    w.EndArray();
  }
  w.EndObject();
  return w.Take();
}

NetCity NetCity::FromJson(const Codec::JsonValue& json) {
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  // The cells of a record are looked up on the map while it is read, so without a grid nothing can
  // be resolved. The dereference below relies on Malformed not returning.
  if (!grid) Malformed("no map to place a city on");
  return FromJson(json, *grid);
}

namespace {
// A city's size is its population; sizes past this no era describes and no food store
// could feed.
constexpr int kMaxCitySize = 1000;
}  // namespace

// Properties may come in any order, and one that is absent leaves its field at the initial value.
// Numbers read through IntIn are given their permitted range here, before UpdateFromNet copies
// them into a live city.
NetCity NetCity::FromJson(const Codec::JsonValue& json, const Hex::HexGrid& grid) {
  using detail::IdIn;
  using detail::IntIn;
  using detail::kMaxAmount;
  using detail::kMaxStrength;
  using detail::kMaxTurns;
  NetCity ci;
  // The two halves of the position arrive as separate properties, so they are held here until both
  // have been seen. A half that is absent stays at -1.
  int x = -1, z = -1;
  ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "id") ci.id = IdIn(v, key);
    else if (key == "playerId") ci.playerId = IdIn(v, key);
    else if (key == "playerDeviceId") ci.playerDeviceId = v.AsString();
    else if (key == "name") ci.cityName = v.AsString();
    else if (key == "xPos") x = v.AsInt();
    else if (key == "zPos") z = v.AsInt();
    else if (key == "size") ci.size = IntIn(v, 1, kMaxCitySize, key);
    else if (key == "isFloating") ci.isFloating = v.AsBool();
    // Floating-city moves: one a turn, a few more with bonuses.
    else if (key == "movePoints") ci.movePoints = IntIn(v, 0, detail::kMaxRange, key);
    else if (key == "isAttacked") ci.isAttacked = v.AsBool();
    else if (key == "territory") ci.territory = ReadCells(v.AsString(), grid);
    else if (key == "workingTerritory") ci.workingTerritory = ReadCells(v.AsString(), grid);
    else if (key == "manage") ci.manage = EnumOf<CityManageEnum>(v.AsInt());
    else if (key == "buildings") ci.buildings = SplitEnums<BuildingTypeEnum>(v.AsString());
    else if (key == "constructionType") ci.constructionType = EnumOf<ConstructTypeEnum>(v.AsInt());
    else if (key == "buildingInConstruction") ci.buildingInConstruction = EnumOf<BuildingTypeEnum>(v.AsInt());
    else if (key == "unitInConstruction") ci.unitInConstruction = EnumOf<UnitTypeEnum>(v.AsInt());
    // The stores go below 0 when a turn costs more than the city has.
    else if (key == "totalProduction") ci.totalProduction = IntIn(v, -kMaxAmount, kMaxAmount, key);
    else if (key == "totalFood") ci.totalFood = IntIn(v, -kMaxAmount, kMaxAmount, key);
    else if (key == "totalCulture") ci.totalCulture = IntIn(v, -kMaxAmount, kMaxAmount, key);
    else if (key == "isCapital") ci.isCapital = v.AsBool();
    else if (key == "nbCityExpansions") ci.nbCityExpansions = IntIn(v, 0, kMaxAmount, key);
    else if (key == "maxHP") ci.maxHP = IntIn(v, 0, kMaxStrength, key);
    else if (key == "currentHP") ci.currentHP = IntIn(v, 0, kMaxStrength, key);
    else if (key == "defense") ci.defense = IntIn(v, 0, kMaxStrength, key);
    else if (key == "spyDefense") ci.spyDefense = IntIn(v, 0, kMaxStrength, key);
    else if (key == "civilDisorderPower") ci.civilDisorderPower = IntIn(v, 0, kMaxStrength, key);
    else if (key == "civilDisorderTurnsLeft") ci.civilDisorderTurnsLeft = IntIn(v, 0, kMaxTurns, key);
    else if (key == "tradeRoutes") {
      if (!v.IsArray()) Malformed("tradeRoutes must be a list");
      for (std::size_t i = 0; i < v.Size(); ++i) ci.tradeRoutes.push_back(TradeRoute::FromJson(v.At(i)));
    }
  });
  // The lookup has to wait until the whole object is read, since zPos may come before xPos.
  ci.location = grid.GetCell(x, z);
  return ci;
}

// Merges a record into this city by changing only what differs in territory, buildings and trade
// routes, and overwriting the plain values. The record's owner, position and isFloating are not
// applied here.
void City::UpdateFromNet(const NetCity& ci) {
  SetCityName(ci.cityName);
  SetSizeFromNet(ci.size);

  // Sets are compared so that the same cells in another order don't count as a change.
  std::unordered_set<const Hex::HexCell*> own, received(ci.territory.begin(), ci.territory.end());
  for (const auto& h : territory)
    if (const Hex::HexCell* c = h.Get()) own.insert(c);
  // When the cells are the same, neither their links nor the panel are touched. Otherwise all old
  // cells are released before the received ones are claimed, so a cell present in both lists ends
  // up linked to this city.
  if (own != received) {
    for (const auto& h : territory)
      if (Hex::HexCell* c = h.Get(); c && c->territory.Get() == this) c->SetTerritory(nullptr);
    territory.clear();
    for (Hex::HexCell* c : ci.territory) {
      territory.emplace_back(*c);
      c->SetTerritory(Engine::Handle<City>(this));
    }
    if (CityWorldSlot* world = World()) world->UpdateTerritory(*this);
  }

  // The focus is assigned directly because SetManage would choose the worked cells anew and send
  // an update, while the record already brings the sender's choice.
  manage = ci.manage;
  workingTerritory.clear();
  for (Hex::HexCell* c : ci.workingTerritory) workingTerritory.emplace_back(*c);

  // Without the rules a kind can't be turned into its record, so buildings and construction stay
  // as they were.
  if (const GameData* rules = Rules()) {
    for (BuildingTypeEnum kind : ci.buildings)
      if (!HasBuilding(kind))
        if (const BuildingType* b = rules->GetBuildingType(kind)) AddBuilding(*b, true);
    // The loop runs over a copy because RemoveBuilding changes the list of buildings, which would
    // upset a loop over the list itself.
    const auto current = buildings;
    for (const BuildingType* b : current)
      if (b && std::find(ci.buildings.begin(), ci.buildings.end(), b->type) == ci.buildings.end())
        RemoveBuilding(*b, true);

    // The construction is set after the buildings are merged, so the received choice is the one
    // that stands whatever adding or removing a building does to it.
    constructionType = ci.constructionType;
    unitInConstruction = ci.unitInConstruction == UnitTypeEnum::None ? nullptr
                                                                     : rules->GetUnitType(ci.unitInConstruction);
    buildingInConstruction = ci.buildingInConstruction == BuildingTypeEnum::None
                                 ? nullptr
                                 : rules->GetBuildingType(ci.buildingInConstruction);
  }

  totalProduction = ci.totalProduction;
  totalFood = ci.totalFood;
  totalCulture = ci.totalCulture;
  isCapital = ci.isCapital;
  nbCityExpansions = ci.nbCityExpansions;
  SetMaxHP(ci.maxHP);
  SetCurrentHP(ci.currentHP);
  SetDefense(ci.defense);
  spyDefense = ci.spyDefense;
  civilDisorderPower = ci.civilDisorderPower;
  civilDisorderTurnsLeft = ci.civilDisorderTurnsLeft;

  if (CityWorldSlot* world = World()) {
    auto matched = [](const std::vector<std::shared_ptr<TradeRoute>>& list, const TradeRoute& r) {
      return std::any_of(list.begin(), list.end(), [&](const auto& o) { return o && o->Matches(r); });
    };
    // Both loops compare against the routes held before the merge, so routes just added are not
    // considered for removal. With A and B held and B and C received, C is added, A is removed and
    // B keeps its existing object.
    const auto own_routes = tradeRoutes;
    for (const auto& r : ci.tradeRoutes)
      if (r && !matched(own_routes, *r)) world->AddTradeRoute(r);
    for (const auto& r : own_routes)
      if (r && !matched(ci.tradeRoutes, *r)) world->RemoveTradeRoute(r);
  }

  movePoints = ci.movePoints;
  isAttacked = ci.isAttacked;
  // The derived figures are recomputed last, when territory, worked cells, buildings and routes
  // are all in place.
  UpdateNumbers();
}

}  // namespace Kelvarin::Game
