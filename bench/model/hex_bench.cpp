// The map's hot lookups on a 128 x 96 map (the largest world size): distances with the
// east-west wrap, discs around a cell, and finding the cell under a point.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"
#include "bench/model/BenchMap.h"

namespace {

using namespace Kelvarin;
using namespace Kelvarin::Hex;

struct Map {
  Map() : engine(Bench::SilentConfig()) {
    grid = &Bench::MakeMap(engine, 128, 96);
    engine.Frame();  // first build of every chunk
  }
  Engine::Engine engine;
  HexGrid* grid = nullptr;
};

Map& TheMap() {
  static Map map;
  return map;
}

void BM_DistanceTo(benchmark::State& state) {
  Map& m = TheMap();
  const HexWrap wrap = m.grid->Wrap();
  std::vector<HexCoordinates> coords;
  for (HexCell* c : m.grid->cells) coords.push_back(c->coordinates);
  std::size_t i = 0, j = coords.size() / 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(coords[i].DistanceTo(coords[j], wrap));
    if (++i == coords.size()) i = 0;
    j += 7;
    if (j >= coords.size()) j -= coords.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DistanceTo);

void BM_GetCellsInRadius(benchmark::State& state) {
  Map& m = TheMap();
  const int radius = static_cast<int>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    auto cells = m.grid->GetCellsInRadius(m.grid->cells[i], radius);
    benchmark::DoNotOptimize(cells.data());
    i = (i + 4099) % m.grid->cells.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetCellsInRadius)->DenseRange(1, 5);

void BM_GetCellByPosition(benchmark::State& state) {
  Map& m = TheMap();
  std::vector<Engine::Vec3> points;
  for (int k = 0; k < 4096; ++k) {
    // Spread over the map and a little beyond its edges.
    float x = static_cast<float>((k * 7919) % 2300) - 20.0f;
    float z = static_cast<float>((k * 104729) % 1460) - 10.0f;
    points.push_back({x, 0.0f, z});
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.grid->GetCell(points[i]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetCellByPosition);

}  // namespace
