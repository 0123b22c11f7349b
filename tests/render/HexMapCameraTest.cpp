#include <gtest/gtest.h>

#include "tests/render/MapCameraWorld.h"

namespace Kelvarin::Hex::Testing {
namespace {

TEST(HexMapCamera, RigLooksStraightDownOverTheMap) {
  MapCameraWorld w;
  EXPECT_LT(w.view->GetTransform().Forward().y, -0.99f);
  EXPECT_GT(w.view->GetTransform().Right().x, 0.99f);
}

TEST(HexMapCamera, ZoomStaysWithinItsRangeAndPlacesStickAndSwivel) {
  MapCameraWorld w;
  HexMapCamera& c = *w.camera;
  c.stickMinZoom = -200;
  c.stickMaxZoom = -40;
  c.swivelMinZoom = 80;
  c.swivelMaxZoom = 40;
  struct {
    float delta, zoom, stick, swivel;
  } steps[] = {{-0.25f, 0.75f, -80, 50}, {-5, 0, -200, 80}, {0.5f, 0.5f, -120, 60},
               {7, 1, -40, 40}, {0, 1, -40, 40}};
  for (auto s : steps) {
    c.AdjustZoom(s.delta);
    EXPECT_FLOAT_EQ(c.zoom, s.zoom);
    EXPECT_FLOAT_EQ(c.stick->GetTransform().LocalPosition().z, s.stick);
    EXPECT_NEAR(c.swivel->GetTransform().LocalEulerAngles().x, s.swivel, 1e-3f);
  }
}

TEST(HexMapCamera, ClampKeepsTheRigOverTheMapWithoutWrapping) {
  MapCameraWorld w(16, 8);
  float maxX = 15.5f * HexMapCamera::kColumnStep, maxZ = 7 * HexMapCamera::kRowStep;
  struct {
    Vec3 in, out;
  } cases[] = {
      {{-30, 5, -1}, {0, 5, 0}},
      {{1000, 7, 1000}, {maxX, 7, maxZ}},
      {{100, 0, 50}, {100, 0, 50}},
      {{maxX + 0.01f, 0, maxZ}, {maxX, 0, maxZ}},
  };
  for (auto c : cases) EXPECT_EQ(w.camera->ClampPosition(c.in), c.out);
}

TEST(HexMapCamera, SmoothingFollowsTheCriticallyDampedStep) {
  struct {
    Vec3 current, target, velocity;
    float time, dt;
    Vec3 next, nextVelocity;
  } cases[] = {
      // omega 2, x 0.2, e = 1 / 1.22108.
      {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, 1, 0.1f, {0.172662f, 0, 0}, {3.275784f, 0, 0}},
      // omega 4, x 0.4, e = 1 / 1.49184; the carried velocity counts.
      {{0, 0, 0}, {0, 0, -4}, {0, 0, -1}, 0.5f, 0.1f, {0, 0, -0.313278f}, {0, 0, -4.692192f}},
      // Would pass the target: stops on it.
      {{0, 0, 0}, {1, 0, 0}, {100, 0, 0}, 1, 0.1f, {1, 0, 0}, {0, 0, 0}},
      // A zero smoothing time is taken as 0.0001 s: there in one step, with a little
      // velocity left over.
      {{0, 0, 0}, {5, 0, 0}, {0, 0, 0}, 0, 0.1f, {5, 0, 0}, {0.1062744f, 0, 0}},
  };
  for (auto c : cases) {
    Vec3 v = c.velocity;
    Vec3 next = HexMapCamera::SmoothDamp(c.current, c.target, v, c.time, c.dt);
    EXPECT_NEAR(next.x, c.next.x, 1e-4f);
    EXPECT_NEAR(next.z, c.next.z, 1e-4f);
    EXPECT_NEAR(v.x, c.nextVelocity.x, 1e-3f);
    EXPECT_NEAR(v.z, c.nextVelocity.z, 1e-3f);
  }
}

TEST(HexMapCamera, GlideEndsAfterItsDurationOnceSettledEvenTowardAPointOffTheMap) {
  MapCameraWorld w;
  HexMapCamera& c = *w.camera;
  w.Look({50, 0, 50});
  Engine::Object& beyond = w.hex.engine().CreateObject("Beyond");
  beyond.GetTransform().SetPosition({-40, 0, 20});  // x outside the clamp
  c.MoveToObjectSlowly(beyond, 0.3f);
  int frames = 0;
  float minX = 1e9f;
  while (c.isMoving && frames < 600) {
    w.Frame();
    minX = std::min(minX, c.GetTransform().Position().x);
    ++frames;
  }
  EXPECT_FALSE(c.isMoving);
  EXPECT_GE(minX, 0);
  EXPECT_NEAR(c.GetTransform().Position().x, 0, 0.1f);
  EXPECT_NEAR(c.GetTransform().Position().z, 20, 0.1f);

  // Arrived at once (zero distance), yet not ended before its duration.
  Engine::Object& here = w.hex.engine().CreateObject("Here");
  here.GetTransform().SetPosition(c.GetTransform().Position());
  c.MoveToObjectSlowly(here, 1.0f);
  double start = w.hex.engine().Time().time;
  while (c.isMoving && frames < 2000) {
    w.Frame();
    ++frames;
  }
  // The start time is kept in single precision.
  EXPECT_GE(w.hex.engine().Time().time - start, 1.0 - 1e-4);
}

TEST(HexMapCamera, LockedRigPausesItsGlideAndIgnoresKeys) {
  MapCameraWorld w;
  HexMapCamera& c = *w.camera;
  w.Look({50, 0, 50});
  Engine::Object& target = w.hex.engine().CreateObject("Target");
  target.GetTransform().SetPosition({150, 0, 100});
  c.MoveToObjectSlowly(target, 0.3f);
  c.SetLocked(true);
  w.input().KeyChanged(Engine::Key::RightArrow, true);
  for (int i = 0; i < 60; ++i) w.Frame();
  EXPECT_EQ(c.GetTransform().Position(), Vec3(50, 0, 50));
  c.SetLocked(false);
  for (int i = 0; i < 120 && c.isMoving; ++i) w.Frame();
  EXPECT_FALSE(c.isMoving);
  // Then the held key pans east at the zoom's speed.
  float x = c.GetTransform().Position().x;
  w.Frame();
  float dt = static_cast<float>(w.hex.engine().Time().deltaTime);
  EXPECT_NEAR(c.GetTransform().Position().x - x, c.moveSpeedMaxZoom * dt, 1e-3f);
}

TEST(HexMapCamera, CentringAtHeightZeroStandsOnTheTarget) {
  MapCameraWorld w;
  EXPECT_EQ(w.camera->CentringDestination({30, 0, 40}), Vec3(30, 0, 40));
  // The rig keeps its own height over a raised cell.
  w.camera->MoveToHexCell(w.Cell(3, 4));
  Vec3 cell = w.Cell(3, 4).Position();
  EXPECT_EQ(w.camera->GetTransform().Position(), Vec3(cell.x, 0, cell.z));
  // A rig once placed at a raised point still centres on its target, not on the map's edge.
  w.camera->MoveToPosition({20, 6, 20});
  const Vec3 raised = w.camera->GetTransform().Position();
  w.camera->MoveToHexCell(w.Cell(3, 4));
  EXPECT_NEAR(w.camera->GetTransform().Position().x, cell.x, 1e-3f);
  EXPECT_NEAR(w.camera->GetTransform().Position().z, cell.z, 1e-3f);
  EXPECT_EQ(w.camera->GetTransform().Position().y, raised.y);
}

TEST(HexMapCamera, VisibleFrameFollowsTheViewAndFallsBackAtTheMapEdges) {
  MapCameraWorld w;
  HexMapCamera& c = *w.camera;
  // Before any refresh only the first cell counts as visible.
  EXPECT_TRUE(c.IsCellVisibleOnScreen(w.Cell(0, 0)));
  EXPECT_FALSE(c.IsCellVisibleOnScreen(w.Cell(1, 0)));

  c.AdjustZoom(1);  // close in: the view shows part of the map
  w.Look(w.Centre());
  EXPECT_GT(c.xMinCell, 0);
  EXPECT_GT(c.zMinCell, 0);
  EXPECT_LT(c.xMaxCell, 15);
  EXPECT_LT(c.zMaxCell, 15);
  EXPECT_TRUE(c.IsCellVisibleOnScreen(w.Cell(8, 7)));
  EXPECT_FALSE(c.IsCellVisibleOnScreen(w.Cell(0, 0)));

  // Over the south-west corner the lower probes miss the map: the frame starts at 0, 0.
  w.Look({0, 0, 0});
  EXPECT_EQ(c.xMinCell, 0);
  EXPECT_EQ(c.zMinCell, 0);
  EXPECT_GT(c.xMaxCell, 0);
  EXPECT_LT(c.xMaxCell, 15);

  // Far out, every probe misses: the whole map.
  c.AdjustZoom(-1);
  w.Look(w.Centre());
  EXPECT_EQ(c.xMinCell, 0);
  EXPECT_EQ(c.zMinCell, 0);
  EXPECT_EQ(c.xMaxCell, 15);
  EXPECT_EQ(c.zMaxCell, 15);
}

}  // namespace
}  // namespace Kelvarin::Hex::Testing
