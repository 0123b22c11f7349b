#pragma once
// A trade route binds two cities for a number of turns: each side sends the other fixed
// amounts of food, production and gold per turn and shares some of its resources. The
// route is carried by a unit (a caravan or a cargo ship) that leaves the map while the
// route runs. Both cities list the route; only the side that sent the carrier counts it
// down. The world scene attaches and detaches routes (AddTradeRoute, RemoveTradeRoute).
//
// The record form names cities and the carrier by (id, owner id, owner device id);
// readers resolve them in the current party, by device id in a Lan party and by id
// otherwise. A side or carrier that matches nothing stays empty.
#include <memory>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "engine/Handle.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

class City;
class Party;
class Unit;

class TradeCity {
 public:
  Engine::Handle<City> city;
  int gold = 0;        // sent per turn by this side
  int food = 0;
  int production = 0;
  std::vector<ResourceTypeEnum> resources;  // shared with the other side

  std::string ToJson() const;
  // Throws Codec::JsonError for a value of the wrong kind or an unknown resource number.
  static TradeCity FromJson(const Codec::JsonValue& token);
};

class TradeRoute {
 public:
  Engine::Handle<Unit> unit;  // the carrier; its owner owns the route
  TradeCity fromCity;         // the side that sent the carrier
  TradeCity withCity;
  int nbTurns = 0;            // turns left

  std::string ToJson() const;
  // Throws Codec::JsonError as TradeCity::FromJson does.
  static std::shared_ptr<TradeRoute> FromJson(const Codec::JsonValue& token);

  // The same route: the same two cities on the same sides.
  bool Matches(const TradeRoute& other) const;
};

}  // namespace Kelvarin::Game
