#pragma once
// A headless game map seen by the map camera rig from straight above, with a flat
// collider over exactly the map's extent (so rays beside the map miss), recording panels,
// and fingers driven through the engine's input between frames.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "render/HexMapCamera.h"
#include "tests/support/TestWorld.h"
#include "tests/world/RecordingPanels.h"

namespace Kelvarin::Hex::Testing {

using Engine::Vec2;
using Engine::Vec3;

class MapCameraWorld : public Game::Testing::TestWorld {
 public:
  // The map's cell centres run from x 0 to (x - 0.5) columns and z 0 to (z - 1) rows;
  // the collider reaches half a cell beyond them.
  explicit MapCameraWorld(int x = 16, int z = 16, float stickZoomed = -60) : TestWorld(Game::Testing::WorldOptions::Units(x, z)) {
    Engine::Engine& e = engine();
    user = &AddPlayer(1);
    other = &AddPlayer(2);

    auto mesh = std::make_shared<Engine::Mesh>();
    float x0 = -9, x1 = static_cast<float>(x) * HexMapCamera::kColumnStep;
    float z0 = -10, z1 = static_cast<float>(z - 1) * HexMapCamera::kRowStep + 10;
    mesh->SetVertices({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}});
    mesh->SetIndices({0, 1, 2, 0, 2, 3});
    e.CreateObject("Ground").AddComponent<Engine::MeshCollider>().SetSharedMesh(mesh);

    Engine::Object& root = e.CreateObject("MapCamera");
    Engine::Object& swivel = e.CreateObject("Swivel", &root);
    Engine::Object& stick = e.CreateObject("Stick", &swivel);
    view = &e.CreateObject("View", &stick).AddComponent<Engine::Camera>();
    camera = &root.AddComponent<HexMapCamera>();
    camera->grid = &grid();
    // Straight down at zoom 0, so screen right is east and screen up is north.
    camera->swivelMinZoom = camera->swivelMaxZoom = 90;
    camera->stickMinZoom = -250;
    camera->stickMaxZoom = stickZoomed;
    camera->AdjustZoom(0);
    camera->InitWindowFrame();
  }

  Engine::Input& input() { return engine().GetInput(); }
  void Frame() { engine().Frame(); }

  // Centres the rig over a map point at once.
  void Look(Vec3 at) { camera->MoveToPosition(at); }
  Vec3 Centre() {
    return {(static_cast<float>(grid().cellCountX) - 0.5f) * HexMapCamera::kColumnStep / 2, 0,
            static_cast<float>(grid().cellCountZ - 1) * HexMapCamera::kRowStep / 2};
  }

  Vec2 ScreenOf(const HexCell& c) {
    Vec3 s = view->WorldToScreenPoint(c.Position());
    return {s.x, s.y};
  }

  void Tap(Vec2 at, std::int64_t finger = 1) {
    input().FingerDown(finger, at);
    Frame();
    input().FingerUp(finger, at);
    Frame();
  }
  void Tap(const HexCell& c) { Tap(ScreenOf(c)); }
  // Lets a double-tap window pass, so the next tap stands alone.
  void Pause() {
    for (int i = 0; i < 30; ++i) Frame();
  }
  // A finger that moves `step` pixels per frame for `frames` frames, then lifts.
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

  Game::Player* user = nullptr;
  Game::Player* other = nullptr;
  Engine::Camera* view = nullptr;
  HexMapCamera* camera = nullptr;
  Game::Testing::RecordingPanels panels;
};

}  // namespace Kelvarin::Hex::Testing
