#include "galaxy/GalaxyScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include <unistd.h>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Renderers.h"
#include "galaxy/GalaxyFiles.h"
#include "galaxy/GalaxyPanels.h"
#include "galaxy/SpaceCamera.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceGridChunk.h"
#include "galaxy/SpaceRecords.h"
#include "galaxy/SpaceWorld.h"
#include "galaxy/VDSClient.h"
#include "tests/galaxy/SpaceLayerStandIn.h"
#include "tests/engine/TempDir.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {
namespace {

using Engine::Vec2;
using Engine::Vec3;

// The galaxy scene headless, with no service to connect to unless a test gives one.
struct Scene : ::testing::Test {
  Engine::Log log{Engine::Log::Silent{}};
  std::vector<std::string> lines;
  Net::VDSClient client;  // outlives the scene, which lets go of it when destroyed
  std::unique_ptr<Engine::Engine> engine;
  std::unique_ptr<GalaxyScene> scene;
  int closedPort = 0;

  Scene() {
    log.AddSink([this](Engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
    Engine::EngineConfig config;
    config.log = &log;
    config.randomSeed = 3;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    {
      Net::Testing::SpaceLayerStandIn gone;  // a port nothing listens on once it is gone
      EXPECT_TRUE(gone.Start());
      closedPort = gone.Port();
    }
  }
  ~Scene() override { SpaceData::instance.reset(); }

  void Build(GalaxySceneOptions options = {}) {
    options.client = &client;
    if (options.servicePort == Global::srvVDSPort) options.servicePort = closedPort;
    scene = std::make_unique<GalaxyScene>(*engine, options);
  }
  SpaceGrid& grid() { return scene->Grid(); }
  SpaceCamera& rig() { return scene->Rig(); }
  Engine::Input& input() { return engine->GetInput(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  // A galaxy within the part chunks show, the camera free over it and over its first place.
  Place& Galaxy() {
    SpaceData::instance = SpaceData::Default();
    MakeGalaxy(grid(), {.count = 1500, .width = 500, .height = 600, .links = 3, .seed = 9});
    rig().SetCapping(0, 0, 100000, 100000);
    Place& first = *grid().PlacesInOrder().front();
    rig().MoveToPosition(first.worldPosition);
    return first;
  }
  Vec2 ScreenOf(Vec3 world) {
    const Vec3 s = scene->View().WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  void Tap(Vec2 at) {
    input().FingerDown(1, at);
    Frame();
    input().FingerUp(1, at);
    Frame();
  }
  void Drag(Vec2 from, Vec2 step, int frames) {
    input().FingerDown(1, from);
    Frame();
    Vec2 at = from;
    for (int i = 0; i < frames; ++i) {
      at = at + step;
      input().FingerMoved(1, at);
      Frame();
    }
    input().FingerUp(1, at);
    Frame();
  }
  Vec2 Middle() { return {scene->View().PixelWidth() / 2.0f, scene->View().PixelHeight() / 2.0f}; }
};

TEST_F(Scene, ADragPansTheRigAndBuildsTheChunksItSees) {
  Build();
  Galaxy();
  EXPECT_TRUE(grid().gridChunks.empty()) << "no chunk before the first drag or wheel zoom";
  const Vec3 before = rig().GetTransform().Position();
  Drag(Middle(), {20, 0}, 5);
  // The grabbed point stays under the finger: the rig goes west as the finger goes east.
  EXPECT_LT(rig().GetTransform().Position().x, before.x - 10);
  EXPECT_FALSE(rig().isDraging);
  ASSERT_FALSE(grid().gridChunks.empty());
  Frame(200);
  // Every shown place of a chunk has its star, every chunk key its places' key.
  int stars = 0;
  for (auto& [key, h] : grid().gridChunks) {
    SpaceGridChunk* chunk = h.Get();
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->key, key);
    for (Place* p : chunk->places) {
      EXPECT_EQ(p->chunkKey, key);
      EXPECT_TRUE(p->spaceObject->sceneObject);
      ++stars;
    }
  }
  EXPECT_GT(stars, 20);
  // Panning far away destroys the chunks behind and counts them for the next release.
  rig().MoveToPosition({9000, 0, 9000});
  rig().RefreshChunks();
  EXPECT_GT(grid().chunkDestroyed.load(), 0);
  const int asked = rig().assetUnloadRequests;
  Tap({5, 5});
  EXPECT_EQ(grid().chunkDestroyed.load(), 0);
  EXPECT_EQ(rig().assetUnloadRequests, asked + 1);
}

TEST_F(Scene, DragThresholdPinchAndWheel) {
  Build();
  Galaxy();
  const Vec3 start = rig().GetTransform().Position();
  Drag(Middle(), {3, 3}, 1);  // exactly 3 pixels: no drag
  EXPECT_EQ(rig().GetTransform().Position(), start);
  Drag(Middle(), {3.5f, 0}, 1);
  EXPECT_NE(rig().GetTransform().Position(), start);

  // A pinch of 3 does nothing; -4 zooms out by 0.004 and its release selects nothing.
  const Vec2 at = Middle();
  rig().zoom = 0.5f;
  input().FingerDown(1, at);
  input().FingerDown(2, at + Vec2(100, 0));
  Frame();
  input().FingerMoved(2, at + Vec2(103, 0));
  Frame();
  EXPECT_FLOAT_EQ(rig().zoom, 0.5f);
  input().FingerMoved(2, at + Vec2(99, 0));
  Frame();
  EXPECT_NEAR(rig().zoom, 0.496f, 1e-5f);
  EXPECT_TRUE(rig().isDraging);
  input().FingerUp(2, at + Vec2(99, 0));
  Frame();
  input().FingerUp(1, at);
  Frame();
  EXPECT_EQ(rig().spaceObjectSelected, nullptr);

  // The wheel zooms and refreshes the chunks.
  grid().gridChunks.clear();
  input().MouseWheel({0, -2});
  Frame();
  EXPECT_NEAR(rig().zoom, 0.296f, 1e-4f);
  EXPECT_FALSE(grid().gridChunks.empty());
}

TEST_F(Scene, BoundsAndRotation) {
  Build();
  SpaceData::instance = SpaceData::Default();
  MakeGalaxy(grid(), {.count = 200, .width = 100, .height = 100, .links = 3, .seed = 2});
  // Bounds still 0: a drag leaves the rig at x = 0, z = 0.
  Drag(Middle(), {30, 30}, 4);
  EXPECT_EQ(rig().GetTransform().Position().x, 0);
  EXPECT_EQ(rig().GetTransform().Position().z, 0);
  rig().SetCapping(-50, -50, 200000, 300);
  EXPECT_EQ(rig().xMin, 0);
  EXPECT_EQ(rig().xMax, 200000) << "world units: the lattice's last columns lie far beyond 100000";
  EXPECT_EQ(rig().yMax, 300);
  rig().SetCapping(0, 0, 5e6f, 5e6f);
  EXPECT_EQ(rig().xMax, static_cast<float>(kWorldMaxX));
  EXPECT_EQ(rig().yMax, static_cast<float>(kWorldMaxZ));
  // One frame's rotation of +20 from 350 gives 10, of -20 from 10 gives 350.
  const float perFrame = rig().rotationSpeed * static_cast<float>(engine->Time().deltaTime);
  rig().rotationAngle = 350;
  rig().AdjustRotation(20 / perFrame);
  EXPECT_NEAR(rig().rotationAngle, 10, 1e-3);
  rig().AdjustRotation(-20 / perFrame);
  EXPECT_NEAR(rig().rotationAngle, 350, 1e-3);
}

TEST_F(Scene, ATapSelectsTheStarOrTheShipUnderIt) {
  Build();
  Place& first = Galaxy();
  grid().Test(&first);
  ASSERT_GE(first.spaceShips.size(), 9u);
  rig().RefreshChunks();
  Frame(100);
  auto ss = first.spaceObject;
  ASSERT_TRUE(ss->sceneObject);
  Tap(ScreenOf(first.worldPosition));
  EXPECT_EQ(rig().spaceObjectSelected, ss);
  Engine::Object* marker = rig().spaceObjectSelector.Get();
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->ActiveSelf());
  EXPECT_EQ(marker->GetTransform().Position(), first.worldPosition);
  // A ship: its model carries the behaviour that names it, and the panel its hull.
  for (int i = 0; i < 30; ++i) Frame();
  std::shared_ptr<SpaceShip> ship = first.spaceShips.begin()->second;
  ASSERT_TRUE(ship->sceneObject);
  Tap(ScreenOf(ship->sceneObject->GetTransform().Position()));
  EXPECT_EQ(rig().spaceObjectSelected, ship);
  EXPECT_EQ(rig().uiSpaceObjectSelected->txtName, "Scout");
  EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Selected SpaceObject SpaceShip at: ", 0) == 0; }),
            lines.end());
  // A touch that began over the interface selects nothing, and the next starts clean.
  for (int i = 0; i < 30; ++i) Frame();
  rig().wasOnGUI = true;
  rig().spaceObjectSelected = nullptr;
  Engine::Gesture up;
  up.fingerCount = 1;
  up.position = ScreenOf(first.worldPosition);
  rig().OnTouchUp(up);
  EXPECT_EQ(rig().spaceObjectSelected, nullptr);
  EXPECT_FALSE(rig().wasOnGUI);
}

TEST_F(Scene, ChunkKeysAndCrossing) {
  using O = std::vector<std::pair<int, int>>;
  EXPECT_EQ(SpaceGrid::GetChunkKeys(-500, -500, 1500, 300), (O{{0, 0}, {1024, 0}}));
  // Origins reach as far as the galaxy plane does in world units, past the lattice's
  // 100000 columns, and a rectangle beyond it gives the edge chunks.
  const O wide = SpaceGrid::GetChunkKeys(0, 0, 150000, 0);
  ASSERT_EQ(wide.size(), 147u);
  EXPECT_EQ(wide.back(), (std::pair<int, int>{146 * 1024, 0}));
  const int edgeX = static_cast<int>(kWorldMaxX / 1024 * 1024), edgeZ = static_cast<int>(kWorldMaxZ / 1024 * 1024);
  EXPECT_EQ(SpaceGrid::GetChunkKeys(kWorldMaxX + 1000, kWorldMaxZ + 1, kWorldMaxX + 90000, kWorldMaxZ + 5000),
            (O{{edgeX, edgeZ}}));
  EXPECT_EQ(SpaceGrid::GetChunkKeys(-3000, kWorldMaxZ - 10, -1, kWorldMaxZ), (O{{0, edgeZ}}));
  EXPECT_EQ(SpaceGrid::GetChunkKey(1500, 3), "0102400000");
  Build();
  SpaceGridChunk& chunk = engine->CreateObject("c").AddComponent<SpaceGridChunk>();
  chunk.xMin = 1024;
  chunk.xMax = 2047;
  chunk.zMin = 0;
  chunk.zMax = 1023;
  EXPECT_TRUE(chunk.Cross(0, 0, 1500, 300));
  EXPECT_TRUE(chunk.Cross(1100, 100, 1200, 200)) << "a rectangle inside the square";
  EXPECT_FALSE(chunk.Cross(2048, 0, 5000, 300));
  EXPECT_FALSE(chunk.Cross(0, 1024, 1500, 3000));
  EXPECT_TRUE(chunk.IsInside(1024, 1023));
  EXPECT_FALSE(chunk.IsInside(2048, 0));
}

TEST_F(Scene, RoutesRingsAndShipsOfAChunk) {
  Build();
  SpaceData::instance = SpaceData::Default();
  Place& a = *grid().AddPlace(1, 10, 10);
  Place& b = *grid().AddPlace(2, 12, 10);       // same chunk
  Place& far = *grid().AddPlace(3, 70, 10);     // the next chunk east
  Place& hidden = *grid().AddPlace(4, 10, 14);  // never shown
  for (Place* p : {&a, &b, &far, &hidden}) {
    auto ss = std::make_shared<SolarSystem>();
    ss->objectType = SpaceObjectTypeEnum::SolarSystem;
    ss->place = p;
    p->spaceObject = ss;
    p->visibility = PlaceVisibilityEnum::Visible;
  }
  hidden.visibility = PlaceVisibilityEnum::Hidden;
  ASSERT_NE(a.chunkKey, far.chunkKey);
  grid().AddRoute(1, a, b);
  grid().AddRoute(2, a, far);
  for (int i = 0; i < 9; ++i) grid().AddSpaceShip(a);
  ASSERT_EQ(a.spaceShips.size(), 9u);
  grid().RefreshObjects(0, 0, 1500, 300);
  ASSERT_EQ(grid().gridChunks.size(), 2u);
  Frame(30);
  SpaceGridChunk* home = grid().gridChunks.at(a.chunkKey).Get();
  SpaceGridChunk* east = grid().gridChunks.at(far.chunkKey).Get();
  // Route 1 once in its chunk; route 2 by each of its two chunks.
  EXPECT_EQ(home->spaceRoutesObj.size(), 2u);
  EXPECT_EQ(east->spaceRoutesObj.size(), 1u);
  EXPECT_FALSE(hidden.spaceObject->sceneObject);
  EXPECT_EQ(hidden.chunk.Get(), home);
  // Nine ships: rings at 8 and 16; eight on the first ring every 45 degrees, the ninth
  // on the second at 360.
  Engine::Object* star = a.spaceObject->sceneObject.Get();
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(star->ChildCount(), 2u);
  std::vector<std::pair<float, float>> placed;  // distance, angle
  for (auto& [id, ship] : a.spaceShips) {
    ASSERT_TRUE(ship->sceneObject);
    const Vec3 d = ship->sceneObject->GetTransform().Position() - a.worldPosition;
    placed.push_back({std::sqrt(d.x * d.x + d.z * d.z), std::atan2(d.x, d.z) * 57.29578f});
  }
  std::sort(placed.begin(), placed.end());
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(placed[k].first, 8, 1e-3);
  EXPECT_NEAR(placed[8].first, 16, 1e-3);
  EXPECT_NEAR(placed[8].second, 0, 1e-2);
  // The route's ribbon: eight vertices, six triangles, alpha rising to the middle.
  const Engine::Mesh mesh = SpaceGridChunk::RouteMesh(*a.routes[1], 0.005f, Engine::Color::White());
  EXPECT_EQ(mesh.VertexCount(), 8u);
  EXPECT_EQ(mesh.TriangleCount(), 6u);
  EXPECT_FLOAT_EQ(mesh.Colors()[3].a, 0.5f);
  EXPECT_EQ(mesh.Vertices()[0], a.worldPosition);
  EXPECT_EQ(mesh.Vertices()[7], far.worldPosition);

  // A chunk leaving the rectangle is destroyed with everything it made.
  grid().RefreshObjects(5000, 5000, 6000, 6000);
  Frame();
  EXPECT_EQ(grid().gridChunks.count(a.chunkKey), 0u);
  EXPECT_FALSE(a.spaceObject->sceneObject);
  EXPECT_FALSE(a.chunk);
  for (auto& [id, ship] : a.spaceShips) EXPECT_FALSE(ship->sceneObject);
}

TEST_F(Scene, PlacesOnTheFarColumnsAndRowsAreShownWhenTheCameraIsOverThem) {
  Build();
  SpaceData::instance = SpaceData::Default();
  // World x passes 100351 from about column 5,790 on, world z from about row 6,690 on.
  const std::pair<int, int> cells[] = {{6000, 10}, {10, 7000}, {50000, 50001}, {maxCellX, maxCellZ}, {maxCellX, maxCellZ - 1}};
  int id = 1;
  for (auto [x, z] : cells) {
    Place& p = *grid().AddPlace(id++, x, z);
    auto ss = std::make_shared<SolarSystem>();
    ss->objectType = SpaceObjectTypeEnum::SolarSystem;
    ss->place = &p;
    p.spaceObject = ss;
    p.visibility = PlaceVisibilityEnum::Visible;
  }
  for (Place* p : grid().PlacesInOrder()) {
    SCOPED_TRACE("column " + std::to_string(p->xPos) + ", row " + std::to_string(p->zPos));
    rig().SetCapping(0, 0, p->worldPosition.x, p->worldPosition.z);
    rig().MoveToPosition(p->worldPosition);
    EXPECT_NEAR(rig().GetTransform().Position().x, p->worldPosition.x, 0.5f);
    EXPECT_NEAR(rig().GetTransform().Position().z, p->worldPosition.z, 0.5f);
    rig().RefreshChunks();
    // Only the few chunks around the camera, the place's among them.
    EXPECT_LE(grid().gridChunks.size(), 16u);
    ASSERT_EQ(grid().gridChunks.count(p->chunkKey), 1u);
    Frame(3);
    EXPECT_TRUE(p->spaceObject->sceneObject);
    // A tap there finds the star: the camera's rays stay true a million units out.
    rig().spaceObjectSelected = nullptr;
    Tap(ScreenOf(p->worldPosition));
    EXPECT_EQ(rig().spaceObjectSelected, p->spaceObject);
  }
}

TEST_F(Scene, AddingAStarSystemTwiceUnderOneIdKeepsTheFirst) {
  Build();
  SpaceData::instance = SpaceData::Default();
  Place& a = *grid().AddPlace(5, 3, 3);
  Place& b = *grid().AddPlace(6, 4, 3);
  SpaceGridChunk& chunk = engine->CreateObject("chunk").AddComponent<SpaceGridChunk>();
  auto ss = grid().AddSolarSystem(5, chunk, a);
  ASSERT_TRUE(ss);
  EXPECT_EQ(a.spaceObject, ss);
  EXPECT_EQ(ss->place, &a);
  EXPECT_EQ(ss->sceneObject->GetTransform().Position(), a.worldPosition);
  EXPECT_EQ(grid().AddSolarSystem(5, chunk, b), nullptr);
  EXPECT_FALSE(b.spaceObject);
  Frame();
  EXPECT_EQ(chunk.GetObject().ChildCount(), 1u) << "the second model is gone again";
  EXPECT_EQ(SpaceGridChunk::GetStarMaterialUVS()[3][0], (Engine::Vec2{0.5f, 0.5f}));
}

TEST_F(Scene, AChunkDestroyedWhileLoadingStopsAtOnce) {
  Build();
  SpaceData::instance = SpaceData::Default();
  MakeGalaxy(grid(), {.count = 400, .width = 50, .height = 60, .links = 3, .seed = 4});
  grid().RefreshObjects(0, 0, 10, 10);
  ASSERT_EQ(grid().gridChunks.size(), 1u);
  Frame(3);  // a couple of places in
  SpaceGridChunk* chunk = grid().gridChunks.begin()->second.Get();
  const std::size_t taken = chunk->places.size();
  ASSERT_GT(taken, 0u);
  ASSERT_LT(taken, 400u);
  grid().RefreshObjects(50000, 50000, 50001, 50001);
  Frame(5);
  int shown = 0;
  for (Place* p : grid().PlacesInOrder()) shown += p->spaceObject->sceneObject ? 1 : 0;
  EXPECT_EQ(shown, 0);
}

TEST_F(Scene, WithoutTheServiceTheSceneSaysSoAndLoadsTheLocalGalaxy) {
  const Engine::Testing::TempDir temp;
  const std::filesystem::path folder = temp / "galaxy";
  {
    Engine::Engine other;
    SpaceGrid& g = other.CreateObject("g").AddComponent<SpaceGrid>();
    MakeGalaxy(g, {.count = 300, .width = 200, .height = 200, .links = 3, .seed = 8});
    ASSERT_TRUE(SaveGalaxy(g, folder));
  }
  GalaxySceneOptions options;
  options.galaxyFolder = folder;
  Build(options);
  Frame();
  EXPECT_TRUE(scene->Loading().shown);
  Frame(300);
  ASSERT_TRUE(scene->World().connected.has_value());
  EXPECT_FALSE(*scene->World().connected);
  EXPECT_EQ(scene->Loading().txtMessage, "No space-layer service at 127.0.0.1:" + std::to_string(closedPort));
  ASSERT_TRUE(grid().loaded) << grid().loadError;
  // The camera starts over the first place, which shows with its ships.
  Place& first = *grid().PlacesInOrder().front();
  EXPECT_EQ(first.visibility, PlaceVisibilityEnum::Visible);
  EXPECT_TRUE(first.spaceObject->sceneObject);
  EXPECT_NEAR(rig().GetTransform().Position().x, first.worldPosition.x, 1e-2);
}

TEST_F(Scene, WithTheServiceTheLoadingPanelFollowsTheClient) {
  Net::Testing::SpaceLayerStandIn service;
  ASSERT_TRUE(service.Start());
  GalaxySceneOptions options;
  options.servicePort = service.Port();
  Build(options);
  for (int i = 0; i < 500 && scene->Loading().txtMessage != "Loading ..."; ++i) {
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(scene->Loading().txtMessage, "Loading ...");
  EXPECT_EQ(service.received.Take(), "{'cmd':'C01','id':1,'name':'','version':'1.0'}");
  EXPECT_EQ(service.received.Take(), "{'cmd':'C02'}");
  EXPECT_TRUE(*scene->World().connected);
  client.Disconnect();
}

}  // namespace
}  // namespace Kelvarin::Game::Space
