/*
 * Writes trade routes and their two sides as records and reads them back. A route's record holds
 * one nested record per side, so TradeRoute's methods call those of TradeCity. Cities and units
 * travel as ids together with their owner's id and device, and reading turns them back into
 * handles through FindPlayer. Bad values are refused, but a city or unit that is not found just
 * leaves its handle unset.
 */
#include "model/cities/TradeRoute.h"

#include <string>
#include <string_view>

#include "model/cities/City.h"
#include "model/cities/CityInternal.h"
#include "model/cities/RecordRead.h"
#include "model/units/Unit.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Game {

using namespace CityDetail;

// A side without a city is written with 0 ids and an empty device, yet its yields are still kept.
std::string TradeCity::ToJson() const {
  const City* c = city.Get();
  const Player* owner = c ? c->player : nullptr;
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cityId", c ? c->id : 0);
  w.Field("playerId", owner ? owner->id : 0);
  w.Field("playerDeviceId", owner ? std::string_view(owner->deviceId) : std::string_view());
  w.Field("gold", gold);
  w.Field("food", food);
  w.Field("production", production);
  // The list is left out when empty; a reader that meets no such key keeps its empty list, so the
  // meaning is the same.
  if (!resources.empty()) w.Field("resources", JoinNumbers(resources));
  w.EndObject();
  return w.Take();
}

TradeCity TradeCity::FromJson(const Codec::JsonValue& token) {
  TradeCity side;
  int cityId = 0;
  int playerId = 0;
  std::string deviceId;
  ForEachProperty(token, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "cityId") cityId = detail::IdIn(v, key);
    else if (key == "playerId") playerId = detail::IdIn(v, key);
    else if (key == "playerDeviceId") deviceId = v.AsString();
    // What a side gives each turn is part of one city's yield.
    else if (key == "gold") side.gold = detail::IntIn(v, 0, detail::kMaxAmount, key);
    else if (key == "food") side.food = detail::IntIn(v, 0, detail::kMaxAmount, key);
    else if (key == "production") side.production = detail::IntIn(v, 0, detail::kMaxAmount, key);
    else if (key == "resources") side.resources = SplitEnums<ResourceTypeEnum>(v.AsString());
  });
  // The lookup waits until all properties are read, since the city's id may come before or after
  // its owner's. Only that owner's cities are searched.
  if (Player* owner = FindPlayer(playerId, deviceId)) {
    for (const auto& h : owner->cities) {
      if (City* c = h.Get(); c && c->id == cityId) {
        side.city = Engine::Handle<City>(c);
        break;
      }
    }
  }
  return side;
}

std::string TradeRoute::ToJson() const {
  const Unit* carrier = unit.Get();
  const Player* owner = carrier ? carrier->player : nullptr;
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("unitId", carrier ? carrier->id : 0);
  w.Field("playerId", owner ? owner->id : 0);
  w.Field("playerDeviceId", owner ? std::string_view(owner->deviceId) : std::string_view());
  // The sides are already complete JSON texts, so they go in raw; an ordinary text field would
  // turn them into quoted strings.
  w.RawField("fromCity", fromCity.ToJson());
  w.RawField("withCity", withCity.ToJson());
  w.Field("nbTurns", nbTurns);
  w.EndObject();
  return w.Take();
}

// The result is never null. Callers must check the unit and city handles themselves, as any of
// them may be unset.
std::shared_ptr<TradeRoute> TradeRoute::FromJson(const Codec::JsonValue& token) {
  auto route = std::make_shared<TradeRoute>();
  int unitId = 0;
  int playerId = 0;
  std::string deviceId;
  ForEachProperty(token, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "unitId") unitId = detail::IdIn(v, key);
    else if (key == "playerId") playerId = detail::IdIn(v, key);
    else if (key == "playerDeviceId") deviceId = v.AsString();
    else if (key == "nbTurns") route->nbTurns = detail::IntIn(v, 0, detail::kMaxTurns, key);
    else if (key == "fromCity") route->fromCity = TradeCity::FromJson(v);
    else if (key == "withCity") route->withCity = TradeCity::FromJson(v);
  });
  if (Player* owner = FindPlayer(playerId, deviceId)) {
    // The carrier is searched among its owner's units only, so an unknown owner also means no
    // unit.
    for (const auto& h : owner->units) {
      if (Unit* u = h.Get(); u && u->id == unitId) {
        route->unit = Engine::Handle<Unit>(u);
        break;
      }
    }
  }
  return route;
}

// Direction counts: a route from one city to a second does not match one from the second to the
// first. The carrier, the turns left and the yields play no part.
bool TradeRoute::Matches(const TradeRoute& other) const {
  return fromCity.city == other.fromCity.city && withCity.city == other.withCity.city;
}

}  // namespace Kelvarin::Game
