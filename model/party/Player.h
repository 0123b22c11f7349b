#pragma once
// One participant of a party: the user of a device, another human on the same device, a
// computer player or the barbarians. It holds who it is, its civilization and colour,
// its cities, units and spies, what it knows and may build, its treasury and scores, its
// relations with the other players and the cells it has seen.
//
// Identity. A player is referred to by the pair (id, deviceId): id is the account id of
// the device's user (0 without an account), 2, 3, ... for further humans on one device,
// -1, -2, ... for computer players and -50 for the barbarians; deviceId is the device's
// identifier for its user and a new GUID text for everyone else.
//
// Ownership. The party owns its players (shared pointers). Cities and units are scene
// objects reached through handles that read empty once destroyed; spies, tactics and
// relations are records shared with whoever else refers to them. Rules records
// (civilization, technologies, buildings, unit types, resources, abilities) belong to the
// catalogue and are never changed through a player.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec/Json.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/enums/PartyEnums.h"
#include "model/services/Color.h"

namespace Kelvarin::Hex {
class HexCell;
}
namespace Kelvarin::AI {
class Tactic;
}

namespace Kelvarin::Game {

class City;
class Unit;
class Spy;
class Diplomacy;
struct Civilization;
struct BuildingType;
struct UnitType;
struct ResourceType;
struct TechnologyType;
struct CivilizationAbility;

// A unit symbol's material as this player shows it: the catalogue's material, tinted.
struct UnitSymbolMaterial {
  std::string material;
  Color color;
  bool operator==(const UnitSymbolMaterial&) const = default;
};

// Research points kept for technologies started and then left, in the order they were
// left (the order they travel in).
class TechPoints {
 public:
  using Entry = std::pair<TechnologyTypeEnum, int>;

  const int* Find(TechnologyTypeEnum tech) const;
  // Stores the points; a technology already present takes the new points in its place.
  void Set(TechnologyTypeEnum tech, int points);
  bool Remove(TechnologyTypeEnum tech);
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  std::size_t Size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  bool operator==(const TechPoints&) const = default;

 private:
  std::vector<Entry> entries_;
};

class Player {
 public:
  static constexpr int kMoonSlots = 12;
  static constexpr int kBarbarianId = -50;

  int id = 0;
  std::string deviceId;
  std::string name;
  PlayerControlEnum control = PlayerControlEnum::Human;
  EraEnum era = EraEnum::Ancient;  // the latest era reached
  const Civilization* civilization = nullptr;
  Color color{0, 1, 0, 1};
  std::vector<Engine::Handle<Unit>> units;
  std::vector<Engine::Handle<City>> cities;  // in founding order
  // Buildings unique in the civilization or the world that this player's cities built.
  std::vector<const BuildingType*> uniqueBuildings;
  std::vector<const BuildingType*> availableBuildings;
  std::vector<const UnitType*> availableUnits;
  std::vector<const UnitType*> obsoleteUnits;
  std::vector<const ResourceType*> availableResources;
  std::vector<TerrainImprovementTypeEnum> availableImprovements;
  std::vector<UrbanImprovementTypeEnum> availableUrbans;
  std::map<UnitSymbolEnum, UnitSymbolMaterial> unitSymbols;
  std::vector<std::shared_ptr<CivilizationAbility>> abilities;
  std::vector<const TechnologyType*> technologies;  // in learning order
  const TechnologyType* currentResearch = nullptr;
  TechPoints techInProgress;
  // One flag per map cell in the grid's index order; empty until the world exists.
  std::vector<bool> visibility;
  int unitId = 0;  // last unit or spy id handed out
  int cityId = 0;  // last city id handed out
  int tacticId = 0;
  int gold = 0;
  int goldPerTurn = 0;
  int searchPerTurn = 0;
  int searchPoints = 0;  // gathered for currentResearch
  Engine::Handle<City> capitalCity;
  std::string lastCityName;
  std::vector<Engine::Handle<Unit>> autoImproveUnits;
  std::vector<std::shared_ptr<AI::Tactic>> tactics;
  int powerScore = 0;
  int researchScore = 0;
  int widerScore = 0;
  int biggerScore = 0;
  // One relation per other player, each record shared with that player.
  std::vector<std::shared_ptr<Diplomacy>> diplomacies;
  std::shared_ptr<void> cData;  // on a LAN host, the connection of the client playing it
  PlayerStatusEnum status = PlayerStatusEnum::None;
  int maxArmySize = 1;
  std::vector<std::shared_ptr<Spy>> spies;
  std::array<const BuildingType*, kMoonSlots> moonBuildings{};
  std::array<Engine::Handle<Hex::HexCell>, kMoonSlots> resourcesExtractors{};

  Player() = default;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Prepares the player for a new game. Keeps who it is (id, deviceId, control,
  // status), its abilities, obsolete units, tactics, scores and connection.
  void Reset();

  // Cities and units enter and leave only through the scene's map operations.
  void AddCity(City& city);
  // A removed capital passes to the first remaining city.
  void RemoveCity(City& city);
  void AddUnit(Unit& unit);
  void RemoveUnit(Unit& unit);

  bool KnowsTechnology(TechnologyTypeEnum tech) const;
  // Learns a technology with everything it unlocks; a known one changes nothing.
  void AddTechnology(const TechnologyType& tech);
  // Every catalogue technology, in catalogue order, not known and with all its
  // requirements known.
  std::vector<const TechnologyType*> GetTechnologiesToResearch() const;
  // Turns to finish the technology at the current rate, rounded up; -1 while the rate
  // is not positive.
  int GetTimeToResearch(TechnologyTypeEnum tech) const;
  // Makes tech the current research; the points of the one left are kept for later.
  void StartResearch(const TechnologyType& tech);

  void InitUnitSymbols();
  // Throws std::out_of_range for a symbol InitUnitSymbols did not store.
  const UnitSymbolMaterial& GetUnitSymbolMaterial(UnitSymbolEnum symbol) const;

  // The civilization's city names in order, then "New City" for ever.
  std::string GetNextCityName();

  // Releases the tactic: its units lose it with their target and order, its cities stop
  // building for it and it aims at nothing. The caller drops it from `tactics`.
  void CancelTactic(AI::Tactic& tactic);

  // The first relation that names withPlayer on either side, or null.
  std::shared_ptr<Diplomacy> GetDiplomacy(const Player& withPlayer) const;

  // The short form (id, deviceId, name, control, status, civilization, abilities) names
  // a player inside a party; the full form adds its treasury, research, tactics, seen
  // cells, moon base and extractors.
  std::string ToJson(bool full) const;
  // A new, unattached player from either form. Runs on network read threads: it only
  // looks things up. Conversion failures, numbers out of range, enumeration numbers or
  // catalogue entries that name nothing and lists of the wrong length throw
  // Codec::CodecError (Codec::JsonError for a value of the wrong kind).
  static std::shared_ptr<Player> FromJson(const Codec::JsonValue& json);
  // Merges a received copy of this player (main thread): abilities, counters, treasury
  // and scores are taken, new technologies learnt with their unlocks, research and
  // tactics replaced, moon slots and extractors copied, seen cells taken. Who the player
  // is, its lists of cities, units and spies and its relations are not touched.
  void UpdateFromNet(const Player& received);
  // Its gold, income or research changed: the top bar, when it shows this player, and
  // its row of the player list are stale.
  void ShowsChanged() const;

 private:
  bool IsUserPlayer() const;
};

}  // namespace Kelvarin::Game
