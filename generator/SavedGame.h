#pragma once
// The saved game as the file holds it: one party between two actions, its header, the
// map, every player with its cities and units, and the records that refer across
// players (relations, tactics, spies, trade routes) in their JSON lines.
//
// A file is read whole into SavedGame before anything of the world changes: every line
// converted, every count held against the lines and items that follow it, every number
// held to a game's ranges and every cell to the grid. A damaged file therefore stops
// here with a SavedGameError and the game scene is never half built from it. The text
// writer is the exact inverse for the current version, so the writer and the readers
// cannot disagree on a line.
#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/Bytes.h"
#include "model/enums/MapEnums.h"
#include "model/party/HexWorldParam.h"

namespace Kelvarin::Game {
class GameData;
class Party;
}  // namespace Kelvarin::Game

namespace Kelvarin::Hex {

class SavedGameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SavedCellRef {
  int x = 0;
  int z = 0;
  bool operator==(const SavedCellRef&) const = default;
};

struct SavedCell {
  int biome = 0;
  int resource = 0;
  int improvement = 0;
  int urban = 0;
};

struct SavedRiver {
  SavedCellRef source;
  std::vector<int> directions;
};

struct SavedCity {
  int id = 0;
  SavedCellRef location;
  std::string name;
  int size = 1;
  bool isFloating = false;
  int currentHP = 0;
  int constructionType = 0;
  int building = 0;
  int unit = 0;
  int totalProduction = 0;
  int totalFood = 0;
  int totalCulture = 0;
  bool isCapital = false;
  int manage = 0;
  int nbCityExpansions = 0;
  bool hasBought = false;
  int movePoints = 0;
  bool isAttacked = false;
  std::vector<SavedCellRef> territory;
  std::vector<SavedCellRef> workingTerritory;
  std::vector<int> buildings;
  // One line per route of the city: the Base64 of the deflated JSON at its origin city,
  // empty at the other one.
  std::vector<std::string> tradeRoutes;
};

struct SavedUnit {
  int id = 0;
  SavedCellRef location;
  int type = 0;
  int order = 0;
  int improvement = 0;
  std::optional<SavedCellRef> target;
  int xp = 0;
  int improvementTime = 0;
  int power = 0;
  int defense = 0;
  int visibilityRange = 0;
  int attackRange = 0;
  int currentHitPoints = 0;
  int hitPoints = 0;
  int currentMovePoints = 0;
  int movePoints = 0;
  int numInterceptions = 0;
  int nbTurnDefending = 0;
  int rank = 0;
  bool isAttacked = false;
  int armySize = 1;         // from 2.1
  int cityHome = 0;         // from 2.2
  int terraforming = 13;    // from 2.3; 13 is the biome None
  int transportCapacity = 0;  // from 2.5
  int carrier = 0;            // from 2.5
  // Empty for one of the type's own records, else the Base64 of the ability's JSON.
  std::vector<std::string> abilities;
  std::vector<int> promotions;
};

struct SavedPlayer {
  int id = 0;
  std::string deviceId;
  std::string name;
  int control = 0;
  int civilization = 0;
  std::array<float, 3> color{0, 1, 0};
  int currentResearch = 0;
  int unitId = 0;
  int cityId = 0;
  int tacticId = 0;  // from 2.7
  int gold = 0;
  int searchPoints = 0;
  std::string lastCityName;
  std::vector<bool> visibility;  // one per grid cell
  std::vector<int> technologies;
  std::vector<std::pair<int, int>> techInProgress;
  std::vector<std::string> abilities;  // JSON lines
  std::vector<SavedCity> cities;
  std::vector<SavedUnit> units;
  // From 2.7: the moon slots (building number, 0 empty) and the extractor slots.
  std::vector<int> moonBuildings;
  std::vector<std::optional<SavedCellRef>> extractors;
};

struct SavedGame {
  std::string version = "2.8";
  float versionNumber = 2.8f;  // what the version gates compare
  std::string partyId;
  int turnNumber = 1;
  int turnPlayerId = 0;
  std::string turnPlayerDeviceId;
  int mode = 0;
  int productionSpeed = 1;
  bool hackTechnologies = false;
  bool alwaysAtWar = false;
  bool noSpy = false;
  bool noBarbarians = false;
  int aiLevel = 0;
  int numAI = 0;
  int numHumans = 1;
  bool useFogOfWar = false;
  int worldType = 0;
  int climat = 0;
  bool tutorial = false;
  std::optional<int> timePerTurn;  // from 2.8
  int width = 0;
  int height = 0;
  std::array<float, 3> camera{};
  std::vector<SavedCell> cells;  // index order, width * height of them
  std::vector<SavedRiver> rivers;
  std::vector<SavedPlayer> players;
  std::vector<std::string> diplomacies;  // JSON lines
  std::vector<std::string> tactics;
  std::vector<std::string> tutorialEvents;  // names of the events already shown
  std::vector<std::string> spies;           // from 2.4
};

// What a version-1 file (the older map-only layout) holds.
struct SavedIslandSeed {
  int x = 0;
  int z = 0;
  std::uint32_t seed = 0;
  std::uint32_t islandSeed = 0;
  HexIslandShapeEnum shape = HexIslandShapeEnum::Square;
  int size = 8;        // width and height in cells
  int islandType = 1;  // catalogue island type number
  bool randomBiome = false;
};

struct SavedIslandCell {
  int biome = 0;
  int x = 0;
  int z = 0;
};

struct SavedGameV1 {
  std::string version;
  float versionNumber = 0;
  std::array<int, 3> camera{};
  int width = 0;
  int height = 0;
  bool useFogOfWar = false;
  int resourceAmount = 0;
  std::array<int, 9> biomePercents{};
  int turnNumber = 1;
  std::optional<HexWorldClimatEnum> climat;            // from 0.29
  std::optional<std::pair<int, bool>> speedAndWar;     // from 0.38
  std::optional<int> victoryTurns;                     // from 0.35
  std::vector<int> victories;                          // from 0.35
  std::optional<std::vector<std::pair<int, int>>> rarities;  // from 0.28
  bool islandsAsCells = false;                         // from 0.31
  std::vector<SavedIslandSeed> seedIslands;
  std::vector<std::vector<SavedIslandCell>> cellIslands;
};

// ---- the file ----
// The text of a saved game file: a plain file (a byte-order mark is dropped) or the
// inflated text of a compressed one, told apart by whether line 1 reads as a number.
std::string SavedGameFileText(std::string_view bytes);
// The text's line 1, the version, as the gates compare it.
float SavedGameVersionNumber(std::string_view text);
// Reads a text of the current layout (version 2 and later); throws SavedGameError.
SavedGame ParseSavedGame(std::string_view text);
// Reads a text of the older layout (versions below 2); throws SavedGameError.
SavedGameV1 ParseSavedGameV1(std::string_view text);
// The catalogue numbers of the file all name a record, and no two cities share a
// centre; throws SavedGameError.
void CheckSavedGameRecords(const SavedGame& game, const Game::GameData& rules);
// The text for the data, in the layout of its version (the writer gives "2.8").
std::string SavedGameText(const SavedGame& game);
// The bytes as they go to the disk: the text deflated, or with a byte-order mark.
Codec::Bytes SavedGameFileBytes(const std::string& text, bool compress);

// ---- versions ----
// Whether this program reads a file of that version: the versions compare part by part
// as integers, so "2.10" is newer than "2.9". A version that is not dotted integers is
// not supported.
bool IsSavedGameVersionSupported(std::string_view fileVersion, std::string_view programVersion);
// What the menus are told about a file that is too new.
inline constexpr std::string_view kGameTooOldKey = "GameTooOldPleaseUpdate";
// That text in the loaded language, in English when no table holds it.
std::string GameTooOldText();

// ---- the header ----
// The header and the players' identities of a saved game, for the menus: a new,
// unattached party. Throws SavedGameError for a file that cannot be read.
std::shared_ptr<Game::Party> GetPartyInfoFromFile(const std::string& fileName);
std::shared_ptr<Game::Party> PartyInfoFromText(std::string_view text);
bool CheckIfPartyVersionIsSupported(const Game::Party& party);

}  // namespace Kelvarin::Hex
