/*
 * Carries out spies' orders, resolves their operations and converts them to and from records.
 * ChangeAction sets an order and its turns; DoSpiesEndOfTurn then calls DoEndOfTurn on the
 * player's spies, which counts down and hands a finished operation to ResolveOperation. Results on
 * the map and notifications go out through SpyWorldSlot, and idle computer spies get new orders
 * through ComputerPlayerSlot. A spy's city handle and the cities' lists must change together,
 * which is the work of MoveToCity. A spy read from a record is joined to its owner and city but
 * put in no list.
 */
#include "model/services/ViewRefresh.h"
#include "model/cities/Spy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "model/RecordRead.h"
#include "model/cities/City.h"
#include "model/cities/SpySlots.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/MapProtocolSlots.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/units/UnitLinks.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using A = SpyActionEnum;

namespace {

[[noreturn]] void Malformed(const std::string& what) {
  throw Codec::JsonError("spy record: " + what, Codec::JsonError::npos);
}

// Both bounds are allowed values. Checking here keeps later sums on level, xp and turns within
// what the rules can handle.
int InRange(const Codec::JsonValue& v, const char* key, int low, int high) {
  const int n = v.AsInt();
  if (n < low || n > high) Malformed(std::string(key) + " out of range: " + std::to_string(n));
  return n;
}

// Without an engine the lowest value comes back, so results are then fixed: a roll of 0 makes an
// operation succeed, as the chance is never below 10.
int Roll(int low, int high) {
  Engine::Engine* engine = Engine::Engine::Current();
  return engine ? engine->Random().RangeInt(low, high) : low;
}

int Saturate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// These orders run for GetTimeForAction turns and end in ResolveOperation; the others, moves
// apart, have no turn count.
bool IsOperation(A order) {
  return order == A::StealTechnology || order == A::Sabotage || order == A::Corruption ||
         order == A::CivilDisorder;
}

void SendUpdate(const Spy& spy) {
  if (!IsNetworkParty()) return;
  if (MapProtocolSlot* net = MapProtocolSlot::Instance()) net->UpdateSpy(spy);
}

// Tells only the user of this device, and only about the user's own spy.
void Notify(NotificationTypeEnum type, const Spy& spy) {
  if (!spy.player || spy.player != UserPlayer()) return;
  City* city = spy.city.Get();
  if (SpyWorldSlot* world = SpyWorldSlot::Instance())
    world->AddNotification(type, city ? city->location.Get() : nullptr, spy.player,
                           city ? city->player : nullptr, 0);
}

// In a Lan party players are told apart by device, otherwise by id; the value not used for the
// mode is ignored.
Player* FindPlayer(const Party& party, int id, const std::string& deviceId) {
  const bool byDevice = party.mode == PartyModeEnum::Lan;
  for (const auto& p : party.players)
    if (p && (byDevice ? p->deviceId == deviceId : p->id == id)) return p.get();
  return nullptr;
}

// A spy record's own fields, and where it names its owner and its city, before either
// is looked up in a party.
struct Record {
  std::shared_ptr<Spy> spy = std::make_shared<Spy>();
  int playerId = 0, cityId = 0, cityPlayerId = 0;
  std::string deviceId, cityDeviceId;
};

// Reads all fields before any lookup, because the properties may come in any order and the owner
// needs both its id and its device.
Record ReadRecord(const Codec::JsonValue& json) {
  Record r;
  Spy& spy = *r.spy;
  // Missing numbers stay 0, as in a record of an older version.
  spy.currentAction = A::Nothing;
  detail::ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "id") spy.id = detail::IdIn(v, key);
    else if (key == "name") spy.name = v.AsString();
    else if (key == "level") spy.level = InRange(v, "level", 0, Spy::kMaxLevel);
    else if (key == "xp") spy.xp = InRange(v, "xp", 0, Spy::kMaxXp);
    else if (key == "playerId") r.playerId = detail::IdIn(v, key);
    else if (key == "playerDeviceId") r.deviceId = v.AsString();
    else if (key == "cityId") r.cityId = detail::IdIn(v, key);
    else if (key == "cityPlayerId") r.cityPlayerId = detail::IdIn(v, key);
    else if (key == "cityPlayerDeviceId") r.cityDeviceId = v.AsString();
    else if (key == "currentAction") {
      // The number is checked against the enumeration before it is stored, so the switches on the
      // order meet known values.
      const auto order = EnumFromInt<A>(v.AsInt());
      if (!order) Malformed("unknown order " + std::to_string(v.AsInt()));
      spy.currentAction = *order;
    } else if (key == "nbTurnsLeft") spy.nbTurnsLeft = InRange(v, "nbTurnsLeft", 0, Spy::kMaxTurnsLeft);
  });
  return r;
}

// Compares addresses, not ids. Erasing may release the last owner of the spy, so a caller that
// goes on using it must hold its own pointer.
void Drop(std::vector<std::shared_ptr<Spy>>& list, const Spy* spy) {
  auto it = std::find_if(list.begin(), list.end(), [spy](const auto& s) { return s.get() == spy; });
  if (it != list.end()) list.erase(it);
}

std::shared_ptr<Spy> Listed(const std::vector<std::shared_ptr<Spy>>& list, const Spy* spy) {
  for (const auto& s : list)
    if (s.get() == spy) return s;
  return nullptr;
}

}  // namespace

// ---- record form ----

std::string Spy::ToJson() const {
  // A missing owner or city is written as 0 and an empty text. Ids and device ids are both
  // written, so the reader can look up players in either kind of party.
  const City* at = city.Get();
  const Player* cityOwner = at ? at->player : nullptr;
  Codec::RecordWriter w;
  w.Reserve(192);
  w.BeginObject();
  w.Field("id", id);
  w.Field("name", name);
  w.Field("level", level);
  w.Field("xp", xp);
  w.Field("playerId", player ? player->id : 0);
  w.Field("playerDeviceId", player ? std::string_view(player->deviceId) : std::string_view());
  w.Field("cityId", at ? at->id : 0);
  w.Field("cityPlayerId", cityOwner ? cityOwner->id : 0);
  w.Field("cityPlayerDeviceId", cityOwner ? std::string_view(cityOwner->deviceId) : std::string_view());
  w.Field("currentAction", static_cast<int>(currentAction));
  w.Field("nbTurnsLeft", nbTurnsLeft);
  w.EndObject();
  return w.Take();
}

std::shared_ptr<Spy> Spy::FromJson(const Codec::JsonValue& json) {
  const Party* party = CurrentParty();
  if (!party) {
    // Still read whole, so that a malformed record is refused the same with or without a party.
    ReadRecord(json);
    return nullptr;
  }
  return FromJson(json, *party);
}

// The city is searched only among its named owner's cities. The result points to its owner and
// city, but neither one's list is touched.
std::shared_ptr<Spy> Spy::FromJson(const Codec::JsonValue& json, const Party& party) {
  const Record r = ReadRecord(json);
  r.spy->player = FindPlayer(party, r.playerId, r.deviceId);
  Player* cityOwner = FindPlayer(party, r.cityPlayerId, r.cityDeviceId);
  if (!r.spy->player || !cityOwner) return nullptr;
  for (const auto& h : cityOwner->cities) {
    if (City* c = h.Get(); c && c->id == r.cityId) {
      r.spy->city = Engine::Handle<City>(c);
      return r.spy;
    }
  }
  return nullptr;
}

// Copies the received state but keeps this spy's own id and owner. A received spy without a city
// leaves this one where it is.
void Spy::UpdateFromNet(const Spy& received) {
  name = received.name;
  level = received.level;
  xp = received.xp;
  currentAction = received.currentAction;
  nbTurnsLeft = received.nbTurnsLeft;
  if (City* to = received.city.Get(); to && to != city.Get()) MoveToCity(to);
  RefreshRow();
}

// ---- lists ----

void Spy::MoveToCity(City* target) {
  City* from = city.Get();
  if (!target || target == from) return;
  // Taken before the old city's list lets go, as that list may hold the last owner and the spy
  // would be destroyed in the middle of its own move.
  std::shared_ptr<Spy> self = weak_from_this().lock();
  if (from) Drop(from->spies, this);
  city = Engine::Handle<City>(target);
  // A spy not held by a shared_ptr has no owner to share, so it changes its city but is not listed
  // there.
  if (self && !Listed(target->spies, this)) target->spies.push_back(self);
}

void Spy::Unlist() {
  // The lists may hold the last owner of this spy.
  std::shared_ptr<Spy> keep = weak_from_this().lock();
  if (player) Drop(player->spies, this);
  if (City* at = city.Get()) Drop(at->spies, this);
}

void Spy::RefreshRow() const {
  ViewRefresh::Request(View::SpyList, this);
}

// ---- orders ----

int Spy::TimeToArriveAtCity(const City& target) const {
  // Counts one turn plus one for each full three cells of distance, then shortens that by the
  // owner's technology. If either cell is missing the distance is 0 and the trip takes one turn.
  const City* from = city.Get();
  const Hex::HexCell* a = from ? from->location.Get() : nullptr;
  const Hex::HexCell* b = target.location.Get();
  int d = 0;
  if (a && b) {
    const Hex::HexGrid* grid = Hex::HexGrid::Instance();
    d = grid ? grid->Distance(a->coordinates, b->coordinates) : a->coordinates.DistanceTo(b->coordinates, {});
  }
  int t = d / 3 + 1;
  // Flight is tested first and does not add to the others. Distance 10 gives 10 / 3 + 1 = 4 turns:
  // 1 with Flight, 2 with Railroad or Navigation. Short trips can divide down to 0, hence the
  // minimum of 1.
  if (player && player->KnowsTechnology(TechnologyTypeEnum::Flight)) t /= 4;
  else if (player && (player->KnowsTechnology(TechnologyTypeEnum::Railroad) ||
                      player->KnowsTechnology(TechnologyTypeEnum::Navigation)))
    t /= 2;
  return std::max(1, t);
}

// Weighs the spy's level against the city's defence, adds half the city's size and takes off three
// points per level of each defending spy. Level 3 against defence 5 in a city of size 9 gives -10
// + 4 + 50 = 44, and a level 2 defender lowers it to 38. The limits leave every attempt some
// chance to succeed and to fail.
int Spy::GetChanceForAction() const {
  const City* at = city.Get();
  if (!at) return 10;
  std::int64_t chance = (static_cast<std::int64_t>(level) - at->spyDefense) * 5 + at->size / 2 + 50;
  // Defenders of any owner guard the city, this spy's own included.
  for (const auto& s : at->spies)
    if (s && s->currentAction == A::DefendCity) chance -= 3 * static_cast<std::int64_t>(s->level);
  return static_cast<int>(std::clamp<std::int64_t>(chance, 10, 90));
}

void Spy::ChangeAction(SpyActionEnum order, City* target) {
  if (order == A::MoveToCity && !target) return;
  currentAction = order;
  if (order == A::MoveToCity) {
    // The travel time must be worked out before the move: afterwards the spy's city is the target
    // and the distance would be 0.
    nbTurnsLeft = TimeToArriveAtCity(*target);
    MoveToCity(target);
  } else {
    nbTurnsLeft = IsOperation(order) ? GetTimeForAction(order) : 0;
  }
  RefreshRow();
  SendUpdate(*this);
}

// ---- end of turn ----

int Spy::ValueOfSuccess() const {
  // Gives one number whose meaning depends on the order: a technology's enum value for a theft, an
  // amount for the other operations. 0 stands for no result.
  City* at = city.Get();
  Player* victim = at ? at->player : nullptr;
  switch (currentAction) {
    case A::StealTechnology: {
      if (!player || !victim) return 0;
      std::vector<const TechnologyType*> known;
      // Only technologies the spy's owner could research now and the victim already knows can be
      // stolen.
      for (const TechnologyType* t : player->GetTechnologiesToResearch())
        if (t && victim->KnowsTechnology(t->type)) known.push_back(t);
      if (known.empty()) return 0;
      const int count = static_cast<int>(known.size());
      // The roll's upper bound is the count itself, so the clamp keeps the index inside the list.
      // A single candidate needs no roll.
      const int pick = count >= 2 ? std::clamp(Roll(0, count), 0, count - 1) : 0;
      return static_cast<int>(known[static_cast<std::size_t>(pick)]->type);
    }
    case A::Sabotage:
    case A::CivilDisorder:
      return Saturate(static_cast<std::int64_t>(level) * Roll(5, 10));
    case A::Corruption: {
      // Level 3 gives 9 + 50 = 59. If the victim has 200 gold, the city is of size 10 and the roll
      // is 4, the share is 2 * (4 + 10 / 5) = 12, so the result is 71.
      std::int64_t value = static_cast<std::int64_t>(level) * level + 50;
      if (victim && victim->gold >= 1) {
        const int c = Roll(1, level + 2);
        const double share = (victim->gold / 100.0) * (c + (at ? at->size : 0) / 5);
        // The share is capped while still a double, because converting a double too large for the
        // integer type is undefined.
        value += static_cast<std::int64_t>(std::min(share, double{std::numeric_limits<int>::max()}));
      }
      return Saturate(value);
    }
    default:
      return 0;
  }
}

bool Spy::ResolveOperation() {
  City* at = city.Get();
  if (!at) {
    // The target went while the operation ran: nothing to act on.
    currentAction = A::Nothing;
    nbTurnsLeft = 0;
    return true;
  }
  // Success, arrest and plain failure are the three outcomes, and only an arrest returns false.
  // The order is cleared on each path, so the same operation cannot resolve twice.
  const int chance = GetChanceForAction();
  const int roll = Roll(0, 100);
  if (roll < chance) {
    // A narrow success gives the spy away: with a chance of 50, a roll of 40 to 49 is discovered,
    // while 39 or less goes unseen.
    const bool discovered = chance - roll < 11;
    // Both the value and the world's handling of it depend on currentAction, so the order is
    // cleared only after them.
    const int value = ValueOfSuccess();
    if (SpyWorldSlot* world = SpyWorldSlot::Instance()) world->EndSpyAction(*this, value, discovered, false);
    xp += 6;
  } else {
    // Defence 6 against level 2 gives 4 * 3 + 50 = 62. Unlike the success chance this is not
    // limited, so a large gap in levels can make arrest certain or impossible.
    const std::int64_t arrest = (static_cast<std::int64_t>(at->spyDefense) - level) * 3 + 50;
    if (Roll(0, 100) < arrest) {
      currentAction = A::Nothing;
      nbTurnsLeft = 0;
      if (SpyWorldSlot* world = SpyWorldSlot::Instance())
        world->SendNotification(NotificationTypeEnum::SpyArrested, at->location.Get(), player, at->player,
                                BuildingTypeEnum::None, TechnologyTypeEnum::None, UnitTypeEnum::None);
      return false;
    }
    Notify(NotificationTypeEnum::SpyFailedAction, *this);
    // Escaping after a failure still teaches half as much as a success; an arrested spy has
    // already returned without any.
    xp += 3;
  }
  currentAction = A::Nothing;
  nbTurnsLeft = 0;
  return true;
}

bool Spy::DoEndOfTurn() {
  // Counting down before the order is looked at means an operation given 6 turns resolves in the
  // sixth call.
  if (nbTurnsLeft > 0) --nbTurnsLeft;
  switch (currentAction) {
    case A::Nothing:
      nbTurnsLeft = 0;
      break;
    case A::Surveillance:
    case A::DefendCity:
      ++xp;
      nbTurnsLeft = 0;
      break;
    case A::MoveToCity:
      // The spy was listed in the target city when the order was given, so arrival only reports
      // the move and frees the spy.
      if (nbTurnsLeft > 0) break;
      Notify(NotificationTypeEnum::SpyMovedToCity, *this);
      currentAction = A::Nothing;
      nbTurnsLeft = 0;
      break;
    case A::StealTechnology:
    case A::Sabotage:
    case A::Corruption:
    case A::CivilDisorder:
      if (nbTurnsLeft > 0) break;
      // An arrest leaves at once: the spy is about to be destroyed, so it gets no level, no new
      // order and no update.
      if (!ResolveOperation()) return false;
      break;
  }
  // At most one level is gained a turn and the rest is kept: 9 xp plus 6 gives one level and
  // leaves 5.
  if (xp >= kXpPerLevel) {
    ++level;
    xp -= kXpPerLevel;
  }
  if (player && player->control == PlayerControlEnum::AI &&
      (currentAction == A::Nothing || currentAction == A::Surveillance))
    if (ComputerPlayerSlot* ai = ComputerPlayerSlot::Instance()) ai->ChooseNextActionForSpy(*player, *this);
  SendUpdate(*this);
  return true;
}

void DoSpiesEndOfTurn(Player& player) {
  // The copy shares ownership, so a spy stays alive through its own turn even if both lists drop
  // it.
  const std::vector<std::shared_ptr<Spy>> spies = player.spies;
  for (const auto& spy : spies) {
    if (!spy || !Listed(player.spies, spy.get())) continue;
    if (spy->DoEndOfTurn()) {
      spy->RefreshRow();
      continue;
    }
    // With no world registered the spy is at least taken out of both lists, so later walks do not
    // meet it.
    if (SpyWorldSlot* world = SpyWorldSlot::Instance()) world->DestroySpy(*spy, false);
    else spy->Unlist();
  }
}

}  // namespace Kelvarin::Game
