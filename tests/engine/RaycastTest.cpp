/*
 * Checks ray casts against mesh colliders: which collider is hit, at what distance and point, and
 * with which normal. The fixture puts flat floors into a headless engine and sends rays through
 * its physics. Casts see changes to colliders, placement and meshes at once, without a frame in
 * between, while a destroyed collider goes when the frame runs. The last tests cover rays through
 * shared edges and rays made by a camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Physics.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Testing::LogCapture;
using Testing::QuietConfig;

// A square of two triangles in the xz plane at height y, from -half to +half.
std::shared_ptr<Mesh> Floor(float y, float half = 1) {
  // Four corners are shared by two triangles that meet along the diagonal from corner 0 to corner
  // 2.
  auto m = std::make_shared<Mesh>("floor");
  m->SetVertices({{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}});
  m->SetIndices({0, 1, 2, 0, 2, 3});
  return m;
}

struct Raycasts : ::testing::Test {
  LogCapture capture;
  Engine engine{QuietConfig(capture)};

  // The height goes into the mesh's vertices, not the object's position, so a floor at y = 2 still
  // has its object at the origin unless a position is given.
  MeshCollider& AddFloor(float y, int layer = 0, Vec3 at = {}) {
    Object& o = engine.CreateObject("floor " + std::to_string(y));
    o.SetLayer(layer);
    o.GetTransform().SetPosition(at);
    auto& c = o.AddComponent<MeshCollider>();
    c.SetSharedMesh(Floor(y));
    return c;
  }
  bool Cast(Vec3 origin, Vec3 dir, RaycastHit& hit,
            float length = std::numeric_limits<float>::infinity(), std::uint32_t mask = kAllLayers) {
    return engine.GetPhysics().Raycast({origin, dir}, hit, length, mask);
  }
};

TEST_F(Raycasts, HitsTheNearestColliderInFrontWithinLengthAndMask) {
  MeshCollider& low = AddFloor(0, 3);
  MeshCollider& high = AddFloor(2, 5);
  // Off the diagonal where x equals z, so these rays meet the inside of one triangle and not the
  // shared edge.
  const Vec3 above{0.25f, 10, 0.5f}, down{0, -1, 0};
  // Length and distance are world units along the normalized direction. The slanted ray drops 3
  // from y = 5 to y = 2 while moving 3 along x, so its distance is 3 times the root of 2, although
  // its direction is longer than 1.
  struct Case {
    const char* what;
    Vec3 origin, dir;
    float length;
    std::uint32_t mask;
    MeshCollider* expected;  // nullptr: no hit
    float distance;
  } cases[] = {
      {"nearest of two", above, down, 100, kAllLayers, &high, 8},
      {"the nearer one's layer masked out", above, down, 100, 1u << 3, &low, 10},
      {"neither layer in the mask", above, down, 100, 1u << 4, nullptr, 0},
      {"too short to reach", above, down, 7.99f, kAllLayers, nullptr, 0},
      {"exactly long enough", above, down, 8, kAllLayers, &high, 8},
      {"pointing away", above, {0, 1, 0}, 100, kAllLayers, nullptr, 0},
      {"between the two: the lower one is ahead", {0, 1, 0}, down, 100, kAllLayers, &low, 1},
      {"between the two: the upper one, from below", {0, 1, 0}, {0, 1, 0}, 100, kAllLayers, &high, 1},
      {"beside both", {5, 10, 0}, down, 100, kAllLayers, nullptr, 0},
      {"slanted, not unit length", {-3, 5, 0.5f}, {1, -1, 0}, 100, kAllLayers, &high, 3 * std::sqrt(2.0f)},
      {"zero direction", above, {0, 0, 0}, 100, kAllLayers, nullptr, 0},
      {"not a number", above, {0, std::nanf(""), 0}, 100, kAllLayers, nullptr, 0},
      {"negative length", above, down, -1, kAllLayers, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = Cast(c.origin, c.dir, hit, c.length, c.mask);
    ASSERT_EQ(got, c.expected != nullptr) << c.what;
    if (!got) continue;
    EXPECT_EQ(hit.collider, c.expected) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
    Vec3 along = c.dir.Normalized();
    // The expected point is built from the table's distance, not from the reported one, so the
    // point and the distance are checked independently.
    Vec3 p = c.origin + along * c.distance;
    EXPECT_NEAR(hit.point.x, p.x, 1e-4f) << c.what;
    EXPECT_NEAR(hit.point.y, p.y, 1e-4f) << c.what;
    EXPECT_NEAR(hit.point.z, p.z, 1e-4f) << c.what;
    // The normal faces the side the ray came from.
    EXPECT_NEAR(hit.normal.y, c.dir.y < 0 ? 1 : -1, 1e-5f) << c.what;
  }
}

TEST_F(Raycasts, OnlyEnabledCollidersOnActiveObjectsCount) {
  MeshCollider& c = AddFloor(0);
  RaycastHit hit;
  ASSERT_TRUE(Cast({0, 5, 0}, {0, -1, 0}, hit));
  c.SetEnabled(false);
  EXPECT_FALSE(Cast({0, 5, 0}, {0, -1, 0}, hit));
  c.SetEnabled(true);
  c.GetObject().SetActive(false);
  EXPECT_FALSE(Cast({0, 5, 0}, {0, -1, 0}, hit));
  c.GetObject().SetActive(true);
  EXPECT_TRUE(Cast({0, 5, 0}, {0, -1, 0}, hit));
  engine.Destroy(&c.GetObject());
  // Destroy only marks the object; this frame removes it, and its collider leaves the physics list
  // with it.
  engine.Frame();
  EXPECT_FALSE(Cast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(engine.GetPhysics().ColliderCount(), 0u);
}

TEST_F(Raycasts, FollowsThePlacementAndTheMeshAsTheyChange) {
  MeshCollider& c = AddFloor(0, 0, {10, 0, 0});
  RaycastHit hit;
  // The mesh spans -1 to 1 and its object stands at x = 10, so the floor covers x from 9 to 11.
  EXPECT_FALSE(Cast({0, 5, 0}, {0, -1, 0}, hit));
  ASSERT_TRUE(Cast({10.5f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.x, 10.5f, 1e-5f);

  // Scaled up four times and turned on its side: distances stay world distances and the
  // normal turns with it.
  Transform& t = c.GetTransform();
  t.SetPosition({0, 0, 0});
  t.SetLocalScale({4, 4, 4});
  t.SetRotation(Quat::AxisAngle({0, 0, 1}, 90));
  // The turn stands the floor upright in the plane x = 0, and the scale makes it reach from -4 to
  // 4 in y. A ray at y = 3 hits after 10 units; one at y = 5 passes by.
  ASSERT_TRUE(Cast({-10, 3, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 10, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5f);
  EXPECT_FALSE(Cast({-10, 5, 0}, {1, 0, 0}, hit)) << "beyond the scaled edge";

  // A rebuilt mesh (taller) is seen at once, even when its bounds claim otherwise.
  t.SetLocalScale({1, 1, 1});
  t.SetRotation(Quat::Identity());
  // The collider hands out its mesh as const. Editing it in place, without SetSharedMesh, shows
  // that the cast works from the mesh's current contents.
  auto mesh = std::const_pointer_cast<Mesh>(c.SharedMesh());
  mesh->SetVertices({{-1, 3, -1}, {-1, 3, 1}, {1, 3, 1}, {1, 3, -1}});
  mesh->SetIndices({0, 1, 2, 0, 2, 3});
  // These bounds are tiny and far below the floor, so the distance of 2, from y = 5 to y = 3, has
  // to come from the vertices.
  mesh->SetBounds(Bounds{{0, -50, 0}, {0.1f, 0.1f, 0.1f}});
  ASSERT_TRUE(Cast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 2, 1e-5f);
  // Squashed flat, there is nothing to hit.
  t.SetLocalScale({1, 0, 1});
  // A scale of 0 on one axis leaves the transform without an inverse, and the cast has to come
  // back as a plain miss.
  EXPECT_FALSE(Cast({0, 5, 0}, {0, -1, 0}, hit));
}

TEST_F(Raycasts, ARayThroughASharedEdgeOrCornerDoesNotSlipThrough) {
  // A fan of six triangles around the origin, like the inside of a map cell.
  auto m = std::make_shared<Mesh>("hex");
  std::vector<Vec3> v{{0, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    float a = (30.0f + 60.0f * i) * kDegToRad;
    v.push_back({10 * std::cos(a), 0, 10 * std::sin(a)});
  }
  m->SetVertices(v);
  std::vector<std::uint32_t> idx;
  // The modulo closes the fan: for i = 5 the triangle is 0, 1, 6, which joins the last corner to
  // the first.
  for (std::uint32_t i = 0; i < 6; ++i) idx.insert(idx.end(), {0, 1 + (i + 1) % 6, 1 + i});
  m->SetIndices(idx);
  Object& o = engine.CreateObject("hex");
  o.AddComponent<MeshCollider>().SetSharedMesh(m);
  RaycastHit hit;
  for (const Vec3& corner : v) {
    // Pulling the corners in slightly keeps the targets inside the outer rim but still on the
    // edges between neighbouring triangles. The first target is the centre, where all six meet.
    Vec3 target = corner * 0.999f;
    EXPECT_TRUE(Cast(target + Vec3{0.3f, 7, -0.2f}, Vec3{-0.3f, -7, 0.2f}, hit));
  }
  for (int i = 0; i < 6; ++i) {  // edge midpoints from the centre outwards
    Vec3 mid = v[1 + i] * 0.5f;
    EXPECT_TRUE(Cast(mid + Vec3{0, 3, 0}, {0, -1, 0}, hit)) << i;
  }
}

TEST_F(Raycasts, ScreenRaysFromACameraFindTheFloor) {
  AddFloor(0, 0);
  Object& co = engine.CreateObject("camera");
  co.GetTransform().SetPosition({0, 10, 0});
  co.GetTransform().SetRotation(Quat::FromEuler({90, 0, 0}));  // looking straight down
  Camera& cam = co.AddComponent<Camera>();
  // The size has to be set before asking for rays, since it decides which pixel is the middle:
  // (100, 50) here.
  engine.GetGraphics().SetScreenSize(200, 100);
  RaycastHit hit;
  ASSERT_TRUE(engine.GetPhysics().Raycast(cam.ScreenPointToRay({100, 50}), hit));
  EXPECT_NEAR(hit.point.x, 0, 1e-4f);
  EXPECT_NEAR(hit.point.z, 0, 1e-4f);
  EXPECT_FALSE(engine.GetPhysics().Raycast(cam.ScreenPointToRay({0, 0}), hit)) << "a corner sees past it";
}

}  // namespace
}  // namespace Kelvarin::Engine
