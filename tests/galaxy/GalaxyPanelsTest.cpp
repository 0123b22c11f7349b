/*
 * Drives the loading panel, the selection panel and the turning and moving of scene objects in an
 * engine with a silent log. The panels are read back straight after each call, with no frame
 * between. Turns and moves run as routines, so those tests count frames until the handle stops and
 * multiply by the frame's length, allowing two frames either way.
 */
#include "galaxy/GalaxyPanels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "galaxy/SpaceObjectBehaviour.h"
#include "galaxy/SpaceRecords.h"
#include "galaxy/SpaceWorld.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {
namespace {

using Engine::Vec3;

struct Panels : ::testing::Test {
  // Declared before the engine, which is given its address, and so destroyed after it.
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  Panels() {
    Engine::EngineConfig config;
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
  }
  float Step() const { return static_cast<float>(engine->Time().deltaTime); }
};

TEST_F(Panels, TheLoadingPanelShowsPercentBarAndMessage) {
  UISLoading& panel = engine->CreateObject("loading").AddComponent<UISLoading>();
  panel.Show("Connecting . . .", true);
  EXPECT_TRUE(panel.shown);
  EXPECT_TRUE(panel.backgroundShown);
  EXPECT_EQ(panel.txtPercent, "0%");
  // The text shows the percent as given while the bar stops at full. The loader does count past
  // 100: a file of 250 lines ends at 125. A null message keeps the one shown before.
  panel.UpdateInfo(125, nullptr);
  EXPECT_EQ(panel.txtPercent, "125%");
  EXPECT_EQ(panel.txtMessage, "Connecting . . .");
  EXPECT_EQ(panel.progressFill, 1);
  const std::string loading = "Loading ...";
  panel.UpdateInfo(0, &loading);
  EXPECT_EQ(panel.txtPercent, "0%");
  EXPECT_EQ(panel.progressFill, 0);
  EXPECT_EQ(panel.txtMessage, "Loading ...");
}

TEST_F(Panels, TheSelectedObjectPanelNamesShipsAndSystemsAndKeepsTheNameForOthers) {
  Engine::Object& marker = engine->CreateObject("marker");
  UISpaceObjectSelected& panel = marker.AddComponent<UISpaceObjectSelected>();
  // Switched off first, so that the check below proves Show switches it on.
  marker.SetActive(false);
  auto ship = std::make_shared<SpaceShip>();
  ship->objectType = SpaceObjectTypeEnum::SpaceShip;
  ship->hull = std::make_shared<SpaceShipHull>(SpaceShipHull{"Scout", SpaceShipHullEnum::Scout, 1, {}, {}});
  panel.Show(ship);
  EXPECT_TRUE(marker.ActiveSelf());
  EXPECT_EQ(panel.txtName, "Scout");
  auto planet = std::make_shared<Planet>();
  planet->name = "Io";
  // The planet has a name, but its object type is neither ship nor system, so the ship's name
  // stays.
  panel.Show(planet);
  EXPECT_EQ(panel.txtName, "Scout");
  auto ss = std::make_shared<SolarSystem>();
  ss->objectType = SpaceObjectTypeEnum::SolarSystem;
  ss->name = "Sol";
  panel.Show(ss);
  EXPECT_EQ(panel.txtName, "Sol");
  // Choosing a system opens the scene's solar-system panel.
  SpaceWorld& world = engine->CreateObject("world").AddComponent<SpaceWorld>();
  UISolarSystem& solar = engine->CreateObject("solar").AddComponent<UISolarSystem>();
  solar.GetObject().SetActive(false);
  // Set before Select, which acts on the system shown last and reaches the panel through the
  // world.
  world.uiSolarSystem = &solar;
  panel.Select();
  EXPECT_TRUE(solar.IsShown());
  panel.Hide();
  EXPECT_FALSE(marker.ActiveSelf());
}

TEST_F(Panels, LookAtTurnsAWholeTurnInASecond) {
  SpaceObjectBehaviour& b = engine->CreateObject("ship").AddComponent<SpaceObjectBehaviour>();
  // Straight ahead: at once.
  Engine::RoutineHandle h = b.StartRoutine(b.LookAt({0, 5, 10}));
  // The target is 5 up, yet one frame is enough: height does not count towards the turn.
  engine->Frame();
  EXPECT_FALSE(h.IsRunning());
  // A quarter turn takes a quarter of a second.
  h = b.StartRoutine(b.LookAt({10, 0, 0}));
  int frames = 0;
  // The cap keeps a turn that never ends from hanging the test.
  while (h.IsRunning() && frames < 200) {
    engine->Frame();
    ++frames;
  }
  // 90 of 360 degrees at one whole turn a second is 0.25 seconds.
  EXPECT_NEAR(frames * Step(), 0.25f, 2 * Step());
  const Vec3 forward = b.GetTransform().LocalRotation() * Vec3::Forward();
  EXPECT_NEAR(forward.x, 1, 1e-4);
  EXPECT_NEAR(forward.y, 0, 1e-4);
}

TEST_F(Panels, MoveToTurnsThenFollowsTwoCurvesAndEndsOnTheLastPoint) {
  SpaceObjectBehaviour& b = engine->CreateObject("ship").AddComponent<SpaceObjectBehaviour>();
  b.GetTransform().SetLocalPosition({0, 0, 0});
  Engine::RoutineHandle h = b.StartRoutine(b.MoveTo({{0, 0, 0}, {0, 0, 40}}));
  int frames = 0;
  bool offLine = false;
  while (h.IsRunning() && frames < 200) {
    engine->Frame();
    ++frames;
    const Vec3 p = b.GetTransform().LocalPosition();
    // Remembers a stray from any frame, sideways or beyond either end, which the final position
    // alone would not reveal.
    offLine = offLine || std::abs(p.x) > 1e-3f || p.z < -1e-3f || p.z > 40.001f;
  }
  EXPECT_FALSE(offLine);
  EXPECT_EQ(b.GetTransform().LocalPosition(), (Vec3{0, 0, 40}));
  // Straight ahead needs no turn: two curves of a twentieth of a second each.
  EXPECT_NEAR(frames * Step(), 0.1f, 2 * Step());
  // Fewer than two points: nothing.
  h = b.StartRoutine(b.MoveTo({{5, 0, 5}}));
  // One frame ends the routine, and the object stays at 40 and does not jump to the single point.
  engine->Frame();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(b.GetTransform().LocalPosition(), (Vec3{0, 0, 40}));
}

}  // namespace
}  // namespace Kelvarin::Game::Space
