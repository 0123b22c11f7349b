#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "render/DrawnWorld.h"
#include "render/HexMapMaterials.h"
#include "render/HexMapCamera.h"
#include "render/TerrainChunk.h"
#include "render/TerrainChunkForms.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {
namespace {

using Engine::Vec3;

// The terrain of a generated world drawn off-screen twice: every edge with all its
// points, then with the points hidden in one plane left out. The player must not be
// able to tell: the frames agree but for a few pixels along moved triangle edges.
struct TerrainPicture : ::testing::Test {
  static constexpr int kW = 640, kH = 360;
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  Engine::OffscreenBackend* backend = nullptr;
  std::unique_ptr<DrawnWorld> world;

  void SetUp() override {
    std::string why;
    if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  }
  void TearDown() override {
    TerrainChunk::smoothFlatEdges = true;
    world.reset();
    engine.reset();
    HexMetrics::noiseSource.reset();
  }
  static std::filesystem::path Data() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

  // Zoomed out, the chunks take their coarse form only when `coarseWhenFar`.
  void Make(float zoom, bool coarseWhenFar = false) {
    std::string why;
    auto b = Engine::OffscreenBackend::Create(log, kW, kH, &why);
    ASSERT_TRUE(b) << why;
    backend = b.get();
    Engine::EngineConfig config;
    config.backend = std::move(b);
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(Data()));
    world = std::make_unique<DrawnWorld>(*engine, Data() / "rules",
                                         DrawnWorldOptions{.size = HexWorldSizeEnum::Small,
                                                           .seed = 3,
                                                           .mapCamera = true,
                                                           .dressing = false,
                                                           .fogOfWar = false,
                                                           .zoom = zoom});
    if (!coarseWhenFar) world->MapCamera()->GetObject().GetComponent<TerrainChunkForms>()->coarseBelow = -1;
    engine->RunFrames(2);
  }
  // Both forms' frames, rebuilt from the same map; each saved for a person to look at.
  std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> BothForms(const std::string& name) {
    std::vector<std::uint8_t> frames[2];
    for (int smooth = 0; smooth < 2; ++smooth) {
      TerrainChunk::smoothFlatEdges = smooth != 0;
      for (HexGridChunk* chunk : world->Grid().chunks) static_cast<TerrainChunk*>(chunk)->Rebuild();
      engine->Frame();
      frames[smooth] = backend->ReadFrame();
      if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR"); dir && *dir) {
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(backend->SaveScreenshot(std::filesystem::path(dir) /
                                            ("Terrain" + name + (smooth ? "Smooth" : "Full") + ".png")));
      }
    }
    return {frames[0], frames[1]};
  }
  void SavePicture(const std::string& name) {
    if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR"); dir && *dir) {
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(backend->SaveScreenshot(std::filesystem::path(dir) / ("Terrain" + name + ".png")));
    }
  }
  std::size_t TerrainTriangles() const {
    std::size_t n = 0;
    for (const HexGridChunk* chunk : world->Grid().chunks)
      n += static_cast<const TerrainChunk*>(chunk)->terrain->GetMesh()->TriangleCount();
    return n;
  }
};

// Pixels whose colour moved by more than a step of the texture's own grain.
std::size_t Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a[i + c]) - int(b[i + c])));
    n += most > 24 ? 1 : 0;
  }
  return n;
}

TEST_F(TerrainPicture, DefaultAndFarZoomLookTheSameWithFewerTriangles) {
  for (const auto& [zoom, name] : {std::pair{0.5f, "Default"}, std::pair{0.0f, "Far"}}) {
    Make(zoom);
    TerrainChunk::smoothFlatEdges = false;
    for (HexGridChunk* chunk : world->Grid().chunks) static_cast<TerrainChunk*>(chunk)->Rebuild();
    const std::size_t full = TerrainTriangles();
    const auto [before, after] = BothForms(name);
    const std::size_t smooth = TerrainTriangles();
    EXPECT_LT(smooth * 10, full * 7) << name;  // at least 30% fewer across the map
    EXPECT_LE(Differing(before, after), static_cast<std::size_t>(kW * kH / 10000)) << name;
  }
}

// Over the east-west seam, where the last column's strips meet the first column drawn
// again one map width east: both forms show the same ground, nothing opens between.
TEST_F(TerrainPicture, SeamLooksTheSame) {
  Make(0.5f);
  HexGrid& grid = world->Grid();
  Engine::Camera& camera = engine->CreateObject("seam camera").AddComponent<Engine::Camera>();
  camera.depth = 10;  // drawn over the map camera's view
  camera.farClip = 600;
  const Vec3 c = grid.GetCell(grid.cellCountX - 1, grid.cellCountZ / 2)->Position();
  camera.GetTransform().SetPosition({c.x + HexMetrics::innerRadius, 220, c.z - 60});
  camera.GetTransform().LookAt({c.x + HexMetrics::innerRadius, 0, c.z}, Vec3::Forward());
  const auto [before, after] = BothForms("Seam");
  EXPECT_LE(Differing(before, after), static_cast<std::size_t>(kW * kH / 10000));
}

// Zoomed fully out, the map is built in the coarse form from its first build. Over the
// map's middle and over the seam, where the copies meet the last column, it shows the
// ground the full form shows, but for the wiggle of a few edges between grounds.
TEST_F(TerrainPicture, FarZoomCoarseFormLooksLikeTheFullForm) {
  for (const bool seam : {false, true}) {
    const std::string name = seam ? "FarSeam" : "FarMiddle";
    Make(0.0f, true);
    HexMapCamera& rig = *world->MapCamera();
    HexGrid& grid = world->Grid();
    if (seam) {
      rig.MoveToPosition(grid.GetCell(grid.cellCountX - 1, grid.cellCountZ / 2)->Position());
      engine->Frame();
    }
    for (const HexGridChunk* chunk : grid.chunks)
      ASSERT_EQ(static_cast<const TerrainChunk*>(chunk)->Form(), ChunkForm::Coarse) << name;
    const std::size_t coarse = TerrainTriangles();
    const std::vector<std::uint8_t> after = backend->ReadFrame();
    SavePicture(name + "Coarse");
    rig.GetObject().GetComponent<TerrainChunkForms>()->SetEnabled(false);
    for (HexGridChunk* chunk : grid.chunks) {
      static_cast<TerrainChunk*>(chunk)->SetForm(ChunkForm::Full);
      static_cast<TerrainChunk*>(chunk)->Rebuild();
    }
    engine->Frame();
    const std::vector<std::uint8_t> before = backend->ReadFrame();
    SavePicture(name + "Full");
    EXPECT_LT(coarse * 10, TerrainTriangles() * 8) << name;  // at least 20% fewer
    EXPECT_LE(Differing(before, after), static_cast<std::size_t>(kW * kH / 2000)) << name;
  }
}

// The opaque sea plane is drawn before the ground, so the depth test refuses the sea
// floor under it instead of the floor being shaded and then covered. Against the other
// order, at the default zoom and zoomed out: the same picture, and the ground's costly
// shading runs for none of the sea the picture shows.
TEST_F(TerrainPicture, SeaDrawnFirstShadesNoSeaFloorAndLooksTheSame) {
  for (const auto& [zoom, name] : {std::pair{0.5f, "Default"}, std::pair{0.0f, "Far"}}) {
    Make(zoom, true);
    backend->SetCountFragments(true);
    engine->Frame();
    const std::vector<std::uint8_t> first = backend->ReadFrame();
    const Engine::DrawStats seaFirst = backend->LastFrameStats();
    SavePicture(std::string("SeaFirst") + name);
    Engine::Material& water = *world->Materials()->water;
    ASSERT_EQ(static_cast<int>(water.Queue()), kSeaQueue);
    water.SetState(Engine::RenderState{});  // with the other solid things, after the ground
    engine->Frame();
    const std::vector<std::uint8_t> last = backend->ReadFrame();
    const Engine::DrawStats seaLast = backend->LastFrameStats();
    SavePicture(std::string("SeaLast") + name);
    auto count = [](const Engine::DrawStats& s, const char* shader) {
      auto it = s.fragments.find(shader);
      return it == s.fragments.end() ? std::uint64_t{0} : it->second;
    };
    const std::uint64_t seaShown = count(seaLast, "Hex/Water");
    ASSERT_GT(seaShown, static_cast<std::uint64_t>(kW * kH / 10)) << name;  // the view holds sea
    // Drawn last, the sea covered ground shaded under every pixel of it.
    EXPECT_GE(count(seaLast, "Hex/Terrain"), count(seaFirst, "Hex/Terrain") + seaShown * 9 / 10) << name;
    EXPECT_EQ(Differing(first, last), 0u) << name;
  }
}

}  // namespace
}  // namespace Kelvarin::Hex
