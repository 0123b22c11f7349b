#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics.h"

namespace Kelvarin::Engine {
namespace {

// A 128 x 96 cell map's worth of faceted terrain: 48 triangles a cell (a cell's fan and
// half its bridges and corners), unshared vertices, in 8 x 8 cell chunks of their own
// colliders, cells 17.32 apart in a row and 15 between rows, at hashed elevations.
constexpr int kCellsX = 128, kCellsZ = 96, kChunk = 8;
constexpr float kCellW = 17.320508f, kCellH = 15.0f;
constexpr int kQuadsX = 6, kQuadsZ = 4;  // per cell: 24 quads, 48 triangles

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// By the vertex's place in the map-wide grid, so that neighbouring quads and chunks
// share their edges exactly and the surface has no cracks.
Vec3 Vertex(int gi, int gj) {
  std::uint32_t cell = static_cast<std::uint32_t>((gj / kQuadsZ) * 1000 + gi / kQuadsX);
  float level = static_cast<float>(Hash(cell) % 7) * 3.0f;
  float jitter = static_cast<float>(Hash(static_cast<std::uint32_t>(gj * 100000 + gi)) % 100) * 0.01f;
  return {static_cast<float>(gi) * (kCellW / kQuadsX), level + jitter,
          static_cast<float>(gj) * (kCellH / kQuadsZ)};
}

std::shared_ptr<Mesh> Quads(int x0, int z0, int cellsX, int cellsZ) {
  auto m = std::make_shared<Mesh>("terrain");
  std::vector<Vec3> v;
  std::vector<std::uint32_t> idx;
  for (int j = z0 * kQuadsZ; j < (z0 + cellsZ) * kQuadsZ; ++j)
    for (int i = x0 * kQuadsX; i < (x0 + cellsX) * kQuadsX; ++i) {
      Vec3 p[4] = {Vertex(i, j), Vertex(i, j + 1), Vertex(i + 1, j + 1), Vertex(i + 1, j)};
      for (int k : {0, 1, 2, 0, 2, 3}) {
        idx.push_back(static_cast<std::uint32_t>(v.size()));
        v.push_back(p[k]);
      }
    }
  m->SetVertices(std::move(v));
  m->SetIndices(std::move(idx));
  return m;
}

struct Map {
  Log log{Log::Silent{}};
  std::unique_ptr<Engine> engine;
  explicit Map(bool chunked) {
    EngineConfig config;
    config.log = &log;
    engine = std::make_unique<Engine>(std::move(config));
    int step = chunked ? kChunk : kCellsX;
    for (int z = 0; z < kCellsZ; z += chunked ? kChunk : kCellsZ)
      for (int x = 0; x < kCellsX; x += step) {
        Object& o = engine->CreateObject("chunk");
        o.AddComponent<MeshCollider>().SetSharedMesh(
            Quads(x, z, chunked ? kChunk : kCellsX, chunked ? kChunk : kCellsZ));
      }
  }
};

// Rays as the map camera casts them: from a rig 60 units up, falling at 45 degrees, onto
// random points of the map (taps, the visible frame's probes).
void CastTaps(benchmark::State& state, bool chunked) {
  Map map(chunked);
  Physics& physics = map.engine->GetPhysics();
  std::uint32_t seed = 1;
  std::int64_t hits = 0;
  for (auto _ : state) {
    seed = Hash(seed);
    float tx = static_cast<float>(seed % 1000) * 0.001f * kCellsX * kCellW;
    float tz = static_cast<float>(Hash(seed) % 1000) * 0.001f * kCellsZ * kCellH;
    Vec3 origin{tx, 60, tz - 60};
    RaycastHit hit;
    hits += physics.Raycast({origin, Vec3{tx, 0, tz} - origin}, hit);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = benchmark::Counter(
      100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations()));
  state.counters["colliders"] = static_cast<double>(physics.ColliderCount());
}

void BM_RaycastMapChunks(benchmark::State& state) { CastTaps(state, true); }
void BM_RaycastMapOneCollider(benchmark::State& state) { CastTaps(state, false); }
BENCHMARK(BM_RaycastMapChunks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastMapOneCollider)->Unit(benchmark::kMicrosecond);

// A ray past the map's edge costs only the chunk boxes.
void BM_RaycastMapMiss(benchmark::State& state) {
  Map map(true);
  Physics& physics = map.engine->GetPhysics();
  for (auto _ : state) {
    RaycastHit hit;
    benchmark::DoNotOptimize(physics.Raycast({{-100, 60, -100}, {-1, -1, -1}}, hit));
  }
}
BENCHMARK(BM_RaycastMapMiss)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Kelvarin::Engine
