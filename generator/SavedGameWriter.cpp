// The party and the map as the saved game holds them, and the file written whole.

#include <algorithm>

#include "codec/Base64.h"
#include "codec/Json.h"
#include "engine/Files.h"
#include "generator/SavedGameWriter.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/party/Tactic.h"
#include "model/rules/Abilities.h"
#include "model/rules/AdvisorData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/Utils.h"
#include "model/units/Unit.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::Hex {

namespace {

SavedCellRef RefOf(const HexCell& cell) { return {cell.xPos, cell.zPos}; }

// Null handles are dropped, so the result can be shorter than the city's own list and positions
// need not match between the two.
std::vector<SavedCellRef> RefsOf(const std::vector<Engine::Handle<HexCell>>& cells) {
  std::vector<SavedCellRef> out;
  for (const auto& c : cells)
    if (c) out.push_back(RefOf(*c));
  return out;
}

// Flattens a city into plain values: what it points at becomes an enum number, a cell reference or
// encoded text, so the result holds no link to the live city and stays valid when that changes.
SavedCity CaptureCity(const Game::City& city) {
  SavedCity c;
  c.id = city.id;
  if (city.location) c.location = RefOf(*city.location);
  c.name = city.cityName;
  c.size = city.size;
  c.isFloating = city.isFloating;
  c.currentHP = city.currentHP;
  c.constructionType = ToInt(city.constructionType);
  // 0 stands for no building, and likewise for no unit on the next line. Both are stored whatever
  // constructionType says.
  c.building = city.buildingInConstruction ? ToInt(city.buildingInConstruction->type) : 0;
  c.unit = city.unitInConstruction ? ToInt(city.unitInConstruction->type) : 0;
  c.totalProduction = city.totalProduction;
  c.totalFood = city.totalFood;
  c.totalCulture = city.totalCulture;
  c.isCapital = city.isCapital;
  c.manage = ToInt(city.manage);
  c.nbCityExpansions = city.nbCityExpansions;
  c.hasBought = city.hasBought;
  c.movePoints = city.movePoints;
  c.isAttacked = city.isAttacked;
  c.territory = RefsOf(city.territory);
  c.workingTerritory = RefsOf(city.workingTerritory);
  for (const Game::BuildingType* b : city.buildings) c.buildings.push_back(ToInt(b->type));
  // A route is written in full only by the city it starts from, which keeps one with two ends from
  // being stored twice. Any other entry, a null one included, becomes an empty string, so the list
  // keeps the length and order of city.tradeRoutes.
  for (const std::shared_ptr<Game::TradeRoute>& r : city.tradeRoutes) {
    if (r && r->fromCity.city.Get() == &city)
      c.tradeRoutes.push_back(Codec::EncodeBase64(Utils::Utils::Compress(r->ToJson())));
    else
      c.tradeRoutes.emplace_back();
  }
  return c;
}

// Follows the same scheme as CaptureCity. Type, order, improvement and promotions become enum
// numbers, while the strength, range and movement values are copied from the unit itself, not
// looked up from its type, so a unit that differs from its type keeps its own figures.
SavedUnit CaptureUnit(const Game::Unit& unit) {
  SavedUnit u;
  u.id = unit.id;
  if (const HexCell* at = unit.Location()) u.location = RefOf(*at);
  u.type = unit.type ? ToInt(unit.type->type) : 0;
  u.order = ToInt(unit.currentAction);
  u.improvement = unit.currentImprovement ? ToInt(unit.currentImprovement->type) : 0;
  if (unit.targetCell) u.target = RefOf(*unit.targetCell);
  u.xp = unit.xp;
  u.improvementTime = unit.improvementTime;
  u.power = unit.power;
  u.defense = unit.defense;
  u.visibilityRange = unit.visibilityRange;
  u.attackRange = unit.attackRange;
  u.currentHitPoints = unit.CurrentHitPoints();
  u.hitPoints = unit.HitPoints();
  u.currentMovePoints = unit.CurrentMovePoints();
  u.movePoints = unit.MovePoints();
  u.numInterceptions = unit.numInterceptions;
  u.nbTurnDefending = unit.nbTurnDefending;
  u.rank = unit.rank;
  u.isAttacked = unit.isAttacked;
  u.armySize = unit.armySize;
  u.cityHome = unit.cityHome ? unit.cityHome->id : 0;
  u.terraforming = ToInt(unit.currentTerraforming);
  u.transportCapacity = unit.transportCapacity;
  // Home city and carrier are stored as ids, with 0 for none, because the units and cities they
  // name are captured separately and can only be linked by id.
  u.carrier = unit.transportedInUnit ? unit.transportedInUnit->id : 0;
  for (const std::shared_ptr<const Game::UnitAbility>& a : unit.abilities) {
    // The test is on the record itself: a copy of a type's ability travels in full.
    const bool own = unit.type && std::any_of(unit.type->abilities.begin(), unit.type->abilities.end(),
                                              [&](const auto& t) { return t.get() == a.get(); });
    // An ability shared with the unit's type is left as an empty string that only holds its place.
    // For a unit whose second of three abilities is its own copy, the list is empty, encoded JSON,
    // empty. A null ability also gives an empty string.
    u.abilities.push_back(own || !a ? std::string() : Codec::EncodeBase64(a->ToJson()));
  }
  for (Game::UnitPromotionEnum p : unit.promotions) u.promotions.push_back(ToInt(p));
  return u;
}

}  // namespace

// Only reads the party and the grid and touches no file; the result is a separate value that can
// be turned into text afterwards. The advisor may be null, in which case no tutorial events are
// stored.
SavedGame CaptureSavedGame(const Game::Party& party, const HexGrid& grid, Engine::Vec3 camera,
                           const Game::AdvisorData* advisor) {
  SavedGame g;
  g.version = Game::Global::saveGameVersion;
  g.versionNumber = 2.8f;
  g.partyId = party.id;
  g.turnNumber = party.turnNumber;
  // Between turns playerTurn may be null; the id is then 0 and the device id empty.
  g.turnPlayerId = party.playerTurn ? party.playerTurn->id : 0;
  g.turnPlayerDeviceId = party.playerTurn ? party.playerTurn->deviceId : std::string();
  g.mode = ToInt(party.mode);
  g.productionSpeed = party.productionSpeed;
  g.hackTechnologies = party.hackTechnologies;
  g.alwaysAtWar = party.alwaysAtWar;
  g.noSpy = party.noSpy;
  g.noBarbarians = party.noBarbarians;
  g.aiLevel = ToInt(party.aiLevel);
  g.numAI = party.numAI;
  g.numHumans = party.numHumans;
  g.useFogOfWar = party.worldParam.useFogOfWar;
  g.worldType = ToInt(party.worldParam.worldType);
  g.climat = ToInt(party.worldParam.climat);
  g.tutorial = party.tutorial;
  g.timePerTurn = party.timePerTurn;
  g.width = grid.cellCountX;
  g.height = grid.cellCountZ;
  g.camera = {camera.x, camera.y, camera.z};

  g.cells.reserve(grid.cells.size());
  // Cells are stored in the order of grid.cells and without coordinates, so a cell is known by its
  // position in the list. The visibility flags below use the same indexing.
  for (const HexCell* cell : grid.cells) {
    SavedCell c;
    c.biome = ToInt(cell->biome);
    c.resource = cell->GetResourceTypeForAdmin() ? ToInt(cell->GetResourceTypeForAdmin()->type) : 0;
    c.improvement = cell->improvementType ? ToInt(cell->improvementType->type) : 0;
    c.urban = cell->urbanType() ? ToInt(cell->urbanType()->type) : 0;
    g.cells.push_back(c);
    // The cell has already been stored at this point, so the skip leaves out only the river.
    // Rivers are recorded once, from their source.
    if (!cell->RiverBegin()) continue;
    SavedRiver r;
    r.source = RefOf(*cell);
    // A river is its source plus one direction per cell it flows out of. If A flows into B, B into
    // C, and C has no outflow, two directions are stored: A's and B's.
    r.directions.push_back(static_cast<int>(cell->OutgoingRiver()));
    // A river that comes back to a cell it crossed would never end the walk.
    std::size_t guard = grid.cells.size();
    for (const HexCell* next = cell->GetNeighbor(cell->OutgoingRiver()); next && next->HasOutgoingRiver() && guard-- > 0;
         next = next->GetNeighbor(next->OutgoingRiver()))
      r.directions.push_back(static_cast<int>(next->OutgoingRiver()));
    g.rivers.push_back(std::move(r));
  }

  // Declared outside the player loop because the same relation object can be listed by several
  // players; comparing addresses across all of them stores it once, at the first player who lists
  // it.
  std::vector<const Game::Diplomacy*> relationsSeen;
  for (const std::shared_ptr<Game::Player>& pp : party.players) {
    const Game::Player& player = *pp;
    SavedPlayer p;
    p.id = player.id;
    p.deviceId = player.deviceId;
    p.name = player.name;
    p.control = ToInt(player.control);
    p.civilization = player.civilization ? ToInt(player.civilization->type) : 0;
    p.color = {player.color.r, player.color.g, player.color.b};
    p.currentResearch = player.currentResearch ? ToInt(player.currentResearch->type) : 0;
    p.unitId = player.unitId;
    p.cityId = player.cityId;
    p.tacticId = player.tacticId;
    p.gold = player.gold;
    p.searchPoints = player.searchPoints;
    p.lastCityName = player.lastCityName;
    // The list is sized by the grid, not by the player's data. With 100 cells and 80 flags the
    // last 20 stay false, and flags beyond the grid are ignored.
    p.visibility.assign(grid.cells.size(), false);
    for (std::size_t i = 0; i < p.visibility.size() && i < player.visibility.size(); ++i) p.visibility[i] = player.visibility[i];
    for (const Game::TechnologyType* t : player.technologies) p.technologies.push_back(ToInt(t->type));
    for (auto [t, points] : player.techInProgress) p.techInProgress.emplace_back(ToInt(t), points);
    for (const auto& a : player.abilities)
      if (a) p.abilities.push_back(a->ToJson());
    for (const auto& c : player.cities)
      if (c) p.cities.push_back(CaptureCity(*c));
    for (const auto& u : player.units)
      if (u) p.units.push_back(CaptureUnit(*u));
    for (const std::shared_ptr<Game::Diplomacy>& d : player.diplomacies) {
      if (!d || std::find(relationsSeen.begin(), relationsSeen.end(), d.get()) != relationsSeen.end()) continue;
      relationsSeen.push_back(d.get());
      g.diplomacies.push_back(d->ToJson());
    }
    // Tactics and spies go into lists of the whole game, as relations do, while cities and units
    // stay inside their player's record.
    for (const auto& t : player.tactics)
      if (t) g.tactics.push_back(t->ToJson());
    for (const auto& s : player.spies)
      if (s) g.spies.push_back(s->ToJson());
    // Position matters in these two lists, so an empty slot is kept, as 0 for a moon building and
    // as nullopt for an extractor, where cities and units above simply skip nulls.
    for (const Game::BuildingType* b : player.moonBuildings) p.moonBuildings.push_back(b ? ToInt(b->type) : 0);
    for (const auto& e : player.resourcesExtractors)
      p.extractors.push_back(e ? std::optional<SavedCellRef>(RefOf(*e)) : std::nullopt);
    g.players.push_back(std::move(p));
  }
  if (party.tutorial && advisor)
    for (const Game::AdvisorEventType& e : advisor->events)
      if (e.alreadyDisplayed) g.tutorialEvents.push_back(e.name);
  return g;
}

// The bytes are complete before the file is touched. The view only borrows them, so bytes has to
// outlive the write, and it carries its own length, so zero bytes in compressed data do not cut it
// short.
void WriteSavedGameFile(const std::string& fileName, const std::string& text, bool compress) {
  const Codec::Bytes bytes = SavedGameFileBytes(text, compress);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!Engine::WriteFileAtomic(fileName, view))
    throw SavedGameError("the game could not be saved to " + fileName);
}

}  // namespace Kelvarin::Hex
