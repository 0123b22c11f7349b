/*
 * Speaks the game's protocol over one connection, writing requests as JSON records and turning
 * received messages into typed events. A request is built with Begin, its fields and EndObject,
 * then passes through Send, which writes it to the open connection or keeps it in `sent` while
 * recording. Received texts enter OnDataReceived on the read thread: pushes and lobby replies are
 * decoded there, in-game codes in ReadInGame. Those readers check values and hand over ids and
 * copied records; the change to the current party is posted to the main thread. Closing raises
 * ClientDisconnected and then clears the subscriptions, so they must be made anew.
 */
#include "net/VDNClient.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

#include "codec/Json.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/combat/CombatInfo.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/MainThreadDispatcher.h"
#include "model/units/Unit.h"
#include "model/RecordRead.h"
#include "net/Transport.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Net {

namespace {

using Codec::JsonValue;
using Codec::RecordWriter;

// Every cell as "column;row", the cells separated by ";".
std::string PathText(const std::vector<Hex::HexCell*>& path) {
  // Cells (3,4) and (5,6) give "3;4;5;6". Null cells are skipped, and a separator is added only
  // once there is text, so a null at the start leaves no stray ";". An empty path gives an empty
  // text, which CellsOf reads back as no cells.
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

// The one-cell case of the same form, column first, as CellOf reads it.
std::string CellText(const Hex::HexCell& cell) {
  return std::to_string(cell.xPos) + ";" + std::to_string(cell.zPos);
}

// Both keys are written even for a null player, as id 0 and an empty device id, so a reader cannot
// tell "no owner" from a left-out owner. The key names are parameters because one message may name
// several players.
void Owner(RecordWriter& w, const Game::Player* p, const char* idKey, const char* deviceKey) {
  w.Field(idKey, p ? p->id : 0);
  w.Field(deviceKey, p ? std::string_view(p->deviceId) : std::string_view());
}

// The object is left open: the caller adds its fields and must call EndObject before Take. "cmd"
// has to be the first field because the receiving side takes the code from position 0, whatever
// its key.
RecordWriter Begin(const char* code) {
  RecordWriter w;
  w.BeginObject();
  w.Field("cmd", code);
  return w;
}

// A scalar read where the protocol wants text: texts as they stand, numbers and
// booleans in their JSON form.
std::string TextOf(const JsonValue& v) {
  // The number 42 reads as "42" and null as an empty text. An array or object throws, which for a
  // reply closes the connection and for a push drops the message.
  if (v.IsString()) return v.AsString();
  if (v.IsNull()) return {};
  if (v.IsArray() || v.IsObject()) throw Codec::JsonError("JSON: text expected", Codec::JsonError::npos);
  return Codec::WriteJson(v);
}

// Integers come as numbers or as texts holding one; either is range-checked.
int IntOf(const JsonValue& v) {
  if (!v.IsString()) return v.AsInt();
  const std::string& t = v.AsString();
  int out = 0;
  // from_chars accepts neither leading blanks nor a plus sign, and comparing `end` with the end of
  // the text refuses leftovers: "-7" gives -7, while "12a", "" and "99999999999" all throw.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) {
    throw Codec::JsonError("JSON: integer expected", Codec::JsonError::npos);
  }
  return out;
}

// Copies the value into shared, constant storage. The parsed message dies when OnDataReceived
// returns, whereas a subscriber may carry the record on to the main thread.
Record RecordOf(const JsonValue& v) {
  if (!v.IsObject()) throw Codec::JsonError("JSON: record expected", Codec::JsonError::npos);
  return std::make_shared<const JsonValue>(v);
}

// One element that is not an object fails the whole list, so no subscriber sees part of it. An
// empty list is valid.
Records RecordsOf(const JsonValue& v) {
  if (!v.IsArray()) throw Codec::JsonError("JSON: list of records expected", Codec::JsonError::npos);
  Records out;
  out.reserve(v.Size());
  for (std::size_t i = 0; i < v.Size(); ++i) out.push_back(RecordOf(v.At(i)));
  return out;
}

// Walks the properties of a reply in order: a 'status' other than "OK" ends the walk
// with false (the reply is an error); every other property goes to `read`.
template <class Read>
bool WalkReply(const JsonValue& message, Read&& read) {
  // Starts at 1 because position 0 is the code. A reply without 'status' counts as successful.
  // Properties standing before a bad status have already gone to `read`, so callers must look at
  // the result before they use what was collected.
  for (std::size_t i = 1; i < message.Size(); ++i) {
    const std::string& key = message.KeyAt(i);
    if (key == "status") {
      if (TextOf(message.At(i)) != "OK") return false;
      continue;
    }
    read(key, message.At(i));
  }
  return true;
}

// Takes the second property whatever its key is, unlike WalkReply, which looks for 'status' by
// name.
bool StatusByPositionOk(const JsonValue& message) { return TextOf(message.At(1)) == "OK"; }

// "C10", "C13" and "C20" to "C46".
bool IsInGameCode(const std::string& code) {
  // The range test compares texts. It follows the numbers only because the codes have equal
  // length, which OnDataReceived ensures before calling. A text such as "C3x" also falls inside
  // the range; ReadInGame then finds no event for it.
  if (code == Codes::fc_EndOfTurn || code == Codes::fc_CivilizationEliminated) return true;
  return code[0] == 'C' && code >= Codes::fc_MoveUnit && code <= Codes::fc_SpaceCombat;
}

// Ids, coordinates and counts from a peer: any number a game can reach, and no more.
int IdOf(const JsonValue& v, std::string_view key) {
  // Both bounds are inclusive and negative numbers pass, since -1 is in use as "none". The key
  // serves only the error text.
  const int n = IntOf(v);
  if (n < -Game::detail::kMaxId || n > Game::detail::kMaxId) {
    throw Codec::JsonError("JSON: '" + std::string(key) + "' out of range", Codec::JsonError::npos);
  }
  return n;
}

// A number without an enumerator throws instead of being cast, so subscribers receive only values
// the enumeration has.
template <GameEnum E>
E EnumOf(const JsonValue& v, std::string_view key) {
  const int n = IntOf(v);
  if (auto e = EnumFromInt<E>(n)) return *e;
  throw Codec::JsonError("JSON: '" + std::string(key) + "' names nothing", Codec::JsonError::npos);
}

// "x;z;x;z;...": whole numbers two by two; anything else is malformed.
std::vector<CellRef> CellsOf(std::string_view text) {
  // "3;4;5;6" is split into 3, 4, 5, 6 and paired into {3,4} and {5,6}. "3;4;5" throws for its odd
  // count and "3;x" for an item that is not a number. An empty text is no cells rather than an
  // error.
  std::vector<CellRef> cells;
  if (text.empty()) return cells;
  std::vector<int> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(';', start);
    const std::string_view item = text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
    int n = 0;
    const auto [last, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
    if (item.empty() || ec != std::errc() || last != item.data() + item.size() ||
        n < -Game::detail::kMaxId || n > Game::detail::kMaxId) {
      throw Codec::JsonError("JSON: cell text expected", Codec::JsonError::npos);
    }
    numbers.push_back(n);
    if (end == std::string_view::npos) break;
    // After a closing ";" this equals text.size(), which substr allows: the next item is empty and
    // the check above throws, so "3;4;" is refused.
    start = end + 1;
  }
  if (numbers.size() % 2 != 0) throw Codec::JsonError("JSON: odd cell text", Codec::JsonError::npos);
  for (std::size_t i = 0; i < numbers.size(); i += 2) cells.push_back({numbers[i], numbers[i + 1]});
  return cells;
}

// A cell text of one cell (its first two numbers count).
CellRef CellOf(const JsonValue& v) {
  // The whole text must be well formed even though only the first pair is used: "3;4;5;6" gives
  // {3,4}, but "3;4;5" throws.
  const std::vector<CellRef> cells = CellsOf(TextOf(v));
  if (cells.empty()) throw Codec::JsonError("JSON: cell expected", Codec::JsonError::npos);
  return cells.front();
}

}  // namespace

// post_ starts as the main-thread dispatcher and can be replaced through SetMainThreadPost. What
// each slot's Register returns is kept in registrations_ until the destructor lets it go.
VDNClient::VDNClient()
    : post_([](std::function<void()> action) { Utils::MainThreadDispatcher::Enqueue(std::move(action)); }) {
  registrations_.push_back(UnitProtocolSlot::Register(*this));
  registrations_.push_back(CityProtocolSlot::Register(*this));
  registrations_.push_back(MapProtocolSlot::Register(*this));
  registrations_.push_back(CombatProtocolSlot::Register(*this));
  registrations_.push_back(EmbarkProtocolSlot::Register(*this));
  registrations_.push_back(TurnProtocolSlot::Register(*this));
}

// The order matters: the registrations go while the events and the connection they were made
// against still exist, then the subscribers, so a last callback from the closing connection
// reaches nobody. The connection's callbacks hold a bare `this`, so its read thread must have
// ended before the other members are destroyed.
VDNClient::~VDNClient() {
  registrations_.clear();
  ResetEvents();
  client_.reset();  // closes the connection and waits for its read thread
}

// ---- Connection ----

bool VDNClient::Connect(std::string_view ipV4, int port) {
  // A text that does not parse fails here without touching an existing connection.
  const std::optional<Utils::IPv4Address> address = Utils::IPv4Address::Parse(ipV4);
  if (!address) return false;
  return Connect(*address, port);
}

// The three callbacks are wired when client_ is first made and serve later connections too.
// InitPlayer is not sent from here; it is a separate call once the connection is up.
bool VDNClient::Connect(const Utils::IPv4Address& address, int port) {
  return ConnectClient(client_, address, port,
                       {[this] { OnConnectionClosed(); }, [this](const std::string& m) { OnDataReceived(m); },
                        [this] { ClientConnected.Raise(); }});
}

bool VDNClient::IsConnected() const { return client_ && client_->IsConnected(); }

// With a client_ the subscriptions are cleared by OnConnectionClosed, after ClientDisconnected was
// raised. Before the first Connect there is nothing to call back, so they are cleared directly and
// nobody is told.
void VDNClient::Disconnect() {
  if (client_) {
    client_->Disconnect();
  } else {
    ResetEvents();
  }
}

// Raising comes before clearing, or no one would hear of the end. It runs on the read thread when
// the peer closes and on the caller's thread after Disconnect.
void VDNClient::OnConnectionClosed() {
  ClientDisconnected.Raise();
  ResetEvents();
}

// Runs at each disconnection and in the destructor. An event added to the class needs a line here
// too, or its subscribers would stay on into the next connection.
void VDNClient::ResetEvents() {
  ClientConnected.Reset();
  ClientDisconnected.Reset();
  ClientInitialized.Reset();
  PartyCreated.Reset();
  GetPartiesReceived.Reset();
  PartyJoined.Reset();
  PartyInfoReceived.Reset();
  PartyStarted.Reset();
  SavedPartyReceived.Reset();
  CivilizationSet.Reset();
  EndOfTurnReceived.Reset();
  UnitMoved.Reset();
  CityCreated.Reset();
  UnitDeleted.Reset();
  UnitCreated.Reset();
  CityDeleted.Reset();
  UnitUpdated.Reset();
  CityUpdated.Reset();
  PlayerUpdated.Reset();
  CellUpdated.Reset();
  CombatEngaged.Reset();
  CityOwnerChanged.Reset();
  DiplomacyOfferReceived.Reset();
  DiplomacyResultReceived.Reset();
  DiplomacyEndReceived.Reset();
  NotificationReceived.Reset();
  UnitUpgraded.Reset();
  TradeOfferReceived.Reset();
  TradeResultReceived.Reset();
  CityMoved.Reset();
  RequestSavedPartyReceived.Reset();
  CivilizationMet.Reset();
  SavedPartiesReceived.Reset();
  PartyDataReceived.Reset();
  CivilizationEliminated.Reset();
  SpyCreated.Reset();
  SpyUpdated.Reset();
  SpyDeleted.Reset();
  EndActionSpyReceived.Reset();
  PartyDeleted.Reset();
  UnitEmbarked.Reset();
  UnitDisembarked.Reset();
  SpaceCombatEngaged.Reset();
  ErrorReceived.Reset();
}

// The read thread reads post_ without a lock, so set it before connecting. With an empty function
// a successful reply to CreateParty is not announced, as that is the one event raised through it.
void VDNClient::SetMainThreadPost(std::function<void(std::function<void()>)> post) {
  post_ = std::move(post);
}

// An open connection takes precedence: what is written to it is not recorded. Without one, the
// text is kept in `sent` if `recording` is set and otherwise dropped without notice.
void VDNClient::Send(std::string code, std::string json) {
  if (client_ && client_->IsConnected()) {
    client_->SendData(json);
  } else if (recording) {
    sent.push_back({std::move(code), std::move(json)});
  }
}

// `record` must already be complete JSON: RawField places it as it stands, so malformed text would
// spoil the whole message.
void VDNClient::SendRecord(const char* code, const char* key, std::string_view record) {
  RecordWriter w = Begin(code);
  w.RawField(key, record);
  w.EndObject();
  Send(code, w.Take());
}

void VDNClient::SendBare(const char* code) {
  RecordWriter w = Begin(code);
  w.EndObject();
  Send(code, w.Take());
}

// ---- Requests: lobby and session ----

void VDNClient::InitPlayer(const Game::Player& player) {
  // The answer comes back under the same code and raises ClientInitialized or, for a status other
  // than "OK", ErrorReceived.
  RecordWriter w = Begin(Codes::fc_InitPlayer);
  w.Field("id", player.id);
  w.Field("name", player.name);
  w.Field("deviceId", player.deviceId);
  w.Field("version", Game::Global::serverVersion);
  w.EndObject();
  Send(Codes::fc_InitPlayer, w.Take());
}

void VDNClient::CreateParty() {
  // Without a current party nothing is sent, so no PartyCreated will follow. Otherwise the reply
  // may carry the host's id for the party, which replaces the local one on the main thread.
  if (!Game::Global::party) return;
  SendRecord(Codes::fc_CreateParty, "party", Game::Global::party->ToJson());
}

void VDNClient::GetParties() { SendBare(Codes::fc_GetParties); }

void VDNClient::JoinParty(std::string_view partyId) {
  RecordWriter w = Begin(Codes::fc_JoinParty);
  w.Field("party", partyId);
  w.EndObject();
  Send(Codes::fc_JoinParty, w.Take());
}

void VDNClient::SetPlayerCivilization(const Game::Player& player) {
  RecordWriter w = Begin(Codes::fc_SetPlayerCivilization);
  // A player without a civilization sends None's number, so the field is present in either case.
  w.Field("civilization", static_cast<int>(player.civilization ? player.civilization->type
                                                               : Game::CivilizationEnum::None));
  w.BeginArray("abilities");
  for (const auto& a : player.abilities) {
    // Null entries are left out, so the array may be shorter than the player's list.
    if (a) w.RawValue(a->ToJson());
  }
  w.EndArray();
  w.EndObject();
  Send(Codes::fc_SetPlayerCivilization, w.Take());
}

void VDNClient::QuitParty() { SendBare(Codes::fc_QuitParty); }

void VDNClient::StartParty() { SendBare(Codes::fc_StartParty); }

// The saved game goes in as one JSON string through Field, not as a nested object through
// RawField; a pushed saved party is likewise read as text.
void VDNClient::SendSavedParty(std::string_view savedGame) {
  RecordWriter w = Begin(Codes::fc_SendSavedParty);
  w.Field("party", savedGame);
  w.EndObject();
  Send(Codes::fc_SendSavedParty, w.Take());
}

// A successful reply raises nothing; only a status other than "OK" is reported, through
// ErrorReceived.
void VDNClient::SetStatus(Game::PlayerStatusEnum status) {
  RecordWriter w = Begin(Codes::fc_SetStatus);
  w.Field("status", static_cast<int>(status));
  w.EndObject();
  Send(Codes::fc_SetStatus, w.Take());
}

void VDNClient::EndOfTurn(std::string_view savedGame, std::string_view partyInfo) {
  RecordWriter w = Begin(Codes::fc_EndOfTurn);
  // Both texts or neither: if one is empty the other is left out as well, and the message is just
  // the code.
  if (!savedGame.empty() && !partyInfo.empty()) {
    w.Field("savedGame", savedGame);
    w.Field("partyInfo", partyInfo);
  }
  w.EndObject();
  Send(Codes::fc_EndOfTurn, w.Take());
}

void VDNClient::SetAI() {
  RecordWriter w = Begin(Codes::fc_SetAI);
  w.BeginArray("players");
  // Without a party the request still goes out, with an empty array. Players under any control but
  // Human are listed, and null entries are skipped.
  if (Game::Global::party) {
    for (const auto& p : Game::Global::party->players) {
      if (p && p->control != Game::PlayerControlEnum::Human) w.RawValue(p->ToJson(false));
    }
  }
  w.EndArray();
  w.EndObject();
  Send(Codes::fc_SetAI, w.Take());
}

// Takes the same player id and device id that RequestSavedPartyReceived raises, so a subscriber
// can pass them back with the saved game.
void VDNClient::SendRequestParty(std::string_view savedGame, int playerId,
                                 std::string_view playerDeviceId) {
  RecordWriter w = Begin(Codes::fc_SendRequestParty);
  w.Field("party", savedGame);
  w.Field("playerId", playerId);
  w.Field("playerDeviceId", playerDeviceId);
  w.EndObject();
  Send(Codes::fc_SendRequestParty, w.Take());
}

// `fromPlayer` may be null and is then written as id 0 with an empty device id; the eliminated
// player is required.
void VDNClient::EliminateCivilization(const Game::Player* fromPlayer,
                                      const Game::Player& eliminatedPlayer) {
  RecordWriter w = Begin(Codes::fc_CivilizationEliminated);
  Owner(w, fromPlayer, "fromPlayerId", "fromPlayerDeviceId");
  Owner(w, &eliminatedPlayer, "eliminatedPlayerId", "eliminatedPlayerDeviceId");
  w.EndObject();
  Send(Codes::fc_CivilizationEliminated, w.Take());
}

// ---- Requests: in play ----

void VDNClient::MoveUnit(const Game::Unit& unit, const std::vector<Hex::HexCell*>& path) {
  // The unit is named by its id together with its owner's id and device id, and the receiver gets
  // the path as text, not as cells.
  RecordWriter w = Begin(Codes::fc_MoveUnit);
  Owner(w, unit.player, "playerId", "playerDeviceId");
  w.Field("unitId", unit.id);
  w.Field("path", PathText(path));
  w.EndObject();
  Send(Codes::fc_MoveUnit, w.Take());
}

// New and updated cities and units travel as whole records; the delete messages carry only ids and
// the owner.
void VDNClient::CreateCity(const Game::City& city) { SendRecord(Codes::fc_NewCity, "city", city.ToJson()); }

// The reader starts 'unitId' from -1 for this code, so a message lacking the id cannot be taken
// for unit 0.
void VDNClient::DestroyUnit(const Game::Unit& unit) {
  RecordWriter w = Begin(Codes::fc_DeleteUnit);
  Owner(w, unit.player, "playerId", "playerDeviceId");
  w.Field("unitId", unit.id);
  w.EndObject();
  Send(Codes::fc_DeleteUnit, w.Take());
}

void VDNClient::CreateUnit(const Game::Unit& unit) { SendRecord(Codes::fc_NewUnit, "unit", unit.ToJson()); }

void VDNClient::DeleteCity(const Game::City& city) {
  RecordWriter w = Begin(Codes::fc_DeleteCity);
  Owner(w, city.player, "playerId", "playerDeviceId");
  w.Field("cityId", city.id);
  w.EndObject();
  Send(Codes::fc_DeleteCity, w.Take());
}

void VDNClient::UpdateUnit(const Game::Unit& unit) { SendRecord(Codes::fc_UpdateUnit, "unit", unit.ToJson()); }

void VDNClient::UpdateCity(const Game::City& city) { SendRecord(Codes::fc_UpdateCity, "city", city.ToJson()); }

void VDNClient::UpdatePlayer(const Game::Player& player) {
  SendRecord(Codes::fc_UpdatePlayer, "player", player.ToJson(true));
}

// An improvement, urban type or resource the cell lacks is left out. ReadInGame starts those
// fields from None, so leaving one out tells the receiver that there is none, not that it is
// unchanged. The biome is written each time because a missing one would read as Grassland.
void VDNClient::UpdateCell(const Hex::HexCell& cell) {
  RecordWriter w = Begin(Codes::fc_UpdateCell);
  w.Field("xPos", cell.xPos);
  w.Field("zPos", cell.zPos);
  w.Field("biome", static_cast<int>(cell.biome));
  if (cell.improvementType) w.Field("improvementType", static_cast<int>(cell.improvementType->type));
  if (cell.urbanType()) w.Field("urbanType", static_cast<int>(cell.urbanType()->type));
  if (const Game::ResourceType* r = cell.GetResourceTypeForAdmin()) {
    w.Field("resourceType", static_cast<int>(r->type));
  }
  w.EndObject();
  Send(Codes::fc_UpdateCell, w.Take());
}

void VDNClient::Combat(const Game::Unit& fromUnit, const Game::Unit* toUnit,
                       const Game::City* toCity, std::string_view info) {
  RecordWriter w = Begin(Codes::fc_Combat);
  w.Field("fromUnitId", fromUnit.id);
  Owner(w, fromUnit.player, "fromPlayerId", "fromPlayerDeviceId");
  // A unit target wins: when both are given the city is not mentioned. With neither, 'toCityId' is
  // 0 and the owner is empty. The target's owner uses the same two keys in both cases, so the
  // receiver tells unit from city by which id is not 0.
  if (toUnit) {
    w.Field("toUnitId", toUnit->id);
    Owner(w, toUnit->player, "toPlayerId", "toPlayerDeviceId");
  } else {
    w.Field("toCityId", toCity ? toCity->id : 0);
    Owner(w, toCity ? toCity->player : nullptr, "toPlayerId", "toPlayerDeviceId");
  }
  w.RawField("info", info);
  w.EndObject();
  Send(Codes::fc_Combat, w.Take());
}

// Call this while city.player is still the old owner: it is written as 'playerId', and after the
// change both pairs would name the new one.
void VDNClient::SetCityOwner(const Game::City& city, const Game::Player& newOwner) {
  RecordWriter w = Begin(Codes::fc_SetCityOwner);
  w.Field("cityId", city.id);
  Owner(w, city.player, "playerId", "playerDeviceId");
  Owner(w, &newOwner, "newOwnerId", "newOwnerDeviceId");
  w.EndObject();
  Send(Codes::fc_SetCityOwner, w.Take());
}

void VDNClient::SendDiplomacyOffer(const Game::DiplomacyProposition& proposition) {
  // The flags are set before the offer leaves, so an answer that arrives at once on the read
  // thread finds them already in place.
  diplomacyEnded = false;
  diplomacySent = true;
  SendRecord(Codes::fc_SendDiplomacyOffer, "offer", proposition.ToJson());
}

void VDNClient::SendDiplomacyResult(const Game::DiplomacyProposition& proposition) {
  SendRecord(Codes::fc_SendDiplomacyResult, "offer", proposition.ToJson());
}

void VDNClient::SendDiplomacyEnd() { SendBare(Codes::fc_SendDiplomacyEnd); }

void VDNClient::SendNotification(Game::NotificationTypeEnum type, const Hex::HexCell* cell,
                                 const Game::Player* player1, const Game::Player* player2,
                                 Game::BuildingTypeEnum buildingType,
                                 Game::TechnologyTypeEnum technologyType,
                                 Game::UnitTypeEnum unitType) {
  RecordWriter w = Begin(Codes::fc_SendNotification);
  w.Field("type", static_cast<int>(type));
  // Cell, second player and the three types are written only when present. The reader then gives
  // an empty optional for the cell and the second player and None for the types. The first
  // player's keys are written even for null, as id 0.
  if (cell) {
    w.Field("xPos", cell->xPos);
    w.Field("zPos", cell->zPos);
  }
  Owner(w, player1, "player1Id", "player1DeviceId");
  if (player2) Owner(w, player2, "player2Id", "player2DeviceId");
  if (static_cast<int>(buildingType) != 0) w.Field("buildingType", static_cast<int>(buildingType));
  if (static_cast<int>(technologyType) != 0) w.Field("technologyType", static_cast<int>(technologyType));
  if (static_cast<int>(unitType) != 0) w.Field("unitType", static_cast<int>(unitType));
  w.EndObject();
  Send(Codes::fc_SendNotification, w.Take());
}

// The type sent is the one the unit holds at the time of the call, or None when it has no type.
void VDNClient::UpgradeUnit(const Game::Unit& unit) {
  RecordWriter w = Begin(Codes::fc_UpgradeUnit);
  Owner(w, unit.player, "playerId", "playerDeviceId");
  w.Field("unitId", unit.id);
  w.Field("unitType", static_cast<int>(unit.type ? unit.type->type : Game::UnitTypeEnum::None));
  w.EndObject();
  Send(Codes::fc_UpgradeUnit, w.Take());
}

void VDNClient::SendTradeOffer(const Game::TradeRoute& route) {
  SendRecord(Codes::fc_SendTradeOffer, "tradeRoute", route.ToJson());
}

// The whole route goes back with the answer. The reader starts 'result' from false, so a message
// without it counts as a refusal.
void VDNClient::SendTradeResult(const Game::TradeRoute& route, bool result) {
  RecordWriter w = Begin(Codes::fc_SendTradeResult);
  w.RawField("tradeRoute", route.ToJson());
  w.Field("result", result);
  w.EndObject();
  Send(Codes::fc_SendTradeResult, w.Take());
}

// The destination comes from `cell`; the city's own position is not sent, so the receiver has to
// find the city by owner and id.
void VDNClient::MoveCity(const Game::City& city, const Hex::HexCell& cell) {
  RecordWriter w = Begin(Codes::fc_MoveCity);
  Owner(w, city.player, "playerId", "playerDeviceId");
  w.Field("cityId", city.id);
  w.Field("cell", CellText(cell));
  w.EndObject();
  Send(Codes::fc_MoveCity, w.Take());
}

void VDNClient::MeetCivilization(const Game::Player& fromPlayer, const Game::Player& withPlayer) {
  RecordWriter w = Begin(Codes::fc_CivilizationMet);
  Owner(w, &fromPlayer, "fromPlayerId", "fromPlayerDeviceId");
  Owner(w, &withPlayer, "withPlayerId", "withPlayerDeviceId");
  w.EndObject();
  Send(Codes::fc_CivilizationMet, w.Take());
}

void VDNClient::CreateSpy(std::string_view spy) { SendRecord(Codes::fc_CreateSpy, "spy", spy); }

void VDNClient::UpdateSpy(std::string_view spy) { SendRecord(Codes::fc_UpdateSpy, "spy", spy); }

void VDNClient::DeleteSpy(int spyId, const Game::Player& owner) {
  RecordWriter w = Begin(Codes::fc_DeleteSpy);
  w.Field("spyId", spyId);
  Owner(w, &owner, "playerId", "playerDeviceId");
  w.EndObject();
  Send(Codes::fc_DeleteSpy, w.Take());
}

// `spy` is finished JSON text, as in CreateSpy and UpdateSpy, and the outcome stands beside the
// record rather than inside it.
void VDNClient::EndActionSpy(std::string_view spy, int value, bool discovered) {
  RecordWriter w = Begin(Codes::fc_EndActionSpy);
  w.RawField("spy", spy);
  w.Field("value", value);
  w.Field("discovered", discovered);
  w.EndObject();
  Send(Codes::fc_EndActionSpy, w.Take());
}

// Only the embarking unit's owner is sent; the carrier is known by its id alone.
void VDNClient::EmbarkUnit(const Game::Unit& unit, const Game::Unit& targetUnit) {
  RecordWriter w = Begin(Codes::fc_EmbarkUnit);
  w.Field("unitId", unit.id);
  Owner(w, unit.player, "playerId", "playerDeviceId");
  w.Field("targetUnitId", targetUnit.id);
  w.EndObject();
  Send(Codes::fc_EmbarkUnit, w.Take());
}

void VDNClient::DisembarkUnit(const Game::Unit& unit, const Hex::HexCell& destination) {
  RecordWriter w = Begin(Codes::fc_DisembarkUnit);
  w.Field("unitId", unit.id);
  Owner(w, unit.player, "playerId", "playerDeviceId");
  // This code names its cell "target" where MoveCity uses "cell"; the reader puts either into the
  // same field.
  w.Field("target", CellText(destination));
  w.EndObject();
  Send(Codes::fc_DisembarkUnit, w.Take());
}

void VDNClient::SpaceCombat(std::string_view info) { SendRecord(Codes::fc_SpaceCombat, "info", info); }

// The model's side of the same requests: its records, written here in their text form.
void VDNClient::Combat(const Game::Unit& attacker, const Game::Unit* targetUnit,
                       const Game::City* targetCity, const Game::CombatInfo& info) {
  // The explicit string_view selects the overload that takes finished text; without it the record
  // type would not match. A temporary returned by ToJson lasts until the call ends, by which time
  // its text is in the message. The spy and space combat forms below work the same way.
  Combat(attacker, targetUnit, targetCity, std::string_view(info.ToJson()));
}

void VDNClient::SpaceCombat(const Game::SpaceCombatInfo& info) { SpaceCombat(std::string_view(info.ToJson())); }

void VDNClient::CreateSpy(const Game::Spy& spy) { CreateSpy(std::string_view(spy.ToJson())); }

void VDNClient::UpdateSpy(const Game::Spy& spy) { UpdateSpy(std::string_view(spy.ToJson())); }

void VDNClient::DeleteSpy(const Game::Spy& spy) {
  // The other form needs an owner by reference, so a spy without a player sends nothing.
  if (spy.player) DeleteSpy(spy.id, *spy.player);
}

void VDNClient::EndActionSpy(const Game::Spy& spy, int value, bool discovered) {
  EndActionSpy(std::string_view(spy.ToJson()), value, discovered);
}

// ---- Requests: online world servers only ----

void VDNClient::SaveOnlinePartyInfo() {
  if (!Game::Global::party) return;
  SendRecord(Codes::fc_OnlinePartyInfo, "party", Game::Global::party->ToJson());
}

void VDNClient::GetSavedParties() { SendBare(Codes::fc_GetSavedParties); }

// The answer raises PartyDataReceived with an empty optional when the reply holds no 'data'.
void VDNClient::GetPartyData(std::string_view partyId) {
  RecordWriter w = Begin(Codes::fc_GetPartyData);
  w.Field("partyId", partyId);
  w.EndObject();
  Send(Codes::fc_GetPartyData, w.Take());
}

// ---- Receiving ----

void VDNClient::SendError(const JsonValue& message) {
  // Sends nothing to the peer: it reports a failed reply to subscribers. The values are taken by
  // position: 0 is the code, 2 the error and 3 an optional text. Without subscribers they are not
  // read, so a malformed error passes unnoticed.
  if (!ErrorReceived.HasSubscribers()) return;
  const std::string function = TextOf(message.At(0));
  const std::string error = TextOf(message.At(2));
  const std::string text = message.Size() > 3 ? TextOf(message.At(3)) : std::string();
  ErrorReceived.Raise(function, error, text);
}

// Runs on the connection's read thread. A text that is not a JSON object, or an empty one, closes
// the connection, while an unfamiliar code is ignored. Codes starting with 'S' are handled and
// finished first; the rest are replies or in-game messages.
void VDNClient::OnDataReceived(const std::string& text) {
  JsonValue message;
  try {
    message = Codec::ParseJson(text);
    if (!message.IsObject() || message.Size() == 0) throw Codec::JsonError("JSON: not a message", 0);
  } catch (const std::exception&) {
    Disconnect();
    return;
  }
  const JsonValue& first = message.At(0);
  if (!first.IsString()) return;  // no code we know
  const std::string& code = first.AsString();
  // Also guarantees that code[0] exists and that the range test in IsInGameCode compares texts of
  // equal length.
  if (code.size() != 3) return;

  if (code[0] == 'S') {
    // Pushes that cannot be read are dropped; the connection stays.
    try {
      if (code == Codes::fs_PartyInfo) {
        // Stays null when the push has no 'party', and the event is raised all the same, so
        // subscribers must allow for a null record.
        Record party;
        for (std::size_t i = 1; i < message.Size(); ++i) {
          if (message.KeyAt(i) == "party") party = RecordOf(message.At(i));
        }
        PartyInfoReceived.Raise(party);
      } else if (code == Codes::fs_SavedParty) {
        // Read by position: whatever stands second is the saved game.
        const std::string data = TextOf(message.At(1));
        SavedPartyReceived.Raise(data);
      } else if (code == Codes::fs_RequestSavedParty) {
        int playerId = 0;
        std::string deviceId;
        for (std::size_t i = 1; i < message.Size(); ++i) {
          if (message.KeyAt(i) == "playerId") playerId = IntOf(message.At(i));
          else if (message.KeyAt(i) == "playerDeviceId") deviceId = TextOf(message.At(i));
        }
        RequestSavedPartyReceived.Raise(playerId, deviceId);
      }
    } catch (const std::exception&) {
    }
    // Pushes end here, so they never reach the reply branches, where a failure would disconnect.
    // The catch above also covers exceptions thrown by their subscribers.
    return;
  }

  // Here an exception, whether from reading or from a subscriber, closes the connection.
  try {
    if (code == Codes::fc_InitPlayer) {
      if (StatusByPositionOk(message)) ClientInitialized.Raise();
      else SendError(message);
    } else if (code == Codes::fc_StartParty) {
      if (StatusByPositionOk(message)) PartyStarted.Raise();
      else SendError(message);
    } else if (code == Codes::fc_SendSavedParty || code == Codes::fc_SetStatus) {
      // Success has no event of its own; only a failure is passed on.
      if (!StatusByPositionOk(message)) SendError(message);
    } else if (code == Codes::fc_CreateParty) {
      // Without a 'party' in the reply this stays empty, and the posted task then leaves the
      // current party's id alone but still raises PartyCreated.
      std::optional<std::string> partyId;
      const bool ok = WalkReply(message, [&](const std::string& key, const JsonValue& v) {
        if (key == "party") {
          const Record party = RecordOf(v);
          const JsonValue* id = party->Find("id");
          partyId = id ? TextOf(*id) : std::string();
        }
      });
      if (!ok) {
        SendError(message);
      } else if (post_) {
        // The current party is the main thread's: the host's id is written there, and
        // only then are the screens told.
        post_([this, alive = std::weak_ptr<int>(alive_), partyId] {
          // The task may run after the client is gone. It holds alive_ only weakly, so the lock
          // fails then and neither `this` nor the party is touched.
          if (!alive.lock()) return;
          if (partyId && Game::Global::party) Game::Global::party->id = *partyId;
          PartyCreated.Raise();
        });
      }
    } else if (code == Codes::fc_GetParties || code == Codes::fc_GetSavedParties) {
      // Both list replies have the same shape and differ only in the event. A reply without
      // 'parties' raises it with an empty list.
      Records parties;
      const bool ok = WalkReply(message, [&](const std::string& key, const JsonValue& v) {
        if (key == "parties") parties = RecordsOf(v);
      });
      if (!ok) SendError(message);
      else if (code == Codes::fc_GetParties) GetPartiesReceived.Raise(parties);
      else SavedPartiesReceived.Raise(parties);
    } else if (code == Codes::fc_JoinParty) {
      // Being turned away is not a failed reply: with status "OK" the event is raised with
      // `joined` false and perhaps an error text, while another status goes to ErrorReceived.
      std::string partyId, error;
      bool joined = false;
      const bool ok = WalkReply(message, [&](const std::string& key, const JsonValue& v) {
        if (key == "party") partyId = TextOf(v);
        else if (key == "joined") joined = v.AsBool();
        else if (key == "error") error = TextOf(v);
      });
      if (!ok) SendError(message);
      else PartyJoined.Raise(partyId, joined, error);
    } else if (code == Codes::fc_SetPlayerCivilization) {
      // Stays empty when the reply has no 'error', and CivilizationSet is raised either way, so
      // subscribers must look at the text.
      std::string error;
      const bool ok = WalkReply(message, [&](const std::string& key, const JsonValue& v) {
        if (key == "error") error = TextOf(v);
      });
      if (!ok) SendError(message);
      else CivilizationSet.Raise(error);
    } else if (code == Codes::fc_DeleteParty) {
      std::string partyId;
      const bool ok = WalkReply(message, [&](const std::string& key, const JsonValue& v) {
        if (key == "partyId") partyId = TextOf(v);
      });
      if (!ok) SendError(message);
      else PartyDeleted.Raise(partyId);
    } else if (code == Codes::fc_GetPartyData) {
      // Keeps a missing 'data' apart from an empty one: a null value reads as an empty text, not
      // as an absent one.
      std::optional<std::string> data;
      const bool ok = WalkReply(message, [&](const std::string& key, const JsonValue& v) {
        if (key == "data") data = TextOf(v);
      });
      if (!ok) SendError(message);
      else PartyDataReceived.Raise(data);
    }
    else if (IsInGameCode(code)) {
      ReadInGame(code, message);
    }
  } catch (const std::exception&) {
    Disconnect();
  }
}


// The in-game codes: ids, coordinates, enumeration numbers and whole records, read and
// checked here; nothing is looked up in the game, which is the main thread's. A value
// that cannot be read throws, and the caller closes the connection.
void VDNClient::ReadInGame(const std::string& code, const JsonValue& message) {
  // One set of fields serves all in-game codes. It is filled completely before any event is
  // chosen, so the keys may come in any order, and a key that is missing leaves the default given
  // here.
  struct Fields {
    int playerId = 0, unitId = 0, cityId = 0, spyId = 0, targetUnitId = 0, value = 0;
    std::string playerDeviceId, path;
    PlayerRef from, to, with, eliminated, newOwner, player1;
    std::optional<PlayerRef> player2;
    int fromUnitId = 0, toUnitId = 0, toCityId = 0;
    std::optional<int> x, z;
    std::optional<CellRef> cell;
    bool result = false, discovered = false;
    Record record;
    bool recordSeen = false;
    Hex::HexBiomeEnum biome = Hex::HexBiomeEnum::Grassland;
    Game::TerrainImprovementTypeEnum improvement = Game::TerrainImprovementTypeEnum::None;
    Game::UrbanImprovementTypeEnum urban = Game::UrbanImprovementTypeEnum::None;
    Game::ResourceTypeEnum resource = Game::ResourceTypeEnum::None;
    Game::NotificationTypeEnum type = Game::NotificationTypeEnum::None;
    Game::BuildingTypeEnum building = Game::BuildingTypeEnum::None;
    Game::TechnologyTypeEnum technology = Game::TechnologyTypeEnum::None;
    Game::UnitTypeEnum unitType = Game::UnitTypeEnum::None;
  } f;
  // The record key each code carries, when it carries one.
  const char* recordKey = nullptr;
  // A record key belonging to another code is ignored like any unknown key: 'city' counts for
  // NewCity and UpdateCity but not for NewUnit. For codes made only of ids this stays null.
  if (code == Codes::fc_NewCity || code == Codes::fc_UpdateCity) recordKey = "city";
  else if (code == Codes::fc_NewUnit || code == Codes::fc_UpdateUnit) recordKey = "unit";
  else if (code == Codes::fc_UpdatePlayer) recordKey = "player";
  else if (code == Codes::fc_Combat || code == Codes::fc_SpaceCombat) recordKey = "info";
  else if (code == Codes::fc_SendDiplomacyOffer || code == Codes::fc_SendDiplomacyResult) recordKey = "offer";
  else if (code == Codes::fc_SendTradeOffer || code == Codes::fc_SendTradeResult) recordKey = "tradeRoute";
  else if (code == Codes::fc_CreateSpy || code == Codes::fc_UpdateSpy || code == Codes::fc_EndActionSpy) {
    recordKey = "spy";
  }
  if (code == Codes::fc_DeleteUnit) f.unitId = -1;

  const bool ok = WalkReply(message, [&](const std::string& key, const JsonValue& v) {
    if (recordKey && key == recordKey) {
      f.record = RecordOf(v);
      f.recordSeen = true;
    } else if (key == "playerId") f.playerId = IdOf(v, key);
    else if (key == "playerDeviceId") f.playerDeviceId = TextOf(v);
    else if (key == "unitId") f.unitId = IdOf(v, key);
    else if (key == "cityId") f.cityId = IdOf(v, key);
    else if (key == "spyId") f.spyId = IdOf(v, key);
    else if (key == "targetUnitId") f.targetUnitId = IdOf(v, key);
    else if (key == "path") {
      // The path is passed on as text; the parse is done only for the exception it throws on
      // malformed input. An empty path is accepted.
      f.path = TextOf(v);
      (void)CellsOf(f.path);  // pairs of whole numbers, or the message is malformed
    } else if (key == "fromUnitId") f.fromUnitId = IdOf(v, key);
    else if (key == "toUnitId") f.toUnitId = IdOf(v, key);
    else if (key == "toCityId") f.toCityId = IdOf(v, key);
    else if (key == "fromPlayerId") f.from.id = IdOf(v, key);
    else if (key == "fromPlayerDeviceId") f.from.deviceId = TextOf(v);
    else if (key == "toPlayerId") f.to.id = IdOf(v, key);
    else if (key == "toPlayerDeviceId") f.to.deviceId = TextOf(v);
    else if (key == "withPlayerId") f.with.id = IdOf(v, key);
    else if (key == "withPlayerDeviceId") f.with.deviceId = TextOf(v);
    else if (key == "eliminatedPlayerId") f.eliminated.id = IdOf(v, key);
    else if (key == "eliminatedPlayerDeviceId") f.eliminated.deviceId = TextOf(v);
    else if (key == "newOwnerId") f.newOwner.id = IdOf(v, key);
    else if (key == "newOwnerDeviceId") f.newOwner.deviceId = TextOf(v);
    else if (key == "player1Id") f.player1.id = IdOf(v, key);
    else if (key == "player1DeviceId") f.player1.deviceId = TextOf(v);
    else if (key == "player2Id") {
      // Either half of the second player may come first. The test keeps the second key from wiping
      // what the first one stored.
      if (!f.player2) f.player2.emplace();
      f.player2->id = IdOf(v, key);
    } else if (key == "player2DeviceId") {
      if (!f.player2) f.player2.emplace();
      f.player2->deviceId = TextOf(v);
    } else if (key == "xPos") f.x = IdOf(v, key);
    else if (key == "zPos") f.z = IdOf(v, key);
    else if (key == "cell" || key == "target") f.cell = CellOf(v);
    else if (key == "biome") f.biome = EnumOf<Hex::HexBiomeEnum>(v, key);
    else if (key == "improvementType") f.improvement = EnumOf<Game::TerrainImprovementTypeEnum>(v, key);
    else if (key == "urbanType") f.urban = EnumOf<Game::UrbanImprovementTypeEnum>(v, key);
    else if (key == "resourceType") f.resource = EnumOf<Game::ResourceTypeEnum>(v, key);
    else if (key == "type") f.type = EnumOf<Game::NotificationTypeEnum>(v, key);
    else if (key == "buildingType") f.building = EnumOf<Game::BuildingTypeEnum>(v, key);
    else if (key == "technologyType") f.technology = EnumOf<Game::TechnologyTypeEnum>(v, key);
    else if (key == "unitType") f.unitType = EnumOf<Game::UnitTypeEnum>(v, key);
    else if (key == "result") f.result = v.AsBool();
    else if (key == "discovered") f.discovered = v.AsBool();
    else if (key == "value") f.value = IntOf(v);
  });
  // What was read before the bad status is discarded, and no in-game event is raised.
  if (!ok) {
    SendError(message);
    return;
  }
  const PlayerRef owner{f.playerId, f.playerDeviceId};
  // A missing coordinate becomes -1: a message with only 'xPos' 5 gives {5,-1}.
  const CellRef at{f.x.value_or(-1), f.z.value_or(-1)};
  const CellRef noCell{-1, -1};

  // Exactly one branch runs, and a code without a branch raises nothing. Branches that test
  // recordSeen stay silent when the message lacked its record, and the connection is kept.
  if (code == Codes::fc_EndOfTurn) EndOfTurnReceived.Raise(f.playerId, f.playerDeviceId);
  else if (code == Codes::fc_CivilizationEliminated) CivilizationEliminated.Raise(f.from, f.eliminated);
  else if (code == Codes::fc_MoveUnit) UnitMoved.Raise(f.playerId, f.playerDeviceId, f.unitId, f.path);
  else if (code == Codes::fc_NewCity) { if (f.recordSeen) CityCreated.Raise(f.record); }
  else if (code == Codes::fc_DeleteUnit) UnitDeleted.Raise(f.unitId, f.playerId, f.playerDeviceId);
  else if (code == Codes::fc_NewUnit) { if (f.recordSeen) UnitCreated.Raise(f.record); }
  else if (code == Codes::fc_DeleteCity) CityDeleted.Raise(f.cityId, f.playerId, f.playerDeviceId);
  else if (code == Codes::fc_UpdateUnit) { if (f.recordSeen) UnitUpdated.Raise(f.record); }
  else if (code == Codes::fc_UpdateCity) { if (f.recordSeen) CityUpdated.Raise(f.record); }
  else if (code == Codes::fc_UpdatePlayer) { if (f.recordSeen) PlayerUpdated.Raise(f.record); }
  else if (code == Codes::fc_UpdateCell) CellUpdated.Raise(at, f.improvement, f.urban, f.biome, f.resource);
  else if (code == Codes::fc_Combat) {
    if (f.recordSeen) CombatEngaged.Raise(f.fromUnitId, f.from, f.toUnitId, f.toCityId, f.to, f.record);
  } else if (code == Codes::fc_SetCityOwner) CityOwnerChanged.Raise(f.cityId, owner, f.newOwner);
  else if (code == Codes::fc_SendDiplomacyOffer) { if (f.recordSeen) DiplomacyOfferReceived.Raise(f.record); }
  else if (code == Codes::fc_SendDiplomacyResult) { if (f.recordSeen) DiplomacyResultReceived.Raise(f.record); }
  else if (code == Codes::fc_SendDiplomacyEnd) DiplomacyEndReceived.Raise();
  else if (code == Codes::fc_SendNotification) {
    // Without either coordinate the notification has no cell, which subscribers can tell apart
    // from a cell at {-1,-1}. One coordinate alone is enough to make a cell.
    const std::optional<CellRef> cell = f.x || f.z ? std::optional<CellRef>(at) : std::nullopt;
    NotificationReceived.Raise(f.type, cell, f.player1, f.player2, f.building, f.technology, f.unitType);
  } else if (code == Codes::fc_UpgradeUnit) UnitUpgraded.Raise(owner, f.unitId, f.unitType);
  else if (code == Codes::fc_SendTradeOffer) { if (f.recordSeen) TradeOfferReceived.Raise(f.record); }
  else if (code == Codes::fc_SendTradeResult) { if (f.recordSeen) TradeResultReceived.Raise(f.record, f.result); }
  else if (code == Codes::fc_MoveCity) CityMoved.Raise(f.playerId, f.playerDeviceId, f.cityId, f.cell.value_or(noCell));
  else if (code == Codes::fc_CivilizationMet) {
    CivilizationMet.Raise(f.from.id, f.from.deviceId, f.with.id, f.with.deviceId);
  } else if (code == Codes::fc_CreateSpy) SpyCreated.Raise(f.record);
  else if (code == Codes::fc_UpdateSpy) SpyUpdated.Raise(f.record);
  else if (code == Codes::fc_DeleteSpy) SpyDeleted.Raise(f.spyId, f.playerId, f.playerDeviceId);
  else if (code == Codes::fc_EndActionSpy) EndActionSpyReceived.Raise(f.record, f.value, f.discovered);
  else if (code == Codes::fc_EmbarkUnit) UnitEmbarked.Raise(owner, f.unitId, f.targetUnitId);
  else if (code == Codes::fc_DisembarkUnit) UnitDisembarked.Raise(owner, f.unitId, f.cell.value_or(noCell));
  else if (code == Codes::fc_SpaceCombat) { if (f.recordSeen) SpaceCombatEngaged.Raise(f.record); }
}

}  // namespace Kelvarin::Net
