/*
 * Turns the records of fights into text and back. The writers name units by their owner and id,
 * and cells by column and row, never by pointer. The readers look those names up again in the
 * given party or grid, so both must be in place before a record is read. NetCombat::FromJson sits
 * on top: it finds the attacker and the target first, then hands the nested record to
 * CombatInfo::FromJson, which reads the interceptions one by one.
 */
#include "model/combat/CombatInfo.h"

#include <charconv>
#include <string_view>

#include "model/RecordRead.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/units/Unit.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game {

using Codec::JsonError;
using Codec::JsonValue;

namespace {

[[noreturn]] void Malformed(const std::string& what) {
  // npos is passed because no text position is at hand at this point.
  throw JsonError("received combat: " + what, JsonError::npos);
}

// ToJson puts these words between quotes, so the flags travel as the texts 'True' and 'False' and
// not as bare literals.
const char* Word(bool b) { return b ? "True" : "False"; }

// Damage is never negative on the acting device: a negative one would heal here.
int Damage(const JsonValue& v) {
  const int d = v.AsInt();
  if (d < 0) Malformed("negative damage");
  return d;
}

// Takes the whole text or nothing: from_chars skips no leading space, and comparing p with end
// refuses a tail. "12" gives 12, while "", "12a" and a number past the int range throw. A minus
// sign does parse, so the caller has to test for negative values.
int StrictInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || p != end) Malformed("cell is not 'column;row'");
  return value;
}

// Only one of the two keys is compared, chosen by the party's mode; the other is ignored. The list
// may hold empty entries, hence the test of p. The result is borrowed from the party and is null
// when nobody matches.
Player* FindPlayer(const Party& party, int id, const std::string& deviceId) {
  const bool byDevice = party.mode == PartyModeEnum::Lan;
  for (const auto& p : party.players)
    if (p && (byDevice ? p->deviceId == deviceId : p->id == id)) return p.get();
  return nullptr;
}

// A null owner is accepted so that a failed FindPlayer can be passed straight in. Only this
// owner's units are searched, so an id needs to be unique only within one player.
Unit* FindUnit(const Player* owner, int id) {
  if (!owner) return nullptr;
  for (const auto& h : owner->units)
    if (Unit* u = h.Get(); u && u->id == id) return u;
  return nullptr;
}

}  // namespace

// ---- writers ----

std::string InterceptionInfo::ToJson() const {
  // A unit that is gone, or one without an owner, is written with id 0 and an empty device id. The
  // entry keeps its shape and its damage still goes out.
  const Unit* u = unit.Get();
  const Player* owner = u ? u->player : nullptr;
  std::string s = "{'playerId':";
  s += std::to_string(owner ? owner->id : 0);
  s += ",'playerDeviceId':'";
  // The device id is free text, so it is escaped before it goes between the single quotes.
  s += Codec::EscapeRecordText(owner ? owner->deviceId : std::string());
  s += "','unitId':";
  s += std::to_string(u ? u->id : 0);
  s += ",'damageToAttacker':";
  s += std::to_string(damageToAttacker);
  s += '}';
  return s;
}

std::string CombatInfo::ToJson() const {
  std::string s;
  s.reserve(256);
  s += "{'damageToDefender':" + std::to_string(damageToDefender);
  s += ",'damageToAttacker':" + std::to_string(damageToAttacker);
  s += ",'bonusToAttacker':" + std::to_string(bonusToAttacker);
  s += ",'bonusToDefender':" + std::to_string(bonusToDefender);
  s += ",'attackerHP':" + std::to_string(attackerHP);
  s += ",'defenderHP':" + std::to_string(defenderHP);
  s += ",'attackerDied':'";
  s += Word(attackerDied);
  s += "','defenderDied':'";
  s += Word(defenderDied);
  s += "'";
  // Left out when null; the reader's default is null as well, so the absence carries over.
  if (resultType) s += ",'resultType':" + std::to_string(static_cast<int>(resultType->type));
  // An empty list is left out too, and the reader then keeps its own empty list.
  if (!interceptions.empty()) {
    s += ",'interceptions':[";
    for (std::size_t i = 0; i < interceptions.size(); ++i) {
      if (i) s += ',';
      s += interceptions[i].ToJson();
    }
    s += ']';
  }
  s += ",'isIntercepted':'";
  s += Word(isIntercepted);
  s += "'}";
  return s;
}

std::string SpaceCombatInfo::ToJson() const {
  std::string s = "{'type':" + std::to_string(type) + ",'weapons':[";
  // The comma depends on what was written, not on the index: if the first of three cells is gone,
  // the second weapon must come out without a comma before it.
  bool first = true;
  for (const SpaceWeapon& w : weapons) {
    const Hex::HexCell* cell = w.target.Get();
    if (!cell) continue;
    if (!first) s += ',';
    first = false;
    s += "{'target':'" + std::to_string(cell->xPos) + ";" + std::to_string(cell->zPos) +
         "','power':" + std::to_string(w.power) + "}";
  }
  s += "]}";
  return s;
}

// ---- readers ----

InterceptionInfo InterceptionInfo::FromJson(const JsonValue& json, const Party& party) {
  InterceptionInfo info;
  int playerId = 0, unitId = 0;
  std::string deviceId;
  detail::ForEachProperty(json, [&](const std::string& k, const JsonValue& v) {
    if (k == "playerId") playerId = v.AsInt();
    else if (k == "playerDeviceId") deviceId = v.AsString();
    else if (k == "unitId") unitId = v.AsInt();
    else if (k == "damageToAttacker") info.damageToAttacker = Damage(v);
  });
  // Looked up after the loop, since the owner and the unit may come in either order. Without a
  // match the handle stays empty and CombatInfo::FromJson drops the entry, but the fight's own
  // damageToAttacker still includes that damage.
  if (Unit* u = FindUnit(FindPlayer(party, playerId, deviceId), unitId)) info.unit = u;
  return info;
}

CombatInfo CombatInfo::FromJson(const JsonValue& json, const Party& party) {
  CombatInfo info;
  detail::ForEachProperty(json, [&](const std::string& k, const JsonValue& v) {
    if (k == "damageToDefender") info.damageToDefender = Damage(v);
    else if (k == "damageToAttacker") info.damageToAttacker = Damage(v);
    else if (k == "bonusToAttacker") info.bonusToAttacker = v.AsInt();
    else if (k == "bonusToDefender") info.bonusToDefender = v.AsInt();
    else if (k == "attackerHP") info.attackerHP = v.AsInt();
    else if (k == "defenderHP") info.defenderHP = v.AsInt();
    else if (k == "attackerDied") info.attackerDied = v.AsBool();
    else if (k == "defenderDied") info.defenderDied = v.AsBool();
    else if (k == "isIntercepted") info.isIntercepted = v.AsBool();
    else if (k == "resultType") {
      auto kind = EnumFromInt<CombatResultTypeEnum>(v.AsInt());
      if (!kind) Malformed("unknown result type");
      const GameData* data = GameData::instance.get();
      // The record carries only a number; the type object comes from this device's rules. Without
      // loaded rules the pointer stays null.
      info.resultType = data ? data->GetCombatResultType(*kind) : nullptr;
    } else if (k == "interceptions") {
      if (!v.IsArray()) Malformed("interceptions are not a list");
      // Should the key come twice, the later list replaces the earlier one instead of adding to
      // it.
      info.interceptions.clear();
      for (std::size_t i = 0; i < v.Size(); ++i) {
        InterceptionInfo entry = InterceptionInfo::FromJson(v.At(i), party);
        if (entry.unit) info.interceptions.push_back(std::move(entry));
      }
    }
  });
  return info;
}

SpaceWeapon SpaceWeapon::FromJson(const JsonValue& json, const Hex::HexGrid& grid) {
  SpaceWeapon w;
  detail::ForEachProperty(json, [&](const std::string& k, const JsonValue& v) {
    if (k == "target") {
      const std::string& text = v.AsString();
      // Splits at the first semicolon: "12;7" gives column 12 and row 7. In "1;2;3" the second
      // part is "2;3", which StrictInt refuses.
      const auto semi = text.find(';');
      if (semi == std::string::npos) Malformed("cell is not 'column;row'");
      const std::string_view all(text);
      const int x = StrictInt(all.substr(0, semi));
      const int z = StrictInt(all.substr(semi + 1));
      // The grid wraps columns for neighbours; a received cell must name one as it is.
      w.target.Reset();
      if (x >= 0 && z >= 0 && x < grid.cellCountX && z < grid.cellCountZ) w.target = grid.GetCell(x, z);
    } else if (k == "power") {
      w.power = v.AsInt();
      if (w.power < 0) Malformed("negative power");
    }
  });
  return w;
}

SpaceCombatInfo SpaceCombatInfo::FromJson(const JsonValue& json, const Hex::HexGrid& grid) {
  SpaceCombatInfo info;
  detail::ForEachProperty(json, [&](const std::string& k, const JsonValue& v) {
    if (k == "type") {
      info.type = v.AsInt();
      // The field stays a plain int; the enum serves only to test that the number is known.
      if (!EnumFromInt<WeaponTypeEnum>(info.type)) Malformed("unknown weapon type");
    } else if (k == "weapons") {
      if (!v.IsArray()) Malformed("weapons are not a list");
      info.weapons.clear();
      for (std::size_t i = 0; i < v.Size(); ++i) {
        SpaceWeapon w = SpaceWeapon::FromJson(v.At(i), grid);
        // A dropped weapon moves up those behind it, so an index here need not match the sender's.
        if (w.target) info.weapons.push_back(std::move(w));
      }
    }
  });
  return info;
}

NetCombat NetCombat::FromJson(const JsonValue& json, const Party& party) {
  NetCombat c;
  int fromUnit = 0, fromPlayer = 0, toUnit = 0, toCity = 0, toPlayer = 0;
  std::string fromDevice, toDevice;
  bool hasToUnit = false, hasToCity = false;
  // Only the address is kept during the loop, because the record is read after both sides are
  // known. It must not be used once json is gone.
  const JsonValue* info = nullptr;
  detail::ForEachProperty(json, [&](const std::string& k, const JsonValue& v) {
    if (k == "fromUnitId") fromUnit = v.AsInt();
    else if (k == "fromPlayerId") fromPlayer = v.AsInt();
    else if (k == "fromPlayerDeviceId") fromDevice = v.AsString();
    else if (k == "toUnitId") { toUnit = v.AsInt(); hasToUnit = true; }
    else if (k == "toCityId") { toCity = v.AsInt(); hasToCity = true; }
    else if (k == "toPlayerId") toPlayer = v.AsInt();
    else if (k == "toPlayerDeviceId") toDevice = v.AsString();
    else if (k == "info") info = &v;
  });
  // Presence is tracked apart from the value, so an id of 0 still counts as given. Equal flags
  // mean that neither key or both of them came.
  if (hasToUnit == hasToCity) Malformed("not exactly one target");
  if (!info) Malformed("no record");
  c.attacker = FindUnit(FindPlayer(party, fromPlayer, fromDevice), fromUnit);
  if (!c.attacker) Malformed("unknown attacker");
  Player* defender = FindPlayer(party, toPlayer, toDevice);
  if (hasToUnit) {
    c.targetUnit = FindUnit(defender, toUnit);
    // A unit that names itself as its target is refused as well.
    if (!c.targetUnit || c.targetUnit == c.attacker) Malformed("unknown target unit");
  } else if (defender) {
    // FindUnit copes with a null defender, but this search would dereference it, so an unknown
    // player has a branch of its own.
    for (const auto& h : defender->cities)
      if (City* city = h.Get(); city && city->id == toCity) {
        c.targetCity = city;
        break;
      }
    if (!c.targetCity) Malformed("unknown target city");
  } else {
    Malformed("unknown target city");
  }
  c.info = CombatInfo::FromJson(*info, party);
  return c;
}

}  // namespace Kelvarin::Game
