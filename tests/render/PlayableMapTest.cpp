/*
 * Plays a generated map end to end: fingers and the wheel feed the engine's input, frames carry
 * them to the map camera, and the tests read the outcome from the camera's position and zoom, the
 * marked cell, the info log and the drawn pixels. `PlayableMap` owns the log, engine and world and
 * ends each tap or drag with a pause. Screen points hold only for the camera's present position
 * and zoom, so the tests work them out after moving it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "render/CellHighlight.h"
#include "render/DrawnWorld.h"
#include "render/HexMapCamera.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {
namespace {

using Engine::Vec2;
using Engine::Vec3;

std::filesystem::path Data() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

// A generated world under the player's map camera, driven by fingers and the wheel
// through the engine's input between frames.
struct PlayableMap {
  // The log comes first because the engine keeps a pointer to it: members are destroyed in reverse
  // order, so the world goes before the engine, and both before the messages and the log.
  Engine::Log log{Engine::Log::Silent{}};
  std::vector<std::string> infos;
  std::unique_ptr<Engine::Engine> engine;
  std::unique_ptr<DrawnWorld> world;

  explicit PlayableMap(std::unique_ptr<Engine::Backend> backend = nullptr) {
    // The sink captures `this`, so a PlayableMap has to stay at the address where it was built.
    log.AddSink([this](Engine::LogLevel level, std::string_view m) {
      if (level == Engine::LogLevel::Info) infos.emplace_back(m);
    });
    Engine::EngineConfig config;
    if (backend) config.backend = std::move(backend);
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(Data()));
    world = std::make_unique<DrawnWorld>(*engine, Data() / "rules",
                                         DrawnWorldOptions{.size = HexWorldSizeEnum::Small, .seed = 3, .mapCamera = true});
    engine->Frame();
  }
  // The noise source is static and would otherwise outlive this map, shifting geometry that later
  // tests expect to be exact.
  ~PlayableMap() { HexMetrics::noiseSource.reset(); }

  HexMapCamera& Rig() { return *world->MapCamera(); }
  CellHighlight& Highlight() { return *world->Highlight(); }
  Engine::Input& Input() { return engine->GetInput(); }

  Vec2 ScreenOf(Vec3 p) {
    const Vec3 s = world->Camera().WorldToScreenPoint(p);
    return {s.x, s.y};
  }
  bool OnScreen(Vec2 s) {
    const Engine::Camera& c = world->Camera();
    // On a 320 x 180 frame this keeps points between 20 and 300 across and between 20 and 160 up.
    return s.x > 20 && s.y > 20 && s.x < static_cast<float>(c.PixelWidth()) - 20 &&
           s.y < static_cast<float>(c.PixelHeight()) - 20;
  }
  // Land cells on screen whose neighbours stand no higher, so nothing in front hides
  // their centres from the tilted view.
  std::vector<HexCell*> OpenLandOnScreen() {
    std::vector<HexCell*> out;
    for (HexCell* c : world->Grid().cells) {
      if (c->IsUnderwater() || !OnScreen(ScreenOf(c->Position()))) continue;
      // A missing neighbour fails the test too, which drops the cells on the map's border. A cell
      // at elevation 1 passes with neighbours at 0 and 1, but not with one at 2.
      bool open = std::all_of(c->neighbors.begin(), c->neighbors.end(),
                              [&](const HexCell* n) { return n && n->elevation <= c->elevation; });
      if (open) out.push_back(c);
    }
    return out;
  }
  void Pause() {
    for (int i = 0; i < 30; ++i) engine->Frame();
  }
  void Tap(Vec2 at) {
    Input().FingerDown(1, at);
    engine->Frame();
    Input().FingerUp(1, at);
    engine->Frame();
    Pause();
  }
  void Drag(Vec2 from, Vec2 step, int frames) {
    Input().FingerDown(1, from);
    engine->Frame();
    for (int i = 0; i < frames; ++i) {
      from = from + step;
      Input().FingerMoved(1, from);
      engine->Frame();
    }
    Input().FingerUp(1, from);
    engine->Frame();
    Pause();
  }
  bool Logged(const HexCell& c) {
    // The whole line is compared, so cell 3, 4 is not mistaken for 3, 40. Earlier taps count too
    // until `infos` is cleared.
    const std::string line = "tapped cell " + std::to_string(c.xPos) + ", " + std::to_string(c.zPos);
    return std::find(infos.begin(), infos.end(), line) != infos.end();
  }
};

TEST(PlayableMapTest, TapsHighlightAndLogTheCellUnderTheFinger) {
  PlayableMap m;
  std::vector<HexCell*> land = m.OpenLandOnScreen();
  ASSERT_GE(land.size(), 2u);
  HexCell& first = *land.front();
  HexCell& second = *land.back();

  m.Tap(m.ScreenOf(first.Position()));
  EXPECT_EQ(m.Highlight().Cell(), &first);
  EXPECT_TRUE(m.Logged(first));
  // The ring is drawn every frame while the cell stays marked, not only once.
  m.engine->GetGraphics().SetRecording(true);
  // No input arrives before this frame, so a ring found in it was not drawn by the tap itself.
  m.engine->Frame();
  const auto& items = m.engine->GetGraphics().RecordedFrame().at(0).items;
  EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                          [&](const Engine::RenderItem& i) { return i.mesh == m.Highlight().RingMesh().get(); }));

  m.Tap(m.ScreenOf(second.Position()));
  EXPECT_EQ(m.Highlight().Cell(), &second);
  EXPECT_TRUE(m.Logged(second));

  // A tap beside the map finds no cell: the mark stays where it was.
  m.infos.clear();
  m.Rig().AdjustZoom(-1);
  m.Rig().MoveToPosition({0, 0, 0});
  m.Tap({1, 1});
  EXPECT_EQ(m.Highlight().Cell(), &second);
  EXPECT_TRUE(m.infos.empty());
}

TEST(PlayableMapTest, DragPansAndWheelZoomsWithoutMarkingACell) {
  PlayableMap m;
  const Vec3 before = m.Rig().GetTransform().Position();
  const Engine::Camera& view = m.world->Camera();
  const Vec2 middle{static_cast<float>(view.PixelWidth()) / 2, static_cast<float>(view.PixelHeight()) / 2};
  m.Drag(middle, {15, 10}, 6);
  const Vec3 after = m.Rig().GetTransform().Position();
  // The grabbed ground follows the finger: right and up on screen moves the rig west and south.
  EXPECT_LT(after.x, before.x - 20);
  EXPECT_LT(after.z, before.z - 10);
  EXPECT_EQ(m.Highlight().Cell(), nullptr);
  EXPECT_TRUE(m.infos.empty());

  const float zoom = m.Rig().zoom;
  m.Input().MouseWheel({0, 1});
  m.engine->Frame();
  EXPECT_GT(m.Rig().zoom, zoom);
}

TEST(PlayableMapTest, TheMarkedCellIsDrawnInTheHighlightColour) {
  std::string why;
  if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  Engine::Log quiet{Engine::Log::Silent{}};
  auto backend = Engine::OffscreenBackend::Create(quiet, 320, 180, &why);
  ASSERT_TRUE(backend) << why;
  // Taken before the move below: the engine then owns the backend, so this pointer is good only
  // while `m` lives.
  Engine::OffscreenBackend* offscreen = backend.get();
  PlayableMap m(std::move(backend));
  // Close in, so the ring is several pixels wide on the small frame.
  m.Rig().AdjustZoom(1);
  std::vector<HexCell*> land = m.OpenLandOnScreen();
  ASSERT_FALSE(land.empty());
  m.Tap(m.ScreenOf(land.front()->Position()));
  ASSERT_EQ(m.Highlight().Cell(), land.front());
  m.engine->Frame();
  const std::vector<std::uint8_t> frame = offscreen->ReadFrame();

  // Half-way across the ring at each of its corners.
  const std::vector<Vec3>& v = m.Highlight().RingMesh()->Vertices();
  int lit = 0;
  // The ring's vertices come in pairs, one on each side of the band, so every second index starts
  // a corner and the pair's average lies mid-band.
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    const Vec2 s = m.ScreenOf((v[i] + v[i + 1]) * 0.5f);
    const auto x = static_cast<std::size_t>(s.x), y = static_cast<std::size_t>(s.y);
    // Four bytes a pixel, rows of 320: x 100, y 50 starts at byte (50 * 320 + 100) * 4 = 64400.
    const std::uint8_t* p = &frame[(y * 320 + x) * 4];
    if (p[0] > 200 && p[1] > 170 && p[2] < 90) ++lit;
  }
  // Five hits are enough, so a single corner in another colour does not fail the test by itself.
  EXPECT_GE(lit, 5);
}

}  // namespace
}  // namespace Kelvarin::Hex
