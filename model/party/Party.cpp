/*
 * Builds, resets and transfers the record of one game. A constructed party has a user player
 * outside its list and no creator, so Reset or a caller must fill these in before ToJson will
 * work. Reset reuses the same user player object and makes it the only listed player. ToJson
 * writes the options, then the players, then creator and playerTurn as short references; FromJson
 * turns those references back into pointers to the listed players, which is why players must come
 * first. The device identifier at the top gives the user player a deviceId when it has none.
 */
#include "model/party/Party.h"

#include <stdexcept>

#include "codec/Guid.h"
#include "engine/Device.h"
#include "codec/Text.h"
#include "model/RecordRead.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game {

namespace {

// The application starts with a party made by the constructor.
[[maybe_unused]] const bool kStartupParty = [] {
  if (!Global::party) Global::party = std::make_shared<Party>();
  return true;
}();

// The production factor is shown as "x1", "x2", ...; the turn timer counts seconds.
constexpr int kMaxProductionSpeed = 100;
// One day, 86400 seconds, is the longest turn FromJson accepts.
constexpr int kMaxTimePerTurn = 24 * 60 * 60;

// Both keys go out because ResolveRef picks one of them by the value of the id.
void WritePlayerRef(Codec::RecordWriter& w, std::string_view key, const Player& p) {
  w.BeginObject(key);
  w.Field("id", p.id);
  w.Field("deviceId", p.deviceId);
  w.EndObject();
}

// A user without an account has id 0 on every device, so only positive ids name a
// player on their own.
std::shared_ptr<Player> ResolveRef(const Codec::JsonValue& json, const std::vector<std::shared_ptr<Player>>& players) {
  // Stays 0 when the record has no id, which sends the search to the deviceId.
  int id = 0;
  std::string deviceId;
  detail::ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "id") {
      id = detail::IdIn(v, key);
    } else if (key == "deviceId") {
      deviceId = v.AsString();
    }
  });
  // With id 7 only p->id is compared and the deviceId is ignored; with id 0 and deviceId "abc" the
  // first player holding "abc" wins.
  for (const auto& p : players)
    if (id >= 1 ? p->id == id : p->deviceId == deviceId) return p;
  return nullptr;
}

}  // namespace

namespace {
// A static inside a function exists from its first use, so code running during static
// initialisation can call this too.
std::filesystem::path& DeviceIdentifierFolder() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

// Must run before the first call of DeviceUniqueIdentifier; a folder set later no longer changes
// the identifier.
void SetDeviceIdentifierFolder(std::filesystem::path folder) {
  DeviceIdentifierFolder() = std::move(folder);
}

std::string DeviceUniqueIdentifier() {
  // Read once: the party keeps the identifier in its players, so it must not change
  // while the program runs.
  static const std::string id = DeviceIdentifierFolder().empty()
                                    ? Codec::NewGuid()
                                    : Engine::DeviceUniqueIdentifier(DeviceIdentifierFolder());
  return id;
}

Party::Party() : userPlayer(std::make_shared<Player>()) {}

void Party::Reset() {
  id = Codec::NewGuid();
  name.clear();
  // Drops the party's hold on the other players; the user player lives on through userPlayer.
  players.clear();
  removedPlayers.clear();

  mode = PartyModeEnum::Standalone;
  startGold = 50;
  productionSpeed = 1;
  creator = userPlayer;
  hackTechnologies = false;
  testPerformances = false;

  // Player::Reset leaves deviceId alone, so the check at the end fills it only the first time.
  userPlayer->Reset();
  players.push_back(userPlayer);

  alwaysAtWar = false;
  noSpy = false;
  noBarbarians = false;
  onlyAI = false;
  playerTurn = nullptr;
  status = PartyStatusEnum::None;
  visibility = PartyVisibilityEnum::Open;
  // A party that skips Reset, such as one built by FromJson from a record without this key, keeps
  // the header's Rookie instead.
  aiLevel = AILevelEnum::Equal;
  numHumans = 1;
  numAI = 0;
  turnNumber = 1;
  version = Global::saveGameVersion;
  startEra = EraEnum::Ancient;
  timePerTurn = 120;

  if (userPlayer->deviceId.empty()) userPlayer->deviceId = DeviceUniqueIdentifier();
}

std::string Party::ToJson() const {
  if (!creator) throw std::logic_error("a party is sent only once it has a creator");
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("id", id);
  w.Field("name", name);
  w.Field("version", version);
  w.Field("mode", ToInt(mode));
  w.Field("visibility", ToInt(visibility));
  w.Field("startGold", startGold);
  w.Field("productionSpeed", productionSpeed);
  w.Field("hackTechnologies", hackTechnologies);
  w.Field("alwaysAtWar", alwaysAtWar);
  w.Field("noSpy", noSpy);
  w.Field("noBarbarians", noBarbarians);
  w.Field("numAI", numAI);
  w.Field("numHumans", numHumans);
  w.Field("aiLevel", ToInt(aiLevel));
  w.Field("turnNumber", turnNumber);
  w.Field("startEra", ToInt(startEra));
  w.Field("status", ToInt(status));
  w.Field("timePerTurn", timePerTurn);
  w.BeginArray("players");
  // The short form leaves out gold, research, visibility and the like; Player::ToJson(true)
  // carries those.
  for (const auto& p : players) w.RawValue(p->ToJson(false));
  w.EndArray();
  // Written after the players, since ResolveRef searches only those already read.
  WritePlayerRef(w, "creator", *creator);
  if (playerTurn) WritePlayerRef(w, "playerTurn", *playerTurn);
  w.RawField("worldParam", worldParam.ToJson());
  w.EndObject();
  return w.Take();
}

// Starts from the member defaults, not from Reset: a missing key leaves its default and a key
// without a branch is skipped.
std::shared_ptr<Party> Party::FromJson(const Codec::JsonValue& json) {
  auto party = std::make_shared<Party>();
  Party& p = *party;
  detail::ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "id") {
      p.id = v.AsString();
    } else if (key == "name") {
      p.name = v.AsString();
    } else if (key == "version") {
      p.version = v.AsString();
    } else if (key == "mode") {
      p.mode = detail::KnownEnum<PartyModeEnum>(v, key);
    } else if (key == "visibility") {
      p.visibility = detail::KnownEnum<PartyVisibilityEnum>(v, key);
    } else if (key == "startGold") {
      p.startGold = detail::IntIn(v, 0, detail::kMaxAmount, key);
    } else if (key == "productionSpeed") {
      // Starts at 1, unlike the amounts around it, which may be 0.
      p.productionSpeed = detail::IntIn(v, 1, kMaxProductionSpeed, key);
    } else if (key == "numAI") {
      p.numAI = detail::IntIn(v, 0, detail::kMaxPlayers, key);
    } else if (key == "numHumans") {
      p.numHumans = detail::IntIn(v, 0, detail::kMaxPlayers, key);
    } else if (key == "aiLevel") {
      p.aiLevel = detail::KnownEnum<AILevelEnum>(v, key);
    } else if (key == "turnNumber") {
      p.turnNumber = detail::IntIn(v, 0, detail::kMaxTurns, key);
    } else if (key == "startEra") {
      p.startEra = detail::KnownEnum<EraEnum>(v, key);
    } else if (key == "status") {
      p.status = detail::KnownEnum<PartyStatusEnum>(v, key);
    } else if (key == "timePerTurn") {
      p.timePerTurn = detail::IntIn(v, 0, kMaxTimePerTurn, key);
    } else if (key == "hackTechnologies") {
      p.hackTechnologies = v.AsBool();
    } else if (key == "alwaysAtWar") {
      p.alwaysAtWar = v.AsBool();
    } else if (key == "noSpy") {
      p.noSpy = v.AsBool();
    } else if (key == "noBarbarians") {
      p.noBarbarians = v.AsBool();
    } else if (key == "worldParam") {
      p.worldParam = Hex::HexWorldParam::FromJson(v);
    } else if (key == "players") {
      if (!v.IsArray()) throw Codec::JsonError("JSON: players must be an array", Codec::JsonError::npos);
      // Counts the players already read as well, so a repeated key cannot exceed the limit, and
      // throws before converting any element.
      if (p.players.size() + v.Size() > static_cast<std::size_t>(detail::kMaxPlayers))
        throw Codec::JsonError("JSON: more players than a party holds", Codec::JsonError::npos);
      for (std::size_t i = 0; i < v.Size(); ++i) p.players.push_back(Player::FromJson(v.At(i)));
    } else if (key == "createDate") {
      p.createDate = Codec::ParseUtcTime(v.AsString());
    } else if (key == "updateDate") {
      p.updateDate = Codec::ParseUtcTime(v.AsString());
    } else if (key == "creator") {
      // A reference matching no listed player leaves null, and ToJson throws for a party without a
      // creator.
      p.creator = ResolveRef(v, p.players);
    } else if (key == "playerTurn") {
      p.playerTurn = ResolveRef(v, p.players);
    }
  });
  return party;
}

}  // namespace Kelvarin::Game
