// The unit's record form for the network, reading a received unit, and merging it into
// the live one.
#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_set>

#include "model/RecordRead.h"
#include "model/hex/HexGrid.h"
#include "model/rules/GameData.h"
#include "model/units/NetUnit.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"
#include "model/units/UnitSlots.h"

namespace Kelvarin::Game {

using Codec::JsonError;
using Codec::JsonValue;
using Hex::HexCell;

std::string Unit::ToJson() const {
  Codec::RecordWriter w;
  w.Reserve(512);
  w.BeginObject();
  w.Field("id", id);
  // The owner is written both by number and by device because FromJson picks one of the two by the
  // party's mode.
  w.Field("playerId", player ? player->id : 0);
  w.Field("playerDeviceId", player ? std::string_view(player->deviceId) : std::string_view());
  w.Field("type", static_cast<int>(type ? type->type : UnitTypeEnum::None));
  w.Field("currentAction", static_cast<int>(currentAction));
  w.Field("armySize", armySize);
  // Links and orders that are not set are left out of the record altogether. FromJson then keeps
  // its defaults, and UpdateFromNet reads a city or carrier id of 0 as none.
  if (const City* home = cityHome.Get()) w.Field("cityHomeId", home->id);
  w.Field("power", power);
  w.Field("defense", defense);
  w.Field("maxHP", hitPoints_);
  w.Field("currentHP", currentHitPoints_);
  w.Field("maxMove", movePoints_);
  w.Field("currentMove", currentMovePoints_);
  w.Field("visibilityRange", visibilityRange);
  w.Field("attackRange", attackRange);
  w.Field("xp", xp);
  w.Field("nbTurnDefending", nbTurnDefending);
  w.Field("numInterceptions", numInterceptions);
  const HexCell* cell = location.Get();
  w.Field("xPos", cell ? cell->xPos : 0);
  w.Field("zPos", cell ? cell->zPos : 0);
  w.Field("isAttacked", isAttacked);
  w.Field("rank", rank);
  w.Field("transportCapacity", transportCapacity);
  if (const Unit* carrier = transportedInUnit.Get()) w.Field("transportedInUnitId", carrier->id);
  if (const HexCell* target = targetCell.Get()) {
    w.Field("targetX", target->xPos);
    w.Field("targetZ", target->zPos);
  }
  if (currentImprovement) w.Field("currentImprovement", static_cast<int>(currentImprovement->type));
  if (currentUrban) w.Field("currentUrban", static_cast<int>(currentUrban->type));
  if (currentTerraforming != Hex::HexBiomeEnum::None)
    w.Field("currentTerraforming", static_cast<int>(currentTerraforming));
  w.Field("improvementTime", improvementTime);
  if (!abilities.empty()) {
    w.BeginArray("abilities");
    for (const auto& a : abilities)
      if (a) w.RawValue(a->ToJson());
    w.EndArray();
  }
  // Promotions travel as one string of numbers, not as an array: values 3 and 7 become "3,7".
  // FromJson splits it at the commas, so the two must change together.
  if (!promotions.empty()) {
    std::string list;
    for (UnitPromotionEnum p : promotions) {
      if (!list.empty()) list += ',';
      list += std::to_string(static_cast<int>(p));
    }
    w.Field("promotions", list);
  }
  w.EndObject();
  return w.Take();
}

// ---- reading a received unit ----

namespace {

// Never returns, which the callers rely on: they use a looked-up value right after the check that
// would have ended here.
[[noreturn]] void Malformed(const std::string& what) {
  throw JsonError("received unit: " + what, JsonError::npos);
}

// Military science joins two units into an army, telecommunication three.
constexpr int kMaxArmySize = 3;

template <class E>
E KnownEnum(const JsonValue& v, const char* what) {
  auto e = EnumFromInt<E>(v.AsInt());
  if (!e) Malformed(std::string("unknown ") + what);
  return *e;
}

// The whole text must be one number. "12a", " 3" and an empty piece are refused, as is a value too
// large for an int. A minus sign passes here and is left to the enum check of the caller.
int StrictInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || text.empty()) Malformed("promotion list is not a list of numbers");
  return value;
}

}  // namespace

// Builds a detached copy and changes no live unit, so a record that throws halfway leaves the game
// as it was. Keys may come in any order, unknown ones are skipped, and a repeated key takes its
// last value. Whatever depends on several keys is settled after the loop.
NetUnit NetUnit::FromJson(const JsonValue& json, const Hex::HexGrid& grid, const Party& party) {
  if (!json.IsObject()) Malformed("not an object");
  const GameData* data = GameData::instance.get();
  if (!data) Malformed("no rules catalogue");
  using detail::IdIn;
  using detail::IntIn;
  using detail::kMaxAmount;
  using detail::kMaxMove;
  using detail::kMaxRange;
  using detail::kMaxStrength;
  using detail::kMaxTurns;
  NetUnit u;
  int playerId = 0;
  std::string deviceId;
  // -1 marks a coordinate that did not arrive. The lookups below count on the grid having no cell
  // there, so that a record without a target yields no target cell.
  int x = -1, z = -1, targetX = -1, targetZ = -1;
  // Only remembered during the loop, since the number allowed depends on the unit's type, which
  // may come later in the record.
  const JsonValue* abilities = nullptr;
  std::string promotions;
  for (std::size_t i = 0; i < json.Size(); ++i) {
    const std::string& k = json.KeyAt(i);
    const JsonValue& v = json.At(i);
    if (k == "id") u.id = IdIn(v, k);
    else if (k == "playerId") playerId = IdIn(v, k);
    else if (k == "playerDeviceId") deviceId = v.AsString();
    else if (k == "type") {
      // Two checks in a row: the number must be a known enum value, and the rules in use must also
      // have an entry for it.
      u.type = data->GetUnitType(KnownEnum<UnitTypeEnum>(v, "unit type"));
      if (!u.type) Malformed("unit type not in the rules");
    } else if (k == "currentAction") u.currentAction = KnownEnum<UnitActionEnum>(v, "order");
    else if (k == "armySize") u.armySize = IntIn(v, 1, kMaxArmySize, k);
    else if (k == "cityHomeId") u.cityHomeId = IdIn(v, k);
    else if (k == "power") u.power = IntIn(v, 0, kMaxStrength, k);
    else if (k == "defense") u.defense = IntIn(v, 0, kMaxStrength, k);
    else if (k == "maxHP") u.maxHP = IntIn(v, 0, kMaxStrength, k);
    else if (k == "currentHP") u.currentHP = IntIn(v, 0, kMaxStrength, k);
    // The path search adds step costs up to these; kept small, its sums cannot wrap.
    else if (k == "maxMove") u.maxMove = IntIn(v, 0, kMaxMove, k);
    // A move that stops short on a dear step takes that step's cost too: below 0 is kept.
    else if (k == "currentMove") u.currentMove = IntIn(v, -kMaxMove, kMaxMove, k);
    // Ranges become discs of cells around the unit.
    else if (k == "visibilityRange") u.visibilityRange = IntIn(v, 0, kMaxRange, k);
    else if (k == "attackRange") u.attackRange = IntIn(v, 0, kMaxRange, k);
    else if (k == "xp") u.xp = IntIn(v, 0, kMaxAmount, k);
    else if (k == "nbTurnDefending") u.nbTurnDefending = IntIn(v, 0, kMaxTurns, k);
    else if (k == "numInterceptions") u.numInterceptions = IntIn(v, 0, kMaxRange, k);
    else if (k == "xPos") x = v.AsInt();
    else if (k == "zPos") z = v.AsInt();
    else if (k == "isAttacked") u.isAttacked = v.AsBool();
    // One rank per eight experience points.
    else if (k == "rank") u.rank = IntIn(v, 0, kMaxAmount / 8, k);
    else if (k == "transportCapacity") u.transportCapacity = IntIn(v, 0, kMaxRange, k);
    else if (k == "transportedInUnitId") u.transportedInUnitId = IdIn(v, k);
    else if (k == "targetX") targetX = v.AsInt();
    else if (k == "targetZ") targetZ = v.AsInt();
    else if (k == "currentImprovement") {
      u.currentImprovement = KnownEnum<TerrainImprovementTypeEnum>(v, "improvement");
      if (u.currentImprovement != TerrainImprovementTypeEnum::None &&
          !data->GetTerrainImprovementType(u.currentImprovement))
        Malformed("improvement not in the rules");
    } else if (k == "currentUrban") {
      u.currentUrban = KnownEnum<UrbanImprovementTypeEnum>(v, "road kind");
      if (u.currentUrban != UrbanImprovementTypeEnum::None && !data->GetUrbanImprovementType(u.currentUrban))
        Malformed("road kind not in the rules");
    } else if (k == "currentTerraforming") u.currentTerraforming = KnownEnum<Hex::HexBiomeEnum>(v, "biome");
    else if (k == "improvementTime") u.improvementTime = IntIn(v, -kMaxTurns, kMaxTurns, k);
    else if (k == "abilities") {
      if (!v.IsArray()) Malformed("abilities are not a list");
      abilities = &v;
    } else if (k == "promotions") promotions = v.AsString();
  }

  // A cell the sender has and this map lacks leaves the unit where it is.
  u.location = grid.GetCell(x, z);
  u.targetCell = grid.GetCell(targetX, targetZ);

  // Each promotion can be taken once, so a unit never holds more than the catalogue has;
  // its abilities are its type's plus one per promotion.
  const std::size_t promotionSlots = data->unitPromotions.size();
  // An absent or empty list must skip the loop, because StrictInt refuses empty text.
  if (!promotions.empty()) {
    std::string_view rest(promotions);
    while (true) {
      // For "3,7" the first pass finds the comma at 1, reads "3" and drops two characters; the
      // second finds none, reads "7" and stops. A trailing comma leaves an empty piece, which is
      // refused.
      const std::size_t comma = rest.find(',');
      const auto p = EnumFromInt<UnitPromotionEnum>(StrictInt(rest.substr(0, comma)));
      if (!p || !data->GetUnitPromotion(*p)) Malformed("promotion not in the rules");
      if (std::find(u.promotions.begin(), u.promotions.end(), *p) != u.promotions.end())
        Malformed("promotion taken twice");
      u.promotions.push_back(*p);
      if (u.promotions.size() > promotionSlots) Malformed("more promotions than there are");
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (abilities) {
    // A type with 2 abilities in a catalogue of 10 promotions allows 12; without a type only the
    // 10 remain. The count is checked before any ability is built, so an oversized list costs
    // nothing.
    const std::size_t slots = (u.type ? u.type->abilities.size() : 0) + promotionSlots;
    if (abilities->Size() > slots) Malformed("more abilities than a unit can hold");
    for (std::size_t i = 0; i < abilities->Size(); ++i) {
      if (!abilities->At(i).IsObject()) Malformed("an ability is not an object");
      u.abilities.push_back(UnitAbility::FromJson(abilities->At(i)));
    }
  }

  // In a LAN party the device id identifies the player, in other modes the number does. The field
  // not used is ignored even if it disagrees.
  const bool byDevice = party.mode == PartyModeEnum::Lan;
  for (const auto& p : party.players) {
    if (p && (byDevice ? p->deviceId == deviceId : p->id == playerId)) {
      u.player = p.get();
      break;
    }
  }
  // A unit that is returned therefore has an owner from this party.
  if (!u.player) Malformed("no such player");
  return u;
}

// ---- merging ----

namespace {

void Unlist(std::vector<Engine::Handle<Unit>>& list, const Unit* unit) {
  auto it = std::find_if(list.begin(), list.end(),
                         [unit](const Engine::Handle<Unit>& u) { return u.Get() == unit; });
  if (it != list.end()) list.erase(it);
}

// Whether `unit` is `carrier` or travels in it, however deep: such a unit cannot carry
// the carrier, or the two would hold each other.
bool InCargoOf(const Unit& carrier, const Unit* unit) {
  std::vector<const Unit*> open{&carrier};
  // The set of visited units ends the walk even if the links already form a ring. With A carrying
  // B and B carrying C, a search from A finds C at the third step, so A may not board C. The
  // carrier itself counts as well, which keeps a unit from boarding itself.
  std::unordered_set<const Unit*> seen{&carrier};
  while (!open.empty()) {
    const Unit* u = open.back();
    open.pop_back();
    if (u == unit) return true;
    for (const auto& h : u->unitTransported)
      if (const Unit* c = h.Get(); c && seen.insert(c).second) open.push_back(c);
  }
  return false;
}

}  // namespace

// Copies a checked record into the live unit. Id, type and owner are not touched. Plain values are
// overwritten, while the links to home city and carrier are only changed when they differ, because
// each is also listed on the other side.
void Unit::UpdateFromNet(const NetUnit& r) {
  const GameData* data = GameData::instance.get();
  // Animations start only when the order changes, so a repeated record does not restart them.
  // These calls come before the copying below, so the record has the last word on the fields
  // assigned there.
  if (r.currentAction != currentAction) {
    currentAction = r.currentAction;
    switch (r.currentAction) {
      case UnitActionEnum::Defend:
      case UnitActionEnum::Rest:
      case UnitActionEnum::Alert:
        Defend();
        break;
      case UnitActionEnum::Improve:
        Improve();
        break;
      // With neither an improvement nor a road under way there is nothing to start, and the
      // current animation is left alone.
      case UnitActionEnum::AutoImprove:
        if (r.currentImprovement != TerrainImprovementTypeEnum::None ||
            r.currentUrban != UrbanImprovementTypeEnum::None)
          AutoImprove();
        break;
      default:
        Idle();
        break;
    }
  }
  SetPower(r.power);
  defense = r.defense;
  SetHitPoints(r.maxHP);
  SetCurrentHitPoints(r.currentHP);
  SetMovePoints(r.maxMove);
  SetCurrentMovePoints(r.currentMove);
  visibilityRange = r.visibilityRange;
  attackRange = r.attackRange;
  xp = r.xp;
  nbTurnDefending = r.nbTurnDefending;
  // A record without a target clears the one the unit had.
  targetCell = r.targetCell;

  // The record carries only the enum value; the live unit points to the entry in this side's own
  // catalogue, or to nothing for None.
  currentImprovement = data && r.currentImprovement != TerrainImprovementTypeEnum::None
                           ? data->GetTerrainImprovementType(r.currentImprovement)
                           : nullptr;
  currentUrban = data && r.currentUrban != UrbanImprovementTypeEnum::None
                     ? data->GetUrbanImprovementType(r.currentUrban)
                     : nullptr;
  currentTerraforming = r.currentTerraforming;
  improvementTime = r.improvementTime;

  // Both lists are replaced whole, so an ability or promotion missing from the record is lost here
  // too.
  abilities = r.abilities;
  promotions = r.promotions;

  // A null cell means the sender's position is not on this map, and the unit stays put. An
  // unchanged cell skips SetLocation, which would otherwise run on every update.
  if (r.location && r.location != location.Get()) SetLocation(r.location);

  // Compared before the assignment but acted on after it, so the symbol is refreshed with the new
  // size already in place.
  const bool armyChanged = armySize != r.armySize;
  armySize = r.armySize;
  if (armyChanged)
    if (UnitWorldSlot* hooks = UnitWorldSlot::Instance()) hooks->UpdateArmySymbol(*this);

  City* home = cityHome.Get();
  if (r.cityHomeId != 0) {
    // A matching id changes nothing, which keeps the unit from being listed twice in its city.
    // Moving from city 4 to city 9 takes it off 4's list, adds it to 9's and has both recount.
    if (!home || home->id != r.cityHomeId) {
      if (home) {
        Unlist(home->units, this);
        home->UpdateNumbers();
      }
      // Cleared before the search, so if the owner has no city with that id, the unit ends up
      // without a home instead of pointing to a city that no longer lists it.
      cityHome.Reset();
      if (player) {
        for (const auto& c : player->cities) {
          if (City* city = c.Get(); city && city->id == r.cityHomeId) {
            cityHome = city;
            city->units.emplace_back(this);
            city->UpdateNumbers();
            break;
          }
        }
      }
    }
  } else if (home) {
    Unlist(home->units, this);
    home->UpdateNumbers();
    cityHome.Reset();
  }

  rank = r.rank;
  isAttacked = r.isAttacked;
  transportCapacity = r.transportCapacity;

  Unit* carrier = transportedInUnit.Get();
  if (r.transportedInUnitId != 0) {
    // Handled like the home city: out of the old carrier's list first, then into the new one's.
    // The carrier is sought among the owner's own units, and if none fits the unit is left
    // uncarried.
    if (!carrier || carrier->id != r.transportedInUnitId) {
      if (carrier) Unlist(carrier->unitTransported, this);
      transportedInUnit.Reset();
      if (player) {
        for (const auto& h : player->units) {
          // A carrier that travels inside this unit is passed over, since accepting it would close
          // a ring of units carrying each other.
          if (Unit* t = h.Get(); t && t->id == r.transportedInUnitId && !InCargoOf(*this, t)) {
            transportedInUnit = t;
            t->unitTransported.emplace_back(this);
            break;
          }
        }
      }
    }
  } else if (carrier) {
    // No carrier id in the record means the unit has left its transport, so both ends of the link
    // go.
    Unlist(carrier->unitTransported, this);
    transportedInUnit.Reset();
  }
}

}  // namespace Kelvarin::Game
