// One island graph is built per island at world generation; these measure it for each
// size class, with the square island of exactly the class's point count.
#include <benchmark/benchmark.h>

#include "generator/HexUtils.h"
#include "generator/Voronoi.h"
#include "generator/map/Graph.h"
#include "tests/generator/IslandPoints.h"
#include "model/enums/MapEnums.h"

namespace {

namespace Map = Kelvarin::Shared::Hex::Generator::Map;
using Kelvarin::Hex::HexIslandShapeEnum;
using Kelvarin::Hex::HexIslandSizeEnum;
using Kelvarin::Hex::Generator::Voronoi;

// Side 64 reaches ExtraBig through the default case, as would any side other than 8, 16 or 32.
HexIslandSizeEnum SizeClass(int side) {
  switch (side) {
    case 8: return HexIslandSizeEnum::Small;
    case 16: return HexIslandSizeEnum::Medium;
    case 32: return HexIslandSizeEnum::Big;
    default: return HexIslandSizeEnum::ExtraBig;
  }
}

// The seed stays 1, so every iteration repeats the same diagram. The bounds grow with the side at
// 8 units per step: side 16 gives a 128 x 128 area.
void BM_Voronoi(benchmark::State& state) {
  const int side = int(state.range(0));
  auto points = Kelvarin::Hex::Generator::Testing::IslandPoints(side, side);
  for (auto _ : state) {
    Voronoi vd(points, {0, 0, float(8 * side), float(8 * side)}, 1);
    benchmark::DoNotOptimize(vd.Edges().data());
  }
  state.counters["points"] = double(points.size());
}

// Times the diagram and the graph built from it together, since both are made anew in each
// iteration. They share one seed, which then rises so that the average covers different islands.
void BM_IslandGraph(benchmark::State& state) {
  const int side = int(state.range(0));
  const auto shape = HexIslandShapeEnum(state.range(1));
  auto points = Kelvarin::Hex::Generator::Testing::IslandPoints(side, side);
  std::uint32_t seed = 1;
  for (auto _ : state) {
    Voronoi vd(points, {0, 0, float(8 * side), float(8 * side)}, seed);
    // The last argument depends on the shape: 0.35 for Perlin, 1.5 for Radial.
    Map::Graph graph(points, vd, 8 * side, 8 * side, 0.3f, SizeClass(side), seed, shape, 20.0f,
                     shape == HexIslandShapeEnum::Perlin ? 0.35f : 1.5f);
    benchmark::DoNotOptimize(graph.centers.front().elevation);
    ++seed;
  }
  state.counters["points"] = double(points.size());
}

BENCHMARK(BM_Voronoi)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
// Four sides times two shapes give eight runs. The shape travels as an int in range(1) and is cast
// back in the benchmark.
BENCHMARK(BM_IslandGraph)
    ->ArgsProduct({{8, 16, 32, 64}, {int(HexIslandShapeEnum::Perlin), int(HexIslandShapeEnum::Radial)}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
