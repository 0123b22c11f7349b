/*
 * Tracks a computer player's attack groups: their summed power is weighed against the strength of
 * a target city to decide when the units may go. AddUnit, RemoveUnit and SetTarget maintain the
 * two powers that IsReady compares. As JSON a tactic names its members by id; FromJson only looks
 * them up, so LinkTactic, RestoreTacticLinks or MergeTactics must run afterwards to point units
 * and cities back at it. Merging and cancelling clear the old back links before a tactic is
 * changed or dropped.
 */
#include "model/party/Tactic.h"

#include <algorithm>
#include <string_view>

#include "codec/Invariant.h"
#include "model/cities/City.h"
#include "model/cities/CityInternal.h"
#include "model/cities/RecordRead.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::AI {

using Game::City;
using Game::Player;
using Game::Unit;
using Game::UnitActionEnum;

int TargetPowerOf(const City* city) {
  if (!city) return 0;
  // The sum is widened to long long so that multiplying by 75 cannot overflow an int, and the
  // division drops the fraction: maxHP 201 and defense 30 give 261 * 75 / 100 = 195.
  return static_cast<int>((static_cast<long long>(city->maxHP) + 2LL * city->defense) * 75 / 100);
}

// Only the tactic's side is updated; the unit's own link back is set elsewhere, by LinkTactic for
// instance.
void Tactic::AddUnit(Unit& unit) {
  units.emplace_back(&unit);
  currentPower += unit.Power();
}

void Tactic::RemoveUnit(Unit& unit) {
  auto it = std::find_if(units.begin(), units.end(),
                         [&](const Engine::Handle<Unit>& h) { return h.Get() == &unit; });
  if (it == units.end()) return;
  units.erase(it);
  // Takes off the power the unit has now. RefreshCalculations is what recounts the sum from the
  // living members.
  currentPower -= unit.Power();
}

void Tactic::SetTarget(City* city) {
  targetCity = Engine::Handle<City>(city);
  RefreshCalculations();
}

void Tactic::RefreshCalculations() {
  currentPower = 0;
  for (const auto& h : units)
    if (const Unit* u = h.Get()) currentPower += u->Power();
  // Without a living target this becomes 0.
  targetPower = TargetPowerOf(targetCity.Get());
}

// Judges by the powers as last stored, without recounting them, and records a positive answer in
// the action.
bool Tactic::IsReady() {
  // Being short of power only delays the attack while cities are still listed as building for it.
  // With 150 of 195 and one city listed the answer is no; with none listed, the units alone
  // decide.
  if (currentPower < targetPower && !constructions.empty()) return false;
  if (!constructions.empty()) {
    // A city may have moved on to another tactic since, so only a link that still leads here is
    // cleared.
    for (const auto& h : constructions)
      if (City* c = h.Get(); c && c->tactic.lock().get() == this) c->tactic.reset();
    constructions.clear();
  }
  for (const auto& h : units) {
    const Unit* u = h.Get();
    // A member that died is not waited for.
    if (u && u->currentAction != UnitActionEnum::TacticReady) return false;
  }
  action = UnitActionEnum::TacticReady;
  return true;
}

namespace {

// Ids of the living entries as "4;9;12". Testing the text rather than the index keeps a dead first
// entry from leaving a leading separator.
template <class T>
std::string JoinIds(const std::vector<Engine::Handle<T>>& list) {
  std::string out;
  for (const auto& h : list) {
    const T* item = h.Get();
    if (!item) continue;
    if (!out.empty()) out += ';';
    out += std::to_string(item->id);
  }
  return out;
}

// Lets ToJson leave out a list whose entries have all died instead of writing an empty text.
bool HasLiveEntry(const auto& list) {
  return std::any_of(list.begin(), list.end(), [](const auto& h) { return static_cast<bool>(h); });
}

std::shared_ptr<Player> FindPlayer(int id, const std::string& deviceId) {
  const Game::Party* party = Game::Global::party.get();
  if (!party) return nullptr;
  // In a LAN party the deviceId alone decides and the id is ignored; in every other mode it is the
  // reverse.
  const bool byDevice = party->mode == Game::PartyModeEnum::Lan;
  for (const auto& p : party->players) {
    if (!p) continue;
    if (byDevice ? p->deviceId == deviceId : p->id == id) return p;
  }
  return nullptr;
}

}  // namespace

std::string Tactic::ToJson() const {
  const Player* owner = Owner();
  const City* target = targetCity.Get();
  const Player* targetOwner = target ? target->player : nullptr;
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("id", id);
  w.Field("playerId", owner ? owner->id : 0);
  w.Field("playerDeviceId", owner ? std::string_view(owner->deviceId) : std::string_view());
  w.Field("action", static_cast<int>(action));
  if (HasLiveEntry(units)) w.Field("units", JoinIds(units));
  if (HasLiveEntry(constructions)) w.Field("constructions", JoinIds(constructions));
  w.Field("targetPower", targetPower);
  w.Field("currentPower", currentPower);
  // City ids are handed out by each player separately, so a target city is named together with its
  // owner or not at all.
  if (target && targetOwner) {
    w.Field("targetCityPlayerId", targetOwner->id);
    w.Field("targetCityPlayerDeviceId", std::string_view(targetOwner->deviceId));
    w.Field("targetCityId", target->id);
  }
  w.EndObject();
  return w.Take();
}

std::shared_ptr<Tactic> Tactic::FromJson(const Codec::JsonValue& json) {
  auto tactic = std::make_shared<Tactic>();
  int playerId = 0, targetPlayerId = 0, targetCityId = 0;
  bool hasTargetCityId = false;
  std::string deviceId, targetDeviceId;
  std::vector<int> unitIds, cityIds;
  // Properties may come in any order, so ids are only collected here and looked up once the owner
  // is known.
  Game::detail::ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "id") tactic->id = v.AsInt();
    else if (key == "playerId") playerId = v.AsInt();
    else if (key == "playerDeviceId") deviceId = v.AsString();
    else if (key == "action") tactic->action = Game::CityDetail::EnumOf<UnitActionEnum>(v.AsInt64());
    else if (key == "units") unitIds = Game::CityDetail::SplitInts(v.AsString());
    else if (key == "constructions") cityIds = Game::CityDetail::SplitInts(v.AsString());
    else if (key == "targetPower") tactic->targetPower = v.AsInt();
    else if (key == "currentPower") tactic->currentPower = v.AsInt();
    else if (key == "targetCityPlayerId") targetPlayerId = v.AsInt();
    else if (key == "targetCityPlayerDeviceId") targetDeviceId = v.AsString();
    else if (key == "targetCityId") {
      targetCityId = v.AsInt();
      hasTargetCityId = true;
    }
  });
  const std::shared_ptr<Player> owner = FindPlayer(playerId, deviceId);
  // Without an owner the members cannot be found; the tactic keeps its id, action and powers but
  // has no units, cities or target.
  if (!owner) return tactic;
  tactic->player = owner;
  for (int uid : unitIds)
    for (const auto& h : owner->units)
      if (Unit* u = h.Get(); u && u->id == uid) {
        tactic->units.emplace_back(u);
        break;
      }
  for (int cid : cityIds)
    for (const auto& h : owner->cities)
      if (City* c = h.Get(); c && c->id == cid) {
        tactic->constructions.emplace_back(c);
        break;
      }
  // A missing target player reads as id 0, which a real player can have. The flag keeps such a
  // record from being searched for a city 0 nobody named.
  if (const std::shared_ptr<Player> targetOwner = FindPlayer(targetPlayerId, targetDeviceId);
      targetOwner && hasTargetCityId) {
    for (const auto& h : targetOwner->cities)
      if (City* c = h.Get(); c && c->id == targetCityId) {
        tactic->targetCity = Engine::Handle<City>(c);
        break;
      }
  }
  return tactic;
}

void LinkTactic(const std::shared_ptr<Tactic>& tactic) {
  if (!tactic) return;
  for (const auto& h : tactic->units)
    if (Unit* u = h.Get()) u->tactic = tactic;
  for (const auto& h : tactic->constructions)
    if (City* c = h.Get()) c->tactic = tactic;
}

void RestoreTacticLinks(Player& player) {
  for (const auto& t : player.tactics) LinkTactic(t);
}

void UnlinkTactic(const Tactic& tactic) {
  for (const auto& h : tactic.units)
    if (Unit* u = h.Get(); u && u->tactic.lock().get() == &tactic) u->tactic.reset();
  for (const auto& h : tactic.constructions)
    if (City* c = h.Get(); c && c->tactic.lock().get() == &tactic) c->tactic.reset();
}

void MergeTactics(Player& player, const std::vector<std::shared_ptr<Tactic>>& received) {
  for (const auto& r : received) {
    if (!r) continue;
    auto kept = std::find_if(player.tactics.begin(), player.tactics.end(),
                             [&](const std::shared_ptr<Tactic>& t) { return t && t->id == r->id; });
    if (kept == player.tactics.end()) {
      player.tactics.push_back(r);
      LinkTactic(r);
      continue;
    }
    Tactic& k = **kept;
    // Must come before the lists are replaced: members absent from the new lists could no longer
    // be reached and would keep their link.
    UnlinkTactic(k);
    k.units = r->units;
    k.constructions = r->constructions;
    // Links to the kept object, not to the received one, whose weak links would read empty once
    // the received list is gone.
    LinkTactic(*kept);
    k.targetCity = r->targetCity;
    k.action = r->action;
    k.currentPower = r->currentPower;
    k.targetPower = r->targetPower;
  }
  // Second pass: drops what the received list lacks, null entries included. The index stays put
  // after an erase because the next tactic slides into its place.
  for (std::size_t i = 0; i < player.tactics.size();) {
    const std::shared_ptr<Tactic>& t = player.tactics[i];
    const bool inCopy = t && std::any_of(received.begin(), received.end(), [&](const auto& r) {
                          return r && r->id == t->id;
                        });
    if (inCopy) {
      ++i;
      continue;
    }
    if (t) UnlinkTactic(*t);
    player.tactics.erase(player.tactics.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace Kelvarin::AI

namespace Kelvarin::Game {

void Player::CancelTactic(AI::Tactic& tactic) {
  for (const auto& h : tactic.units) {
    Unit* u = h.Get();
    if (!u) continue;
    u->tactic.reset();
    u->targetCell.Reset();
    u->currentAction = UnitActionEnum::None;
  }
  // Cities have the link check because one may already be building for another tactic.
  for (const auto& h : tactic.constructions)
    if (City* c = h.Get(); c && c->tactic.lock().get() == &tactic) c->tactic.reset();
  tactic.targetCity.Reset();
}

// The match goes through the handle, which reads empty once the city is destroyed, so this has to
// run while the city still exists.
void CancelTacticsAimedAt(City& city) {
  const Party* party = Global::party.get();
  if (!party) return;
  for (const auto& p : party->players) {
    if (!p) continue;
    for (std::size_t i = 0; i < p->tactics.size();) {
      const std::shared_ptr<AI::Tactic> t = p->tactics[i];
      if (t && t->targetCity.Get() == &city) {
        p->CancelTactic(*t);
        p->tactics.erase(p->tactics.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
}

}  // namespace Kelvarin::Game
