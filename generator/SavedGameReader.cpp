// Loading a saved game into the game scene. The file is read and checked whole first
// (SavedGame.h), so a damaged file is refused before the grid or the party changes;
// then the map, the players and the records between them are rebuilt through the
// scene's map operations, one row, city, unit and player a frame, for the loading panel.

#include <algorithm>
#include <set>

#include "codec/Base64.h"
#include "codec/Json.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Files.h"
#include "generator/HexWorldGenerator.h"
#include "generator/SavedGame.h"
#include "generator/SavedGameSlots.h"
#include "model/cities/CellYields.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/RecordRead.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/party/Tactic.h"
#include "model/rules/Abilities.h"
#include "model/rules/AdvisorData.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/services/Utils.h"
#include "model/units/Unit.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Hex {

namespace {

using Game::GameData;
using Game::Party;
using Game::Player;

// Turns one line into a record by parsing its JSON and handing it to read, whose return type
// becomes this function's. Both steps sit inside the try, so a line that is not JSON and a
// reader's own CodecError give the same kind of message, such as "a spy record is malformed
// (...)". Other exception types pass through unchanged.
template <class T, class Fn>
auto Record(const std::string& line, std::string_view what, Fn&& read) {
  try {
    return read(Codec::ParseJson(line));
  } catch (const Codec::CodecError& e) {
    throw SavedGameError("a " + std::string(what) + " record is malformed (" + e.what() + ")");
  }
}

// A number the file names must be one the rules hold: the format only checks it is one
// of the enumeration's, and the rules need not have a record for each (None has none).
template <class T>
const T& Known(const T* record, std::string_view what, int number) {
  // Turning a null into an exception here lets callers bind the result to a reference without a
  // test. A city naming building 7 with no such record gives "the rules hold no building 7".
  if (!record) throw SavedGameError("the rules hold no " + std::string(what) + " " + std::to_string(number));
  return *record;
}

// The records between players, each read the one way both the check below and the load
// read it.
std::string TradeRouteText(const std::string& line) {
  try {
    // The line is compressed text inside Base64, so it is decoded first and decompressed second.
    // The result is still JSON text: the load keeps it in that form and parses it only once every
    // player is back.
    return Utils::Utils::UnCompress(Codec::DecodeBase64(line));
  } catch (const Codec::CodecError& e) {
    throw SavedGameError(std::string("a trade route cannot be read (") + e.what() + ")");
  }
}
std::shared_ptr<Game::TradeRoute> ReadTradeRoute(const std::string& text) {
  // Unlike the diplomacy and spy readers this one is given no party. The load therefore tests the
  // route's unit and both cities afterwards and drops a route that lacks one.
  return Record<void>(text, "trade route", [](const Codec::JsonValue& j) { return Game::TradeRoute::FromJson(j); });
}
std::shared_ptr<Game::Diplomacy> ReadDiplomacy(const std::string& line, const Party& party) {
  return Record<void>(line, "diplomacy", [&](const Codec::JsonValue& j) { return Game::Diplomacy::FromJson(j, party); });
}
std::shared_ptr<AI::Tactic> ReadTactic(const std::string& line) {
  return Record<void>(line, "tactic", [](const Codec::JsonValue& j) { return AI::Tactic::FromJson(j); });
}
// Null when its owner or its city is not in the party.
std::shared_ptr<Game::Spy> ReadSpy(const std::string& line, const Party& party) {
  return Record<void>(line, "spy", [&](const Codec::JsonValue& j) { return Game::Spy::FromJson(j, party); });
}
bool HasSpyLines(float version) { return version >= 2.4f; }

// The records between players can be read only once the players, cities and units they
// name are in place, after the map and the party have been replaced. A damaged one would
// then fail the load with the scene half rebuilt, so each is read once before anything
// is replaced, only for its faults: the readers merely look players, cities and units up,
// in the party as it stands, and what they return is dropped.
void CheckRecordLines(const SavedGame& g, const Party& party) {
  // Empty route lines are passed over here just as in the load, so a blank entry does not make the
  // file fail.
  for (const SavedPlayer& p : g.players)
    for (const SavedCity& c : p.cities)
      for (const std::string& line : c.tradeRoutes)
        if (!line.empty()) ReadTradeRoute(TradeRouteText(line));
  for (const std::string& line : g.diplomacies) ReadDiplomacy(line, party);
  for (const std::string& line : g.tactics) ReadTactic(line);
  if (HasSpyLines(g.versionNumber))
    for (const std::string& line : g.spies) ReadSpy(line, party);
}

// Compares by content, through the JSON each record writes. A record decoded from the file is a
// new object, so comparing its address with the rules' record would not find the match.
bool SameAbility(const Game::UnitAbility& a, const Game::UnitAbility& b) { return a.ToJson() == b.ToJson(); }

// Rebuilds the unit's abilities in the file's order: an empty line is the next of the
// type's own records, a full one the decoded record, or the promotion's own record when
// it is one the unit's promotions give (so that it is not added a second time below).
void RestoreUnitAbilities(Game::Unit& unit, const SavedUnit& su, const GameData& rules) {
  // A copy of the abilities the unit holds after being placed, taken because unit.abilities is
  // replaced as a whole further down while the empty lines still draw from this list.
  std::vector<std::shared_ptr<const Game::UnitAbility>> own(unit.abilities.begin(), unit.abilities.end());
  // Only promotions with an ability of their own count here. BaseBonus ones are left out, as they
  // are in the last loop, so they add no entry to the ability list.
  std::vector<std::shared_ptr<const Game::UnitAbility>> promoted;
  for (int p : su.promotions)
    if (const Game::UnitPromotion* promo = rules.GetUnitPromotion(static_cast<Game::UnitPromotionEnum>(p)))
      if (promo->ability && promo->ability->type != Game::UnitAbilityTypeEnum::BaseBonus) promoted.push_back(promo->ability);

  std::vector<std::shared_ptr<const Game::UnitAbility>> rebuilt;
  // Position of the next own record to hand out. With own records A and B, the lines "", X, ""
  // rebuild the list as A, X, B. Empty lines beyond the number of own records add nothing.
  std::size_t nextOwn = 0;
  for (const std::string& line : su.abilities) {
    if (line.empty()) {
      if (nextOwn < own.size()) rebuilt.push_back(own[nextOwn++]);
      continue;
    }
    std::string text;
    // Decoding errors are turned into SavedGameError here because Record below covers only the
    // JSON and the reader.
    try {
      const Codec::Bytes bytes = Codec::DecodeBase64(line);
      text.assign(bytes.begin(), bytes.end());
    } catch (const Codec::CodecError& e) {
      throw SavedGameError(std::string("a unit ability is not Base64 (") + e.what() + ")");
    }
    std::shared_ptr<const Game::UnitAbility> read =
        Record<void>(text, "unit ability", [](const Codec::JsonValue& j) { return Game::UnitAbility::FromJson(j); });
    // A promoted record already in the rebuilt list is not matched again. When two promotions hold
    // separate records with equal content, two equal lines therefore take one each, and a further
    // equal line keeps its decoded copy.
    auto match = std::find_if(promoted.begin(), promoted.end(), [&](const auto& p) {
      return SameAbility(*p, *read) && std::find(rebuilt.begin(), rebuilt.end(), p) == rebuilt.end();
    });
    // Storing the promotion's own pointer rather than the decoded copy is what lets the search by
    // address in the last loop find it. With the copy stored, the ability would be added twice.
    rebuilt.push_back(match != promoted.end() ? *match : read);
  }
  unit.abilities = std::move(rebuilt);
  // Runs after the list is replaced, since it looks for each promotion's ability in the new list
  // and appends it when the file had no line for it. The promotion itself is kept even when the
  // rules hold no record for its number.
  for (int p : su.promotions) {
    unit.promotions.push_back(static_cast<Game::UnitPromotionEnum>(p));
    const Game::UnitPromotion* promo = rules.GetUnitPromotion(static_cast<Game::UnitPromotionEnum>(p));
    if (!promo || !promo->ability || promo->ability->type == Game::UnitAbilityTypeEnum::BaseBonus) continue;
    if (std::find(unit.abilities.begin(), unit.abilities.end(), promo->ability) == unit.abilities.end())
      unit.abilities.push_back(promo->ability);
  }
}

}  // namespace

// Derives a cell's height from its biome alone, so the biome must be set before the call. The
// three water biomes get a surface at 2 over a bed at 0; land gets 2 by default, Ice 3, Mountain 4
// and Snow 5, with its water level left as it was.
void ApplyLoadedHeight(HexCell& cell) {
  switch (cell.biome) {
    case HexBiomeEnum::Ocean:
    case HexBiomeEnum::DeepOcean:
    case HexBiomeEnum::Lake:
      cell.SetWaterLevel(2);
      cell.SetElevation(0);
      break;
    case HexBiomeEnum::Mountain: cell.SetElevation(4); break;
    case HexBiomeEnum::Ice: cell.SetElevation(3); break;
    case HexBiomeEnum::Snow: cell.SetElevation(5); break;
    default: cell.SetElevation(2); break;
  }
}

// Works in two stages. The first reads, parses and checks without touching the grid, and a failure
// there leaves the current map standing; the second hands the parsed game to LoadWorldV1 or
// LoadWorldV2, which replace the map over many frames. Failures in either stage end in
// FailMapLoad.
Engine::Routine HexWorldGenerator::LoadWorld() {
  co_await Engine::EndOfFrame();
  lastError.clear();
  const std::string fileName = worldParam ? worldParam->worldMapFile : std::string();
  std::optional<std::string> bytes = Engine::ReadFile(fileName);
  if (!bytes) {
    FailMapLoad("cannot open the saved game " + fileName);
    co_return;
  }
  std::string text;
  float version = 0;
  std::optional<SavedGame> game;
  std::optional<SavedGameV1> old;
  try {
    text = SavedGameFileText(*bytes);
    version = SavedGameVersionNumber(text);
    // The first line, up to either kind of line break, is the version text. It is tested before
    // either parser runs, because a layout from an unsupported version could be misread as damaged
    // data.
    const std::string versionText(std::string_view(text).substr(0, text.find_first_of("\r\n")));
    if (!IsSavedGameVersionSupported(versionText, Game::Global::saveGameVersion))
      throw SavedGameError(GameTooOldText());
    // The version picks the layout: 0.37 goes to the old parser, 2.0 and 2.4 to the new one. After
    // this exactly one of old and game holds a value, and the choice further down relies on that.
    if (version < 2.0f) {
      old = ParseSavedGameV1(text);
    } else {
      game = ParseSavedGame(text);
      // LoadWorldV2 dereferences this slot without a test, so its absence has to be caught here,
      // while nothing has been replaced.
      if (!SavedGameWorldSlot::Instance()) throw SavedGameError("saved games load only in the game scene");
      if (const GameData* rules = GameData::instance.get()) CheckSavedGameRecords(*game, *rules);
      // Comes after the parse and the catalogue check, and uses the party as it stands before the
      // load. Players it names may not be found yet, which is no fault at this point; only a
      // record that cannot be read stops the load.
      CheckRecordLines(*game, *Game::Global::party);
    }
    // Last step of the checks, so a refused file leaves the party's version as it was.
    Game::Global::party->version = versionText;
  } catch (const std::exception& e) {
    FailMapLoad(e.what());
    co_return;
  }
  // From here on only the parsed game is used, so the raw file is let go before a load that spans
  // many frames.
  text.clear();
  bytes.reset();
  std::string error;
  try {
    // The parsed game is moved into the routine, which owns it across its waits. An exception from
    // this stage may come after the map or the players were replaced, so unlike the checks above
    // it can leave the scene partly rebuilt.
    if (old)
      co_await LoadWorldV1(std::move(*old));
    else
      co_await LoadWorldV2(std::move(*game));
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    FailMapLoad(error);
    co_return;
  }
  co_await Engine::EndOfFrame();
}

// The order matters: settings, grid and cells come first, then rivers, then players with their
// cities and units, and last the records that refer to several players. g is taken by value
// because the routine still reads it after each wait, when a caller's object might be gone.
Engine::Routine HexWorldGenerator::LoadWorldV2(SavedGame g) {
  HexGrid& grid = Grid();
  Party& party = *Game::Global::party;
  const GameData& rules = *GameData::instance;
  SavedGameWorldSlot& world = *SavedGameWorldSlot::Instance();
  const float version = g.versionNumber;

  party.id = g.partyId;
  party.turnNumber = g.turnNumber;
  party.mode = static_cast<Game::PartyModeEnum>(g.mode);
  party.productionSpeed = g.productionSpeed;
  party.hackTechnologies = g.hackTechnologies;
  party.alwaysAtWar = g.alwaysAtWar;
  party.noSpy = g.noSpy;
  party.noBarbarians = g.noBarbarians;
  party.aiLevel = static_cast<Game::AILevelEnum>(g.aiLevel);
  party.numAI = g.numAI;
  party.numHumans = g.numHumans;
  worldParam->useFogOfWar = g.useFogOfWar;
  loadedWorldType = static_cast<HexWorldTypeEnum>(g.worldType);
  worldParam->climat = static_cast<HexWorldClimatEnum>(g.climat);
  party.tutorial = g.tutorial;
  // An absent time per turn leaves the party's present value in place.
  if (g.timePerTurn) party.timePerTurn = *g.timePerTurn;

  worldParam->xSize = g.width;
  worldParam->zSize = g.height;
  co_await grid.CreateMap(g.width, g.height);
  co_await Engine::EndOfFrame();
  // The loop below uses one index for both lists, so their lengths must agree before it starts. A
  // map 80 wide and 50 high, for example, needs 4000 entries on each side.
  if (grid.cells.size() != g.cells.size()) throw SavedGameError("Unsupported map size.");

  // The island counters serve as row counters here, so the progress shown for generation works for
  // loading too.
  numIslands = g.height;
  islandsDone = 0;
  // Remembers the cells with an improvement for a second pass at the end: their final improvement
  // record depends on the territory's owner, and no city exists yet.
  std::vector<HexCell*> improved;
  for (std::size_t i = 0; i < g.cells.size(); ++i) {
    HexCell& cell = *grid.cells[i];
    const SavedCell& c = g.cells[i];
    cell.SetBiome(static_cast<HexBiomeEnum>(c.biome));
    if (c.resource != 0) cell.SetResourceType(rules.GetResourceType(static_cast<Game::ResourceTypeEnum>(c.resource)));
    if (c.improvement != 0) {
      world.LoadImprovement(cell, Known(rules.GetTerrainImprovementType(static_cast<Game::TerrainImprovementTypeEnum>(c.improvement)),
                                        "improvement", c.improvement));
      improved.push_back(&cell);
    }
    // Must follow SetBiome, since the height is chosen from the cell's biome.
    ApplyLoadedHeight(cell);
    if (c.urban != 0)
      world.LoadUrban(cell, Known(rules.GetUrbanImprovementType(static_cast<Game::UrbanImprovementTypeEnum>(c.urban)),
                                  "urban improvement", c.urban));
    // True at the first cell of each row. With a width of 80 it holds at 0, 80, 160 and so on, so
    // the count goes up and a frame passes once a row.
    if (i % static_cast<std::size_t>(g.width) == 0) {
      ++islandsDone;
      co_await Engine::EndOfFrame();
    }
  }
  // Follows a river downstream: each direction marks the current cell's outflow and then moves to
  // the neighbour on that side. Three directions mark the source and the next two cells, while the
  // cell reached last gets no outflow from this river. The walk stops if it leaves the grid.
  for (const SavedRiver& r : g.rivers) {
    HexCell* cell = grid.GetCell(r.source.x, r.source.z);
    for (int d : r.directions) {
      if (!cell) break;
      cell->SetOutgoingRiver(static_cast<HexDirection>(d));
      cell = cell->GetNeighbor(static_cast<HexDirection>(d));
    }
  }
  riversLoaded = true;
  co_await Engine::EndOfFrame();
  // A separate pass, so that every cell has its biome and height, and the rivers are in place,
  // before resources are put on the map.
  for (HexCell* cell : grid.cells) PlaceResource(cell, cell->GetResourceTypeForAdmin());

  // ---- players ----
  numPlayers = static_cast<int>(g.players.size());
  numPlayersDone = 0;
  // Noted when a city has the building and acted on only after the last player is loaded, because
  // it opens the map to all players, including those read later.
  bool hubble = false;
  std::vector<std::string> routeTexts;
  // The user's and the creator's identities are noted before the player list is emptied. The load
  // makes new Player objects, so the old ones can be matched to them only by id or device.
  const std::shared_ptr<Player> formerUser = party.userPlayer;
  const int userId = formerUser ? formerUser->id : 0;
  const std::string userDevice = formerUser ? formerUser->deviceId : std::string();
  const int creatorId = party.creator ? party.creator->id : 0;
  const std::string creatorDevice = party.creator ? party.creator->deviceId : std::string();
  party.players.clear();
  auto cellsOf = [&](const std::vector<SavedCellRef>& refs) {
    std::vector<HexCell*> out;
    for (SavedCellRef r : refs) out.push_back(grid.GetCell(r.x, r.z));
    return out;
  };

  for (SavedPlayer& sp : g.players) {
    auto player = std::make_shared<Player>();
    player->visibility.assign(grid.cells.size(), false);
    player->id = sp.id;
    player->deviceId = sp.deviceId;
    player->name = sp.name;
    player->control = static_cast<Game::PlayerControlEnum>(sp.control);
    // Who the user is depends on the mode: the human player in a Standalone game, the same player
    // id Online, the same device otherwise. If a Standalone file has several humans, the last one
    // read is taken.
    switch (party.mode) {
      case Game::PartyModeEnum::Standalone:
        if (player->control == Game::PlayerControlEnum::Human) party.userPlayer = player;
        break;
      case Game::PartyModeEnum::Online:
        if (formerUser && player->id == userId) party.userPlayer = player;
        break;
      default:
        if (formerUser && player->deviceId == userDevice) party.userPlayer = player;
        break;
    }
    player->civilization = rules.GetCivilization(static_cast<Game::CivilizationEnum>(sp.civilization));
    player->color = {sp.color[0], sp.color[1], sp.color[2], 1};
    // Number 0 stands for no current research, and likewise for no building or unit under
    // construction in the cities below.
    player->currentResearch = sp.currentResearch ? rules.GetTechnology(static_cast<Game::TechnologyTypeEnum>(sp.currentResearch)) : nullptr;
    player->unitId = sp.unitId;
    player->cityId = sp.cityId;
    // Only files from 2.7 on carry this number; for older ones the new player's default stays.
    if (version >= 2.7f) player->tacticId = sp.tacticId;
    player->gold = sp.gold;
    player->searchPoints = sp.searchPoints;
    player->lastCityName = sp.lastCityName;
    // Stops at the shorter of the two lists. Cells the file says nothing about stay hidden, as
    // assigned above, and entries beyond the grid are ignored.
    for (std::size_t i = 0; i < sp.visibility.size() && i < player->visibility.size(); ++i) player->visibility[i] = sp.visibility[i];
    for (int t : sp.technologies)
      player->AddTechnology(Known(rules.GetTechnology(static_cast<Game::TechnologyTypeEnum>(t)), "technology", t));
    for (auto [t, points] : sp.techInProgress) player->techInProgress.Set(static_cast<Game::TechnologyTypeEnum>(t), points);
    for (const std::string& line : sp.abilities) {
      std::shared_ptr<Game::CivilizationAbility> a = Record<void>(
          line, "civilization ability", [](const Codec::JsonValue& j) { return Game::CivilizationAbility::FromJson(j); });
      // An ability equal to one the player already holds is dropped, so repeated lines do not make
      // its effect count twice.
      if (std::none_of(player->abilities.begin(), player->abilities.end(), [&](const auto& h) { return h && h->IsEqual(*a); }))
        player->abilities.push_back(a);
    }
    player->InitUnitSymbols();

    for (const SavedCity& sc : sp.cities) {
      // A floating city is placed by its location alone; territory, worked cells and management
      // mode are passed only for a city on land. Both calls give back null when the city cannot be
      // placed, which ends the load.
      Game::City* city = sc.isFloating
                             ? world.LoadFloatingCity(*player, sc.size, sc.name, sc.location.x, sc.location.z, sc.id)
                             : world.LoadCity(*player, sc.size, sc.name, sc.location.x, sc.location.z, sc.id,
                                              cellsOf(sc.territory), cellsOf(sc.workingTerritory),
                                              static_cast<Game::CityManageEnum>(sc.manage));
      if (!city) throw SavedGameError("the city " + sc.name + " could not be placed");
      if (sc.isCapital) {
        // Clearing the flag on the previous capital keeps at most one flagged city per player in
        // this loop. If two cities are marked in the file, the later one becomes the capital.
        if (Game::City* old = player->capitalCity.Get()) old->isCapital = false;
        player->capitalCity = *city;
        city->isCapital = true;
      }
      city->constructionType = static_cast<Game::ConstructTypeEnum>(sc.constructionType);
      city->buildingInConstruction = sc.building ? rules.GetBuildingType(static_cast<Game::BuildingTypeEnum>(sc.building)) : nullptr;
      city->unitInConstruction = sc.unit ? rules.GetUnitType(static_cast<Game::UnitTypeEnum>(sc.unit)) : nullptr;
      city->hasBought = sc.hasBought;
      city->SetCurrentHP(sc.currentHP);
      city->totalProduction = sc.totalProduction;
      city->totalFood = sc.totalFood;
      city->totalCulture = sc.totalCulture;
      city->nbCityExpansions = sc.nbCityExpansions;
      city->movePoints = sc.movePoints;
      city->isAttacked = sc.isAttacked;
      for (int b : sc.buildings) {
        const auto kind = static_cast<Game::BuildingTypeEnum>(b);
        if (kind == Game::BuildingTypeEnum::HubbleTelescope) hubble = true;
        // A building the city already has, from placing it or from an earlier entry, is not added
        // again.
        if (!city->HasBuilding(kind)) city->AddBuilding(Known(rules.GetBuildingType(kind), "building", b), true);
      }
      for (const std::string& line : sc.tradeRoutes) {
        if (line.empty()) continue;
        // Only decoded here. The route names a unit and two cities that may belong to players not
        // yet loaded, so parsing waits until all are in place.
        routeTexts.push_back(TradeRouteText(line));
      }
      co_await Engine::NextFrame();
    }

    // A carrier can come later in the file than the unit it carries, so the pairs are collected
    // and joined once all of this player's units exist. Handles are kept because frames pass in
    // between and a unit may be gone by then.
    std::vector<std::pair<Engine::Handle<Game::Unit>, int>> carried;
    for (const SavedUnit& su : sp.units) {
      Game::Unit* unit = world.LoadUnit(Known(rules.GetUnitType(static_cast<Game::UnitTypeEnum>(su.type)), "unit type", su.type), su.location.x,
                                        su.location.z, *player, su.id);
      if (!unit) throw SavedGameError("a unit could not be placed");
      unit->currentAction = static_cast<Game::UnitActionEnum>(su.order);
      if (su.improvement != 0)
        unit->currentImprovement = rules.GetTerrainImprovementType(static_cast<Game::TerrainImprovementTypeEnum>(su.improvement));
      if (su.target) unit->targetCell = *grid.GetCell(su.target->x, su.target->z);
      unit->xp = su.xp;
      unit->improvementTime = su.improvementTime;
      unit->SetPower(su.power);
      unit->defense = su.defense;
      unit->visibilityRange = su.visibilityRange;
      unit->attackRange = su.attackRange;
      unit->SetHitPoints(su.hitPoints);
      unit->SetCurrentHitPoints(su.currentHitPoints);
      unit->SetMovePoints(su.movePoints);
      unit->SetCurrentMovePoints(su.currentMovePoints);
      unit->numInterceptions = su.numInterceptions;
      unit->nbTurnDefending = su.nbTurnDefending;
      unit->rank = su.rank;
      unit->isAttacked = su.isAttacked;
      unit->armySize = su.armySize;
      unit->currentTerraforming = static_cast<HexBiomeEnum>(su.terraforming);
      unit->transportCapacity = su.transportCapacity;
      // A Caravan saved with 0 move points is given 20, while one saved with 5 keeps 5. It must
      // come after the file's value is set, or that value would overwrite it; the cargo ship's 30
      // works the same way.
      if (unit->MovePoints() == 0 && unit->type->type == Game::UnitTypeEnum::Caravan) unit->SetMovePoints(20);
      if (unit->MovePoints() == 0 && unit->type->type == Game::UnitTypeEnum::CargoShip) unit->SetMovePoints(30);
      if (su.carrier != 0) carried.emplace_back(*unit, su.carrier);
      // Files before 2.2 give no home city. The search can use the player's own list because
      // cities are loaded before units, and the link is made on both sides.
      if (version >= 2.2f && su.cityHome != 0)
        for (const auto& c : player->cities)
          if (c && c->id == su.cityHome) {
            unit->cityHome = c;
            c->units.push_back(*unit);
            break;
          }
      if (unit->armySize >= 2) world.UpdateArmySymbol(*unit);
      RestoreUnitAbilities(*unit, su, rules);
      // The unit may be removed while the routine waits for the next frame, so the raw pointer is
      // not used after it. The handle is asked again, and the order copied beforehand is what gets
      // animated.
      Engine::Handle<Game::Unit> placed(*unit);
      const auto order = unit->currentAction;
      co_await Engine::NextFrame();
      if (Game::Unit* u = placed.Get()) u->PlayAnimation(order);
    }
    // Joins each carried unit to its carrier on both sides and hides it from the map. A unit saved
    // with carrier 40 is joined to this player's unit 40; if none has that id, or it is the unit
    // itself, it stays visible on its own cell.
    for (auto& [handle, carrierId] : carried) {
      Game::Unit* unit = handle.Get();
      if (!unit) continue;
      for (const auto& c : player->units) {
        if (!c || c->id != carrierId || c.Get() == unit) continue;
        unit->transportedInUnit = c;
        c->unitTransported.push_back(*unit);
        world.ShowUnit(*unit, false);
        break;
      }
    }
    // The position in the list is the building's slot, so a 0 is skipped without shifting the ones
    // after it: 0, b, 0 fills only the second slot. The scene shows them for the user's player
    // alone.
    if (version >= 2.7f) {
      for (std::size_t k = 0; k < sp.moonBuildings.size() && k < player->moonBuildings.size(); ++k) {
        if (sp.moonBuildings[k] == 0) continue;
        const Game::BuildingType* b = rules.GetBuildingType(static_cast<Game::BuildingTypeEnum>(sp.moonBuildings[k]));
        player->moonBuildings[k] = b;
        if (party.userPlayer == player) world.ShowMoonBuilding(*b, static_cast<int>(k));
      }
      // Every slot is emptied first and then filled by position, so an absent entry or a location
      // outside the grid leaves its slot empty.
      player->resourcesExtractors = {};
      for (std::size_t k = 0; k < sp.extractors.size() && k < player->resourcesExtractors.size(); ++k) {
        if (!sp.extractors[k]) continue;
        if (HexCell* cell = grid.GetCell(sp.extractors[k]->x, sp.extractors[k]->z)) {
          player->resourcesExtractors[k] = *cell;
          world.LoadResourcesExtractor(*cell);
        }
      }
    }
    // The player joins the party only once its cities and units are loaded, so code that walks the
    // list between frames does not meet a half-filled player.
    party.players.push_back(player);
    ++numPlayersDone;
    co_await Engine::EndOfFrame();
  }
  // The file does not keep whether the party was of computer players only. A game on one
  // device with no human player can only have been one, and without the flag nobody would
  // ever end its turns: the user watches it play on, as when it was saved.
  if (party.mode == Game::PartyModeEnum::Standalone &&
      std::none_of(party.players.begin(), party.players.end(),
                   [](const auto& p) { return p->control == Game::PlayerControlEnum::Human; }))
    party.onlyAI = true;

  // ---- the records between players ----
  std::vector<Game::City*> routeCities;
  for (const std::string& text : routeTexts) {
    std::shared_ptr<Game::TradeRoute> route = ReadTradeRoute(text);
    // A route is kept only if its unit and both its cities were found; one that names something no
    // longer there is dropped without failing the load.
    if (!route || !route->unit || !route->fromCity.city || !route->withCity.city) continue;
    world.LoadTradeRoute(route);
    // Collects each city once, however many routes it has, so the costlier refresh below runs once
    // per city and only after all routes are in.
    for (Game::City* c : {route->fromCity.city.Get(), route->withCity.city.Get()})
      if (std::find(routeCities.begin(), routeCities.end(), c) == routeCities.end()) routeCities.push_back(c);
  }
  for (Game::City* c : routeCities) {
    c->RefreshAvailableResources();
    c->UpdateNumbers();
  }
  for (const std::string& line : g.diplomacies) {
    std::shared_ptr<Game::Diplomacy> d = ReadDiplomacy(line, party);
    std::shared_ptr<Player> p1 = d ? d->player1.lock() : nullptr, p2 = d ? d->player2.lock() : nullptr;
    // A record needs two different players that both exist. It is held in both their lists, so
    // whichever player is asked finds the same shared object.
    if (!p1 || !p2 || p1 == p2) continue;
    // A second record naming the same two players in the same order is dropped, and the first one
    // stays in force.
    if (std::any_of(p1->diplomacies.begin(), p1->diplomacies.end(), [&](const auto& h) { return h->player2.lock() == p2; }))
      continue;
    p1->diplomacies.push_back(d);
    p2->diplomacies.push_back(d);
  }
  for (const std::string& line : g.tactics) {
    std::shared_ptr<AI::Tactic> t = ReadTactic(line);
    if (Player* owner = t ? t->Owner() : nullptr) owner->tactics.push_back(t);
  }
  // Runs after all tactics have been given to their owners, because links can be restored only
  // between records that are already in place.
  for (const auto& p : party.players) AI::RestoreTacticLinks(*p);
  // Marks the advisor events the file lists as already shown. Names the advisor does not know are
  // passed over.
  if (Game::AdvisorData* advisor = Game::AdvisorData::instance)
    for (const std::string& name : g.tutorialEvents)
      if (Game::AdvisorEventType* e = advisor->GetEvent(name)) e->alreadyDisplayed = true;
  if (HasSpyLines(version))
    for (const std::string& line : g.spies) {
      // The record read from the file only carries values. The spy that stays in the game is made
      // by LoadSpy in the target city, and the saved name, action, experience, level and turns
      // left are copied onto it.
      const std::shared_ptr<Game::Spy> s = ReadSpy(line, party);
      if (!s) continue;
      if (Game::Spy* spy = world.LoadSpy(*s->city.Get(), *s->player, s->id)) {
        spy->name = s->name;
        spy->currentAction = s->currentAction;
        spy->xp = s->xp;
        spy->level = s->level;
        spy->nbTurnsLeft = s->nbTurnsLeft;
      }
    }

  // ---- what needs everything in place ----
  if (hubble)
    for (const auto& p : party.players) p->visibility.assign(grid.cells.size(), true);
  // A building that is unique in the world and stands in some city is taken off the available list
  // of every player, its owner included. This needs all cities loaded, since the last player may
  // own one.
  for (const auto& p : party.players)
    for (const auto& c : p->cities)
      if (c)
        for (const Game::BuildingType* b : c->buildings)
          if (b->isUniqueInWorld)
            for (const auto& other : party.players) std::erase(other->availableBuildings, b);
  // Second pass over the improved cells, now that territories have owners. Cells without an owner,
  // a resource or an improvement keep the record they were given at first.
  std::vector<Game::City*> improvedCities;
  for (HexCell* cell : improved) {
    Game::City* owner = cell->territory.Get();
    const Game::ResourceType* res = cell->GetResourceTypeForAdmin();
    if (!owner || !res || !cell->improvementType) continue;
    const Game::TerrainImprovementTypeEnum kind = cell->improvementType->type;
    // Builds the improvement's record as it applies to this cell's resource and uses the one of
    // the same kind in place of the general one.
    for (auto& record : Utils::GenerateImprovementTypes({kind}, res->type))
      if (record->type == kind) {
        // The cell keeps only a raw pointer, so the record must be stored here to outlive this
        // loop; without that the cell would point at freed memory.
        adjustedImprovements.push_back(record);
        cell->improvementType = record.get();
        break;
      }
    if (std::find(improvedCities.begin(), improvedCities.end(), owner) == improvedCities.end()) improvedCities.push_back(owner);
  }
  for (Game::City* c : improvedCities) c->UpdateNumbers();
  // Cleared first, so if the saved turn matches no player nobody is on turn. Lan games match by
  // device, the other modes by player id.
  party.playerTurn = nullptr;
  for (const auto& p : party.players)
    if (party.mode == Game::PartyModeEnum::Lan ? p->deviceId == g.turnPlayerDeviceId : p->id == g.turnPlayerId) {
      party.playerTurn = p;
      break;
    }
  world.MoveMapCamera({g.camera[0], g.camera[1], g.camera[2]});
  // Lists the other side of each of the user's relations, whichever of the two places the user has
  // in the record. Relations still Unknown and those with barbarians are left out.
  if (party.userPlayer)
    for (const auto& d : party.userPlayer->diplomacies) {
      std::shared_ptr<Player> p1 = d->player1.lock(), p2 = d->player2.lock();
      if (!p1 || !p2 || d->Type() == Game::DiplomacyTypeEnum::Unknown) continue;
      if (p1->control == Game::PlayerControlEnum::Barbarian || p2->control == Game::PlayerControlEnum::Barbarian) continue;
      world.AddPlayerToList(p1 == party.userPlayer ? *p2 : *p1);
    }
  // Looks up the creator among the new players from the identity noted before the list was
  // emptied. Outside Online games the device decides, and if several players share it the first in
  // file order is taken.
  party.creator = nullptr;
  for (const auto& p : party.players)
    if (party.mode == Game::PartyModeEnum::Online ? p->id == creatorId : p->deviceId == creatorDevice) {
      party.creator = p;
      break;
    }
}

// Older files keep the map only: no player, city or unit comes back. Islands kept as
// seeds are grown again by this generator's island graph and noise, which give islands
// of the same sizes and shapes in kind, not the cells the file was written with.
Engine::Routine HexWorldGenerator::LoadWorldV1(SavedGameV1 g) {
  HexGrid& grid = Grid();
  Party& party = *Game::Global::party;
  GameData* rules = GameData::instance.get();
  worldParam->xSize = g.width;
  worldParam->zSize = g.height;
  co_await grid.CreateMap(g.width, g.height);
  co_await Engine::EndOfFrame();
  // The product is formed in size_t, so a large width and height cannot overflow an int before the
  // comparison.
  if (grid.cells.size() != static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height))
    throw SavedGameError("Unsupported map size.");

  worldParam->useFogOfWar = g.useFogOfWar;
  worldParam->resourceAmount = g.resourceAmount;
  party.turnNumber = g.turnNumber;
  if (g.climat) worldParam->climat = *g.climat;
  // The order of these pointers is the order of the percentages in the file: index 0 is plain,
  // index 4 lake, index 8 tundra. Moving an entry would load a value into the wrong setting, and
  // the list must be at least as long as biomePercents.
  int* percents[] = {&worldParam->plainPercent, &worldParam->grassPercent, &worldParam->forestPercent,
                     &worldParam->desertPercent, &worldParam->lakePercent, &worldParam->junglePercent,
                     &worldParam->marshPercent, &worldParam->mountainPercent, &worldParam->tundraPercent};
  for (std::size_t i = 0; i < g.biomePercents.size(); ++i) *percents[i] = g.biomePercents[i];
  if (g.speedAndWar) {
    party.productionSpeed = g.speedAndWar->first;
    party.alwaysAtWar = g.speedAndWar->second;
  }
  worldParam->victories.clear();
  // A file without victory settings gets Supremacy alone and the largest 32-bit signed number as
  // its turn count. The list was cleared above, so conditions from an earlier game do not mix in.
  if (g.victoryTurns) {
    worldParam->victoryTurns = *g.victoryTurns;
    for (int vc : g.victories) worldParam->victories.push_back(static_cast<VictoryConditionEnum>(vc));
  } else {
    worldParam->victories.push_back(VictoryConditionEnum::Supremacy);
    worldParam->victoryTurns = 2147483647;
  }
  // This writes to the shared rules and not to a copy, so the rarities stay in effect after the
  // load until something sets them again.
  if (g.rarities && rules) {
    worldParam->useResourceRarity = true;
    for (auto [type, rarity] : *g.rarities)
      if (Game::ResourceType* r = rules->GetResourceType(static_cast<Game::ResourceTypeEnum>(type))) r->rarity = rarity;
    // Files before 0.37 have the whale's rarity set to 0, whatever they list. It has to happen
    // before the sums below are built from the rarities.
    if (g.versionNumber < 0.37f)
      if (Game::ResourceType* whale = rules->GetResourceType(Game::ResourceTypeEnum::Whale)) whale->rarity = 0;
    // Rebuilds each terrain's rarities as running totals, one for each resource type in the same
    // order. Rarities 3, 5, 2 become 3, 8, 10. A rarity of 0 or a type without a record repeats
    // the total before it, as 3, 0, 2 gives 3, 3, 5.
    for (Game::TerrainResources& t : rules->terrainResources) {
      t.resourceRarity.clear();
      int sum = 0;
      for (Game::ResourceTypeEnum r : t.resourceTypes) {
        if (const Game::ResourceType* rec = rules->GetResourceType(r)) sum += rec->rarity;
        t.resourceRarity.push_back(sum);
      }
    }
  }

  // The count the progress is measured against comes from whichever form the file uses, islands as
  // cells or as seeds.
  numIslands = static_cast<int>(g.islandsAsCells ? g.cellIslands.size() : g.seedIslands.size());
  islandsDone = 0;
  for (const std::vector<SavedIslandCell>& island : g.cellIslands) {
    for (const SavedIslandCell& c : island) grid.GetCell(c.x, c.z)->SetBiome(static_cast<HexBiomeEnum>(c.biome));
    ++islandsDone;
    co_await Engine::EndOfFrame();
  }
  for (const SavedIslandSeed& s : g.seedIslands) {
    HexIsland island;
    island.islandType = rules ? rules->GetIslandType(static_cast<HexIslandSizeEnum>(s.islandType)) : nullptr;
    island.xSize = island.zSize = s.size;
    island.shape = s.shape;
    island.seed = s.seed;
    island.islandSeed = s.islandSeed;
    // This setting travels through worldParam and not in the island, so it must be set before each
    // AddIsland call; otherwise an island would be grown with the previous one's choice.
    worldParam->randomBiome = s.randomBiome;
    AddIsland(island, s.x, s.z);
    ++islandsDone;
    co_await Engine::EndOfFrame();
  }
  // The slot is optional here, unlike in LoadWorldV2: without it the map is still loaded and only
  // the camera stays where it was.
  if (SavedGameWorldSlot* world = SavedGameWorldSlot::Instance())
    world->MoveMapCamera({static_cast<float>(g.camera[0]), static_cast<float>(g.camera[1]), static_cast<float>(g.camera[2])});
  co_await Engine::EndOfFrame();
}

}  // namespace Kelvarin::Hex
