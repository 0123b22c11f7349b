#pragma once
// What one fight left: the damage each side takes, the bonuses shown in the preview and
// the interceptions on the way, and for an orbital strike the cells its rockets hit.
// The acting device fills these with its random draws; in a network party it sends
// their record form and the other devices replay the same fight from it without drawing.
// They are never saved.
//
// Readers take records from other devices. A number that no fight can produce (a
// negative damage, an unknown result or weapon kind) or a value of the wrong kind makes
// the record malformed (Codec::JsonError); an interceptor or a shot's cell that is gone
// on this device is only dropped, since a unit can die here before a peer's record of a
// fight it took part in arrives.
#include <string>
#include <vector>

#include "codec/Json.h"
#include "engine/Handle.h"

namespace Kelvarin::Hex {
class HexCell;
class HexGrid;
}  // namespace Kelvarin::Hex

namespace Kelvarin::Game {

class City;
class Party;
class Unit;
struct CombatResultType;

struct InterceptionInfo {
  Engine::Handle<Unit> unit;  // empty when a received interceptor was not found
  int damageToAttacker = 0;

  std::string ToJson() const;
  // The interceptor is looked up among its owner's units: the owner by device id in a
  // Lan party, else by id.
  static InterceptionInfo FromJson(const Codec::JsonValue& json, const Party& party);
};

struct CombatInfo {
  const CombatResultType* resultType = nullptr;  // no fight sets it; a record may carry one
  int damageToDefender = 0;
  int damageToAttacker = 0;  // interceptions included
  int bonusToAttacker = 0;
  int bonusToDefender = 0;
  int attackerHP = 0;  // after the estimated damage, before any draw
  int defenderHP = 0;
  bool attackerDied = false;
  bool defenderDied = false;
  std::vector<InterceptionInfo> interceptions;  // in the order they happened
  bool isIntercepted = false;

  std::string ToJson() const;
  static CombatInfo FromJson(const Codec::JsonValue& json, const Party& party);
};

struct SpaceWeapon {
  Engine::Handle<Hex::HexCell> target;  // empty when a received cell is not on the map
  int power = 0;

  static SpaceWeapon FromJson(const Codec::JsonValue& json, const Hex::HexGrid& grid);
};

struct SpaceCombatInfo {
  int type = 0;  // a WeaponTypeEnum; only SpaceRocket makes shots
  std::vector<SpaceWeapon> weapons;

  std::string ToJson() const;
  static SpaceCombatInfo FromJson(const Codec::JsonValue& json, const Hex::HexGrid& grid);
};

// A received combat command: who attacked whom, and the record of the fight. An attacker
// or a target this device does not know makes it malformed: the record would change
// nothing here, and a peer that names units that never existed is out of step.
struct NetCombat {
  Unit* attacker = nullptr;
  Unit* targetUnit = nullptr;  // exactly one of the two targets is set
  City* targetCity = nullptr;
  CombatInfo info;

  static NetCombat FromJson(const Codec::JsonValue& json, const Party& party);
};

}  // namespace Kelvarin::Game
