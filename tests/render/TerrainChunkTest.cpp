#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "generator/HeadlessGeneration.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "render/HexMapScene.h"
#include "render/HexMapCamera.h"
#include "render/HexMesh.h"
#include "render/SeamCopy.h"
#include "render/TerrainChunk.h"
#include "render/TerrainChunkForms.h"

namespace Kelvarin::Hex {
namespace {

using Engine::Color;
using Engine::Vec2;
using Engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A map of flat cells built by the grid, with the drawn chunk template and no noise,
// so that geometry is exact.
struct MapFixture : ::testing::Test {
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  HexGrid* grid = nullptr;

  void SetUp() override {
    Engine::EngineConfig config;
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    PrepareMapDrawing(*engine, nullptr);
  }
  void TearDown() override {
    HexMetrics::noiseSource.reset();
    TerrainChunk::smoothFlatEdges = true;
  }

  // Welded, the map's east and west edges are neighbours across the seam, as in a game.
  void Build(int x, int z, bool welded = false) {
    if (welded) engine->CreateObject("World").AddComponent<GameSceneStandIn>().generating = false;
    grid = &engine->CreateObject("HexGrid").AddComponent<HexGrid>();
    Engine::RoutineHandle run = grid->StartRoutine(grid->CreateMap(x, z));
    ASSERT_TRUE(engine->RunUntil([&] { return !run.IsRunning(); }, 1000));
    // As the world scene does after generating: every chunk builds once, complete.
    for (HexGridChunk* chunk : grid->chunks) chunk->Refresh();
    engine->RunFrames(1);
  }
  TerrainChunk& Chunk(int i) const { return static_cast<TerrainChunk&>(*grid->chunks[static_cast<std::size_t>(i)]); }

  // The terrain one cell adds: built alone in a chunk of its own.
  std::size_t CellVertices(HexCell& cell) {
    auto& solo = engine->CreateObject("solo").AddComponent<TerrainChunk>();
    solo.cells[0] = &cell;
    solo.Rebuild();
    std::size_t n = solo.terrain->GetMesh()->VertexCount();
    solo.GetObject().Destroy();
    return n;
  }
};

TEST(HexGeometry, TerraceLerpEdgeTypesAndCorners) {
  const Vec3 a{0, 0, 0}, b{10, 2, 0};
  ExpectNear(HexMetrics::TerraceLerp(a, b, 1), {2, 0.6666667f, 0});
  ExpectNear(HexMetrics::TerraceLerp(a, b, 2), {4, 0.6666667f, 0});
  ExpectNear(HexMetrics::TerraceLerp(a, b, 3), {6, 1.3333334f, 0});
  ExpectNear(HexMetrics::TerraceLerp(a, b, 5), {10, 2, 0});
  const Color c = HexMetrics::TerraceLerp(Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, 2);
  EXPECT_NEAR(c.r, 0.6f, 1e-6f);
  EXPECT_NEAR(c.g, 0.4f, 1e-6f);

  EXPECT_EQ(HexMetrics::GetSecondCorner(HexDirection::NW), HexMetrics::corners[0]);
  // The bridge spans the blend strip: 0.4 of the inner radius.
  EXPECT_NEAR(HexMetrics::GetBridge(HexDirection::E).Length(), 0.4f * HexMetrics::innerRadius, 1e-4f);
  // Solid edge plus bridge plus the neighbour's solid edge make the centre distance.
  const Vec3 across = HexMetrics::GetSolidEdgeMiddle(HexDirection::E) * 2 + HexMetrics::GetBridge(HexDirection::E);
  EXPECT_NEAR(across.x, kHexColumnStep, 1e-4f);

  const EdgeVertices e({0, 0, 0}, {12, 0, 0});
  ExpectNear(e.v2, {3, 0, 0});
  ExpectNear(e.v4, {9, 0, 0});
  const EdgeVertices river({0, 0, 0}, {12, 0, 0}, 1.0f / 6.0f);
  ExpectNear(river.v2, {2, 0, 0});
  ExpectNear(river.v4, {10, 0, 0});
}

TEST(HexGeometry, PerturbMovesSidewaysByTheNoiseAlone) {
  auto texture = std::make_shared<Engine::Texture>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, {1, 0.5f, 0, 1});
  HexMetrics::noiseSource = std::make_shared<NoiseTexture>(texture);
  // Red 1 pushes east by the full strength, blue 0 pushes south; y stays.
  ExpectNear(HexMetrics::Perturb({10, 7, 20}), {14, 7, 16});
  HexMetrics::noiseSource.reset();
  ExpectNear(HexMetrics::Perturb({10, 7, 20}), {10, 7, 20});
}

TEST(HexMeshBuffers, AddOperationsFillTheChannelsAsGiven) {
  Engine::Log log{Engine::Log::Silent{}};
  Engine::EngineConfig config;
  config.log = &log;
  Engine::Engine engine(std::move(config));
  auto& mesh = engine.CreateObject("layer").AddComponent<HexMesh>(
      HexMeshChannels{.useColors = true, .useUVCoordinates = true});
  mesh.AddQuad({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1});
  EXPECT_EQ(mesh.triangles, (std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3}));
  mesh.AddQuadUV(0, 1, 0.2f, 0.4f);
  EXPECT_EQ(mesh.uvs, (std::vector<Vec2>{{0, 0.2f}, {1, 0.2f}, {0, 0.4f}, {1, 0.4f}}));
  const Color c1{1, 0, 0, 1}, c2{0, 1, 0, 1};
  mesh.AddQuadColor(c1, c2);
  EXPECT_EQ(mesh.colors, (std::vector<Color>{c1, c1, c2, c2}));
  // Vertices are never shared between calls.
  mesh.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  EXPECT_EQ(mesh.vertices.size(), 7u);
  EXPECT_EQ(std::vector<std::uint32_t>(mesh.triangles.end() - 3, mesh.triangles.end()),
            (std::vector<std::uint32_t>{4, 5, 6}));
  mesh.AddTriangleColor(c1);
  mesh.AddTriangleUV({0, 0}, {0, 0}, {0, 0});

  mesh.Apply();
  const Engine::Mesh& drawn = *mesh.GetMesh();
  EXPECT_EQ(drawn.Name(), "Hex Mesh");
  EXPECT_EQ(drawn.VertexCount(), 7u);
  EXPECT_EQ(drawn.Colors().size(), 7u);
  EXPECT_EQ(drawn.Uv(0).size(), 7u);
  EXPECT_TRUE(drawn.Uv(1).empty());  // channel off: never handed over
  EXPECT_EQ(mesh.GetObject().GetComponent<Engine::MeshFilter>()->SharedMesh(), mesh.GetMesh());

  // Without the mesh, only the buffers empty: the map stays drawn.
  mesh.Clear(false);
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.colors.empty());
  EXPECT_EQ(drawn.VertexCount(), 7u);
  mesh.Clear(true);
  EXPECT_EQ(drawn.VertexCount(), 0u);
}

TEST_F(MapFixture, GoldenVertexCountsOfFlatCellsAndSlopes) {
  // The full form, every edge with all five points.
  TerrainChunk::smoothFlatEdges = false;
  Build(24, 24);
  // The middle chunk of a 3 x 3 chunk map has every neighbour: 126 vertices per cell.
  TerrainChunk& middle = Chunk(4);
  EXPECT_EQ(middle.terrain->GetMesh()->VertexCount(), 8064u);
  EXPECT_EQ(middle.terrain->GetMesh()->TriangleCount(), 64u * 50u);
  EXPECT_EQ(middle.rivers->GetMesh()->VertexCount(), 0u);
  EXPECT_EQ(middle.waterShore->GetMesh()->VertexCount(), 0u);

  EXPECT_EQ(CellVertices(*grid->GetCell(10, 10)), 126u);
  EXPECT_EQ(CellVertices(*grid->GetCell(10, 23)), 107u);  // top row: no NE strip, no NE corner
  EXPECT_EQ(CellVertices(*grid->GetCell(10, 0)), 107u);   // bottom row: no SE strip, no E corner
  // The last column of a map that is not welded: NE and SE strips, no corner.
  EXPECT_EQ(CellVertices(*grid->GetCell(23, 10)), 72u + 2u * 16u);

  // One level up to the east: that strip becomes five terrace strips (80 vertices), and
  // both its corners terraced corners of a triangle and four quads (19 vertices each).
  HexCell& cell = *grid->GetCell(10, 10);
  grid->GetCell(11, 10)->SetElevation(1);
  EXPECT_EQ(CellVertices(cell), 72u + 80u + 2u * 16u + 2u * 19u);
  // Two levels up is a cliff: one straight strip again, the corners plain triangles.
  grid->GetCell(11, 10)->SetElevation(2);
  EXPECT_EQ(CellVertices(cell), 126u);
  TerrainChunk::smoothFlatEdges = true;
}

// One number for each place a point is drawn: points closer than a thousandth of a unit
// are one place, however their coordinates were reached (the seam copies add the map's
// width to them). Kept across rebuilds, so that the places of two builds compare.
class Places {
 public:
  int Of(Vec3 v, double shift = 0) {
    const std::array<double, 3> p{static_cast<double>(v.x) + shift, v.y, v.z};
    std::array<long, 3> bin{};
    for (int i = 0; i < 3; ++i) bin[i] = static_cast<long>(std::floor(p[i] / kBin));
    // Near a bin's side the same place may have landed in the next bin.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const std::array<int, 3> d{dx, dy, dz};
          bool near = true;
          for (int i = 0; i < 3 && near; ++i) {
            const double f = p[i] / kBin - static_cast<double>(bin[i]);
            near = d[i] == 0 || (d[i] < 0 ? f < kNear / kBin : f > 1 - kNear / kBin);
          }
          if (!near) continue;
          const auto it = bins_.find({bin[0] + dx, bin[1] + dy, bin[2] + dz});
          if (it == bins_.end()) continue;
          for (const auto& [q, id] : it->second)
            if (std::abs(q[0] - p[0]) < kNear && std::abs(q[1] - p[1]) < kNear && std::abs(q[2] - p[2]) < kNear)
              return id;
        }
    bins_[bin].emplace_back(p, static_cast<int>(where_.size()));
    where_.push_back(p);
    return static_cast<int>(where_.size()) - 1;
  }
  std::string Text(int id) const {
    const auto& p = where_[static_cast<std::size_t>(id)];
    return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
  }

 private:
  static constexpr double kBin = 0.05, kNear = 1e-3;
  std::map<std::array<long, 3>, std::vector<std::pair<std::array<double, 3>, int>>> bins_;
  std::vector<std::array<double, 3>> where_;
};

// Every edge of the chunks' terrain triangles, counted: an edge inside the ground is
// shared by two triangles, so an edge drawn once lies on the map's outline or on a crack.
// With `seamCopies`, the first column of chunks is counted again one map width east and
// the last one a map width west, where the seam copies draw them.
std::set<std::pair<int, int>> EdgesDrawnOnceSet(const HexGrid& grid, Places& places, bool seamCopies = false) {
  std::map<std::pair<int, int>, int> uses;
  auto count = [&](const HexMesh& t, double shift) {
    std::vector<int> id(t.vertices.size());
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = places.Of(t.vertices[i], shift);
    for (std::size_t i = 0; i + 2 < t.triangles.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        const int a = id[t.triangles[i + k]], b = id[t.triangles[i + (k + 1) % 3]];
        ++uses[std::minmax(a, b)];
      }
  };
  const double width = SeamCopy::Offset(grid);
  for (std::size_t i = 0; i < grid.chunks.size(); ++i) {
    const HexMesh& t = *static_cast<const TerrainChunk*>(grid.chunks[i])->terrain;
    count(t, 0);
    if (!seamCopies) continue;
    const auto column = static_cast<int>(i % static_cast<std::size_t>(grid.chunkCountX));
    if (column == 0) count(t, width);
    if (column == grid.chunkCountX - 1) count(t, -width);
  }
  std::set<std::pair<int, int>> once;
  for (const auto& [edge, n] : uses) {
    EXPECT_LE(n, 2);
    if (n == 1) once.insert(edge);
  }
  return once;
}

std::size_t EdgesDrawnOnce(const HexGrid& grid) {
  Places places;
  return EdgesDrawnOnceSet(grid, places).size();
}

// Whether every point of the map's inner cells, from the centre out to the corners, lies
// on some terrain triangle (seen from above): a gap there is a hole a pick falls through.
bool CoveredEverywhere(const HexGrid& grid) {
  // The triangles binned by the 4-unit squares their boxes touch.
  std::map<std::pair<long, long>, std::vector<std::array<Vec3, 3>>> bins;
  auto bin = [](float v) { return static_cast<long>(std::floor(v / 4)); };
  for (const HexGridChunk* c : grid.chunks) {
    const HexMesh& t = *static_cast<const TerrainChunk*>(c)->terrain;
    for (std::size_t i = 0; i + 2 < t.triangles.size(); i += 3) {
      const std::array<Vec3, 3> tri{t.vertices[t.triangles[i]], t.vertices[t.triangles[i + 1]],
                                    t.vertices[t.triangles[i + 2]]};
      const auto [x0, x1] = std::minmax({tri[0].x, tri[1].x, tri[2].x});
      const auto [z0, z1] = std::minmax({tri[0].z, tri[1].z, tri[2].z});
      for (long bx = bin(x0); bx <= bin(x1); ++bx)
        for (long bz = bin(z0); bz <= bin(z1); ++bz) bins[{bx, bz}].push_back(tri);
    }
  }
  auto inside = [](const std::array<Vec3, 3>& t, float x, float z) {
    auto side = [&](Vec3 a, Vec3 b) { return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x); };
    const float s1 = side(t[0], t[1]), s2 = side(t[1], t[2]), s3 = side(t[2], t[0]);
    const float e = 1e-3f;
    return (s1 >= -e && s2 >= -e && s3 >= -e) || (s1 <= e && s2 <= e && s3 <= e);
  };
  int holes = 0;
  for (int z = 1; z + 1 < grid.cellCountZ; ++z)
    for (int x = 1; x + 1 < grid.cellCountX; ++x) {
      const Vec3 c = grid.GetCell(x, z)->Position();
      for (std::size_t i = 0; i < 6; ++i)
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f})
          for (float f : {0.2f, 0.5f, 0.79f, 0.81f, 0.9f, 0.99f}) {
            const Vec3 p = c + Engine::Lerp(HexMetrics::corners[i], HexMetrics::corners[i + 1], t) * f;
            bool hit = false;
            if (auto it = bins.find({bin(p.x), bin(p.z)}); it != bins.end())
              for (const auto& tri : it->second)
                if ((hit = inside(tri, p.x, p.z))) break;
            if (!hit && ++holes < 5) ADD_FAILURE() << "hole in cell " << x << "," << z << " at " << p.x << "," << p.z;
          }
    }
  return holes == 0;
}

// Flat land and open sea leave out the points their edges hide; hills and coast keep
// them, and no edge of either kind of chunk opens a crack against its neighbours.
TEST_F(MapFixture, FlatLandAndOpenSeaBuildFewerVerticesWithoutCracks) {
  Build(24, 24);
  // Chunk 0 (cells 0-7 of rows 0-7) stays flat grassland; the middle chunk becomes hills
  // of mixed ground with a coast along its west.
  for (int z = 8; z < 16; ++z)
    for (int x = 8; x < 16; ++x) {
      HexCell& c = *grid->GetCell(x, z);
      c.SetElevation((x + z) % 2);
      c.SetTerrainTypeIndex((x * 3 + z) % 4);
      if (x < 10) {
        c.SetElevation(0);
        c.SetWaterLevel(1);
      }
    }
  auto rebuild = [&](bool smooth) {
    TerrainChunk::smoothFlatEdges = smooth;
    for (HexGridChunk* chunk : grid->chunks) chunk->Refresh();
    engine->RunFrames(1);
  };
  rebuild(true);
  const std::size_t flat = Chunk(0).terrain->vertices.size(), hills = Chunk(4).terrain->vertices.size();
  // A flat cell with all its neighbours: 36 fan, 24 strip and 6 corner vertices of 126.
  EXPECT_EQ(CellVertices(*grid->GetCell(3, 3)), 66u);
  EXPECT_LT(flat * 2, hills);
  const std::size_t smoothOutline = EdgesDrawnOnce(*grid);
  EXPECT_TRUE(CoveredEverywhere(*grid));
  // The full form draws the same outline: leaving points out opened no edge.
  rebuild(false);
  EXPECT_EQ(EdgesDrawnOnce(*grid), smoothOutline);
  EXPECT_GT(Chunk(0).terrain->vertices.size() * 2, flat * 3);
  EXPECT_GE(Chunk(4).terrain->vertices.size(), hills);

  // Chunk 2 (cells 16-23 of rows 0-7) becomes sea, its floor flat under the water: open
  // sea inside, and along its west and north the sea meets the land.
  for (int z = 0; z < 8; ++z)
    for (int x = 16; x < 24; ++x) grid->GetCell(x, z)->SetWaterLevel(1);
  rebuild(true);
  ASSERT_TRUE(OpenSea(*grid->GetCell(20, 3)));
  ASSERT_FALSE(OpenSea(*grid->GetCell(16, 3)));
  // An open sea cell among others is one hexagon of four triangles.
  EXPECT_EQ(CellVertices(*grid->GetCell(20, 3)), 12u);
  EXPECT_LT(Chunk(2).terrain->vertices.size() * 5, hills);
  EXPECT_TRUE(CoveredEverywhere(*grid));
}

// The edges drawn once in `now` but not in `outline`, a few of them, as text.
std::string Opened(const std::set<std::pair<int, int>>& now, const std::set<std::pair<int, int>>& outline,
                   const Places& places) {
  std::string out;
  int n = 0;
  for (const auto& [a, b] : now)
    if (!outline.count({a, b}) && ++n <= 3) out += places.Text(a) + "-" + places.Text(b) + " ";
  if (n == 0 && now.size() != outline.size()) out = "edges of the outline drawn twice";
  return n > 3 ? out + "and " + std::to_string(n - 3) + " more" : out;
}

// Everything a chunk's layers hand the engine, as bytes.
std::vector<std::string> LayerBytes(const HexGrid& grid) {
  std::vector<std::string> out;
  auto bytes = [&out](const auto& v) {
    out.emplace_back(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0]));
  };
  for (const HexGridChunk* chunk : grid.chunks) {
    const auto& c = static_cast<const TerrainChunk&>(*chunk);
    for (const HexMesh* layer : {c.terrain.Get(), c.rivers.Get(), c.roads.Get(), c.railroads.Get(),
                                 c.magneticRoads.Get(), c.estuaries.Get(), c.waterShore.Get()}) {
      const Engine::Mesh& m = *layer->GetMesh();
      bytes(m.Vertices());
      bytes(m.Indices());
      bytes(m.Colors());
      bytes(m.Normals());
      bytes(m.Uv(0));
      bytes(m.Uv(1));
      bytes(m.Uv2());
    }
  }
  return out;
}

std::size_t TerrainTriangles(const HexGrid& grid, int firstChunkColumn = 0) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < grid.chunks.size(); ++i)
    if (static_cast<int>(i % static_cast<std::size_t>(grid.chunkCountX)) >= firstChunkColumn)
      n += static_cast<const TerrainChunk*>(grid.chunks[i])->terrain->GetMesh()->TriangleCount();
  return n;
}

// Zoomed out, the map camera's chunks go over to the coarse form a few a frame, nearest
// first; at every frame of the way, chunks of either form meet their neighbours and the
// seam copies without a crack, and zooming back in brings the full form back exactly.
TEST_F(MapFixture, ZoomedOutChunksGoCoarseWithoutCracksAndZoomingInRestoresThem) {
  Build(32, 24, true);
  // West half: flat grassland with a river over the boundary of the first two chunk
  // columns and a road; north of it a sea. East half: hills of mixed ground, whose
  // slopes and cliffs run over chunk boundaries and over the seam to the flat west.
  for (int z = 0; z < 24; ++z)
    for (int x = 16; x < 32; ++x) {
      HexCell& c = *grid->GetCell(x, z);
      c.SetElevation((x / 3 + z / 2) % 3);
      c.SetTerrainTypeIndex((x + 2 * z) % 4);
    }
  for (int z = 16; z < 24; ++z)
    for (int x = 0; x < 16; ++x) grid->GetCell(x, z)->SetWaterLevel(1);
  for (int x = 10; x > 5; --x) grid->GetCell(x, 4)->SetOutgoingRiver(HexDirection::W);
  ASSERT_TRUE(grid->GetCell(8, 4)->HasRiverThroughEdge(HexDirection::W));
  grid->GetCell(3, 10)->AddRoad(HexDirection::E);

  HexMapCamera& rig = CreateMapCamera(*engine, *grid);
  rig.MoveToPosition(grid->GetCell(12, 12)->Position());
  TerrainChunkForms& forms = *rig.GetObject().GetComponent<TerrainChunkForms>();
  forms.chunksPerFrame = 1;
  engine->RunFrames(1);
  ASSERT_EQ(forms.Wanted(), ChunkForm::Full);
  const std::vector<std::string> full = LayerBytes(*grid);
  Places places;
  const auto outline = EdgesDrawnOnceSet(*grid, places, true);
  const std::size_t fullTriangles = TerrainTriangles(*grid), fullHills = TerrainTriangles(*grid, 2);

  rig.AdjustZoom(-1);
  std::vector<std::size_t> rebuilds;
  for (const HexGridChunk* c : grid->chunks) rebuilds.push_back(static_cast<const TerrainChunk*>(c)->Rebuilds());
  const HexGridChunk* underView = grid->GetCell(12, 12)->chunk;
  int frames = 0;
  while (!forms.Settled() && frames < 100) {
    engine->RunFrames(1);
    ++frames;
    std::size_t rebuilt = 0;
    for (std::size_t i = 0; i < grid->chunks.size(); ++i)
      rebuilt += static_cast<const TerrainChunk*>(grid->chunks[i])->Rebuilds() - rebuilds[i];
    EXPECT_EQ(rebuilt, static_cast<std::size_t>(frames)) << "one chunk a frame";
    if (frames == 1) {
      EXPECT_EQ(static_cast<const TerrainChunk*>(underView)->Form(), ChunkForm::Coarse);
    }
    // No edge opens, inside the map or across the seam, whichever chunks are coarse yet.
    EXPECT_EQ(Opened(EdgesDrawnOnceSet(*grid, places, true), outline, places), "")
        << "after " << frames << " frames";
  }
  engine->RunFrames(1);  // the last chunk marked is rebuilt in its frame
  EXPECT_EQ(frames, static_cast<int>(grid->chunks.size()));
  EXPECT_TRUE(CoveredEverywhere(*grid));
  // The hills lose the most: every strip and terrace is halved, every fan inside a chunk.
  EXPECT_LT(TerrainTriangles(*grid) * 4, fullTriangles * 3);
  EXPECT_LT(TerrainTriangles(*grid, 2) * 3, fullHills * 2);

  // Between the thresholds nothing changes; past the upper one the full form is back.
  rig.AdjustZoom(0.27f);
  const std::size_t before = Chunk(0).Rebuilds();
  engine->RunFrames(3);
  EXPECT_EQ(forms.Wanted(), ChunkForm::Coarse);
  EXPECT_EQ(Chunk(0).Rebuilds(), before);
  rig.AdjustZoom(0.5f - rig.zoom);
  for (frames = 0; !forms.Settled() && frames < 100; ++frames) engine->RunFrames(1);
  engine->RunFrames(1);
  EXPECT_TRUE(LayerBytes(*grid) == full);
}

// Which edges a coarse chunk builds with fewer points: any inside it that no river
// crosses, never one on the map's border or between two chunks.
TEST_F(MapFixture, CoarseChunksKeepRiverBedsBordersAndChunkBoundaries) {
  Build(24, 24);
  for (int x = 12; x > 8; --x) grid->GetCell(x, 12)->SetOutgoingRiver(HexDirection::W);
  grid->GetCell(4, 12)->SetElevation(1);
  grid->GetCell(5, 11)->SetTerrainTypeIndex(2);
  grid->GetCell(12, 3)->SetElevation(3);
  struct Case {
    const char* what;
    int x, z;
    HexDirection d;
    int full, coarse;
  } cases[] = {
      {"flat, one ground", 3, 3, HexDirection::E, 2, 2},
      {"another ground", 5, 11, HexDirection::W, 1, 2},
      {"a slope", 4, 12, HexDirection::E, 1, 2},
      {"a cliff", 12, 3, HexDirection::W, 1, 2},
      {"beside a river", 11, 12, HexDirection::NE, 1, 2},
      {"the river's own edge", 11, 12, HexDirection::W, 1, 1},
      {"the map's border", 0, 3, HexDirection::W, 1, 1},
      {"between two chunks", 7, 3, HexDirection::E, 2, 2},
      {"a cliff between two chunks", 12, 7, HexDirection::NW, 1, 1},
  };
  grid->GetCell(12, 8)->SetElevation(2);
  for (const Case& c : cases) {
    const HexCell& cell = *grid->GetCell(c.x, c.z);
    EXPECT_EQ(EdgeStep(cell, c.d), c.full) << c.what;
    EXPECT_EQ(EdgeStep(cell, c.d, ChunkForm::Coarse), c.coarse) << c.what;
    if (const HexCell* n = cell.GetNeighbor(c.d)) {
      EXPECT_EQ(EdgeStep(*n, HexDirectionExtensions::Opposite(c.d), ChunkForm::Coarse), c.coarse)
          << c.what << ", from the other side";
    }
  }
}

TEST_F(MapFixture, SlopeStripRisesInTwoTerraces) {
  Build(16, 16);
  HexCell& cell = *grid->GetCell(4, 4);
  HexCell& east = *grid->GetCell(5, 4);
  east.SetElevation(1);
  auto& solo = engine->CreateObject("solo").AddComponent<TerrainChunk>();
  solo.cells[0] = &cell;
  solo.Rebuild();
  // Directions are built in order, each its fan then its connection: the E strips follow
  // the NE fan (12), NE strip (16), NE corner (19, terraced) and E fan (12). The far side
  // of each strip's first quad gives the height reached at that step.
  const std::vector<Vec3>& v = solo.terrain->vertices;
  std::vector<float> heights;
  const std::size_t start = 12 + 16 + 19 + 12;
  for (std::size_t strip = 0; strip < 5; ++strip) heights.push_back(v[start + strip * 16 + 2].y);
  const float top = east.Position().y;
  ASSERT_EQ(top, 2.0f);
  EXPECT_NEAR(heights[0], top / 3, 1e-5f);
  EXPECT_NEAR(heights[1], top / 3, 1e-5f);
  EXPECT_NEAR(heights[2], top * 2 / 3, 1e-5f);
  EXPECT_NEAR(heights[3], top * 2 / 3, 1e-5f);
  EXPECT_NEAR(heights[4], top, 1e-5f);
}

TEST_F(MapFixture, ChunksRebuildOncePerFrameAndNeverWhileGenerating) {
  Build(16, 16);
  TerrainChunk& chunk = Chunk(0);
  const std::size_t before = chunk.Rebuilds();
  grid->GetCell(1, 1)->SetElevation(1);
  grid->GetCell(2, 1)->SetElevation(1);
  grid->GetCell(3, 2)->SetTerrainTypeIndex(4);
  engine->RunFrames(1);
  EXPECT_EQ(chunk.Rebuilds(), before + 1);
  engine->RunFrames(3);
  EXPECT_EQ(chunk.Rebuilds(), before + 1);  // disabled until marked again

  auto& scene = engine->CreateObject("World").AddComponent<GameSceneStandIn>();
  scene.generating = true;
  grid->GetCell(1, 1)->SetElevation(3);
  engine->RunFrames(5);
  EXPECT_EQ(chunk.Rebuilds(), before + 1);
  scene.generating = false;
  engine->RunFrames(2);
  EXPECT_EQ(chunk.Rebuilds(), before + 2);
}

TEST_F(MapFixture, RiversRoadsAndWaterGoToTheirLayers) {
  Build(16, 16);
  for (HexCell* c : grid->cells) c->SetElevation(2);
  // A straight river from (4, 4) westward to (2, 4), then into a lake cell at (1, 4).
  HexCell& source = *grid->GetCell(4, 4);
  source.SetOutgoingRiver(HexDirection::W);
  grid->GetCell(3, 4)->SetOutgoingRiver(HexDirection::W);
  HexCell& lake = *grid->GetCell(1, 4);
  lake.SetElevation(0);
  lake.SetWaterLevel(2);
  grid->GetCell(2, 4)->SetElevation(1);
  grid->GetCell(2, 4)->SetOutgoingRiver(HexDirection::W);
  engine->RunFrames(1);
  TerrainChunk& chunk = Chunk(0);
  EXPECT_GT(chunk.rivers->GetMesh()->VertexCount(), 0u);
  EXPECT_GT(chunk.waterShore->GetMesh()->VertexCount(), 0u);
  EXPECT_GT(chunk.estuaries->GetMesh()->VertexCount(), 0u);
  EXPECT_EQ(chunk.estuaries->GetMesh()->Uv(1).size(), chunk.estuaries->GetMesh()->VertexCount());
  EXPECT_EQ(chunk.roads->GetMesh()->VertexCount(), 0u);
}

TEST_F(MapFixture, GetCellFromARayHitsTheTerrain) {
  Build(16, 16);
  HexCell& target = *grid->GetCell(5, 6);
  target.SetElevation(3);
  engine->RunFrames(1);
  const Vec3 c = target.Position();
  Engine::Ray down{{c.x + 1, 100, c.z - 1}, {0, -1, 0}};
  EXPECT_EQ(grid->GetCell(down), &target);
  Engine::Ray away{{c.x, 100, c.z}, {0, 1, 0}};
  EXPECT_EQ(grid->GetCell(away), nullptr);
  // A ray that passes over the map's edge finds nothing.
  Engine::Ray off{{-200, 100, -200}, {0, -1, 0}};
  EXPECT_EQ(grid->GetCell(off), nullptr);
}

TEST_F(MapFixture, WaterPlaneStretchesOverTheMap) {
  Build(64, 48);
  auto& generator = engine->CreateObject("Generator").AddComponent<HexWorldGenerator>();
  generator.InitWater();
  Engine::Object* water = generator.waterObj.Get();
  ASSERT_TRUE(water);
  // The plane mesh is 1 x 1. It reaches a unit past the west tips of the even rows and
  // past the seam strip east of the odd rows' last cells (centre 1099.85, half a cell
  // and a strip of 0.4 of it further), and a unit past the rows' points.
  const float west = -HexMetrics::innerRadius - 1, east = 1099.85f + HexMetrics::innerRadius * 1.4f + 1;
  EXPECT_NEAR(water->GetTransform().LocalScale().x, east - west, 0.01f);
  EXPECT_NEAR(water->GetTransform().LocalScale().z, 705.0f + 10 + 1 + 11, 0.01f);
  ExpectNear(water->GetTransform().Position(), {west, 2, -11});
  // Made anew each time: the old plane goes.
  generator.InitWater();
  EXPECT_TRUE(water->DestroyPending());
}

TEST_F(MapFixture, BridgeLengthFollowsTheRoadCentres) {
  Build(8, 8);
  HexFeatureManager& features = *Chunk(0).features;
  features.Clear();
  features.AddBridge({0, 4, 0}, {0, 4, 14});
  Engine::Object* container = features.container.Get();
  ASSERT_TRUE(container);
  ASSERT_EQ(container->ChildCount(), 1u);
  Engine::Object* bridge = container->Child(0);
  EXPECT_NEAR(bridge->GetTransform().LocalScale().z, 2.0f, 1e-5f);
  ExpectNear(bridge->GetTransform().LocalPosition(), {0, 4, 7});
  // A rebuild keeps one fresh, empty container.
  Chunk(0).Rebuild();
  EXPECT_TRUE(container->DestroyPending());
  ASSERT_TRUE(features.container.Get());
  EXPECT_EQ(features.container->ChildCount(), 0u);
}

}  // namespace
}  // namespace Kelvarin::Hex
