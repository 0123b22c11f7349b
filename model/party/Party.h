#pragma once
// One game, in play on this device or only listed in a network lobby: its mode, options,
// players and world parameters. The current game is Global::party; the main menu resets
// it before every new game and after quitting one, and loading some saved network games
// replaces it.
//
// The party owns its players in turn order. userPlayer is the one played on this
// device (after a reset, the first of the list; a party read from JSON keeps an
// unattached one that the caller points at the right element); creator plays the
// computer players in network games; playerTurn is whose turn it is, or null.
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "model/enums/PartyEnums.h"
#include "model/party/HexWorldParam.h"

namespace Kelvarin::Game {

class Player;

class Party {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  std::string id;  // a new GUID text at each reset
  std::string name;
  Hex::HexWorldParam worldParam;  // set by the new-game screens or a loader, never by Reset
  std::vector<std::shared_ptr<Player>> players;
  // Players taken out of the game (eliminated, or removed by a relayed elimination) stay
  // owned here until the party ends: units, cities and spies name their owner by a plain
  // pointer, and some of a removed player's may still stand on the map.
  std::vector<std::shared_ptr<Player>> removedPlayers;
  std::shared_ptr<Player> creator;
  std::shared_ptr<Player> userPlayer;
  std::shared_ptr<Player> playerTurn;
  PartyModeEnum mode = PartyModeEnum::Standalone;
  bool tutorial = false;  // the advisor runs; kept across resets, never sent
  int startGold = 50;
  int productionSpeed = 1;
  bool hackTechnologies = false;  // everyone starts knowing every technology
  bool testPerformances = false;
  bool alwaysAtWar = false;
  bool noSpy = false;
  bool noBarbarians = false;
  AILevelEnum aiLevel = AILevelEnum::Rookie;
  int numHumans = 1;
  int numAI = 0;
  int turnNumber = 1;
  bool onlyAI = false;
  PartyStatusEnum status = PartyStatusEnum::None;
  // Guards `players` on the LAN host while its read threads change the list.
  mutable std::mutex lockObject;
  PartyVisibilityEnum visibility = PartyVisibilityEnum::Open;
  // Only online servers send these; they are never written.
  std::optional<TimePoint> createDate;
  std::optional<TimePoint> updateDate;
  std::string version;
  EraEnum startEra = EraEnum::Ancient;
  int timePerTurn = 120;  // seconds, in every mode but Standalone

  // A fresh party whose user player is not yet in its list.
  Party();
  Party(const Party&) = delete;
  Party& operator=(const Party&) = delete;

  // Prepares a new game with the same user player object. Keeps tutorial, worldParam
  // and the two dates.
  void Reset();

  // The record form of the party, players in their short form. Throws
  // std::logic_error without a creator.
  std::string ToJson() const;
  // A new party from a received record. creator and playerTurn are resolved when their
  // key is met, among the players read so far. Conversion failures throw
  // Codec::CodecError.
  static std::shared_ptr<Party> FromJson(const Codec::JsonValue& json);
};

// The identifier this device's user plays under. It lasts across runs once the program
// has named the folder that keeps it (the config folder); until then (tests, tools) it
// is one new identifier per run.
std::string DeviceUniqueIdentifier();
void SetDeviceIdentifierFolder(std::filesystem::path folder);

}  // namespace Kelvarin::Game
