#include "net/VDNClient.h"

#include "codec/Json.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/hex/HexCell.h"
#include "model/party/Player.h"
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

}  // namespace

VDNClient::VDNClient() {
  UnitProtocolHooks::SetInstance(this);
  CityProtocolHooks::SetInstance(this);
  MapProtocolHooks::SetInstance(this);
}

VDNClient::~VDNClient() {
  UnitProtocolHooks::ClearInstance(this);
  CityProtocolHooks::ClearInstance(this);
  MapProtocolHooks::ClearInstance(this);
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

void VDNClient::CreateSpy(const Game::Spy& spy) { SendRecord("C40", "spy", spy.ToJson()); }

void VDNClient::UpdateSpy(const Game::Spy& spy) { SendRecord("C41", "spy", spy.ToJson()); }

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
  w.RawField("spy", spy.ToJson());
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

}  // namespace Kelvarin::Net
