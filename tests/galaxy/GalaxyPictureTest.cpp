#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/backend/OffscreenBackend.h"
#include "galaxy/GalaxyFiles.h"
#include "galaxy/GalaxyScene.h"
#include "galaxy/SpaceCamera.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceGridChunk.h"
#include "galaxy/SpaceRecords.h"
#include "galaxy/VDSClient.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {
namespace {

using Engine::Vec2;
using Engine::Vec3;

struct Rgb {
  int r, g, b;
};

// The galaxy drawn off-screen on the software renderer with the shipped shaders; the
// pictures go to $VDN_PICTURES_DIR when it is set (to be looked at), else nowhere.
struct GalaxyPicture : ::testing::Test {
  static constexpr int kW = 640, kH = 360;
  Engine::Log log{Engine::Log::Silent{}};
  std::vector<std::string> errors;
  Net::VDSClient client;
  std::unique_ptr<Engine::Engine> engine;
  Engine::OffscreenBackend* backend = nullptr;
  std::unique_ptr<GalaxyScene> scene;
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
    config.randomSeed = 4;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
    GalaxySceneOptions options;
    options.client = &client;
    options.servicePort = 1;  // nothing listens there
    scene = std::make_unique<GalaxyScene>(*engine, options);
  }
  void TearDown() override {
    if (!errors.empty()) ADD_FAILURE() << errors.front();
    SpaceData::instance.reset();
  }
  void Draw(const char* name) {
    engine->Frame();
    frame = backend->ReadFrame();
    if (const char* dir = std::getenv("VDN_PICTURES_DIR")) {
      EXPECT_TRUE(backend->SaveScreenshot((std::filesystem::path(dir) / name).string()));
    }
  }
  Rgb Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return {-1, -1, -1};
    const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  static bool Warm(Rgb c) { return c.r > 200 && c.r > c.b + 60; }
  static bool Background(Rgb c) { return c.r + c.g + c.b < 80; }
  // The star's warm colour at the point, or a pixel beside it (rounding).
  bool WarmAt(Vec3 world) const {
    const Vec3 s = scene->View().WorldToScreenPoint(world);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Warm(Pixel(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy))) return true;
    return false;
  }
  // The pixel nearest `world` and its eight neighbours, the one `better` prefers.
  template <class Better>
  Rgb Around(Vec3 world, Better better) const {
    const Vec3 s = scene->View().WorldToScreenPoint(world);
    Rgb best = Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const Rgb c = Pixel(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy);
        if (better(c, best)) best = c;
      }
    return best;
  }
  static int Median(std::vector<int> v) {
    if (v.empty()) return -1;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  bool InView(Vec3 world) const {
    const Vec3 s = scene->View().WorldToScreenPoint(world);
    // Clear of the panels at the top and the bottom.
    return s.z > 0 && s.x >= 2 && s.y >= 90 && s.x < kW - 2 && s.y < kH - 90;
  }
  // Shown stars in view drawn in the star's warm colour; returns how many were checked.
  int CheckStars() {
    int checked = 0;
    for (const Place* p : scene->Grid().PlacesInOrder()) {
      if (!p->spaceObject || !p->spaceObject->sceneObject || !InView(p->worldPosition)) continue;
      ++checked;
      EXPECT_TRUE(WarmAt(p->worldPosition)) << "star " << p->id;
    }
    return checked;
  }
};

TEST_F(GalaxyPicture, TheGalaxyAtTwoZoomsPannedAndZoomedByInput) {
  SpaceGrid& grid = scene->Grid();
  SpaceCamera& rig = scene->Rig();
  engine->Frame();  // the scene's first frame installs its definitions
  MakeGalaxy(grid, {.count = 6000, .width = 700, .height = 800, .links = 3, .seed = 21});
  grid.Test(grid.PlacesInOrder().front());
  rig.SetCapping(0, 0, 100000, 100000);
  rig.MoveToPosition(grid.PlacesInOrder().front()->worldPosition);
  // Close up, moved by a finger: chunks come with the drag.
  Engine::Input& input = engine->GetInput();
  const Vec2 mid{kW / 2.0f, kH / 2.0f};
  input.FingerDown(1, mid);
  engine->Frame();
  input.FingerMoved(1, mid + Vec2(-20, -10));
  engine->Frame();
  input.FingerMoved(1, mid + Vec2(-40, -20));
  engine->Frame();
  input.FingerUp(1, mid + Vec2(-40, -20));
  for (int i = 0; i < 150; ++i) engine->Frame();
  Draw("galaxy-near.png");
  EXPECT_GT(CheckStars(), 5);
  // The background stays the scene's night colour where nothing stands.
  const Rgb corner{frame[0], frame[1], frame[2]};
  EXPECT_LT(corner.r + corner.g + corner.b, 80);

  // A star chosen by a tap: the marker rings it and its panel names it.
  Place& first = *grid.PlacesInOrder().front();
  rig.MoveToPosition(first.worldPosition);
  rig.RefreshChunks();
  for (int i = 0; i < 150; ++i) engine->Frame();
  const Vec3 at = scene->View().WorldToScreenPoint(first.worldPosition);
  input.FingerDown(1, {at.x, at.y});
  engine->Frame();
  input.FingerUp(1, {at.x, at.y});
  engine->Frame();
  EXPECT_EQ(rig.spaceObjectSelected, first.spaceObject);
  Draw("galaxy-selected.png");
  // The panel's dark plate at the top left, where the stars would otherwise show.
  const Rgb plate = Pixel(20, kH - 20);
  EXPECT_TRUE(plate.b > plate.r && plate.b < 80) << plate.r << " " << plate.g << " " << plate.b;

  // Out by the wheel: ten notches sweep the whole zoom.
  input.MouseWheel({0, -10});
  for (int i = 0; i < 200; ++i) engine->Frame();
  EXPECT_EQ(rig.zoom, 0);
  Draw("galaxy-far.png");
  // Far out the stars are points; the routes draw the galaxy, and west of its first
  // column there is nothing.
  const Vec3 west = scene->View().WorldToScreenPoint({-300, 0, rig.GetTransform().Position().z});
  int drawn = 0, strays = 0;
  // Between the panels: the selected one at the top, the loading one at the bottom.
  for (int y = 90; y < kH - 90; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool empty = Background(Pixel(x, y));
      if (x < west.x - 20) strays += empty ? 0 : 1;
      if (x > west.x + 20) drawn += empty ? 0 : 1;
    }
  EXPECT_GT(west.x, 20);
  EXPECT_EQ(strays, 0);
  EXPECT_GT(drawn, kW * (kH - 180) / 50);
}

TEST_F(GalaxyPicture, RoutesAndRingsBlendAndTheFoundPathIsDrawnOverThem) {
  SpaceGrid& grid = scene->Grid();
  SpaceCamera& rig = scene->Rig();
  engine->Frame();
  MakeGalaxy(grid, {.count = 1500, .width = 300, .height = 300, .links = 3, .seed = 21});
  Place& first = *grid.PlacesInOrder().front();
  grid.Test(&first);
  for (Place* p : grid.PlacesInOrder()) p->visibility = PlaceVisibilityEnum::Visible;
  rig.SetCapping(0, 0, 100000, 100000);
  rig.MoveToPosition(first.worldPosition);
  rig.RefreshChunks();
  for (int i = 0; i < 400; ++i) engine->Frame();
  Draw("galaxy-routes-rings.png");
  auto bluer = [](Rgb a, Rgb b) { return a.b > b.b; };

  // Route ribbons are half transparent at their middle: the night shows through, so
  // their blue stays near half the route colour's over the background.
  std::vector<int> middles;
  for (const auto& route : grid.RoutesInOrder()) {
    const Vec3 m = (route->place1->worldPosition + route->place2->worldPosition) * 0.5f;
    if (!InView(m) || route->distance < 40) continue;
    middles.push_back(Around(m, bluer).b);
  }
  ASSERT_GT(middles.size(), 10u);
  const int routeBlue = Median(middles);
  const int blended = static_cast<int>(255 * (grid.routeColor.b * 0.5f + 0.06f * 0.5f));
  EXPECT_NEAR(routeBlue, blended, 30) << "an opaque ribbon would show " << static_cast<int>(255 * grid.routeColor.b);

  // The path found to a place some way off: one bright ribbon along its routes.
  Place* target = nullptr;
  for (Place* p : grid.PlacesInOrder()) {
    const Vec3 d = p->worldPosition - first.worldPosition;
    if (!InView(p->worldPosition) || d.Length() < 150) continue;
    if (grid.FindPath(first, *p, 0, true) && grid.routeSelectedLine.size() >= 4) {
      target = p;
      break;
    }
  }
  ASSERT_NE(target, nullptr);
  Draw("galaxy-path.png");
  auto greener = [](Rgb a, Rgb b) { return a.g - a.r > b.g - b.r; };
  const Engine::Color path = grid.pathColor;
  int checked = 0;
  for (std::size_t i = 1; i < grid.routeSelectedLine.size(); ++i) {
    const Vec3 m = (grid.routeSelectedLine[i - 1] + grid.routeSelectedLine[i]) * 0.5f;
    if (!InView(m)) continue;
    ++checked;
    const Rgb px = Around(m, greener);
    EXPECT_NEAR(px.g, static_cast<int>(255 * path.g), 12) << "leg " << i;
    EXPECT_NEAR(px.r, static_cast<int>(255 * path.r), 12) << "leg " << i;
  }
  EXPECT_GE(checked, 2);
  // Cleared, the ribbon goes and the routes under it show again.
  const std::vector<Vec3> legs = grid.routeSelectedLine;
  grid.ClearPath();
  EXPECT_TRUE(grid.routeSelectedLine.empty());
  engine->Frame();
  frame = backend->ReadFrame();
  for (std::size_t i = 1; i < legs.size(); ++i) {
    const Vec3 m = (legs[i - 1] + legs[i]) * 0.5f;
    if (!InView(m)) continue;
    EXPECT_LT(Around(m, greener).g, 200) << "leg " << i;
  }

  // Close up over the first place: its ten scouts on the rings of 8 and 16. Where no
  // ship stands on the outer ring it blends over the night like the routes.
  rig.stickMaxZoom = -120;
  rig.AdjustZoom(0);
  rig.MoveToPosition(first.worldPosition);
  rig.RefreshChunks();
  for (int i = 0; i < 60; ++i) engine->Frame();
  Draw("galaxy-rings-close.png");
  ASSERT_GE(first.spaceShips.size(), 9u);
  std::vector<int> ring;
  for (int a = 100; a < 340; a += 10) {
    const float r = static_cast<float>(a) * 0.017453292f;
    ring.push_back(Around(first.worldPosition + Vec3{std::sin(r) * 16, 0, std::cos(r) * 16}, bluer).b);
  }
  const Engine::Color c = GalaxyScene::kRingColor;
  EXPECT_NEAR(Median(ring), static_cast<int>(255 * (c.b * c.a + 0.06f * (1 - c.a))), 30);
}

}  // namespace
}  // namespace Kelvarin::Game::Space
