/*
 * Turns relations and offers between players into JSON records and back. Writers store each player
 * as an id and a device id. Readers first gather the keys in whatever order they come, then look
 * the players up in a party, since that choice depends on the party's mode and a city can only be
 * found through its owner. Catalogue entries travel as enum numbers and are looked up again in the
 * shared game data. The overloads without a party use the current one, which must be set before
 * they are called.
 */
#include "model/party/Diplomacy.h"

#include <algorithm>
#include <set>

#include "model/cities/City.h"
#include "model/RecordRead.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"

namespace Kelvarin::Game {

namespace {

const Party& CurrentParty() {
  if (!Global::party) throw std::logic_error("no current party to resolve players in");
  return *Global::party;
}

// The first match in list order wins, and empty places in the list are skipped. Comparing ids
// costs a walk over the players, and no match gives null.
std::shared_ptr<Player> ById(const Party& party, int id) {
  for (const auto& p : party.players)
    if (p && p->id == id) return p;
  return nullptr;
}

std::shared_ptr<Player> ByDeviceId(const Party& party, const std::string& deviceId) {
  for (const auto& p : party.players)
    if (p && p->deviceId == deviceId) return p;
  return nullptr;
}

// How offers name players: by device in a Lan party, by id everywhere else.
std::shared_ptr<Player> ByModeRule(const Party& party, int id, const std::string& deviceId) {
  return party.mode == PartyModeEnum::Lan ? ByDeviceId(party, deviceId) : ById(party, id);
}

// Searches this owner's cities only, so a city that has since passed to another player comes back
// as an empty handle. Handles whose city is gone are skipped before their id is read.
Engine::Handle<City> CityById(const Player& owner, int cityId) {
  for (const auto& handle : owner.cities)
    if (City* c = handle.Get(); c && c->id == cityId) return handle;
  return nullptr;
}

// Both keys are written even without a player, as id 0 and an empty device id, so the reader can
// pick either way of naming later.
void WritePlayerRef(Codec::RecordWriter& w, const char* idKey, const char* deviceKey, const Player* p) {
  w.Field(idKey, p ? p->id : 0);
  w.Field(deviceKey, p ? std::string_view(p->deviceId) : std::string_view());
}

}  // namespace

// ---- Diplomacy ----

DiplomacyTypeEnum Diplomacy::Type() const { return diplomacy ? diplomacy->type : DiplomacyTypeEnum::Unknown; }

std::string Diplomacy::ToJson() const {
  // The sides are weak references, so they are locked for the length of the write; a player
  // already gone is written like a missing one.
  auto p1 = player1.lock();
  auto p2 = player2.lock();
  Codec::RecordWriter w;
  w.BeginObject();
  WritePlayerRef(w, "player1Id", "player1DeviceId", p1.get());
  WritePlayerRef(w, "player2Id", "player2DeviceId", p2.get());
  w.Field("diplomacy", ToInt(Type()));
  w.Field("nbTurns", nbTurns);
  w.Field("openBorders", openBorders);
  w.Field("affinity", affinity);
  w.EndObject();
  return w.Take();
}

std::shared_ptr<Diplomacy> Diplomacy::FromJson(const Codec::JsonValue& json) {
  return FromJson(json, CurrentParty());
}

std::shared_ptr<Diplomacy> Diplomacy::FromJson(const Codec::JsonValue& json, const Party& party) {
  auto d = std::make_shared<Diplomacy>();
  int id1 = 0, id2 = 0;
  std::string device1, device2;
  const GameData* data = GameData::instance.get();
  detail::ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "player1Id") {
      id1 = v.AsInt();
    } else if (key == "player1DeviceId") {
      device1 = v.AsString();
    } else if (key == "player2Id") {
      id2 = v.AsInt();
    } else if (key == "player2DeviceId") {
      device2 = v.AsString();
    } else if (key == "diplomacy") {
      auto type = detail::EnumValue<DiplomacyTypeEnum>(v);
      // Without game data, or when the catalogue gives no record, the pointer stays null and
      // Type() answers Unknown, which is also what a later save would write.
      d->diplomacy = data ? data->GetDiplomacyType(type) : nullptr;
    } else if (key == "nbTurns") {
      d->nbTurns = v.AsInt();
    } else if (key == "openBorders") {
      d->openBorders = v.AsBool();
    } else if (key == "affinity") {
      d->affinity = v.AsInt();
    }
  });
  std::shared_ptr<Player> p1, p2;
  if (party.mode == PartyModeEnum::Lan) {
    p1 = ByDeviceId(party, device1);
    p2 = ByDeviceId(party, device2);
  }
  // Relations saved before the device ids were known still name their sides by id.
  if (!p1) {
    p1 = ById(party, id1);
    p2 = ById(party, id2);
  }
  d->player1 = p1;
  d->player2 = p2;
  return d;
}

void Diplomacy::IncreaseDiplomacyTurns(const std::vector<std::shared_ptr<Player>>& players) {
  // Two players hold the same record, so counting per list would add two turns. The set remembers
  // addresses: a relation at 3 that is met in both lists goes to 4, not 5.
  std::set<Diplomacy*> seen;
  for (const auto& p : players) {
    if (!p) continue;
    for (const auto& d : p->diplomacies)
      if (d && seen.insert(d.get()).second) ++d->nbTurns;
  }
}

// ---- DiplomacyProposition ----

std::string DiplomacyProposition::ToJson() const {
  Codec::RecordWriter w;
  w.BeginObject();
  WritePlayerRef(w, "fromPlayerId", "fromPlayerDeviceId", fromPlayer.get());
  // A handle whose city no longer exists gives null, so the key is left out and the offer reads
  // back without a city.
  if (const City* c = fromPlayerCity.Get()) w.Field("fromPlayerCityId", c->id);
  if (fromPlayerTech) w.Field("fromPlayerTech", ToInt(fromPlayerTech->type));
  w.Field("fromPlayerGold", fromPlayerGold);
  WritePlayerRef(w, "toPlayerId", "toPlayerDeviceId", toPlayer.get());
  if (const City* c = toPlayerCity.Get()) w.Field("toPlayerCityId", c->id);
  if (toPlayerTech) w.Field("toPlayerTech", ToInt(toPlayerTech->type));
  w.Field("toPlayerGold", toPlayerGold);
  if (toPlayerDeclareWar)
    WritePlayerRef(w, "toPlayerDeclareWarId", "toPlayerDeclareWarDeviceId", toPlayerDeclareWar.get());
  if (toPlayerStopCommercial)
    WritePlayerRef(w, "toPlayerStopCommercialId", "toPlayerStopCommercialDeviceId", toPlayerStopCommercial.get());
  w.Field("openBorders", openBorders);
  w.Field("exchangeMaps", exchangeMaps);
  w.Field("diplomacy", ToInt(diplomacy));
  // Tests whether there is an answer, not what it is: a refusal is written as false, and only an
  // unanswered offer lacks the key.
  if (isAccepted) w.Field("isAccepted", *isAccepted);
  w.EndObject();
  return w.Take();
}

std::shared_ptr<DiplomacyProposition> DiplomacyProposition::FromJson(const Codec::JsonValue& json) {
  return FromJson(json, CurrentParty());
}

std::shared_ptr<DiplomacyProposition> DiplomacyProposition::FromJson(const Codec::JsonValue& json,
                                                                     const Party& party) {
  auto offer = std::make_shared<DiplomacyProposition>();
  DiplomacyProposition& o = *offer;
  const GameData* data = GameData::instance.get();
  auto tech = [&](const Codec::JsonValue& v) -> const TechnologyType* {
    auto type = detail::EnumValue<TechnologyTypeEnum>(v);
    return data ? data->GetTechnology(type) : nullptr;
  };
  // Holds a player's two names until the whole record is read. `present` tells a third player who
  // was named from one who was left out, whose id would otherwise stay 0 and could still be looked
  // up.
  struct Ref {
    bool present = false;
    int id = 0;
    std::string deviceId;
  };
  Ref from, to, war, stop;
  int fromCityId = 0, toCityId = 0;
  detail::ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "fromPlayerId") {
      from.id = v.AsInt();
    } else if (key == "fromPlayerDeviceId") {
      from.deviceId = v.AsString();
    } else if (key == "fromPlayerCityId") {
      fromCityId = v.AsInt();
    } else if (key == "fromPlayerTech") {
      o.fromPlayerTech = tech(v);
    } else if (key == "fromPlayerGold") {
      o.fromPlayerGold = v.AsInt();
    } else if (key == "toPlayerId") {
      to.id = v.AsInt();
    } else if (key == "toPlayerDeviceId") {
      to.deviceId = v.AsString();
    } else if (key == "toPlayerCityId") {
      toCityId = v.AsInt();
    } else if (key == "toPlayerTech") {
      o.toPlayerTech = tech(v);
    } else if (key == "toPlayerGold") {
      o.toPlayerGold = v.AsInt();
    } else if (key == "toPlayerDeclareWarId") {
      war.present = true;
      war.id = v.AsInt();
    } else if (key == "toPlayerDeclareWarDeviceId") {
      war.present = true;
      war.deviceId = v.AsString();
    } else if (key == "toPlayerStopCommercialId") {
      stop.present = true;
      stop.id = v.AsInt();
    } else if (key == "toPlayerStopCommercialDeviceId") {
      stop.present = true;
      stop.deviceId = v.AsString();
    } else if (key == "openBorders") {
      o.openBorders = v.AsBool();
    } else if (key == "exchangeMaps") {
      o.exchangeMaps = v.AsBool();
    } else if (key == "diplomacy") {
      o.diplomacy = detail::EnumValue<DiplomacyTypeEnum>(v);
    } else if (key == "isAccepted") {
      o.isAccepted = v.AsBool();
    }
  });
  // Offers have no second try by id: in a Lan party a device id that matches nobody leaves the
  // side null.
  o.fromPlayer = ByModeRule(party, from.id, from.deviceId);
  o.toPlayer = ByModeRule(party, to.id, to.deviceId);
  if (war.present) o.toPlayerDeclareWar = ByModeRule(party, war.id, war.deviceId);
  if (stop.present) o.toPlayerStopCommercial = ByModeRule(party, stop.id, stop.deviceId);
  // City id 0 stands for no city. The owner must be resolved first, because the search runs
  // through that player's own list; without an owner the handle stays empty even if an id was
  // read.
  if (o.fromPlayer && fromCityId != 0) o.fromPlayerCity = CityById(*o.fromPlayer, fromCityId);
  if (o.toPlayer && toCityId != 0) o.toPlayerCity = CityById(*o.toPlayer, toCityId);
  return offer;
}

}  // namespace Kelvarin::Game
