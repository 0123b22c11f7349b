/*
 * Builds a hex map over several frames and answers lookups and area queries on it. CreateMap drops
 * the old path and chunks, makes chunks before cells because each cell is handed to its chunk, and
 * joins the side borders last. Cells lie row by row, so index x + z * cellCountX serves the
 * lookups, the query marks and the search copy alike. SearchMap rebuilds that copy when the layout
 * is stale, while CellTerrainChanged patches single entries.
 */
#include "model/hex/HexGrid.h"

#include <algorithm>
#include <atomic>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "model/hex/SceneControllerSlots.h"
#include "model/hex/HexUnit.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {

namespace {

// An object from the named template, or a plain one when the scene has no such template.
Engine::Object& Make(Engine::Engine& engine, const std::string& prefab, const char* fallbackName,
                     Engine::Object* parent) {
  if (!prefab.empty() && engine.HasTemplate(prefab))
    if (Engine::Object* made = engine.Instantiate(prefab, parent).Get()) return *made;
  return engine.CreateObject(fallbackName, parent);
}

template <class T>
T& ComponentOf(Engine::Object& object) {
  // A template may already carry the component, perhaps as a renderer's derived class; adding
  // another would give the object two.
  if (T* existing = object.GetComponent<T>()) return *existing;
  return object.AddComponent<T>();
}

}  // namespace

HexGrid::HexGrid(HexGridSettings s) : settings(std::move(s)) {}

HexGrid::~HexGrid() = default;

// ---- life ----

void HexGrid::PrepareSharedGeometry() {
  HexMetrics::noiseSource = settings.noiseSource;
  HexMetrics::InitializeHashGrid(settings.seed);
  HexUnit::unitPrefab = settings.unitPrefab;
}

void HexGrid::OnCreate() {
  instance_ = Engine::Handle<HexGrid>(this);
  PrepareSharedGeometry();
  // No map yet; the one CreateMap makes says whether the noise wraps.
  HexMetrics::wrapWidth = 0;
}

void HexGrid::OnEnable() {
  // The first enabling follows creation, which has just prepared everything.
  if (!createdOnce_) {
    createdOnce_ = true;
    return;
  }
  if (!HexMetrics::noiseSource) PrepareSharedGeometry();
}

void HexGrid::OnDestroy() {
  // A newer grid may have registered itself since, and its handle must survive.
  if (instance_.Get() == this) instance_.Reset();
}

// ---- map creation ----

Engine::Routine HexGrid::CreateMap(int x, int z) {
  // Refused before anything is touched, so the old map stays. A 24 x 16 map passes and gives 3 x 2
  // = 6 chunks and 384 cells.
  if (x <= 0 || z <= 0 || x % HexMetrics::chunkSizeX != 0 || z % HexMetrics::chunkSizeZ != 0) {
    GetEngine().GetLog().Error("Unsupported map size.");
    co_return;
  }
  // The path goes first, because clearing it walks the old cells.
  ClearPath();
  DestroyChunks();
  // Read once and kept across the waits, so the noise wrap set now and the borders joined at the
  // end agree.
  const bool welded = HexWorldSlot::Peek() != nullptr;
  // Before any chunk of the new map is built: its meshes follow the weld.
  HexMetrics::wrapWidth = welded ? static_cast<float>(x) * 2 * HexMetrics::innerRadius : 0;

  cellCountX = x;
  cellCountZ = z;
  maxX = x - 1;
  maxZ = z - 1;
  medX = x / 2;
  chunkCountX = x / HexMetrics::chunkSizeX;
  chunkCountZ = z / HexMetrics::chunkSizeZ;
  chunkNumber = chunkCountX * chunkCountZ;
  chunkDone = 0;
  cellDone = 0;

  co_await CreateChunks();
  co_await CreateCells();

  if (welded) WeldWorldLeftRightBorders();
  // SearchMap may have run between frames and copied a map without its joined borders, so the copy
  // is dropped again.
  searchLayoutStale_ = true;
}

void HexGrid::DestroyChunks() {
  for (HexGridChunk* chunk : chunks)
    if (chunk) chunk->GetObject().Destroy();
  chunks.clear();
  cells.clear();
  marks_.clear();
  resultMarks_.clear();
  searchLayoutStale_ = true;
}

Engine::Routine HexGrid::CreateChunks() {
  chunks.assign(static_cast<std::size_t>(chunkNumber), nullptr);
  std::size_t i = 0;
  for (int cz = 0; cz < chunkCountZ; ++cz) {
    for (int cx = 0; cx < chunkCountX; ++cx) {
      Engine::Object& object = Make(GetEngine(), settings.chunkPrefab, "HexGridChunk", &GetObject());
      chunks[i++] = &ComponentOf<HexGridChunk>(object);
      ++chunkDone;
    }
    co_await Engine::EndOfFrame();
  }
}

Engine::Routine HexGrid::CreateCells() {
  std::size_t count = static_cast<std::size_t>(cellCountX) * static_cast<std::size_t>(cellCountZ);
  // Full size from the start: lookups between frames return null for cells not made yet, and
  // CellGenerationProgress divides by the final count.
  cells.assign(count, nullptr);
  marks_.assign(count, 0);
  resultMarks_.assign(count, 0);
  mark_ = 0;
  int i = 0;
  for (int z = 0; z < cellCountZ; ++z) {
    for (int x = 0; x < cellCountX; ++x) {
      CreateCell(x, z, i++);
      ++cellDone;
    }
    co_await Engine::EndOfFrame();
  }
}

void HexGrid::CreateCell(int x, int z, int i) {
  using HexDirectionExtensions::Opposite;
  Engine::Engine& engine = GetEngine();
  Engine::Object& object = Make(engine, settings.cellPrefab, "HexCell", &GetObject());
  HexCell& cell = ComponentOf<HexCell>(object);
  cells[static_cast<std::size_t>(i)] = &cell;
  // Integer z / 2 cancels the drift of the rows and leaves odd ones half a step east: for x = 3,
  // row 2 gives 3 + 1 - 1 = 3 and row 3 gives 3 + 1.5 - 1 = 3.5.
  const float columnPosition = (static_cast<float>(x) + static_cast<float>(z) * 0.5f -
                                static_cast<float>(z / 2)) * kHexColumnStep;
  const float rowPosition = static_cast<float>(z) * kHexRowStep;
  object.GetTransform().SetLocalPosition({columnPosition, 0.0f, rowPosition});

  cell.coordinates = HexCoordinates::FromOffsetCoordinates(x, z);
  cell.index = i;
  cell.xPos = x;
  cell.zPos = z;
  cell.Explorable = true;

  if (x > 0) cell.SetNeighbor(HexDirection::W, cells[static_cast<std::size_t>(i - 1)]);
  if (z > 0) {
    auto below = [&](int offset) { return cells[static_cast<std::size_t>(i - cellCountX + offset)]; };
    // The half step of odd rows shifts the diagonals. With 24 columns, cell 27 (x 3, z 1) has SW 3
    // and SE 4, while cell 51 (x 3, z 2) has SE 27 and SW 26. The edge tests keep the index out of
    // other rows.
    if ((z & 1) != 0) {
      cell.SetNeighbor(HexDirection::SW, below(0));
      if (x < cellCountX - 1) cell.SetNeighbor(HexDirection::SE, below(1));
    } else {
      cell.SetNeighbor(HexDirection::SE, below(0));
      if (x > 0) cell.SetNeighbor(HexDirection::SW, below(-1));
    }
  }

  Engine::Object& label = Make(engine, settings.cellLabelPrefab, "HexCellLabel", nullptr);
  label.GetTransform().SetLocalPosition({columnPosition, rowPosition, 0.0f});
  cell.uiRect = label;
  label.SetActive(false);

  if (HexMapEditorSlot::Peek()) {
    Engine::Object& icon = Make(engine, settings.startingPointIconPrefab, "HexStartingPointIcon", nullptr);
    icon.GetTransform().SetLocalPosition({columnPosition, rowPosition, -7.0f});
    cell.imgIcon = icon;
    icon.SetActive(false);
  }

  cell.grid_ = this;
  cell.SetElevation(0);
  cell.SetBiome(HexBiomeEnum::Ocean);

  // With 24 columns, cell (13, 9) goes to chunk 1 + 1 * 3 = 4 and takes slot 5 + 1 * 8 = 13 in it.
  const int chunkX = x / HexMetrics::chunkSizeX;
  const int chunkZ = z / HexMetrics::chunkSizeZ;
  HexGridChunk* chunk = chunks[static_cast<std::size_t>(chunkX + chunkZ * chunkCountX)];
  const int localX = x - chunkX * HexMetrics::chunkSizeX;
  const int localZ = z - chunkZ * HexMetrics::chunkSizeZ;
  chunk->AddCell(localX + localZ * HexMetrics::chunkSizeX, cell);
}

void HexGrid::WeldWorldLeftRightBorders() {
  for (int z = 0; z < cellCountZ; ++z) {
    const int f = z * cellCountX;
    HexCell* first = cells[static_cast<std::size_t>(f)];
    first->SetNeighbor(HexDirection::W, cells[static_cast<std::size_t>(f + cellCountX - 1)]);
    // Odd rows sit further east, so both west diagonals of their first cell stay in column 0; only
    // even rows need them joined. With 24 columns, row 2 starts at cell 48 and gets W 71, SW 47
    // and NW 95.
    if ((z & 1) == 0) {
      if (z > 0) first->SetNeighbor(HexDirection::SW, cells[static_cast<std::size_t>(f - 1)]);
      if (z < cellCountZ - 1)
        first->SetNeighbor(HexDirection::NW, cells[static_cast<std::size_t>(f + 2 * cellCountX - 1)]);
    }
  }
}

float HexGrid::ChunksGenerationProgress() const {
  return chunkNumber == 0 ? 0.0f : static_cast<float>(chunkDone) / static_cast<float>(chunkNumber);
}

float HexGrid::CellGenerationProgress() const {
  return cells.empty() ? 0.0f : static_cast<float>(cellDone) / static_cast<float>(cells.size());
}

// ---- lookups ----

HexCell* HexGrid::GetCell(int x, int z) const {
  if (z < 0 || x < 0 || z >= cellCountZ || x >= cellCountX) return nullptr;
  std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(z) * static_cast<std::size_t>(cellCountX);
  // The counts are set before the cells are made, so passing the range test does not prove that
  // the entry exists.
  return i < cells.size() ? cells[i] : nullptr;
}

HexCell* HexGrid::GetCell(HexCoordinates coordinates) const {
  const int z = coordinates.z;
  if (z < 0 || z >= cellCountZ) return nullptr;
  // Undoes the row skew of the coordinates: x = -1 on row 3 is column -1 + 1 = 0. The sum is
  // 64-bit so that an extreme x cannot overflow.
  const std::int64_t column = static_cast<std::int64_t>(coordinates.x) + z / 2;
  if (column < 0 || column >= cellCountX) return nullptr;
  std::size_t i = static_cast<std::size_t>(column) + static_cast<std::size_t>(z) * static_cast<std::size_t>(cellCountX);
  return i < cells.size() ? cells[i] : nullptr;
}

HexCell* HexGrid::CellAtLocal(Engine::Vec3 local) const {
  // Off the west or east edge is off the map: the index alone would wrap into the
  // neighbouring row.
  return GetCell(HexCoordinates::FromPosition(local));
}

HexCell* HexGrid::GetCell(Engine::Vec3 position) const {
  return CellAtLocal(GetTransform().InverseTransformPoint(position));
}

HexCell* HexGrid::GetCell(const Engine::Ray& ray) const {
  Engine::RaycastHit hit;
  if (!GetEngine().GetPhysics().Raycast(ray, hit)) return nullptr;
  return GetCell(hit.point);
}

void HexGrid::ShowUI(bool visible) {
  for (HexGridChunk* chunk : chunks)
    if (chunk) chunk->ShowUI(visible);
}

// ---- area queries ----

std::uint32_t HexGrid::NextMark() {
  // A new stamp makes all earlier marks stale at once, so two walks cannot be interleaved. When
  // the counter wraps, old stamps could match again; the array is zeroed and 0 stays reserved for
  // unmarked cells.
  if (++mark_ == 0) {
    std::fill(marks_.begin(), marks_.end(), 0);
    mark_ = 1;
  }
  return mark_;
}

void HexGrid::AppendRings(HexCell* center, int radiusMin, int radiusMax, std::vector<HexCell*>& out) {
  // Breadth first from the centre; rings inside radiusMin are walked but not listed.
  const std::uint32_t mark = NextMark();
  Mark(center, mark);
  if (radiusMin <= 0) out.push_back(center);
  ring_.clear();
  ring_.push_back(center);
  // Cells are marked when found, not when expanded, so each is listed once though several ring
  // cells touch it. An empty ring ends the walk, however large the radius.
  for (int k = 1; k <= radiusMax && !ring_.empty(); ++k) {
    nextRing_.clear();
    for (HexCell* cell : ring_) {
      for (HexCell* n : cell->neighbors) {
        if (!n || Marked(n, mark)) continue;
        Mark(n, mark);
        nextRing_.push_back(n);
        if (k >= radiusMin) out.push_back(n);
      }
    }
    ring_.swap(nextRing_);
  }
}

std::vector<HexCell*> HexGrid::GetCellsInRadius(HexCell* center, int radius) {
  std::vector<HexCell*> out;
  if (!center) return out;
  if (radius <= 0) {
    out.push_back(center);
    return out;
  }
  // A received range can be anything; the disc still holds each cell of the map once.
  const std::size_t whole = cells.size();
  const auto r = static_cast<std::size_t>(radius);
  // A full disc has 1 + 3r(r + 1) cells, 19 for r = 2. Testing r against the map size first keeps
  // a huge radius out of the multiplication.
  out.reserve(r >= whole ? whole : std::min(whole, 1 + 3 * r * (r + 1)));
  AppendRings(center, 0, radius, out);
  return out;
}

std::vector<HexCell*> HexGrid::GetCellsInRadius(HexCell* center, int radiusMin, int radiusMax) {
  std::vector<HexCell*> out;
  if (!center) return out;
  if (radiusMax < radiusMin) radiusMax = radiusMin;
  // A minimum of zero or less gives the centre alone, whatever radiusMax is. Equal bounds give the
  // full disc: 2 to 2 returns up to 19 cells, while 2 to 3 returns rings 2 and 3, up to 30.
  if (radiusMin <= 0) {
    out.push_back(center);
    return out;
  }
  if (radiusMin == radiusMax) return GetCellsInRadius(center, radiusMin);
  AppendRings(center, radiusMin, radiusMax, out);
  return out;
}

std::vector<HexCell*> HexGrid::GetSurroundingCells(const std::vector<HexCell*>& area) {
  std::vector<HexCell*> out;
  const std::uint32_t mark = NextMark();
  // The whole area is marked before any neighbour is looked at; otherwise a listed cell could be
  // reported as the neighbour of an earlier one.
  for (HexCell* cell : area)
    if (cell) Mark(cell, mark);
  for (HexCell* cell : area) {
    if (!cell) continue;
    for (HexCell* n : cell->neighbors) {
      if (!n || Marked(n, mark)) continue;
      Mark(n, mark);
      out.push_back(n);
    }
  }
  return out;
}

std::vector<HexCell*> HexGrid::GetHexLine(HexCell* fromCell, HexCell* toCell, int radius) {
  std::vector<HexCell*> out;
  if (!fromCell || !toCell || radius < 0) return out;
  // The result's own marks: the discs below use the walking marks.
  if (++resultMark_ == 0) {
    std::fill(resultMarks_.begin(), resultMarks_.end(), 0);
    resultMark_ = 1;
  }
  auto add = [&](HexCell* c) {
    std::uint32_t& m = resultMarks_[static_cast<std::size_t>(c->index)];
    if (m == resultMark_) return;
    m = resultMark_;
    out.push_back(c);
  };
  const int n = Distance(fromCell->coordinates, toCell->coordinates);
  const Engine::Vec3 a = fromCell->Position();
  const Engine::Vec3 b = toCell->Position();
  // One sample when both ends are the same cell, rather than dividing by zero.
  const float step = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
  std::vector<HexCell*> disc;
  // Both ends are sampled: for n = 4 the fractions are 0, 0.25, 0.5, 0.75 and 1. Overlapping discs
  // add a cell once, at its first meeting.
  for (int i = 0; i <= n; ++i) {
    HexCell* sample = CellAtLocal(Engine::Lerp(a, b, step * static_cast<float>(i)));
    if (!sample) continue;
    if (radius == 0) {
      add(sample);
      continue;
    }
    disc.clear();
    AppendRings(sample, 0, radius, disc);
    for (HexCell* c : disc) add(c);
  }
  return out;
}

std::vector<HexCell*> HexGrid::GetVisibleCells(HexCell* fromCell, int range) {
  std::vector<HexCell*> out;
  if (!fromCell) return out;
  // Steps of two let one number tell three states without resetting cells: below phase is
  // untouched by this search, phase is queued, phase + 1 is finished. A search at 4 leaves at most
  // 5, so the next one, at 6, sees its cells as untouched.
  searchFrontierPhase += 2;
  if (!searchFrontier)
    searchFrontier = std::make_unique<HexCellPriorityQueue>();
  else
    searchFrontier->Clear();
  const int phase = searchFrontierPhase;
  const int viewElevation = fromCell->ViewElevation();
  fromCell->searchPhase = phase;
  fromCell->distance = 0;
  fromCell->searchHeuristic = 0;
  searchFrontier->Enqueue(fromCell);
  while (searchFrontier->Count() > 0) {
    HexCell* current = searchFrontier->Dequeue();
    if (!current) break;
    current->searchPhase += 1;
    out.push_back(current);
    for (HexCell* n : current->neighbors) {
      if (!n || n->searchPhase > phase || !n->Explorable) continue;
      const int a = current->distance + 1;
      // Distance and height share one budget: from elevation 1 with range 3 the sum may reach 4,
      // so elevation 2 is seen up to 2 steps away and elevation 0 up to 4. The second test drops
      // cells reached only by a detour, so whatever cuts the direct way hides what lies behind it.
      if (a + n->ViewElevation() > range + viewElevation ||
          a > Distance(fromCell->coordinates, n->coordinates))
        continue;
      if (n->searchPhase < phase) {
        n->searchPhase = phase;
        n->searchHeuristic = 0;
        n->distance = a;
        searchFrontier->Enqueue(n);
      } else if (a < n->distance) {
        // Change is handed the priority the cell was queued with, so it is read before distance
        // changes.
        const int oldPriority = n->SearchPriority();
        n->distance = a;
        searchFrontier->Change(n, oldPriority);
      }
    }
  }
  return out;
}

// ---- old map files ----

bool HexGrid::Load(BinaryReader& reader, int header) {
  ClearPath();
  bool complete = true;
  try {
    if (header > 0) {
      reader.ReadInt32();
      reader.ReadInt32();
    }
    // Fills the existing cells in index order and creates none, so a map of the right size must
    // have been made first.
    for (HexCell* cell : cells) cell->Load(reader, header);
    if (header >= 2) {
      // Units are counted but nothing of them is stored, so there is nothing to read.
      reader.ReadInt32();
    }
  } catch (const HexReadError& e) {
    GetEngine().GetLog().Error(std::string("Map load failed: ") + e.what());
    complete = false;
  }
  // Done after a failed read too, since cells read before it keep their new values.
  for (HexGridChunk* chunk : chunks)
    if (chunk) chunk->Refresh();
  // A record that ended early leaves a cell half read; the search copy starts over.
  searchLayoutStale_ = true;
  return complete;
}

// ---- what the path searches read ----

namespace {

std::uint64_t NextTerrainEdition() {
  static std::atomic<std::uint64_t> last{0};
  // fetch_add returns the old value, so editions start at 1 and differ from the 0 of a fresh
  // HexSearchMap. The counter is shared by all grids.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::atomic<std::uint64_t>& Holders() {
  static std::atomic<std::uint64_t> edition{1};
  return edition;
}

}  // namespace

std::uint64_t HoldersEdition() { return Holders().load(std::memory_order_relaxed); }

void HoldersChanged() { Holders().fetch_add(1, std::memory_order_relaxed); }

namespace {

HexSearchCell SearchCellOf(const HexCell& c) {
  HexSearchCell t;
  t.biome = static_cast<std::uint8_t>(c.biome);
  const bool held = c.city.Get() || !c.units.empty() || c.territory.Get();
  t.flags = static_cast<std::uint8_t>((c.IsUnderwater() ? HexSearchCell::kUnderwater : 0) |
                                      (c.coast ? HexSearchCell::kCoast : 0) | (held ? HexSearchCell::kHeld : 0));
  // Roads in directions 0 and 2 give 1 + 4 = 5.
  for (std::size_t d = 0; d < kHexDirectionCount; ++d)
    if (c.roads[d]) t.roads = static_cast<std::uint8_t>(t.roads | 1u << d);
  return t;
}

}  // namespace

void HexGrid::CellTerrainChanged(const HexCell& cell) {
  // Before the copy is first made there is nothing to follow; it is made from the cells.
  if (searchLayoutStale_ || searchMap_.terrain.size() != cells.size()) return;
  const auto i = static_cast<std::size_t>(cell.index);
  // Ignores a cell that is not the one held at its index, such as one from a replaced map.
  if (cell.index < 0 || i >= cells.size() || cells[i] != &cell) return;
  const HexSearchCell was = searchMap_.terrain[i];
  const HexSearchCell now = SearchCellOf(cell);
  searchMap_.terrain[i] = now;
  constexpr auto kHeld = HexSearchCell::kHeld;
  // The entry is stored either way, but a change of the held bit alone keeps the edition, so
  // results based on terrain stay usable.
  if (was.biome != now.biome || was.roads != now.roads || (was.flags & ~kHeld) != (now.flags & ~kHeld))
    searchMap_.terrainEdition = NextTerrainEdition();
}

const HexSearchMap& HexGrid::SearchMap() {
  HexSearchMap& m = searchMap_;
  if (searchLayoutStale_ || m.neighbors.size() != cells.size()) {
    m.neighbors.assign(cells.size(), {-1, -1, -1, -1, -1, -1});
    m.coordinates.assign(cells.size(), HexCoordinates{});
    m.terrain.assign(cells.size(), HexSearchCell{});
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const HexCell* c = cells[i];
      if (!c) continue;
      m.coordinates[i] = c->coordinates;
      m.terrain[i] = SearchCellOf(*c);
      for (std::size_t d = 0; d < kHexDirectionCount; ++d) {
        const HexCell* n = c->neighbors[d];
        // A neighbour is copied only if the grid holds that very cell at its index, so a stored
        // number other than -1 is a valid index into these arrays.
        if (n && n->index >= 0 && static_cast<std::size_t>(n->index) < cells.size() &&
            cells[static_cast<std::size_t>(n->index)] == n)
          m.neighbors[i][d] = n->index;
      }
    }
    searchLayoutStale_ = false;
    // Makes the road kinds be gathered again below even if the roads edition has not moved since
    // the previous layout.
    searchRoadsEdition_ = UINT64_MAX;
    m.terrainEdition = NextTerrainEdition();
  }
  const std::uint64_t edition = HexCell::roadsEdition.load(std::memory_order_relaxed);
  if (edition != searchRoadsEdition_) {
    m.roadKinds.clear();
    for (const HexCell* c : cells) {
      if (!c || !c->HasRoads()) continue;
      if (std::find(m.roadKinds.begin(), m.roadKinds.end(), c->urbanType()) == m.roadKinds.end())
        m.roadKinds.push_back(c->urbanType());
    }
    searchRoadsEdition_ = edition;
  }
  return m;
}

// ---- the shown path ----

void HexGrid::ClearPath() {
  auto hideCanvas = [](HexCell* c) {
    if (c && c->chunk) c->chunk->ShowUI(false);
  };
  if (currentPathExists) {
    // Walks back from the target through pathFrom, so those links must still be as they were when
    // the path was shown.
    for (HexCell* current = currentPathTo; current && current != currentPathFrom;
         current = current->pathFrom) {
      current->SetLabel({});
      current->DisableHighlight();
      hideCanvas(current);
    }
    if (currentPathFrom) {
      currentPathFrom->DisableHighlight();
      hideCanvas(currentPathFrom);
    }
    currentPathExists = false;
  } else if (currentPathFrom) {
    currentPathFrom->DisableHighlight();
    hideCanvas(currentPathFrom);
    if (currentPathTo) {
      currentPathTo->DisableHighlight();
      hideCanvas(currentPathTo);
    }
  }
  currentPathFrom = nullptr;
  currentPathTo = nullptr;
}

}  // namespace Kelvarin::Hex
