#include "net/VDNClient.h"

#include "codec/Json.h"
#include "model/cities/City.h"
#include "model/cities/SpyStandIn.h"
#include "model/combat/CombatInfo.h"
#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"

namespace Kelvarin::Net {

namespace {

// Every cell as "column;row", the cells separated by ";".
std::string PathText(const std::vector<Hex::HexCell*>& path) {
  std::string text;
  for (const Hex::HexCell* c : path) {
    if (!c) continue;
    if (!text.empty()) text += ';';
    text += std::to_string(c->xPos);
    text += ';';
    text += std::to_string(c->zPos);
  }
  return text;
}

void Owner(Codec::RecordWriter& w, const Game::Player* p, const char* idKey, const char* deviceKey) {
  w.Field(idKey, p ? p->id : 0);
  w.Field(deviceKey, p ? std::string_view(p->deviceId) : std::string_view());
}

// The spy's record form. The spy keeps no record writer of its own yet.
std::string SpyRecord(const Game::Spy& spy) {
  const Game::City* city = spy.city.Get();
  const Game::Player* cityOwner = city ? city->player : nullptr;
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("id", spy.id);
  w.Field("name", spy.name);
  w.Field("level", spy.level);
  w.Field("xp", spy.xp);
  Owner(w, spy.player, "playerId", "playerDeviceId");
  w.Field("cityId", city ? city->id : 0);
  Owner(w, cityOwner, "cityPlayerId", "cityPlayerDeviceId");
  w.Field("currentAction", static_cast<int>(spy.currentAction));
  w.Field("nbTurnsLeft", spy.turnsLeft);
  w.EndObject();
  return w.Take();
}

}  // namespace

VDNClient::VDNClient() {
  UnitProtocolHooks::SetInstance(this);
  CityProtocolHooks::SetInstance(this);
  MapProtocolHooks::SetInstance(this);
  CombatProtocolHooks::SetInstance(this);
  EmbarkProtocolHooks::SetInstance(this);
  TurnProtocolHooks::SetInstance(this);
}

VDNClient::~VDNClient() {
  UnitProtocolHooks::ClearInstance(this);
  CityProtocolHooks::ClearInstance(this);
  MapProtocolHooks::ClearInstance(this);
  CombatProtocolHooks::ClearInstance(this);
  EmbarkProtocolHooks::ClearInstance(this);
  TurnProtocolHooks::ClearInstance(this);
}

void VDNClient::Send(std::string code, std::string json) {
  sent.push_back({std::move(code), std::move(json)});
}

void VDNClient::SendRecord(const char* code, const char* key, const std::string& record) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", code);
  w.RawField(key, record);
  w.EndObject();
  Send(code, w.Take());
}

void VDNClient::MoveUnit(const Game::Unit& unit, const std::vector<Hex::HexCell*>& path) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C20");
  Owner(w, unit.player, "playerId", "playerDeviceId");
  w.Field("unitId", unit.id);
  w.Field("path", PathText(path));
  w.EndObject();
  Send("C20", w.Take());
}

void VDNClient::CreateUnit(const Game::Unit& unit) { SendRecord("C23", "unit", unit.ToJson()); }

void VDNClient::UpdateUnit(const Game::Unit& unit) { SendRecord("C25", "unit", unit.ToJson()); }

void VDNClient::DestroyUnit(const Game::Unit& unit) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C22");
  Owner(w, unit.player, "playerId", "playerDeviceId");
  w.Field("unitId", unit.id);
  w.EndObject();
  Send("C22", w.Take());
}

void VDNClient::UpgradeUnit(const Game::Unit& unit) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C35");
  Owner(w, unit.player, "playerId", "playerDeviceId");
  w.Field("unitId", unit.id);
  w.Field("unitType", static_cast<int>(unit.type ? unit.type->type : Game::UnitTypeEnum::None));
  w.EndObject();
  Send("C35", w.Take());
}

void VDNClient::EliminateCivilization(const Game::Player* fromPlayer,
                                      const Game::Player& eliminatedPlayer) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C13");
  Owner(w, fromPlayer, "fromPlayerId", "fromPlayerDeviceId");
  Owner(w, &eliminatedPlayer, "eliminatedPlayerId", "eliminatedPlayerDeviceId");
  w.EndObject();
  Send("C13", w.Take());
}

void VDNClient::MeetCivilization(const Game::Player& fromPlayer, const Game::Player& withPlayer) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C39");
  Owner(w, &fromPlayer, "fromPlayerId", "fromPlayerDeviceId");
  Owner(w, &withPlayer, "withPlayerId", "withPlayerDeviceId");
  w.EndObject();
  Send("C39", w.Take());
}

void VDNClient::CreateCity(const Game::City& city) { SendRecord("C21", "city", city.ToJson()); }

void VDNClient::UpdateCity(const Game::City& city) { SendRecord("C26", "city", city.ToJson()); }

void VDNClient::DeleteCity(const Game::City& city) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C24");
  Owner(w, city.player, "playerId", "playerDeviceId");
  w.Field("cityId", city.id);
  w.EndObject();
  Send("C24", w.Take());
}

void VDNClient::SetCityOwner(const Game::City& city, const Game::Player& newOwner) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C30");
  w.Field("cityId", city.id);
  Owner(w, city.player, "playerId", "playerDeviceId");
  Owner(w, &newOwner, "newOwnerId", "newOwnerDeviceId");
  w.EndObject();
  Send("C30", w.Take());
}

void VDNClient::MoveCity(const Game::City& city, const Hex::HexCell& cell) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C38");
  Owner(w, city.player, "playerId", "playerDeviceId");
  w.Field("cityId", city.id);
  w.Field("cell", std::to_string(cell.xPos) + ";" + std::to_string(cell.zPos));
  w.EndObject();
  Send("C38", w.Take());
}

void VDNClient::CreateSpy(const Game::Spy& spy) { SendRecord("C40", "spy", SpyRecord(spy)); }

void VDNClient::DeleteSpy(const Game::Spy& spy) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C42");
  w.Field("spyId", spy.id);
  Owner(w, spy.player, "playerId", "playerDeviceId");
  w.EndObject();
  Send("C42", w.Take());
}

void VDNClient::EndActionSpy(const Game::Spy& spy, int value, bool discovered) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C43");
  w.RawField("spy", SpyRecord(spy));
  w.Field("value", value);
  w.Field("discovered", discovered);
  w.EndObject();
  Send("C43", w.Take());
}

void VDNClient::UpdateCell(const Hex::HexCell& cell) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C28");
  w.Field("xPos", cell.xPos);
  w.Field("zPos", cell.zPos);
  w.Field("biome", static_cast<int>(cell.biome));
  if (cell.improvementType) w.Field("improvementType", static_cast<int>(cell.improvementType->type));
  if (const Game::UrbanImprovementType* road = cell.urbanType())
    w.Field("urbanType", static_cast<int>(road->type));
  if (const Game::ResourceType* res = cell.GetResourceTypeForAdmin())
    w.Field("resourceType", static_cast<int>(res->type));
  w.EndObject();
  Send("C28", w.Take());
}

void VDNClient::UpdatePlayer(const Game::Player& player) {
  SendRecord("C27", "player", player.ToJson(true));
}

void VDNClient::SendNotification(Game::NotificationTypeEnum type, const Hex::HexCell* cell,
                                 const Game::Player* player1, const Game::Player* player2,
                                 Game::BuildingTypeEnum building,
                                 Game::TechnologyTypeEnum technology, Game::UnitTypeEnum unitType) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C34");
  w.Field("type", static_cast<int>(type));
  if (cell) {
    w.Field("xPos", cell->xPos);
    w.Field("zPos", cell->zPos);
  }
  Owner(w, player1, "player1Id", "player1DeviceId");
  if (player2) Owner(w, player2, "player2Id", "player2DeviceId");
  if (building != Game::BuildingTypeEnum::None) w.Field("buildingType", static_cast<int>(building));
  if (technology != Game::TechnologyTypeEnum::None)
    w.Field("technologyType", static_cast<int>(technology));
  if (unitType != Game::UnitTypeEnum::None) w.Field("unitType", static_cast<int>(unitType));
  w.EndObject();
  Send("C34", w.Take());
}

void VDNClient::Combat(const Game::Unit& attacker, const Game::Unit* targetUnit,
                       const Game::City* targetCity, const Game::CombatInfo& info) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C29");
  w.Field("fromUnitId", attacker.id);
  Owner(w, attacker.player, "fromPlayerId", "fromPlayerDeviceId");
  if (targetUnit) {
    w.Field("toUnitId", targetUnit->id);
    Owner(w, targetUnit->player, "toPlayerId", "toPlayerDeviceId");
  } else {
    w.Field("toCityId", targetCity ? targetCity->id : 0);
    Owner(w, targetCity ? targetCity->player : nullptr, "toPlayerId", "toPlayerDeviceId");
  }
  w.RawField("info", info.ToJson());
  w.EndObject();
  Send("C29", w.Take());
}

void VDNClient::SpaceCombat(const Game::SpaceCombatInfo& info) { SendRecord("C46", "info", info.ToJson()); }

void VDNClient::EmbarkUnit(const Game::Unit& unit, const Game::Unit& carrier) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C44");
  w.Field("unitId", unit.id);
  Owner(w, unit.player, "playerId", "playerDeviceId");
  w.Field("targetUnitId", carrier.id);
  w.EndObject();
  Send("C44", w.Take());
}

void VDNClient::DisembarkUnit(const Game::Unit& unit, const Hex::HexCell& destination) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C45");
  w.Field("unitId", unit.id);
  Owner(w, unit.player, "playerId", "playerDeviceId");
  w.Field("target", std::to_string(destination.xPos) + ";" + std::to_string(destination.zPos));
  w.EndObject();
  Send("C45", w.Take());
}

// ---- the turn ----

void VDNClient::EndOfTurn(const std::optional<std::string>& savedGame,
                          const std::optional<std::string>& partyInfo) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C10");
  if (savedGame && partyInfo) {
    w.Field("savedGame", *savedGame);
    w.Field("partyInfo", *partyInfo);
  }
  w.EndObject();
  Send("C10", w.Take());
}

void VDNClient::SendSavedParty(const std::string& base64) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C08");
  w.Field("party", base64);
  w.EndObject();
  Send("C08", w.Take());
}

void VDNClient::SetAI() {
  std::string players = "[";
  if (const Game::Party* party = Game::Global::party.get())
    for (const auto& p : party->players)
      if (p && p->control != Game::PlayerControlEnum::Human) {
        if (players.size() > 1) players += ",";
        players += p->ToJson(false);
      }
  players += "]";
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C11");
  w.RawField("players", players);
  w.EndObject();
  Send("C11", w.Take());
}

void VDNClient::SetStatus(Game::PlayerStatusEnum status) {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C09");
  w.Field("status", static_cast<int>(status));
  w.EndObject();
  Send("C09", w.Take());
}

void VDNClient::SaveOnlinePartyInfo() {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", "C90");
  if (const Game::Party* party = Game::Global::party.get(); party && party->creator) w.RawField("party", party->ToJson());
  w.EndObject();
  Send("C90", w.Take());
}

}  // namespace Kelvarin::Net
