#pragma once
// Relations between players. A Diplomacy is the standing relation of two players, one
// record per pair held by both players' lists and saved with the game. A
// DiplomacyProposition is one offer from a player to another (gold, technologies,
// cities, a change of relation, open borders, a map exchange, a war on a third player),
// sent once and answered once.
//
// Both name players by (id, deviceId) in their JSON. Readers resolve those against a
// party's players: by device id in a Lan party (accounts may be missing there, so ids
// can repeat), by id otherwise. A side that matches nobody stays null; callers check.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "engine/Handle.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::Game {

class City;
class Party;
class Player;
struct DiplomacyType;
struct TechnologyType;

class Diplomacy {
 public:
  // The players own their relations, so the relation only watches its two sides.
  std::weak_ptr<Player> player1;
  std::weak_ptr<Player> player2;
  const DiplomacyType* diplomacy = nullptr;  // the catalogue's record of the relation
  int nbTurns = 0;  // turns since the relation changed or the two last agreed
  bool openBorders = false;
  int affinity = 0;  // accepted offers minus refused ones

  // The relation's kind; Unknown while no record is set.
  DiplomacyTypeEnum Type() const;

  std::string ToJson() const;
  // Reads the record and resolves its sides in the current party.
  static std::shared_ptr<Diplomacy> FromJson(const Codec::JsonValue& json);
  static std::shared_ptr<Diplomacy> FromJson(const Codec::JsonValue& json, const Party& party);

  // One turn more on every relation of these players, each shared record once.
  static void IncreaseDiplomacyTurns(const std::vector<std::shared_ptr<Player>>& players);
};

class DiplomacyProposition {
 public:
  std::shared_ptr<Player> fromPlayer;
  Engine::Handle<City> fromPlayerCity;
  const TechnologyType* fromPlayerTech = nullptr;
  int fromPlayerGold = 0;
  std::shared_ptr<Player> toPlayer;
  Engine::Handle<City> toPlayerCity;
  const TechnologyType* toPlayerTech = nullptr;
  int toPlayerGold = 0;
  std::shared_ptr<Player> toPlayerDeclareWar;      // a third player toPlayer should fight
  std::shared_ptr<Player> toPlayerStopCommercial;  // a third player toPlayer should stop trading with
  bool openBorders = false;
  bool exchangeMaps = false;
  DiplomacyTypeEnum diplomacy = DiplomacyTypeEnum::Unknown;  // Unknown proposes no change
  std::optional<bool> isAccepted;  // absent while unanswered

  // Optional parts (cities, technologies, third players, the answer) are written only
  // when present.
  std::string ToJson() const;
  static std::shared_ptr<DiplomacyProposition> FromJson(const Codec::JsonValue& json);
  static std::shared_ptr<DiplomacyProposition> FromJson(const Codec::JsonValue& json, const Party& party);
};

}  // namespace Kelvarin::Game
