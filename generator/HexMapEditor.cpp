/*
 * Lets a user paint a hex map, and opens, generates and saves such maps. The Select methods store
 * the current tool; the painting methods spread a stroke over the brush's cells and change each
 * one, leaving ice alone except when features are removed. Icons and hand-set heights live beside
 * the cells in tables by cell index, so they are emptied before each generation and filled again
 * by WaitOnGeneration. Saving first runs ScanIslands, which groups the cells and corrects some
 * biomes, and then MapFileText writes the grid with those groups. River steps over the east-west
 * seam are kept in the generator, and both painting and saving consult them.
 */
#include "generator/HexMapEditor.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "model/party/Party.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexGridChunk.h"
#include "generator/HexWorldGenerator.h"
#include "generator/MapFile.h"
#include "model/rules/Records.h"
#include "model/cities/CellYields.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex {

namespace {

// Sea for the scan is open and deep water and ice; everything else, lakes included,
// belongs to an island. Deep ocean counts as sea: a map read back or made in a game has
// it, and taking it for land would make the whole ocean one island.
bool IsSeaForScan(const HexCell* c) {
  return c->biome == HexBiomeEnum::Ocean || c->biome == HexBiomeEnum::DeepOcean || c->biome == HexBiomeEnum::Ice;
}
bool IsLandBiome(HexBiomeEnum b) { return b != HexBiomeEnum::Lake && b != HexBiomeEnum::Ocean &&
                                          b != HexBiomeEnum::DeepOcean && b != HexBiomeEnum::Ice; }

// The scan works on positions rather than on the cells' links, so it finds the same
// islands whether or not the grid is welded east to west.
HexCell* Neighbor(const HexGrid& grid, const HexCell* c, HexDirection d, bool acrossSeam) {
  std::optional<MapCellPos> p = MapNeighbor({c->xPos, c->zPos}, d, grid.cellCountX, grid.cellCountZ);
  if (!p) return nullptr;
  // Neighbours differ by at most 1 in x unless the step went round the map. On a map 80 cells
  // wide, going east from x 79 gives x 0, a difference of 79, which is refused here.
  if (!acrossSeam && std::abs(p->x - c->xPos) > 1) return nullptr;
  return grid.GetCell(p->x, p->z);
}

constexpr HexDirection kAllHexDirections[] = {HexDirection::NE, HexDirection::E,  HexDirection::SE,
                                             HexDirection::SW, HexDirection::W, HexDirection::NW};
constexpr int kNone = -1;

// Connected cells of one kind, numbered from 0 in index order of their first cell.
// The grid lists its cells row by row at their indices, so the flood works on indices
// and a table of who belongs, and reads no cell: on a large map the cells lie far apart
// in memory, and visiting them six times each cost more than the scan itself.
int Label(const HexGrid& grid, std::vector<int>& label, bool acrossSeam, auto&& member) {
  const int X = grid.cellCountX;
  const int Z = grid.cellCountZ;
  std::vector<char> belongs(grid.cells.size(), 0);
  // The test runs once for each cell, before any label is given, so the flood below needs only
  // this table.
  for (std::size_t i = 0; i < grid.cells.size(); ++i) belongs[i] = member(grid.cells[i]) ? 1 : 0;
  int count = 0;
  std::vector<int> stack;
  for (std::size_t first = 0; first < belongs.size(); ++first) {
    // The caller must pass label with one entry per cell, all kNone; an entry that already holds a
    // number is taken as visited.
    if (label[first] != kNone || !belongs[first]) continue;
    label[first] = count;
    stack.push_back(static_cast<int>(first));
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      // The reverse of index = x + z * X: with X 80, index 165 is x 5, z 2.
      const MapCellPos at{i % X, i / X};
      for (HexDirection d : kAllHexDirections) {
        std::optional<MapCellPos> p = MapNeighbor(at, d, X, Z);
        if (!p || (!acrossSeam && std::abs(p->x - at.x) > 1)) continue;
        const std::size_t n = static_cast<std::size_t>(p->x) + static_cast<std::size_t>(p->z) * static_cast<std::size_t>(X);
        if (n >= belongs.size() || label[n] != kNone || !belongs[n]) continue;
        // Labelled when pushed, not when popped, so a cell reached from several neighbours enters
        // the stack only once.
        label[n] = count;
        stack.push_back(static_cast<int>(n));
      }
    }
    ++count;
  }
  return count;
}

void AppendCell(std::string& out, int x, int z) {
  out += std::to_string(x);
  out += ';';
  out += std::to_string(z);
}

}  // namespace

void HexMapEditor::OnCreate() {
  instance_ = Engine::Handle<HexMapEditor>(this);
  HexMapEditorSlot::SetInstance(*this);
}

void HexMapEditor::OnStart() {
  // The editor's generator reads the party's parameters, so the party takes the
  // editor's own.
  if (!Game::Global::party) Game::Global::party = std::make_shared<Game::Party>();
  Game::Global::party->worldParam = worldParam;
}

// ---- tools ----

void HexMapEditor::SelectBiome(int index) {
  static constexpr HexBiomeEnum kBiomes[] = {HexBiomeEnum::Ocean,  HexBiomeEnum::Plain,  HexBiomeEnum::Grassland,
                                             HexBiomeEnum::Forest, HexBiomeEnum::Jungle, HexBiomeEnum::Desert,
                                             HexBiomeEnum::Tundra, HexBiomeEnum::Mountain, HexBiomeEnum::Marsh};
  // Index 0 clears the choice, 1 is Ocean and 9 is Marsh. An index outside that range leaves the
  // earlier choice as it was.
  if (index == 0)
    biomeSelected.reset();
  else if (index >= 1 && index <= static_cast<int>(std::size(kBiomes)))
    biomeSelected = kBiomes[index - 1];
}

void HexMapEditor::SelectFeature(int index) {
  if (index >= 0 && index <= static_cast<int>(FeatureEnum::Road)) featureSelected = static_cast<FeatureEnum>(index);
}

void HexMapEditor::SelectHeight(int index) {
  // One list holds both kinds of level: 0 for neither, then the elevations, then the water levels.
  // If kMaxMapHeight were 6, kLevels would be 7, index 3 would give elevation 2 and index 8 water
  // level 0. Both choices are cleared first, so at most one is set afterwards.
  constexpr int kLevels = kMaxMapHeight + 1;
  if (index < 0 || index > 2 * kLevels) return;
  elevationSelected.reset();
  waterLevelSelected.reset();
  if (index >= 1 && index <= kLevels) elevationSelected = index - 1;
  else if (index > kLevels) waterLevelSelected = index - 1 - kLevels;
}

void HexMapEditor::SelectBrush(int index) {
  if (index >= 0 && index <= static_cast<int>(BrushSizeEnum::Big)) brushSizeSelected = static_cast<BrushSizeEnum>(index);
}

// ---- painting ----

std::vector<HexCell*> HexMapEditor::BrushCells(HexCell* centre) const {
  HexGrid* grid = HexGrid::Instance();
  // Without a grid or a centre the list is empty, and every stroke that loops over it changes
  // nothing.
  if (!grid || !centre) return {};
  switch (brushSizeSelected) {
    case BrushSizeEnum::Small: return {centre};
    case BrushSizeEnum::Medium: return grid->GetCellsInRadius(centre, 2);
    case BrushSizeEnum::Big: return grid->GetCellsInRadius(centre, 4);
  }
  return {};
}

void HexMapEditor::UpdateCells(HexCell* centre, HexBiomeEnum biome) {
  for (HexCell* c : BrushCells(centre)) UpdateCell(*c, biome);
}

namespace {

// Also false when the rules are not installed or know nothing of the biome. UpdateCell then
// removes whatever resource the cell has, and SetFeature refuses to place one.
bool BiomeHolds(HexBiomeEnum biome, const Game::ResourceType* resource) {
  const Game::GameData* rules = Game::GameData::instance.get();
  const Game::TerrainResources* t = rules ? rules->GetTerrainResources(biome) : nullptr;
  return resource && t && std::find(t->resourceTypes.begin(), t->resourceTypes.end(), resource->type) != t->resourceTypes.end();
}

}  // namespace

void HexMapEditor::UpdateCell(HexCell& cell, HexBiomeEnum biome) {
  if (cell.biome == HexBiomeEnum::Ice) return;
  // A stroke repaints its cells every frame; the wood is grown or cut only when the
  // cell changes kind, as the game does when a forest is cleared.
  const HexBiomeEnum before = cell.biome;
  // CutWood looks at the cell's present biome, so it must run before SetBiome. Called later, it
  // would see Plain where a Forest had stood and leave the trees.
  if (before != biome) CutWood(cell);
  // The biome brings its own heights.
  MarkHandSet(cell, false);
  cell.SetBiome(biome);
  if (before != biome) {
    if (biome == HexBiomeEnum::Forest) AddForest(cell);
    else if (biome == HexBiomeEnum::Jungle) AddJungle(cell);
  }
  auto land = [&](int texture, int elevation) {
    cell.SetTerrainTypeIndex(texture);
    cell.SetElevation(elevation);
    cell.DisableHighlight();
  };
  // Mountain and snow cannot be starting places, which matches the biomes SetFeature accepts for a
  // House.
  auto noStart = [&] {
    ClearIcon(cell);
    cell.startingPoint = false;
  };
  switch (biome) {
    case HexBiomeEnum::Plain: land(1, 2); break;
    case HexBiomeEnum::Grassland: land(2, 2); break;
    case HexBiomeEnum::Forest: land(2, 2); break;
    case HexBiomeEnum::Jungle: land(2, 2); break;
    case HexBiomeEnum::Marsh: land(5, 2); break;
    case HexBiomeEnum::Mountain: land(6, 4); noStart(); break;
    case HexBiomeEnum::Tundra: land(3, 2); break;
    case HexBiomeEnum::Ice: land(7, 3); break;
    case HexBiomeEnum::Desert: land(4, 2); break;
    case HexBiomeEnum::Snow: land(7, 5); noStart(); break;
    case HexBiomeEnum::Ocean:
    case HexBiomeEnum::DeepOcean:
    case HexBiomeEnum::Lake:
      land(0, 0);
      // The ground was just set to elevation 0, so the cell lies two levels under water. Rivers
      // and roads do not stay on such a cell.
      cell.SetWaterLevel(2);
      cell.RemoveRiver();
      RemoveRoad(cell);
      if (HexWorldGenerator* gen = worldGenerator.Get()) {
        // A seam step belongs to two cells, so it goes when this cell is either its start or its
        // end. On a map 80 wide, a step east from (79,4) ends at (0,4), and water painted on
        // either cell drops it.
        std::erase_if(gen->seamRiverSteps, [&](const MapRiverStep& step) {
          if (step.from == MapCellPos{cell.xPos, cell.zPos}) return true;
          const HexGrid* g = HexGrid::Instance();
          std::optional<MapCellPos> to = g ? MapNeighbor(step.from, step.direction, g->cellCountX, g->cellCountZ)
                                           : std::nullopt;
          return to && *to == MapCellPos{cell.xPos, cell.zPos};
        });
      }
      break;
    case HexBiomeEnum::None: break;
  }
  const Game::ResourceType* r = cell.GetResourceTypeForAdmin();
  // Runs after the switch, against the new biome, so a resource survives repainting when the new
  // biome can hold it too. On a starting place the icon stays, because there it stands for the
  // start.
  if (r && !BiomeHolds(biome, r)) {
    cell.SetResourceType(nullptr);
    if (!cell.startingPoint) ClearIcon(cell);
  }
}

void HexMapEditor::SetFeatures(HexCell* centre, FeatureEnum feature, HexCell* previous) {
  for (HexCell* c : BrushCells(centre)) SetFeature(*c, feature, previous);
}

void HexMapEditor::SetFeature(HexCell& cell, FeatureEnum feature, HexCell* previous) {
  if (cell.biome == HexBiomeEnum::Ice) return;
  const int f = static_cast<int>(feature);
  // The features from Milk to Whale are the resource types shifted by two: feature value 5 becomes
  // resource type 3. The two enums must keep the same order and this distance. A resource the
  // biome does not hold is not placed.
  if (f >= static_cast<int>(FeatureEnum::Milk) && f <= static_cast<int>(FeatureEnum::Whale)) {
    const Game::GameData* rules = Game::GameData::instance.get();
    const Game::ResourceType* r = rules ? rules->GetResourceType(static_cast<Game::ResourceTypeEnum>(f - 2)) : nullptr;
    if (!r || !BiomeHolds(cell.biome, r)) return;
    cell.SetResourceType(r);
    SetIcon(cell, r->icon.empty() ? r->name : r->icon);
    return;
  }
  if (feature == FeatureEnum::House) {
    switch (cell.biome) {
      case HexBiomeEnum::Plain: case HexBiomeEnum::Grassland: case HexBiomeEnum::Forest: case HexBiomeEnum::Jungle:
      case HexBiomeEnum::Marsh: case HexBiomeEnum::Tundra: case HexBiomeEnum::Desert:
        // A start takes the place of a resource, since a cell shows only one icon.
        cell.SetResourceType(nullptr);
        cell.startingPoint = true;
        SetIcon(cell, "House");
        break;
      default: break;
    }
    return;
  }
  if (feature == FeatureEnum::Road) {
    // A road as a worker builds it: the cell's road joins every neighbour's where the
    // cells' own rules allow (no river across the edge, no cliff). None on water.
    const Game::GameData* rules = Game::GameData::instance.get();
    if (!rules || !IsLandBiome(cell.biome) || cell.IsUnderwater()) return;
    cell.SetUrbanType(rules->GetUrbanImprovementType(Game::UrbanImprovementTypeEnum::Roads));
    return;
  }
  // A river is painted as a stroke from the previous cell into this one. A cell has one outgoing
  // river at most, so a previous cell that has one already keeps it.
  if (feature != FeatureEnum::River || !previous || previous == &cell || previous->HasOutgoingRiver()) return;
  HexGrid* grid = HexGrid::Instance();
  if (!grid) return;
  HexWorldGenerator* gen = worldGenerator.Get();
  const MapCellPos from{previous->xPos, previous->zPos};
  // A step over the seam is not known to the cell's own HasOutgoingRiver, so it is looked for
  // here; otherwise one cell could get two outflows.
  if (gen && std::any_of(gen->seamRiverSteps.begin(), gen->seamRiverSteps.end(),
                         [&](const MapRiverStep& s) { return s.from == from; }))
    return;
  // Finds the direction that leads from the previous cell to this one. When the two do not touch,
  // as after a quick pointer move, no direction fits and nothing is drawn.
  for (HexDirection d : kAllHexDirections) {
    std::optional<MapCellPos> to = MapNeighbor(from, d, grid->cellCountX, grid->cellCountZ);
    if (!to || *to != MapCellPos{cell.xPos, cell.zPos}) continue;
    // A real link means the cells can hold the river themselves. Being neighbours by position but
    // not by link means the step crosses the seam.
    if (previous->GetNeighbor(d) == &cell) {
      previous->SetOutgoingRiver(d);
    } else if (gen && cell.biome != HexBiomeEnum::Ice) {
      // The editor's grid has no link over the seam; the step is kept beside the cells
      // and saved with them, as a map read with such a river keeps it.
      gen->seamRiverSteps.push_back({from, d});
    }
    return;
  }
}

void HexMapEditor::RemoveAllFeaturesOnCells(HexCell* centre) {
  for (HexCell* c : BrushCells(centre)) RemoveAllFeatures(*c);
}

void HexMapEditor::UpdateHeights(HexCell* centre) {
  if (!elevationSelected && !waterLevelSelected) return;
  for (HexCell* c : BrushCells(centre)) {
    if (c->biome == HexBiomeEnum::Ice) continue;
    if (elevationSelected) c->SetElevation(*elevationSelected);
    if (waterLevelSelected) c->SetWaterLevel(*waterLevelSelected);
    // Heights that come with a biome are not saved, so the mark is what gets these into the file's
    // Heights section. Painting a biome over the cell later clears it.
    MarkHandSet(*c, true);
  }
}

void HexMapEditor::MarkHandSet(const HexCell& cell, bool set) {
  if (cell.index < 0) return;
  const std::size_t i = static_cast<std::size_t>(cell.index);
  if (handSet_.size() <= i) {
    // An index beyond the table already counts as not set, so the table grows only when there is a
    // mark to store.
    if (!set) return;
    handSet_.resize(i + 1, 0);
  }
  handSet_[i] = set ? 1 : 0;
}

std::vector<MapCellHeight> HexMapEditor::HandSetHeights() const {
  std::vector<MapCellHeight> heights;
  const HexGrid* grid = HexGrid::Instance();
  if (!grid) return heights;
  for (const HexCell* c : grid->cells) {
    const std::size_t i = static_cast<std::size_t>(c->index);
    if (c->index < 0 || i >= handSet_.size() || !handSet_[i]) continue;
    // Both values are held to 0..kMaxMapHeight, the range the height tool offers, whatever the
    // cell itself carries.
    heights.push_back({{c->xPos, c->zPos}, std::clamp(c->Elevation(), 0, kMaxMapHeight),
                       std::clamp(c->WaterLevel(), 0, kMaxMapHeight)});
  }
  return heights;
}

void HexMapEditor::RemoveAllFeatures(HexCell& cell) {
  cell.RemoveRiver();
  RemoveRoad(cell);
  const HexGrid* grid = HexGrid::Instance();
  if (HexWorldGenerator* gen = worldGenerator.Get(); gen && grid) {
    const MapCellPos at{cell.xPos, cell.zPos};
    // Steps that arrive here are removed as well as those that leave, or the saved map would still
    // bring a river into the cell.
    std::erase_if(gen->seamRiverSteps, [&](const MapRiverStep& step) {
      std::optional<MapCellPos> to = MapNeighbor(step.from, step.direction, grid->cellCountX, grid->cellCountZ);
      return step.from == at || (to && *to == at);
    });
  }
  cell.SetResourceType(nullptr);
  ClearIcon(cell);
  cell.startingPoint = false;
}

void HexMapEditor::RemoveRoad(HexCell& cell) {
  // Both calls are needed: the urban type is what MapFileText saves as a road, while RemoveRoads
  // takes the cell's own roads away. With the type left in place, a saved map would still list the
  // road.
  cell.SetUrbanType(nullptr);
  cell.RemoveRoads();
}

void HexMapEditor::CutWood(HexCell& cell) {
  if (cell.biome != HexBiomeEnum::Forest && cell.biome != HexBiomeEnum::Jungle) return;
  DestroyForest(cell);
}

void HexMapEditor::SetIcon(HexCell& cell, std::string icon) {
  if (cell.index < 0) return;
  const std::size_t i = static_cast<std::size_t>(cell.index);
  if (icons_.size() <= i) icons_.resize(i + 1);
  // Must come before the move below, since icon may no longer hold its text after that. An empty
  // name hides the icon object.
  if (Engine::Object* o = cell.imgIcon.Get()) o->SetActive(!icon.empty());
  icons_[i] = std::move(icon);
}

std::string HexMapEditor::IconOf(const HexCell& cell) const {
  const std::size_t i = static_cast<std::size_t>(cell.index);
  return cell.index >= 0 && i < icons_.size() ? icons_[i] : std::string();
}

// ---- maps ----

std::optional<std::string> MapFileName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string forced = ForceMapExtension(name, '/');
  // The checks run on the name after the extension was forced. A bare extension, a slash or
  // backslash, a zero character or a leading ".." gives no name, so "maps/isles" is refused.
  if (forced == ".vdnm" || forced.find('/') != std::string::npos || forced.find('\\') != std::string::npos ||
      forced.find('\0') != std::string::npos || forced.starts_with(".."))
    return std::nullopt;
  return forced;
}

bool HexMapEditor::StartGeneration() {
  HexWorldGenerator* gen = worldGenerator ? worldGenerator.Get() : HexWorldGenerator::Instance();
  if (isGenerating || !gen || !Game::Global::party) return false;
  worldGenerator = gen;
  // Set before the routines start, because WaitOnGeneration waits for it to become false and would
  // otherwise go on at once over the old map.
  isGenerating = true;
  lastError.clear();
  // Both tables go by cell index, so entries of the old map would turn up on unrelated cells of
  // the new one.
  icons_.clear();
  handSet_.clear();
  gen->StartRoutine(gen->Generate(), "Generate");
  StartRoutine(WaitOnGeneration(), "WaitOnGeneration");
  return true;
}

bool HexMapEditor::OpenMap(const std::filesystem::path& file) {
  if (isGenerating || file.empty() || !Game::Global::party) return false;
  HexWorldParam& p = Game::Global::party->worldParam;
  p.worldMapFile = file.string();
  // The file and the type travel to the generator through the party's parameters, so both must be
  // set before StartGeneration.
  p.worldType = HexWorldTypeEnum::Custom;
  return StartGeneration();
}

bool HexMapEditor::NewMap() {
  if (isGenerating || !Game::Global::party) return false;
  Game::Global::party->worldParam.worldType = HexWorldTypeEnum::Water;
  return StartGeneration();
}

Engine::Routine HexMapEditor::WaitOnGeneration() {
  auto built = [this] { return !isGenerating; };
  co_await Engine::Until(built);
  HexWorldGenerator* gen = worldGenerator.Get();
  HexGrid* grid = HexGrid::Instance();
  // Copied before the grid is checked, so a failed generation is reported even when there is no
  // grid.
  if (gen) lastError = gen->lastError;
  if (!grid) co_return;
  grid->ShowUI(true);
  // The woods as a game draws them; the generator leaves them out outside a game.
  if (gen && lastError.empty())
    for (HexGridChunk* chunk : grid->chunks) {
      if (!chunk) continue;
      gen->GenerateForests(*chunk);
      gen->GenerateJungles(*chunk);
      gen->DestroyTreesSubObject(*chunk);
    }
  for (HexCell* cell : grid->cells) {
    // Resources come first and starting points last, so a cell that has both ends up with the
    // House icon.
    if (const Game::ResourceType* r = cell->GetResourceTypeForAdmin()) SetIcon(*cell, r->icon.empty() ? r->name : r->icon);
  }
  // Heights read from the file count as set by hand again; without the mark, the next save would
  // lose them.
  if (gen)
    for (const MapCellHeight& h : gen->loadedHeights)
      if (const HexCell* cell = grid->GetCell(h.cell.x, h.cell.z)) MarkHandSet(*cell, true);
  if (gen)
    for (HexCell* cell : gen->startingPoints) {
      if (!cell) continue;
      cell->startingPoint = true;
      SetIcon(*cell, "House");
    }
}

void HexMapEditor::ClearMap() {
  HexGrid* grid = HexGrid::Instance();
  if (!grid || grid->chunks.empty()) return;
  for (HexCell* cell : grid->cells) {
    if (cell->biome == HexBiomeEnum::Ice) continue;
    // As in UpdateCell, the wood is cut while the cell still has its old biome.
    CutWood(*cell);
    RemoveRoad(*cell);
    MarkHandSet(*cell, false);
    cell->SetBiome(HexBiomeEnum::Ocean);
    cell->SetTerrainTypeIndex(0);
    cell->SetWaterLevel(2);
    cell->SetElevation(0);
    cell->DisableHighlight();
  }
}

void HexMapEditor::GoBackMainMenu() {
  // The list points at cells of the scene being left, so it is emptied before the menu loads.
  if (HexWorldGenerator* gen = worldGenerator.Get()) gen->startingPoints.clear();
  Engine::Engine& engine = GetEngine();
  engine.FreeUnusedAssets();
  engine.LoadScene("MainMenu");
}

void HexMapEditor::OnDestroy() {
  // Only the registered editor clears the handle, so destroying an older one does not unregister
  // its successor.
  if (instance_.Get() == this) instance_.Reset();
  HexMapEditorSlot::ClearInstance(this);
}

// An island is a group of touching land and lake cells; the seam does not join two
// groups, so every island line stays on one side of it. Sea is written as lake only
// where it is cut off from the open sea; a bay, however narrow its mouth, stays sea, so
// opening a map and saving it keeps the map. A lake that touches no land is dropped.
std::vector<HexIslandEditor> ScanIslands(HexGrid& grid) {
  const std::size_t n = grid.cells.size();
  std::vector<int> island(n, kNone);
  // Labels land and lake together without crossing the seam; a group that turns out to be lake
  // only is sorted out by hasLand.
  const int islandCount = Label(grid, island, false, [](const HexCell* c) { return !IsSeaForScan(c); });

  std::vector<char> hasLand(static_cast<std::size_t>(islandCount), 0);
  for (const HexCell* c : grid.cells)
    if (IsLandBiome(c->biome)) hasLand[static_cast<std::size_t>(island[static_cast<std::size_t>(c->index)])] = 1;

  // Water across the seam is one water, as in the game. Sea that reaches the polar rows
  // is open, and so is the largest sea when none does; any other sea is closed by the
  // island just below its lowest cell, since nothing below that cell lies inside it.
  std::vector<int> sea(n, kNone);
  const int seaCount = Label(grid, sea, true, IsSeaForScan);
  // Three states share one number: kNone is not decided yet, kOpen is open sea, and 0 or more is
  // the label of the enclosing island.
  constexpr int kOpen = -2;
  std::vector<int> encloser(static_cast<std::size_t>(seaCount), kNone);
  std::vector<std::size_t> size(static_cast<std::size_t>(seaCount), 0);
  bool polar = false;
  for (const HexCell* c : grid.cells) {
    const int s = sea[static_cast<std::size_t>(c->index)];
    if (s == kNone) continue;
    ++size[static_cast<std::size_t>(s)];
    int& e = encloser[static_cast<std::size_t>(s)];
    if (c->zPos == 0 || c->zPos == grid.cellCountZ - 1) {
      e = kOpen;
      polar = true;
    }
    // Only a sea's first cell gets past this line. The polar test stands before it on purpose: a
    // sea first given to an island becomes open again when a later cell reaches the last row.
    if (e != kNone) continue;
    // The first cell of a sea in index order is its lowest.
    e = kOpen;
    for (HexDirection d : {HexDirection::SW, HexDirection::SE}) {
      // A cell below is never sea, or it would have been the first of this sea. If neither side
      // leads to a group with land, the sea stays open.
      HexCell* below = Neighbor(grid, c, d, true);
      const int i = below ? island[static_cast<std::size_t>(below->index)] : kNone;
      if (i != kNone && hasLand[static_cast<std::size_t>(i)]) {
        e = i;
        break;
      }
    }
  }
  // Without this, a map whose land fills both polar rows could have its whole ocean turned into
  // lake. Among seas of equal size the first one is opened.
  if (!polar && seaCount > 0)
    encloser[static_cast<std::size_t>(std::max_element(size.begin(), size.end()) - size.begin())] = kOpen;

  std::vector<int> slot(static_cast<std::size_t>(islandCount), kNone);
  std::vector<HexIslandEditor> islands;
  for (HexCell* c : grid.cells) {
    int owner = island[static_cast<std::size_t>(c->index)];
    if (owner == kNone) {
      const int e = encloser[static_cast<std::size_t>(sea[static_cast<std::size_t>(c->index)])];
      // Negative covers open sea, which belongs to no island line. Ice inside a closed sea keeps
      // its biome, since it has its own section in the file.
      if (e < 0 || c->biome == HexBiomeEnum::Ice) continue;
      c->SetBiome(HexBiomeEnum::Lake);
      owner = e;
    } else if (!hasLand[static_cast<std::size_t>(owner)]) {
      // This changes the grid itself and not just the result, so the cell shows as ocean after a
      // save too.
      c->SetBiome(HexBiomeEnum::Ocean);
      continue;
    }
    // Translates labels into positions in the result, leaving no gaps for groups without land. If
    // label 0 is a lone lake and label 1 has land, label 1 gets position 0.
    int& k = slot[static_cast<std::size_t>(owner)];
    if (k == kNone) {
      k = static_cast<int>(islands.size());
      islands.emplace_back();
    }
    islands[static_cast<std::size_t>(k)].cells.push_back(c);
  }
  return islands;
}

std::string MapFileText(const HexGrid& grid, const std::vector<HexIslandEditor>& islands,
                        const std::vector<MapRiverStep>& seamSteps, const std::vector<MapCellHeight>& heights) {
  // Steps across the seam of an unwelded grid, which its cells cannot hold.
  std::vector<int> seamOut(grid.cells.size(), kNone);
  std::vector<char> seamIn(grid.cells.size(), 0);
  for (const MapRiverStep& step : seamSteps) {
    const HexCell* from = grid.GetCell(step.from.x, step.from.z);
    std::optional<MapCellPos> to = MapNeighbor(step.from, step.direction, grid.cellCountX, grid.cellCountZ);
    // A step that starts or ends outside the grid is skipped, so the two tables are only indexed
    // by real cells.
    if (!from || !to || !grid.GetCell(to->x, to->z)) continue;
    seamOut[static_cast<std::size_t>(from->index)] = static_cast<int>(step.direction);
    seamIn[static_cast<std::size_t>(grid.GetCell(to->x, to->z)->index)] = 1;
  }
  auto riverOut = [&](const HexCell* c) -> std::optional<HexDirection> {
    // The cell's own river wins over a seam step, so each cell gives one direction at most and a
    // river can be followed as a single line.
    if (c->HasOutgoingRiver()) return c->OutgoingRiver();
    const int d = seamOut[static_cast<std::size_t>(c->index)];
    if (d != kNone) return static_cast<HexDirection>(d);
    return std::nullopt;
  };
  auto hasRiver = [&](const HexCell* c) {
    return c->HasRiver() || seamOut[static_cast<std::size_t>(c->index)] != kNone ||
           seamIn[static_cast<std::size_t>(c->index)];
  };

  std::string out;
  out += kMapVersion;
  out += '\n';
  out += std::to_string(islands.size()) + "\n";
  out += std::to_string(grid.cellCountX) + ";" + std::to_string(grid.cellCountZ) + "\n";
  std::string starts;
  bool rivers = false;
  for (const HexIslandEditor& island : islands) {
    // An island line is its cell count, then biome, x and z for each cell. Two cells of biome
    // value 2 at (4,7) and (5,7) give 2;2;4;7;2;5;7;
    out += std::to_string(island.cells.size()) + ";";
    for (const HexCell* c : island.cells) {
      out += std::to_string(ToInt(c->biome)) + ";";
      AppendCell(out, c->xPos, c->zPos);
      out += ';';
      if (c->startingPoint) {
        if (!starts.empty()) starts += ';';
        AppendCell(starts, c->xPos, c->zPos);
      }
      rivers = rivers || hasRiver(c);
    }
    out += '\n';
  }
  out += "Ice\n";
  for (const HexCell* c : grid.cells) {
    if (c->biome != HexBiomeEnum::Ice) continue;
    AppendCell(out, c->xPos, c->zPos);
    out += ';';
    rivers = rivers || hasRiver(c);
  }
  out += "\nResources\n";
  for (const HexCell* c : grid.cells) {
    const Game::ResourceType* r = c->GetResourceTypeForAdmin();
    // One number for each cell in index order, with 0 for none. The place in the line tells which
    // cell is meant, so no cell may be left out.
    out += std::to_string(r ? ToInt(r->type) : 0) + ";";
  }
  out += '\n';
  if (rivers) {
    out += "Rivers\n";
    for (const HexCell* source : grid.cells) {
      // Only a cell with an outflow and no inflow, by link or over the seam, starts a line, so a
      // river is not written again from its middle.
      if (!riverOut(source) || source->HasIncomingRiver() || seamIn[static_cast<std::size_t>(source->index)])
        continue;
      AppendCell(out, source->xPos, source->zPos);
      const HexCell* c = source;
      // The step limit ends the walk when a river runs into a loop. A source at (3,4) with
      // directions 1 and then 2 is written as 3;4;1;2.
      for (std::size_t steps = 0; c && steps < grid.cells.size(); ++steps) {
        std::optional<HexDirection> d = riverOut(c);
        if (!d) break;
        out += ';';
        out += std::to_string(static_cast<int>(*d));
        std::optional<MapCellPos> next = MapNeighbor({c->xPos, c->zPos}, *d, grid.cellCountX, grid.cellCountZ);
        c = next ? grid.GetCell(next->x, next->z) : nullptr;
      }
      out += '\n';
    }
    out += "EndRivers\n";
  }
  if (!starts.empty()) out += "StartingPoints\n" + starts + "\n";
  if (!heights.empty()) {
    out += "Heights\n";
    for (const MapCellHeight& h : heights) {
      AppendCell(out, h.cell.x, h.cell.z);
      // Each entry is x, z, elevation and water level: cell (4,7) at elevation 3 and water level 1
      // gives 4;7;3;1;
      out += ';' + std::to_string(h.elevation) + ';' + std::to_string(h.waterLevel) + ';';
    }
    out += '\n';
  }
  std::string roads;
  for (const HexCell* c : grid.cells) {
    const Game::UrbanImprovementType* road = c->urbanType();
    if (!road) continue;
    AppendCell(roads, c->xPos, c->zPos);
    roads += ';' + std::to_string(static_cast<int>(road->type)) + ';';
  }
  if (!roads.empty()) out += "Roads\n" + roads + "\n";
  return out;
}

void HexMapEditor::SaveMapInFile(const std::string& fileName, const std::vector<HexIslandEditor>& islands) {
  HexGrid* grid = HexGrid::Instance();
  if (!grid) throw std::runtime_error("there is no map to save");
  const HexWorldGenerator* generator = HexWorldGenerator::Instance();
  const std::vector<MapRiverStep> none;
  const HexMapEditor* editor = Instance();
  // Without a generator no seam steps are written, and without an editor no hand-set heights; the
  // rest of the map is saved all the same.
  if (!Engine::WriteFileAtomic(fileName, MapFileText(*grid, islands, generator ? generator->seamRiverSteps : none,
                                                     editor ? editor->HandSetHeights() : std::vector<MapCellHeight>{})))
    throw std::runtime_error("cannot write " + fileName);
}

void HexMapEditor::SaveMap(const std::string& fileName) {
  HexGrid* grid = HexGrid::Instance();
  if (!grid) throw std::runtime_error("there is no map to save");
  // Must run before the text is made, because it rewrites biomes on the grid that MapFileText then
  // reads. Saving can therefore turn an enclosed sea into a lake on the open map.
  std::vector<HexIslandEditor> islands = ScanIslands(*grid);
  GetEngine().GetLog().Info("Number of Islands : " + std::to_string(islands.size()));
  SaveMapInFile(fileName, islands);
}

}  // namespace Kelvarin::Hex
