#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Renderers.h"
#include "generator/MapDressing.h"
#include "model/party/Party.h"
#include "model/cities/CellYields.h"
#include "model/hex/HexGridChunk.h"
#include "model/party/Player.h"
#include "model/services/Settings.h"
#include "tests/generator/TestWorld.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex {
namespace {

using Engine::Vec3;

// An all-ocean world of 16 x 16 cells (four chunks) with the fog of war switched on,
// generated in the game scene, and two small tree pictures packed into the atlas.
struct Dressed : ::testing::Test {
  static HexWorldParam Param(bool fog) {
    HexWorldParam p;
    p.xSize = 16;
    p.zSize = 16;
    p.worldType = HexWorldTypeEnum::Water;
    p.useFogOfWar = fog;
    return p;
  }
  std::unique_ptr<Testing::TestWorld> world;
  bool shadows = Game::Settings::useShadow;

  void Make(bool fog = true, int seamColumns = 0) {
    world = std::make_unique<Testing::TestWorld>(Param(fog));
    HexWorldGenerator& g = world->Generator();
    g.seamCopyColumns = seamColumns;
    g.forests = {std::make_shared<Engine::Texture>(64, 128), std::make_shared<Engine::Texture>(128, 128)};
    g.jungles = {std::make_shared<Engine::Texture>(64, 64)};
    g.treeShadow = std::make_shared<Engine::Texture>(16, 16);
    ASSERT_TRUE(world->Generate());
    ASSERT_EQ(g.forestRects.size(), 3u);  // two trees and the shadow, last
  }
  void TearDown() override { Game::Settings::useShadow = shadows; }
  HexCell& Cell(int x, int z) { return *world->Grid().GetCell(x, z); }
  HexGridChunk& Chunk(int i) { return *world->Grid().chunks[static_cast<std::size_t>(i)]; }
  Engine::Mesh* Forest(int chunk) { return TreeMeshOf(Chunk(chunk), false); }
  std::vector<float> Alphas() {
    std::vector<float> out;
    for (const Engine::Color& c : world->Generator().FogMesh()->Colors()) out.push_back(c.a);
    return out;
  }
};

// ---- fog of war ----

TEST(FogMesh, EightBySixSharesEveryCornerAndWindsEveryTriangleAlike) {
  constexpr int X = 8, Z = 6;
  std::vector<Vec3> centres;
  for (int z = 0; z < Z; ++z)
    for (int x = 0; x < X; ++x)
      centres.push_back({(static_cast<float>(x) + (z % 2) * 0.5f) * 2 * HexMetrics::innerRadius, 0,
                         static_cast<float>(z) * 1.5f * HexMetrics::outerRadius});
  std::shared_ptr<Engine::Mesh> mesh = BuildFogMesh(X, Z, centres);
  ASSERT_EQ(mesh->VertexCount(), 124u);
  ASSERT_EQ(mesh->TriangleCount(), 192u);
  const FogMeshLayout layout(X);
  EXPECT_EQ(layout.RowStart(1), 4 * X + 2);
  // Every cell's corner k is the vertex at that corner, whichever cell created it.
  for (int z = 0; z < Z; ++z)
    for (int x = 0; x < X; ++x)
      for (int k = 0; k < 6; ++k) {
        const Vec3 want = centres[static_cast<std::size_t>(x + z * X)] + HexMetrics::corners[static_cast<std::size_t>(k)];
        const Vec3 got = mesh->Vertices()[static_cast<std::size_t>(layout.Corner(k, x, z))];
        ASSERT_NEAR(got.x, want.x, 1e-3f) << x << "," << z << " corner " << k;
        ASSERT_NEAR(got.z, want.z, 1e-3f) << x << "," << z << " corner " << k;
      }
  // Cell (0, 1) reuses row 0's vertices 0, 1 (its corners 4 and 3) and 6 (corner 2).
  EXPECT_EQ(layout.Corner(4, 0, 1), 0);
  EXPECT_EQ(layout.Corner(3, 0, 1), 1);
  EXPECT_EQ(layout.Corner(2, 0, 1), 6);
  const auto& v = mesh->Vertices();
  const auto& idx = mesh->Indices();
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    const Vec3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
    const float cross = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
    ASSERT_GT(cross, 1.0f) << "triangle " << t / 3;
  }
  for (const Engine::Color& c : mesh->Colors()) ASSERT_EQ(c.a, 1.0f);
}

TEST_F(Dressed, RevealingACellClearsItsSixCornersOnly) {
  Make();
  HexWorldGenerator& g = world->Generator();
  ASSERT_NE(g.FogMesh(), nullptr);
  const std::size_t n = g.FogMesh()->VertexCount();
  EXPECT_EQ(n, static_cast<std::size_t>(FogMeshLayout(16).VertexCount(16)));
  EXPECT_EQ(g.SeamFogMesh(), nullptr);  // nothing is drawn past the seam here
  g.SetMapVisibility(&Cell(0, 1), true);
  EXPECT_TRUE(Cell(0, 1).explored);
  std::vector<float> a = Alphas();
  const FogMeshLayout layout(16);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(a[static_cast<std::size_t>(layout.Corner(k, 0, 1))], 0.0f);
  EXPECT_EQ(a[0], 0.0f);
  EXPECT_EQ(a[1], 0.0f);
  EXPECT_EQ(a[6], 0.0f);
  EXPECT_EQ(std::count(a.begin(), a.end(), 0.0f), 6);

  // Shared corners: the last write wins, so hiding a neighbour covers the shared edge.
  g.SetMapVisibility(std::vector<HexCell*>{&Cell(1, 1), &Cell(0, 1)}, false);
  g.SetMapVisibility(std::vector<HexCell*>{&Cell(0, 1), &Cell(1, 1)}, true);
  g.SetMapVisibility(std::vector<HexCell*>{&Cell(1, 1)}, false);
  a = Alphas();
  EXPECT_EQ(std::count(a.begin(), a.end(), 0.0f), 4);  // (0,1)'s corners but the two it shares
}

TEST_F(Dressed, RadiusRevealsOnlyCellsOnTheMapAndNothingWithTheFogOff) {
  Make();
  HexWorldGenerator& g = world->Generator();
  g.SetMapVisibility(&Cell(5, 5), 0, true);
  EXPECT_TRUE(Cell(5, 5).explored);
  EXPECT_FALSE(Cell(6, 5).explored);
  g.SetMapVisibility(&Cell(0, 0), 2, true);
  int explored = 0;
  for (HexCell* c : world->Grid().cells) explored += c->explored ? 1 : 0;
  // Around the corner: rows 0, 1 and 2 of the map, within two steps, without the wrap.
  EXPECT_EQ(explored, 1 + 3 + 2 + 2);
  EXPECT_FALSE(Cell(15, 0).explored);

  world->Param().useFogOfWar = false;
  g.SetMapVisibility(&Cell(9, 9), true);
  g.SetMapVisibility(&Cell(9, 9), 3, true);
  EXPECT_FALSE(Cell(9, 9).explored);
}

TEST_F(Dressed, RefreshFollowsTheUsersVisibilityAndKeepsExploredFlags) {
  Make();
  HexWorldGenerator& g = world->Generator();
  auto user = std::make_shared<Game::Player>();
  Game::Global::party->userPlayer = user;
  user->visibility.assign(world->Grid().cells.size(), false);
  g.SetMapVisibility(&Cell(3, 3), true);  // seen once, explored from then on
  // Where the unit stands now and what it sees around it; corners are shared and the
  // last cell written wins, so only the middle cell is clear at all six.
  for (HexCell* c : world->Grid().cells)
    if (c->coordinates.DistanceTo(Cell(8, 8).coordinates, world->Grid().Wrap()) <= 1)
      user->visibility[static_cast<std::size_t>(c->index)] = true;
  const std::uint64_t positions = g.FogMesh()->ChannelVersion(Engine::MeshChannel::Positions);
  g.RefreshFogOfWar();
  const FogMeshLayout layout(16);
  std::vector<float> a = Alphas();
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(a[static_cast<std::size_t>(layout.Corner(k, 8, 8))], 0.0f);
    EXPECT_EQ(a[static_cast<std::size_t>(layout.Corner(k, 3, 3))], 1.0f);
  }
  EXPECT_TRUE(Cell(3, 3).explored);
  EXPECT_FALSE(Cell(8, 8).explored);
  // Only the colours changed: the positions are not sent again.
  EXPECT_EQ(g.FogMesh()->ChannelVersion(Engine::MeshChannel::Positions), positions);
  Game::Global::party->userPlayer.reset();
}

// The fog is drawn in pieces of a chunk each: together they are the fog mesh's
// triangles with its colours, a piece whose corners are all clear is not drawn, and a
// change sends the colours of the pieces it touched only.
TEST_F(Dressed, TheFogIsDrawnInPiecesThatFollowTheFogMesh) {
  Make();
  HexWorldGenerator& g = world->Generator();
  const Engine::Mesh& fog = *g.FogMesh();
  const Engine::Object& object = *g.fogOfWarObj.Get();
  EXPECT_FALSE(object.GetComponent<Engine::MeshRenderer>()->Enabled());
  std::vector<const Engine::Mesh*> pieces;
  std::vector<const Engine::MeshRenderer*> drawn;
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    pieces.push_back(object.Child(i)->GetComponent<Engine::MeshFilter>()->SharedMesh().get());
    drawn.push_back(object.Child(i)->GetComponent<Engine::MeshRenderer>());
  }
  ASSERT_EQ(pieces.size(), 4u);  // 16 x 16 cells, chunks of 8 x 8
  std::size_t triangles = 0;
  for (const Engine::Mesh* m : pieces) triangles += m->TriangleCount();
  EXPECT_EQ(triangles, fog.TriangleCount());
  auto key = [](Vec3 v) { return std::make_pair(std::lround(v.x * 100), std::lround(v.z * 100)); };
  auto follows = [&] {
    std::map<std::pair<long, long>, float> alpha;
    for (std::size_t i = 0; i < fog.VertexCount(); ++i) alpha[key(fog.Vertices()[i])] = fog.Colors()[i].a;
    for (const Engine::Mesh* m : pieces)
      for (std::size_t i = 0; i < m->VertexCount(); ++i)
        if (alpha.at(key(m->Vertices()[i])) != m->Colors()[i].a) return false;
    return true;
  };
  for (const Engine::MeshRenderer* r : drawn) EXPECT_TRUE(r->Enabled());
  std::vector<HexCell*> corner;
  for (int z = 0; z < 8; ++z)
    for (int x = 0; x < 8; ++x) corner.push_back(&Cell(x, z));
  g.SetMapVisibility(corner, true);
  EXPECT_TRUE(follows());
  EXPECT_FALSE(drawn[0]->Enabled()) << "a piece with every corner clear still draws";
  EXPECT_TRUE(drawn[1]->Enabled());
  std::vector<std::uint64_t> sent;
  for (const Engine::Mesh* m : pieces) sent.push_back(m->ChannelVersion(Engine::MeshChannel::Colors));
  g.SetMapVisibility(std::vector<HexCell*>{&Cell(3, 3)}, false);
  EXPECT_TRUE(follows());
  EXPECT_TRUE(drawn[0]->Enabled());
  EXPECT_NE(pieces[0]->ChannelVersion(Engine::MeshChannel::Colors), sent[0]);
  for (std::size_t i = 1; i < pieces.size(); ++i)
    EXPECT_EQ(pieces[i]->ChannelVersion(Engine::MeshChannel::Colors), sent[i]) << "piece " << i;
}

// The columns drawn again past the seam have a fog of their own: the first columns one
// map width east, the last ones one map width west. Its corners follow the same cells'
// corners of the map's fog.
TEST_F(Dressed, TheFogPastTheSeamFollowsTheColumnsItCopies) {
  Make(true, 6);
  HexWorldGenerator& g = world->Generator();
  const float width = 16 * 2 * HexMetrics::innerRadius;
  struct Side {
    const char* name;
    Engine::Mesh* seam;
    int firstColumn;
    float shift;
  };
  for (const Side& side : {Side{"east", g.SeamFogMesh(), 0, width}, Side{"west", g.WestSeamFogMesh(), 10, -width}}) {
    SCOPED_TRACE(side.name);
    Engine::Mesh* seam = side.seam;
    ASSERT_NE(seam, nullptr);
    Engine::Mesh& fog = *g.FogMesh();
    ASSERT_EQ(seam->VertexCount(), static_cast<std::size_t>(FogMeshLayout(6).VertexCount(16)));
    const FogMeshLayout map(16), copy(6);
    auto same = [&](bool positions) {
      for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 6; ++x)
          for (int k = 0; k < 6; ++k) {
            const auto i = static_cast<std::size_t>(copy.Corner(k, x, z));
            const auto j = static_cast<std::size_t>(map.Corner(k, side.firstColumn + x, z));
            if (positions) {
              const Vec3 d = seam->Vertices()[i] - fog.Vertices()[j];
              if (std::abs(d.x - side.shift) > 1e-3f || std::abs(d.z) > 1e-3f) return false;
            } else if (seam->Colors()[i].a != fog.Colors()[j].a) {
              return false;
            }
          }
      return true;
    };
    EXPECT_TRUE(same(true));
    const std::uint64_t placed = seam->ChannelVersion(Engine::MeshChannel::Positions);
    const int x0 = side.firstColumn;
    g.SetMapVisibility(&Cell(x0, 5), 2, true);
    g.SetMapVisibility(std::vector<HexCell*>{&Cell(x0 + 1, 5)}, false);
    EXPECT_TRUE(same(false));
    EXPECT_EQ(seam->Colors()[static_cast<std::size_t>(copy.Corner(0, 0, 5))].a, 0.0f);
    auto user = std::make_shared<Game::Player>();
    user->visibility.assign(world->Grid().cells.size(), false);
    user->visibility[static_cast<std::size_t>(Cell(x0 + 3, 9).index)] = true;
    Game::Global::party->userPlayer = user;
    g.RefreshFogOfWar();
    EXPECT_TRUE(same(false));
    Game::Global::party->userPlayer.reset();
    // Only the colours are sent again.
    EXPECT_EQ(seam->ChannelVersion(Engine::MeshChannel::Positions), placed);
  }
}

TEST_F(Dressed, NoFogWithoutTheWorldsSwitch) {
  Make(false);
  EXPECT_EQ(world->Generator().FogMesh(), nullptr);
  world->Generator().SetMapVisibility(std::vector<HexCell*>{&Cell(1, 1)}, true);
  EXPECT_FALSE(Cell(1, 1).explored);
}

// ---- forests and jungles ----

TEST_F(Dressed, AChunksWoodsAreRunsOfItsCombinedMeshInCellOrder) {
  Make();
  HexWorldGenerator& g = world->Generator();
  HexGridChunk& chunk = Chunk(0);
  for (int i : {40, 3, 10}) chunk.cells[static_cast<std::size_t>(i)]->SetBiome(HexBiomeEnum::Forest);
  chunk.cells[20]->SetBiome(HexBiomeEnum::Jungle);
  g.GenerateForests(chunk);
  g.GenerateJungles(chunk);
  HexCell& a = *chunk.cells[3];
  HexCell& b = *chunk.cells[10];
  HexCell& c = *chunk.cells[40];
  Engine::Mesh* mesh = Forest(0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(chunk.allForestsObj.Get()->ActiveInHierarchy());
  EXPECT_GT(a.treeVertexCount, 0);
  EXPECT_EQ(a.treeVertexIndex, 0);
  EXPECT_EQ(b.treeVertexIndex, a.treeVertexCount);
  EXPECT_EQ(c.treeVertexIndex, a.treeVertexCount + b.treeVertexCount);
  EXPECT_EQ(static_cast<int>(mesh->VertexCount()), c.treeVertexIndex + c.treeVertexCount);
  EXPECT_EQ(mesh->Indices().size() * 2, mesh->VertexCount() * 3);  // quads only
  // Each run stays within 7.5 units of its cell's centre, 0.2 above it at the foot.
  for (HexCell* cell : {&a, &b, &c})
    for (int i = cell->treeVertexIndex; i < cell->treeVertexIndex + cell->treeVertexCount; ++i) {
      const Vec3 v = mesh->Vertices()[static_cast<std::size_t>(i)] - cell->Position();
      ASSERT_LE(std::abs(v.z), 7.5f + 2 + 5);  // the quad's top leans 2 north, its half width at most 2.5
      ASSERT_GE(v.y, 0.2f - 1e-4f);
    }
  EXPECT_EQ(chunk.cells[20]->treeVertexIndex, 0);
  ASSERT_NE(TreeMeshOf(chunk, true), nullptr);
  EXPECT_EQ(static_cast<int>(TreeMeshOf(chunk, true)->VertexCount()), chunk.cells[20]->treeVertexCount);
  // A chunk without woods has no tree objects.
  g.GenerateForests(Chunk(3));
  EXPECT_FALSE(Chunk(3).allForestsObj);
}

TEST_F(Dressed, EveryCellBuildsItsTreesOnASubObjectThatGoesOnceTheChunkIsDressed) {
  Make();
  // Generation has dropped every builder.
  for (HexCell* c : world->Grid().cells) ASSERT_FALSE(c->treeCreator) << c->xPos << "," << c->zPos;
  HexWorldGenerator& g = world->Generator();
  HexGridChunk& chunk = Chunk(0);
  HexCell& wood = *chunk.cells[9];
  HexCell& jungle = *chunk.cells[12];
  wood.SetBiome(HexBiomeEnum::Forest);
  jungle.SetBiome(HexBiomeEnum::Jungle);
  g.GenerateForests(chunk);
  for (HexCell* c : chunk.cells) {
    auto* t = dynamic_cast<TreeCreator*>(c->treeCreator.Get());
    ASSERT_NE(t, nullptr) << "cell " << c->index << " has no tree builder";
    EXPECT_EQ(t->GetObject().GetTransform().Parent(), &c->GetTransform());
    EXPECT_EQ(t->GetObject().GetTransform().LocalPosition(), (Vec3{0, 0.2f, 0}));
  }
  auto* forestBuilder = dynamic_cast<TreeCreator*>(wood.treeCreator.Get());
  // The wood is in the chunk's mesh now; its own object no longer draws it.
  EXPECT_FALSE(forestBuilder->GetObject().ActiveSelf());
  ASSERT_NE(forestBuilder->GetObject().GetComponent<Engine::MeshFilter>(), nullptr);
  EXPECT_EQ(static_cast<int>(forestBuilder->GetObject().GetComponent<Engine::MeshFilter>()->SharedMesh()->VertexCount()),
            wood.treeVertexCount);
  // The jungle pass uses the builders the forest pass added.
  Engine::Component* jungleBuilder = jungle.treeCreator.Get();
  EXPECT_TRUE(jungleBuilder->GetObject().ActiveSelf());
  g.GenerateJungles(chunk);
  EXPECT_EQ(jungle.treeCreator.Get(), jungleBuilder);
  EXPECT_EQ(dynamic_cast<TreeCreator*>(wood.treeCreator.Get()), forestBuilder);
  EXPECT_FALSE(jungle.treeCreator.Get()->GetObject().ActiveSelf());
  Engine::Object* sub = &forestBuilder->GetObject();
  const std::size_t children = wood.GetObject().ChildCount();
  g.DestroyTreesSubObject(chunk);
  for (HexCell* c : chunk.cells) EXPECT_FALSE(c->treeCreator);
  world->engine.RunFrames(1);
  EXPECT_EQ(wood.GetObject().ChildCount(), children - 1);
  for (std::size_t i = 0; i < wood.GetObject().ChildCount(); ++i) EXPECT_NE(wood.GetObject().Child(i), sub);
  // The combined meshes keep their copy.
  EXPECT_EQ(static_cast<int>(Forest(0)->VertexCount()), wood.treeVertexCount);

  // A wood grown in play builds on a sub-object of its own that goes with the merge.
  HexCell& grown = *chunk.cells[30];
  grown.SetBiome(HexBiomeEnum::Forest);
  AddForest(grown);
  EXPECT_GT(grown.treeVertexCount, 0);
  ASSERT_TRUE(grown.treeCreator);
  EXPECT_FALSE(grown.treeCreator.Get()->GetObject().ActiveSelf()) << "the merged trees drew twice";
  world->engine.RunFrames(1);
  EXPECT_FALSE(grown.treeCreator);
  EXPECT_EQ(static_cast<int>(Forest(0)->VertexCount()), grown.treeVertexIndex + grown.treeVertexCount);
}

TEST_F(Dressed, CuttingAWoodRemovesExactlyItsRunAndGrowingOneAppendsIt) {
  Make();
  HexWorldGenerator& g = world->Generator();
  HexGridChunk& chunk = Chunk(0);
  for (int i : {3, 10, 40}) chunk.cells[static_cast<std::size_t>(i)]->SetBiome(HexBiomeEnum::Forest);
  g.GenerateForests(chunk);
  HexCell& a = *chunk.cells[3];
  HexCell& b = *chunk.cells[10];
  HexCell& c = *chunk.cells[40];
  Engine::Mesh* mesh = Forest(0);
  const std::vector<Vec3> before = mesh->Vertices();
  std::vector<Vec3> want(before.begin(), before.begin() + b.treeVertexIndex);
  want.insert(want.end(), before.begin() + b.treeVertexIndex + b.treeVertexCount, before.end());
  const int cStart = c.treeVertexIndex, bCount = b.treeVertexCount;

  DestroyForest(b);
  mesh = Forest(0);
  EXPECT_EQ(mesh->Vertices(), want);
  EXPECT_EQ(c.treeVertexIndex, cStart - bCount);
  EXPECT_EQ(b.treeVertexCount, 0) << "the cut cell keeps no run";
  EXPECT_EQ(a.treeVertexIndex, 0);
  ASSERT_EQ(mesh->Indices().size() * 2, mesh->VertexCount() * 3);
  // Every quad still names its own four vertices, in the runs' new places.
  for (std::size_t q = 0; q < mesh->Indices().size(); q += 6) {
    const std::uint32_t base = mesh->Indices()[q] / 4 * 4;
    for (std::size_t k = 0; k < 6; ++k) ASSERT_EQ(mesh->Indices()[q + k] / 4 * 4, base);
  }

  // The cell's old run is ignored: a wood grown again goes at the end, without gaps.
  b.SetBiome(HexBiomeEnum::Grassland);
  b.SetBiome(HexBiomeEnum::Forest);
  AddForest(b);
  mesh = Forest(0);
  EXPECT_EQ(b.treeVertexIndex, c.treeVertexIndex + c.treeVertexCount);
  EXPECT_EQ(static_cast<int>(mesh->VertexCount()), b.treeVertexIndex + b.treeVertexCount);
}

TEST_F(Dressed, AWoodGrownWhereGenerationPlantedNoneShows) {
  Make();
  HexCell& cell = Cell(12, 12);
  HexGridChunk& chunk = *cell.chunk;
  EXPECT_FALSE(chunk.allForestsObj);  // the ocean world has no woods
  cell.SetBiome(HexBiomeEnum::Forest);
  cell.treeVertexIndex = 99;  // left over from a wood removed earlier
  AddForest(cell);
  ASSERT_TRUE(chunk.allForestsObj);
  EXPECT_TRUE(chunk.allForestsObj.Get()->ActiveInHierarchy());
  EXPECT_EQ(cell.treeVertexIndex, 0);
  EXPECT_GT(cell.treeVertexCount, 0);
  EXPECT_EQ(static_cast<int>(Forest(3)->VertexCount()), cell.treeVertexCount);
}

TEST(TreeCreator, PlacementFollowsTheMaskTheGridAndTheBillboardCount) {
  Engine::XorShiftRandom random(3);
  Engine::Texture picture(128, 128);
  TreeCreator t;
  t.forests = {&picture};
  t.rects = {{0, 0, 1, 1}};
  Engine::Mesh mesh;

  // A mask that refuses every point: no tree, no mesh.
  Engine::Texture closed(4, 4);
  TreeMapPixels pixels;
  t.TreeMap = &closed;
  t.treeMapColor = &pixels;
  EXPECT_EQ(t.CreateMixedForest(random, mesh), 0);
  EXPECT_EQ(mesh.VertexCount(), 0u);

  // Grid mode over the whole area: eight trees of one quad each on two columns.
  t.TreeMap = nullptr;
  t.treeMapColor = nullptr;
  t.isRandom = false;
  ASSERT_EQ(t.CreateMixedForest(random, mesh), 8 * 4);
  EXPECT_FLOAT_EQ(mesh.Vertices()[4].x - mesh.Vertices()[0].x, 7.5f);  // half the area across
  EXPECT_FLOAT_EQ(mesh.Vertices()[8].z - mesh.Vertices()[0].z, 7.5f);
  // One billboard: the top leans 2 units north of the foot.
  EXPECT_FLOAT_EQ(mesh.Vertices()[2].z - mesh.Vertices()[0].z, 2.0f);
  EXPECT_FLOAT_EQ(mesh.Vertices()[2].y, 5.0f);  // 128 pixels are one height unit of 5

  // Two billboards: four quads per tree; shadows add one flat quad per tree.
  t.nbBillBoards = 2;
  EXPECT_EQ(t.CreateMixedForest(random, mesh), 8 * 4 * 4);
  t.rects.push_back({0, 0, 0.5f, 0.5f});
  t.createShadow = true;
  EXPECT_EQ(t.CreateMixedForest(random, mesh), 8 * 5 * 4);
  EXPECT_EQ(mesh.Vertices().back().y, 0.0f);
}

// ---- resources ----

TEST_F(Dressed, ResourceModelsAreHiddenUntilTheirTypeIsShownAndFishFloat) {
  Make();
  world->engine.RegisterTemplate("Models/Resources/Fish", [](Engine::Object&) {});
  world->engine.RegisterTemplate("Models/Resources/Wheat", [](Engine::Object&) {});
  world->engine.RegisterTemplate("HexResourceShadow", [](Engine::Object&) {});
  Game::ResourceType fish, wheat;
  fish.type = Game::ResourceTypeEnum::Fish;
  fish.modelFile = "Models/Resources/Fish";
  wheat.type = Game::ResourceTypeEnum::Wheat;
  wheat.modelFile = "Models/Resources/Wheat";
  HexWorldGenerator& g = world->Generator();
  HexCell& sea = Cell(2, 2);
  HexCell& land = Cell(5, 5);
  land.SetBiome(HexBiomeEnum::Grassland);
  land.SetWaterLevel(0);
  land.SetElevation(1);
  ASSERT_TRUE(sea.IsUnderwater());
  ASSERT_FALSE(land.IsUnderwater());
  Game::Settings::useShadow = true;
  g.PlaceResource(&sea, &fish);
  g.PlaceResource(&land, &wheat);
  ASSERT_TRUE(sea.resourceObj);
  EXPECT_NEAR(sea.resourceObj.Get()->GetTransform().Position().y, sea.GetTransform().Position().y + 0.5f, 1e-4f);
  EXPECT_FALSE(sea.shadowObj);  // nothing under water casts a shadow
  ASSERT_TRUE(land.shadowObj);
  EXPECT_FALSE(land.resourceObj.Get()->ActiveSelf());
  EXPECT_FALSE(land.shadowObj.Get()->ActiveSelf());
  g.ShowResourceType(wheat);
  EXPECT_TRUE(land.resourceObj.Get()->ActiveSelf());
  EXPECT_TRUE(land.shadowObj.Get()->ActiveSelf());
  EXPECT_FALSE(sea.resourceObj.Get()->ActiveSelf());

  Game::Settings::useShadow = false;
  HexCell& other = Cell(6, 5);
  other.SetBiome(HexBiomeEnum::Grassland);
  other.SetElevation(1);
  g.PlaceResource(&other, &wheat);
  EXPECT_FALSE(other.shadowObj);
}

// Each resource cell gets a flat icon, hidden; it shows while the switch is on on cells
// the user has seen holding a resource his technologies reveal, and follows what he sees
// and learns, and whose turn it is at a shared screen.
TEST_F(Dressed, ResourceIconsShowWhereTheUserSeesAResourceHeKnows) {
  Make();
  const bool was = Game::Settings::showResOnMap;
  Game::Settings::showResOnMap = true;
  world->engine.RegisterTemplate("Models/Resources/Fish", [](Engine::Object&) {});
  world->engine.RegisterTemplate("Models/Resources/Wheat", [](Engine::Object&) {});
  world->engine.RegisterTemplate("HexResourceShadow", [](Engine::Object&) {});
  Game::ResourceType fish, wheat;
  fish.type = Game::ResourceTypeEnum::Fish;
  fish.modelFile = "Models/Resources/Fish";
  wheat.type = Game::ResourceTypeEnum::Wheat;
  wheat.modelFile = "Models/Resources/Wheat";
  HexWorldGenerator& g = world->Generator();
  Game::Party& party = *Game::Global::party;
  auto user = std::make_shared<Game::Player>();
  user->visibility.assign(world->Grid().cells.size(), false);
  user->availableResources.push_back(&wheat);
  party.userPlayer = user;
  HexCell& seenWheat = Cell(1, 1);
  HexCell& unseenWheat = Cell(5, 5);
  HexCell& seenFish = Cell(9, 9);
  HexCell& bare = Cell(12, 12);
  for (HexCell* c : {&seenWheat, &unseenWheat, &seenFish, &bare})
    user->visibility[static_cast<std::size_t>(c->index)] = c != &unseenWheat;
  g.PlaceResource(&seenWheat, &wheat);
  g.PlaceResource(&unseenWheat, &wheat);
  g.PlaceResource(&seenFish, &fish);
  EXPECT_FALSE(bare.resourceOnMap) << "a cell without a resource has no icon";
  // The sea's cells lie under the water: the fish's icon floats on it.
  ASSERT_TRUE(seenFish.IsUnderwater());
  const Engine::Transform& fishIcon = seenFish.resourceOnMap.Get()->GetTransform();
  EXPECT_GT(fishIcon.Position().y - seenFish.GetTransform().Position().y, seenFish.WaterSurfaceY() - seenFish.Position().y);

  auto shown = [&] {
    std::string out;
    for (HexCell* c : {&seenWheat, &unseenWheat, &seenFish}) {
      Engine::Component* icon = c->resourceOnMap.Get();
      out += !icon ? '?' : icon->GetObject().ActiveSelf() ? '1' : '0';
    }
    return out;
  };
  EXPECT_EQ(shown(), "000") << "placed hidden";
  ShowResourceIcons(world->Grid().cells, true);
  EXPECT_EQ(shown(), "100") << "a known resource on a seen cell only";

  user->visibility[static_cast<std::size_t>(unseenWheat.index)] = true;
  g.SetMapVisibility(std::vector<HexCell*>{&unseenWheat}, true);
  EXPECT_EQ(shown(), "110") << "a cell that comes into sight shows its icon";
  user->availableResources.push_back(&fish);
  g.ShowResourceType(fish);
  EXPECT_EQ(shown(), "111") << "a resource learnt shows on the cells seen";

  ShowResourceIcons(world->Grid().cells, false);
  EXPECT_EQ(shown(), "000") << "the switch off hides them all";
  Game::Settings::showResOnMap = false;
  g.SetMapVisibility(&seenWheat, 1, true);
  g.ShowResourceType(wheat);
  EXPECT_EQ(shown(), "000") << "nothing shows while the switch is off";

  // The next player at a shared screen knows wheat only and has seen one cell.
  Game::Settings::showResOnMap = true;
  auto next = std::make_shared<Game::Player>();
  next->visibility.assign(world->Grid().cells.size(), false);
  next->visibility[static_cast<std::size_t>(unseenWheat.index)] = true;
  next->visibility[static_cast<std::size_t>(seenFish.index)] = true;
  next->availableResources.push_back(&wheat);
  party.userPlayer = next;
  g.RefreshFogOfWar();
  EXPECT_EQ(shown(), "010") << "the icons follow the user whose turn it is";
  party.worldParam.useFogOfWar = false;
  ShowResourceIcons(world->Grid().cells, true);
  EXPECT_EQ(shown(), "110") << "without the fog every cell counts as seen";
  Game::Settings::showResOnMap = was;
}

}  // namespace
}  // namespace Kelvarin::Hex
