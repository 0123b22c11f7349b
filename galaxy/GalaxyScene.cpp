#include "galaxy/GalaxyScene.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Physics.h"
#include "engine/Renderers.h"
#include "engine/ui/EventSystem.h"
#include "galaxy/GalaxyPanelViews.h"
#include "galaxy/GalaxyPanels.h"
#include "galaxy/SpaceCamera.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceGridChunk.h"
#include "galaxy/SpaceRecords.h"
#include "galaxy/SpaceWorld.h"
#include "model/services/MainThreadDispatcher.h"
#include "ui/common/ScreenStack.h"

namespace Kelvarin::Game::Space {

using Engine::Color;
using Engine::Vec3;

namespace {

// A flat hexagon just above the galaxy plane around the origin, over the ends of the
// routes that start at its centre.
std::shared_ptr<Engine::Mesh> Disc(float radius, Color color) {
  auto m = std::make_shared<Engine::Mesh>("Star");
  std::vector<Vec3> v{{0, 0.3f, 0}};
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * 60 * 0.017453292f;
    v.push_back({std::sin(a) * radius, 0.3f, std::cos(a) * radius});
  }
  std::vector<std::uint32_t> idx;
  for (std::uint32_t i = 0; i < 6; ++i) idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % 6});
  m->SetVertices(std::move(v));
  m->SetColors(std::vector<Color>(7, color));
  m->SetIndices(std::move(idx));
  return m;
}

// A dart pointing along +z, the way LookAt turns it.
std::shared_ptr<Engine::Mesh> Dart(float length, Color color) {
  auto m = std::make_shared<Engine::Mesh>("Scout");
  m->SetVertices({{0, 0.6f, length * 0.5f}, {-length * 0.3f, 0.6f, -length * 0.5f}, {length * 0.3f, 0.6f, -length * 0.5f}});
  m->SetColors(std::vector<Color>(3, color));
  m->SetIndices({0, 2, 1});  // facing up, like the stars
  return m;
}

void Model(Engine::Object& o, const std::shared_ptr<Engine::Mesh>& mesh, const std::shared_ptr<Engine::Material>& material) {
  o.SetLayer(SpaceCamera::kObjectLayer);
  o.AddComponent<Engine::MeshFilter>().SetSharedMesh(mesh);
  o.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(material);
  o.AddComponent<Engine::MeshCollider>().SetSharedMesh(mesh);
}

}  // namespace

GalaxyScene::GalaxyScene(Engine::Engine& engine, const GalaxySceneOptions& options) {
  if (!Utils::MainThreadDispatcher::Exists())
    engine.CreateObject("MainThreadDispatcher").AddComponent<Utils::MainThreadDispatcher>();
  Engine::Graphics& graphics = engine.GetGraphics();
  auto material = [&](Color c) {
    auto m = graphics.CreateMaterial("Unlit/Color");
    m->SetMainColor(c);
    return m;
  };

  Engine::Object& gridObject = engine.CreateObject("SpaceGrid");
  SpaceGrid& grid = gridObject.AddComponent<SpaceGrid>();
  grid_ = &grid;
  grid.routeWidth = 0.02f;
  // The route ribbons fade towards their ends by their vertices' alpha and the rings
  // under the ships are faint: both blend over what lies below them.
  auto blended = [&](Color c) {
    auto m = material(c);
    m->SetState(Engine::RenderState::Transparent());
    return m;
  };
  grid.routeMaterial = blended(Color::White());
  grid.starMaterial = material(Color::White());
  grid.shipMaterial = material(Color::White());
  grid.starCircleMat = blended(kRingColor);
  grid.pathMaterial = material(Color::White());
  grid.pathWidth = 1;
  grid.allChunkObj = Engine::ObjectHandle(engine.CreateObject("Chunks", &gridObject));

  // Inside the inner ring (8), so the ring and the ships on it show around the star.
  auto star = Disc(6, {1.0f, 0.78f, 0.35f, 1});
  auto starMaterial = grid.starMaterial;
  engine.RegisterTemplate(kStarTemplate, [star, starMaterial](Engine::Object& o) { Model(o, star, starMaterial); });
  auto scout = Dart(5, {0.45f, 1.0f, 0.85f, 1});
  auto shipMaterial = grid.shipMaterial;
  engine.RegisterTemplate(kScoutTemplate, [scout, shipMaterial](Engine::Object& o) {
    Model(o, scout, shipMaterial);
    o.AddComponent<SpaceObjectBehaviour>();
  });

  // The plane under the galaxy, for the camera's rays: every world column and row, and
  // a margin wider than the camera ever sees from over the galaxy's edge, so no corner
  // of the view misses it (a missed corner would stretch the chunk refresh to the origin).
  Engine::Object& plane = engine.CreateObject("Galaxy Plane");
  auto planeMesh = std::make_shared<Engine::Mesh>("Galaxy Plane");
  constexpr float kMargin = 20000;
  const float west = -kMargin, south = -kMargin;
  const float far = static_cast<float>(kWorldMaxX) + kMargin, top = static_cast<float>(kWorldMaxZ) + kMargin;
  planeMesh->SetVertices({{west, 0, south}, {far, 0, south}, {far, 0, top}, {west, 0, top}});
  planeMesh->SetIndices({0, 2, 1, 0, 3, 2});
  plane.AddComponent<Engine::MeshCollider>().SetSharedMesh(planeMesh);

  // The rig: root, swivel, stick, camera.
  Engine::Object& root = engine.CreateObject("Space Camera");
  Engine::Object& swivel = engine.CreateObject("Swivel", &root);
  Engine::Object& stick = engine.CreateObject("Stick", &swivel);
  Engine::Camera& view = engine.CreateObject("Main Camera", &stick).AddComponent<Engine::Camera>();
  view.nearClip = 5;
  view.farClip = 20000;
  view.depth = -1;
  view.backgroundColor = {0.02f, 0.02f, 0.06f, 1};
  view_ = &view;

  // The marker faces the camera like the swivel does; its ring stands in the marker's
  // own x-y plane, the one that then faces the view.
  Engine::Object& marker = engine.CreateObject(kSelectorTemplate);
  Engine::Object& markerRing = engine.CreateObject("Ring", &marker);
  markerRing.GetTransform().SetLocalRotation(Engine::Quat::AxisAngle(Vec3::Right(), -90));
  std::vector<Vec3> ring;
  for (int i = 0; i <= 32; ++i) {
    const float a = 11.25f * static_cast<float>(i) * 0.017453292f;
    ring.push_back({std::sin(a) * 16, 0, std::cos(a) * 16});
  }
  markerRing.AddComponent<Engine::MeshFilter>().SetSharedMesh(
      std::make_shared<Engine::Mesh>(SpaceGridChunk::LineMesh(ring, 2, {0.3f, 1, 0.4f, 1})));
  markerRing.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(material(Color::White()));
  UISpaceObjectSelected& selected = marker.AddComponent<UISpaceObjectSelected>();
  marker.AddComponent<SpaceObjectLookAt>().swivel = Engine::ObjectHandle(swivel);
  marker.SetActive(false);

  SpaceCamera& rig = root.AddComponent<SpaceCamera>();
  rig.grid = &grid;
  rig.spaceObjectSelector = Engine::ObjectHandle(marker);
  rig.uiSpaceObjectSelected = &selected;
  rig.AdjustZoom(0);
  rig_ = &rig;

  Engine::Object& ui = engine.CreateObject("Galaxy Panels");
  loading_ = &ui.AddComponent<UISLoading>();
  views_ = &GalaxyPanelViews::Create(engine, *loading_.Get(), selected);

  // The star and solar-system screens come from the layouts of the assets folder, on
  // the scene's screen stack; their buttons need the event system, which also tells
  // the camera that a touch began over them.
  if (!Engine::Ui::EventSystem::Current()) engine.CreateObject("EventSystem").AddComponent<Engine::Ui::EventSystem>();
  if (graphics.GetAssets().Available()) {
    UI::ScreenStack* stack = UI::ScreenStack::Current();
    if (!stack) stack = &engine.CreateObject("Galaxy Screens").AddComponent<UI::ScreenStack>();
    if (!stack->options.assets) stack->options.assets = &graphics.GetAssets();
    bar_ = stack->Open<UIGalaxyBar>(UIGalaxyBar::kLayout);
    if (UIGalaxyBar* bar = bar_.Get()) bar->Show();
    solar_ = stack->Open<UISolarSystem>(UISolarSystem::kLayout);
    star_ = stack->Open<UIStarSelected>(UIStarSelected::kLayout);
  }

  SpaceWorld& world = engine.CreateObject("SpaceWorld").AddComponent<SpaceWorld>();
  world.uiLoading = loading_;
  world.uiSolarSystem = solar_;
  world.spaceData = SpaceData::Default();
  world.serviceAddress = options.serviceAddress;
  world.servicePort = options.servicePort;
  world.client = options.client;
  world.galaxyFolder = options.galaxyFolder;
  world.grid = &grid;
  world.camera = &rig;
  world_ = &world;
}

}  // namespace Kelvarin::Game::Space
