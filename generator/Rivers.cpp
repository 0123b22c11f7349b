// Rivers of generated worlds: from every mountain and snow cell a walk over land that
// never turns back, never touches another river and ends in water or when its drawn
// length runs out.

#include <algorithm>

#include "engine/Engine.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {

namespace {

bool IsSource(HexBiomeEnum b) { return b == HexBiomeEnum::Mountain || b == HexBiomeEnum::Snow; }
bool EndsRiver(HexBiomeEnum b) {
  return b == HexBiomeEnum::Ocean || b == HexBiomeEnum::DeepOcean || b == HexBiomeEnum::Lake;
}

}  // namespace

Engine::Routine HexWorldGenerator::AddRivers(Random& random) {
  HexGrid& grid = Grid();
  std::vector<HexCell*> sources;
  for (HexCell* cell : grid.cells)
    if (IsSource(cell->biome)) sources.push_back(cell);
  numRivers = static_cast<int>(sources.size());
  co_await Engine::EndOfFrame();

  std::vector<char> used(grid.cells.size(), 0);
  for (HexCell* source : sources) {
    const int length = random.NextIntRange(10, 20);
    const int d = random.NextIntRange(0, 5);
    HexCell* next = source->neighbors[static_cast<std::size_t>(std::clamp(d, 0, 5))];
    used[static_cast<std::size_t>(source->index)] = 1;
    if (next && (used[static_cast<std::size_t>(next->index)] || EndsRiver(next->biome) || IsSource(next->biome))) {
      ++riversDone;
      continue;  // nowhere to go: no frame spent on it
    }
    try {
      if (!next) throw std::runtime_error("the source's first step leaves the map");
      std::vector<HexCell*> river{source};
      HexCell* prev = source;
      for (int n = length; n > 0;) {
        used[static_cast<std::size_t>(next->index)] = 1;
        river.push_back(next);
        HexCell* candidates[6];
        int count = 0;
        for (HexCell* c : next->neighbors) {
          if (!c || IsSource(c->biome) || used[static_cast<std::size_t>(c->index)]) continue;
          if (std::find(prev->neighbors.begin(), prev->neighbors.end(), c) != prev->neighbors.end()) continue;
          candidates[count++] = c;
        }
        if (count == 0) break;
        HexCell* chosen = count == 1 ? candidates[0]
                                     : candidates[std::clamp(random.NextIntRange(0, count - 1), 0, count - 1)];
        --n;
        if (EndsRiver(chosen->biome)) {
          river.push_back(chosen);
          break;
        }
        prev = next;
        next = chosen;
      }
      if (river.size() >= 3) {
        for (HexCell* c : river) used[static_cast<std::size_t>(c->index)] = 1;
        // Water cannot flow uphill (onto ice from land, say): the river ends at the last
        // cell it can reach, and is left out when that leaves a stub shorter than the
        // shortest river.
        std::size_t steps = 0;
        while (steps + 1 < river.size() && river[steps]->IsValidRiverDestination(river[steps + 1])) ++steps;
        if (steps + 1 >= 3)
          for (std::size_t i = 0; i < steps; ++i)
            if (auto dir = river[i]->GetDirectionTo(river[i + 1])) river[i]->SetOutgoingRiver(*dir);
      }
    } catch (const std::exception& e) {
      GetEngine().GetLog().Error(std::string("Create Rivers Error: ") + e.what());
    }
    ++riversDone;
    co_await Engine::EndOfFrame();
  }
}

}  // namespace Kelvarin::Hex
