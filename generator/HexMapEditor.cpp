#include "generator/HexMapEditor.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "generator/MapFile.h"
#include "model/rules/Records.h"

namespace Kelvarin::Hex {

namespace {

// Sea for the scan is open and deep water and ice; everything else, lakes included,
// belongs to an island. Deep ocean counts as sea: a map read back or made in a game has
// it, and taking it for land would make the whole ocean one island.
bool IsSeaForScan(const HexCell* c) {
  return c->biome == HexBiomeEnum::Ocean || c->biome == HexBiomeEnum::DeepOcean || c->biome == HexBiomeEnum::Ice;
}
bool IsLand(const HexCell* c) { return c && !IsSeaForScan(c); }

HexDirection Turn(HexDirection d, int by) {
  return static_cast<HexDirection>(((static_cast<int>(d) + by) % 6 + 6) % 6);
}

// Follows the island's outline clockwise from its first cell until it is back there.
void GetBorders(HexIslandEditor& island, HexCell* start, std::size_t cellCount) {
  island.cells = {start};
  if (std::none_of(start->neighbors.begin(), start->neighbors.end(), IsLand)) return;
  HexCell* current = start;
  HexDirection d = HexDirection::NW;
  HexCell* candidate = start->GetNeighbor(d);
  // An outline passes each cell side at most once; the bound only guards the loop.
  for (std::size_t steps = 0; candidate != start && steps < 6 * cellCount + 6; ++steps) {
    if (!IsLand(candidate)) {
      d = Turn(d, -1);
      candidate = current->GetNeighbor(d);
    }
    while (!IsLand(candidate)) {
      d = Turn(d, 1);
      candidate = current->GetNeighbor(d);
    }
    current = candidate;
    island.cells.push_back(current);
    if (current != start) candidate = nullptr;
  }
}

// Fills the outline row by row: every cell not yet claimed between its leftmost and
// rightmost outline cell joins the island, water there becoming lake.
void ScanIsland(HexIslandEditor& island, HexGrid& grid, std::vector<char>& done) {
  std::map<int, std::pair<int, int>> spans;
  for (HexCell* c : island.cells) {
    auto [it, added] = spans.try_emplace(c->zPos, c->xPos, c->xPos);
    if (!added) {
      it->second.first = std::min(it->second.first, c->xPos);
      it->second.second = std::max(it->second.second, c->xPos);
    }
  }
  island.cells.clear();
  std::vector<HexCell*> water;
  for (const auto& [z, span] : spans) {
    if (span.first == span.second) {
      HexCell* c = grid.GetCell(span.first, z);
      island.cells.push_back(c);
      done[static_cast<std::size_t>(c->index)] = 1;
      continue;
    }
    for (int x = span.first; x <= span.second; ++x) {
      HexCell* c = grid.GetCell(x, z);
      if (done[static_cast<std::size_t>(c->index)]) continue;
      island.cells.push_back(c);
      if (IsLand(c))
        done[static_cast<std::size_t>(c->index)] = 1;
      else
        water.push_back(c);
    }
  }
  for (HexCell* c : water) {
    if (done[static_cast<std::size_t>(c->index)]) continue;
    c->biome = HexBiomeEnum::Lake;
    done[static_cast<std::size_t>(c->index)] = 1;
  }
}

void AppendCell(std::string& out, int x, int z) {
  out += std::to_string(x);
  out += ';';
  out += std::to_string(z);
}

}  // namespace

void HexMapEditor::OnCreate() {
  instance_ = Engine::Handle<HexMapEditor>(this);
  HexMapEditorInterface::SetInstance(*this);
}

void HexMapEditor::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
  HexMapEditorInterface::ClearInstance(this);
}

std::vector<HexIslandEditor> ScanIslands(HexGrid& grid) {
  std::vector<char> done(grid.cells.size(), 0);
  std::vector<HexIslandEditor> islands;
  for (HexCell* cell : grid.cells) {
    if (done[static_cast<std::size_t>(cell->index)] || IsSeaForScan(cell)) continue;
    if (cell->biome == HexBiomeEnum::Lake) {
      cell->biome = HexBiomeEnum::Ocean;  // a lake no island encloses
      continue;
    }
    HexIslandEditor island;
    GetBorders(island, cell, grid.cells.size());
    ScanIsland(island, grid, done);
    islands.push_back(std::move(island));
  }
  return islands;
}

std::string MapFileText(const HexGrid& grid, const std::vector<HexIslandEditor>& islands) {
  std::string out;
  out += kMapVersion;
  out += '\n';
  out += std::to_string(islands.size()) + "\n";
  out += std::to_string(grid.cellCountX) + ";" + std::to_string(grid.cellCountZ) + "\n";
  std::string starts;
  bool rivers = false;
  for (const HexIslandEditor& island : islands) {
    out += std::to_string(island.cells.size()) + ";";
    for (const HexCell* c : island.cells) {
      out += std::to_string(ToInt(c->biome)) + ";";
      AppendCell(out, c->xPos, c->zPos);
      out += ';';
      if (c->startingPoint) {
        if (!starts.empty()) starts += ';';
        AppendCell(starts, c->xPos, c->zPos);
      }
      rivers = rivers || c->HasRiver();
    }
    out += '\n';
  }
  out += "Ice\n";
  for (const HexCell* c : grid.cells) {
    if (c->biome != HexBiomeEnum::Ice) continue;
    AppendCell(out, c->xPos, c->zPos);
    out += ';';
    rivers = rivers || c->HasRiver();
  }
  out += "\nResources\n";
  for (const HexCell* c : grid.cells) {
    const Game::ResourceType* r = c->GetResourceTypeForAdmin();
    out += std::to_string(r ? ToInt(r->type) : 0) + ";";
  }
  out += '\n';
  if (rivers) {
    out += "Rivers\n";
    for (const HexCell* source : grid.cells) {
      if (!source->RiverBegin()) continue;
      AppendCell(out, source->xPos, source->zPos);
      const HexCell* c = source;
      for (std::size_t steps = 0; c && c->HasOutgoingRiver() && steps < grid.cells.size(); ++steps) {
        out += ';';
        out += std::to_string(static_cast<int>(c->OutgoingRiver()));
        c = c->GetNeighbor(c->OutgoingRiver());
      }
      out += '\n';
    }
    out += "EndRivers\n";
  }
  if (!starts.empty()) out += "StartingPoints\n" + starts + "\n";
  return out;
}

void HexMapEditor::SaveMapInFile(const std::string& fileName, const std::vector<HexIslandEditor>& islands) {
  HexGrid* grid = HexGrid::Instance();
  if (!grid) throw std::runtime_error("there is no map to save");
  if (!Engine::WriteFileAtomic(fileName, MapFileText(*grid, islands)))
    throw std::runtime_error("cannot write " + fileName);
}

void HexMapEditor::SaveMap(const std::string& fileName) {
  HexGrid* grid = HexGrid::Instance();
  if (!grid) throw std::runtime_error("there is no map to save");
  std::vector<HexIslandEditor> islands = ScanIslands(*grid);
  GetEngine().GetLog().Info("Number of Islands : " + std::to_string(islands.size()));
  SaveMapInFile(fileName, islands);
}

}  // namespace Kelvarin::Hex
