#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/rules/Records.h"
#include "render/DrawnWorld.h"
#include "render/HexMapScene.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex {
namespace {

using Engine::Vec3;

struct Rgb {
  int r, g, b;
};

// The map drawn off-screen on the software renderer, with the shipped shaders and art.
struct MapDrawing : ::testing::Test {
  static constexpr int kW = 320, kH = 180;
  Engine::Log log{Engine::Log::Silent{}};
  std::vector<std::string> errors;
  std::unique_ptr<Engine::Engine> engine;
  Engine::OffscreenBackend* backend = nullptr;
  std::vector<std::uint8_t> frame;

  void SetUp() override {
    std::string why;
    if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
    log.AddSink([this](Engine::LogLevel level, std::string_view m) {
      if (level == Engine::LogLevel::Error) errors.emplace_back(m);
    });
    auto b = Engine::OffscreenBackend::Create(log, kW, kH, &why);
    ASSERT_TRUE(b) << why;
    backend = b.get();
    Engine::EngineConfig config;
    config.backend = std::move(b);
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(Data()));
  }
  void TearDown() override {
    HexMetrics::noiseSource.reset();
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
  static std::filesystem::path Data() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

  void Draw() {
    engine->Frame();
    frame = backend->ReadFrame();
  }
  // The drawn colour where a map point lands on screen.
  Rgb At(const Engine::Camera& camera, Vec3 world) const {
    const Vec3 s = camera.WorldToScreenPoint(world);
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    if (x < 0 || y < 0 || x >= kW || y >= kH || s.z <= 0) return {-1, -1, -1};
    const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  static bool Near(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }
};

bool Surrounded(const HexCell& cell, bool water) {
  for (const HexCell* n : cell.neighbors)
    if (!n || n->IsUnderwater() != water) return false;
  return cell.IsUnderwater() == water;
}

TEST_F(MapDrawing, GeneratedWorldShowsWaterWhereTheMapHasWater) {
  // The terrain alone, without trees, resources or fog.
  DrawnWorld world(*engine, Data() / "rules", {.size = HexWorldSizeEnum::Small, .seed = 3, .dressing = false});
  Draw();
  const Engine::Camera& camera = world.Camera();
  const Rgb sea{26, 77, 140};  // the sea colour of the water material
  int water = 0, land = 0;
  for (const HexCell* cell : world.Grid().cells) {
    const Vec3 c = cell->Position();
    if (Surrounded(*cell, true)) {
      const Rgb p = At(camera, {c.x, 2, c.z});
      if (p.r < 0) continue;
      ++water;
      EXPECT_TRUE(Near(p, sea, 20)) << "water cell " << cell->xPos << "," << cell->zPos << " drawn " << p.r << " "
                                    << p.g << " " << p.b;
    } else if (Surrounded(*cell, false) && cell->biome != HexBiomeEnum::Ice && cell->biome != HexBiomeEnum::Snow) {
      const Rgb p = At(camera, c);
      if (p.r < 0) continue;
      ++land;
      EXPECT_FALSE(Near(p, sea, 40)) << "land cell " << cell->xPos << "," << cell->zPos;
    }
  }
  EXPECT_GT(water, 100);
  EXPECT_GT(land, 20);
}

// Just east of the last column lies the seam strip, built from the last cells' side at
// the first column's heights. Looking straight down on it, every row's strip and the
// last cell's own eastern rim show the sea where both sides are sea: nothing dark, as
// where the sea floor shows past the end of the water plane.
TEST_F(MapDrawing, SeamStripShowsTheSeaWhereBothSidesAreSea) {
  DrawnWorld world(*engine, Data() / "rules", {.size = HexWorldSizeEnum::Small, .seed = 3, .dressing = false});
  HexGrid& grid = world.Grid();
  Engine::Camera& camera = engine->CreateObject("seam camera").AddComponent<Engine::Camera>();
  camera.depth = 10;  // drawn over the overview
  camera.farClip = 400;
  const Rgb sea{26, 77, 140};
  int looked = 0, dark = 0;
  for (int z = 4; z + 4 < grid.cellCountZ; z += 3) {
    const HexCell* last = grid.GetCell(grid.cellCountX - 1, z);
    const HexCell* first = grid.GetCell(0, z);
    if (!Surrounded(*last, true) || !Surrounded(*first, true)) continue;
    const Vec3 c = last->Position();
    camera.GetTransform().SetPosition({c.x + HexMetrics::innerRadius, 80, c.z});
    camera.GetTransform().LookAt({c.x + HexMetrics::innerRadius, 0, c.z}, Vec3::Forward());
    Draw();
    // From the cell's rim across its strip (a fifth of two inner radii wide) and out a bit.
    for (float dx : {HexMetrics::innerRadius - 0.5f, HexMetrics::innerRadius + 0.8f, HexMetrics::innerRadius + 2.5f})
      for (float dz : {-3.0f, 0.0f, 3.0f}) {
        const Rgb p = At(camera, {c.x + dx, 2, c.z + dz});
        if (p.r < 0) continue;
        ++looked;
        if (!Near(p, sea, 20)) {
          ++dark;
          ADD_FAILURE() << "row " << z << " at +" << dx << "," << dz << " drawn " << p.r << " " << p.g << " " << p.b;
        }
      }
  }
  EXPECT_GT(looked, 20);
  EXPECT_EQ(dark, 0);
}

// The map wraps east-west but the camera does not: past the last column and its seam
// strip the first columns are drawn again, and west of the first column the last ones,
// so land crossing the seam goes on past either edge rather than ending in a cut.
TEST_F(MapDrawing, LandCrossingTheSeamGoesOnPastBothEdges) {
  DrawnWorld world(*engine, Data() / "rules", {.size = HexWorldSizeEnum::Small, .seed = 3, .dressing = false});
  HexGrid& grid = world.Grid();
  const int z = grid.cellCountZ / 2;
  // A band of grassland over the seam, three rows high, from the last columns into the first.
  for (int dz = -2; dz <= 2; ++dz)
    for (int x : {grid.cellCountX - 3, grid.cellCountX - 2, grid.cellCountX - 1, 0, 1, 2}) {
      HexCell& c = *grid.GetCell(x, z + dz);
      c.SetWaterLevel(0);
      c.SetElevation(2);
      c.SetTerrainTypeIndex(1);
    }
  Engine::Camera& camera = engine->CreateObject("seam camera").AddComponent<Engine::Camera>();
  camera.depth = 10;
  camera.farClip = 400;
  const float width = static_cast<float>(grid.cellCountX) * 2 * HexMetrics::innerRadius;
  auto look = [&](Vec3 p) {
    camera.GetTransform().SetPosition(p + Vec3{0, 80, 0});
    camera.GetTransform().LookAt(p, Vec3::Forward());
    Draw();
  };
  const Rgb sea{26, 77, 140};
  // The first columns one map width east, just past the last column of the same row;
  // the last ones one map width west, just before the first.
  const struct {
    int x;
    float shift;
  } copies[] = {{0, width}, {1, width}, {grid.cellCountX - 1, -width}, {grid.cellCountX - 2, -width}};
  for (const auto& [x, shift] : copies) {
    const HexCell& cell = *grid.GetCell(x, z);
    const Vec3 home = cell.Position();
    look(home);
    const Rgb original = At(camera, home);
    ASSERT_FALSE(Near(original, sea, 40));
    const Vec3 copy = home + Vec3{shift, 0, 0};
    look(copy);
    const Rgb seen = At(camera, copy);
    EXPECT_TRUE(Near(seen, original, 40)) << "column " << x << " drawn again at " << shift << ": " << seen.r << " "
                                          << seen.g << " " << seen.b << ", at home " << original.r << " "
                                          << original.g << " " << original.b;
  }
  // For a person to look at: the band over the map's west edge, the copy on the left.
  if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR"); dir && *dir) {
    camera.GetTransform().SetPosition(grid.GetCell(0, z)->Position() + Vec3{0, 140, 0});
    camera.GetTransform().LookAt(grid.GetCell(0, z)->Position(), Vec3::Forward());
    Draw();
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(backend->SaveScreenshot(std::filesystem::path(dir) / "MapWestEdge.png"));
  }
}

// A forest cell shows its trees over the ground: hiding the chunk's
// forest object changes a good part of the cell's picture, and nothing over a plain
// cell's.
TEST_F(MapDrawing, ForestCellsShowTheirTreesAndOtherCellsNone) {
  DrawnWorld world(*engine, Data() / "rules", {.size = HexWorldSizeEnum::Small, .seed = 3, .fogOfWar = false});
  const HexGrid& grid = world.Grid();
  const HexCell* wood = nullptr;
  for (const HexCell* c : grid.cells)
    if (c->biome == HexBiomeEnum::Forest && !c->resourceObj && c->treeVertexCount > 0) {
      wood = c;
      break;
    }
  ASSERT_NE(wood, nullptr);
  Engine::Camera& camera = engine->CreateObject("wood camera").AddComponent<Engine::Camera>();
  camera.depth = 10;
  auto changedPixels = [&](const HexCell& cell) {
    const Vec3 c = cell.Position();
    camera.GetTransform().SetPosition(c + Vec3{0, 30, -30});
    camera.GetTransform().LookAt(c);
    Draw();
    const std::vector<std::uint8_t> with = frame;
    Engine::Object* trees = cell.chunk->allForestsObj.Get();
    if (trees) trees->SetActive(false);
    Draw();
    if (trees) trees->SetActive(true);
    int changed = 0;
    for (std::size_t i = 0; i + 3 < frame.size(); i += 4)
      if (std::abs(frame[i] - with[i]) + std::abs(frame[i + 1] - with[i + 1]) + std::abs(frame[i + 2] - with[i + 2]) > 30)
        ++changed;
    return changed;
  };
  EXPECT_GT(changedPixels(*wood), kW * kH / 100) << "trees over cell " << wood->xPos << "," << wood->zPos;
  // Open land with no wood within four cells, so none is in the picture.
  const HexCell* open = nullptr;
  for (const HexCell* c : grid.cells) {
    if (c->IsUnderwater() || c->biome == HexBiomeEnum::Forest || c->biome == HexBiomeEnum::Jungle) continue;
    const bool clear = std::none_of(grid.cells.begin(), grid.cells.end(), [&](const HexCell* o) {
      return (o->biome == HexBiomeEnum::Forest || o->biome == HexBiomeEnum::Jungle) &&
             grid.Distance(o->coordinates, c->coordinates) <= 4;
    });
    if (clear && c->chunk->allForestsObj) {
      open = c;
      break;
    }
  }
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(changedPixels(*open), 0);
}

struct HandMadeMap : MapDrawing {
  std::shared_ptr<HexMapMaterials> materials;
  HexGrid* grid = nullptr;
  Engine::Camera* camera = nullptr;
  Game::UrbanImprovementType roadKind;

  void SetUp() override {
    MapDrawing::SetUp();
    if (IsSkipped()) return;
    roadKind.type = Game::UrbanImprovementTypeEnum::Roads;
    materials = HexMapMaterials::Create(*engine);
    PrepareMapDrawing(*engine, materials);
    grid = &engine->CreateObject("HexGrid").AddComponent<HexGrid>();
    // Undisplaced, so that a cell's centre and the middle of an edge lie where the test
    // projects them (the noise moves vertices by up to a road's half width).
    UseMapNoise(nullptr);
    Engine::RoutineHandle run = grid->StartRoutine(grid->CreateMap(16, 16));
    ASSERT_TRUE(engine->RunUntil([&] { return !run.IsRunning(); }, 1000));
    for (HexCell* c : grid->cells) {
      c->SetElevation(2);
      c->SetTerrainTypeIndex(2);
    }
    camera = &engine->CreateObject("camera").AddComponent<Engine::Camera>();
  }
  // Straight down at a point from a little way up.
  void LookDownAt(Vec3 p) {
    camera->GetTransform().SetPosition(p + Vec3{0, 60, 0});
    camera->GetTransform().LookAt(p, Vec3::Forward());
  }
};

TEST_F(HandMadeMap, RiverCellShowsTheRiverAtItsCentre) {
  for (int x = 9; x >= 5; --x) grid->GetCell(x, 6)->SetOutgoingRiver(HexDirection::W);
  HexCell& through = *grid->GetCell(7, 6);
  ASSERT_TRUE(through.HasIncomingRiver() && through.HasOutgoingRiver());
  HexCell& dry = *grid->GetCell(7, 10);
  LookDownAt(through.Position());
  Draw();
  Vec3 c = through.Position();
  c.y = through.RiverSurfaceY();
  const Rgb river = At(*camera, c);
  EXPECT_GT(river.b, 150);
  EXPECT_GT(river.b, river.r + 80);
  LookDownAt(dry.Position());
  Draw();
  const Rgb ground = At(*camera, dry.Position());
  EXPECT_LT(ground.b, ground.g) << "grass is not blue";
}

TEST_F(HandMadeMap, RoadBetweenTwoCellsIsDrawn) {
  HexCell& a = *grid->GetCell(6, 6);
  HexCell& b = *grid->GetCell(7, 6);
  a.SetUrbanType(&roadKind);
  b.SetUrbanType(&roadKind);
  ASSERT_TRUE(a.HasRoadThroughEdge(HexDirection::E));
  const Vec3 middle = (a.Position() + b.Position()) * 0.5f;
  LookDownAt(middle);
  Draw();
  const Rgb road{140, 102, 61};
  const Rgb onRoad = At(*camera, middle);
  EXPECT_TRUE(Near(onRoad, road, 40)) << onRoad.r << " " << onRoad.g << " " << onRoad.b;
  // Beside the road, north of the join, the grass shows.
  const Rgb beside = At(*camera, middle + Vec3{0, 0, 6});
  EXPECT_FALSE(Near(beside, road, 30)) << beside.r << " " << beside.g << " " << beside.b;
}

}  // namespace
}  // namespace Kelvarin::Hex
