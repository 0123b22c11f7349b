#include "render/HexMapScene.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "render/CellLabels.h"
#include "render/HexMapCamera.h"
#include "render/TerrainChunk.h"
#include "render/TerrainChunkForms.h"

namespace Kelvarin::Hex {

void UseMapNoise(const std::shared_ptr<const HexMapMaterials>& materials) {
  HexMetrics::noiseSource = materials ? materials->noise : nullptr;
}

void PrepareMapDrawing(Engine::Engine& engine, const std::shared_ptr<const HexMapMaterials>& materials) {
  TerrainChunk::RegisterTemplates(engine, materials);
  RegisterCellLabels(engine);
  // A unit square from the origin: the generator stretches it over the map.
  auto plane = std::make_shared<Engine::Mesh>("Water Plane");
  plane->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
  plane->SetIndices({0, 2, 1, 1, 2, 3});
  plane->RecalculateNormals();
  std::shared_ptr<Engine::Material> water = materials ? materials->water : nullptr;
  engine.RegisterTemplate("HexWater", [plane, water](Engine::Object& root) {
    root.AddComponent<Engine::MeshFilter>().SetSharedMesh(plane);
    auto& renderer = root.AddComponent<Engine::MeshRenderer>();
    if (water) renderer.SetSharedMaterial(water);
  });
  UseMapNoise(materials);
}

Engine::Camera& CreateOverviewCamera(Engine::Engine& engine, const HexGrid& grid) {
  Engine::Object& object = engine.CreateObject("Overview Camera");
  Engine::Camera& camera = object.AddComponent<Engine::Camera>();
  const Engine::Vec3 last = grid.cells.empty() ? Engine::Vec3{} : grid.cells.back()->Position();
  const float width = last.x + 10, depth = last.z + 10;
  // Far enough south and up that the map's width fits the frame and its depth the height
  // at a 60-degree tilt; the sea colour behind it hides the map's edges.
  const float aspect = std::max(camera.Aspect(), 0.1f);
  const float halfFov = camera.fieldOfView * 0.5f * 3.14159265f / 180.0f;
  const float fitWidth = width * 0.5f / (std::tan(halfFov) * aspect);
  const float fitDepth = depth * 0.62f / std::tan(halfFov);
  const float distance = std::max(fitWidth, fitDepth);
  const float tilt = 60.0f * 3.14159265f / 180.0f;
  const Engine::Vec3 target{width * 0.5f - 5, 0, depth * 0.5f - 5};
  object.GetTransform().SetPosition(
      target + Engine::Vec3{0, std::sin(tilt) * distance, -std::cos(tilt) * distance});
  object.GetTransform().LookAt(target);
  camera.nearClip = 5;
  camera.farClip = distance * 3;
  camera.backgroundColor = {0.10f, 0.30f, 0.55f, 1};
  return camera;
}

HexMapCamera& CreateMapCamera(Engine::Engine& engine, HexGrid& grid) {
  Engine::Object& root = engine.CreateObject("Map Camera");
  Engine::Object& swivel = engine.CreateObject("Swivel", &root);
  Engine::Object& stick = engine.CreateObject("Stick", &swivel);
  Engine::Camera& view = engine.CreateObject("Main Camera", &stick).AddComponent<Engine::Camera>();
  // Zoomed out the view looks straight down over some fifty rows; zoomed in it leans
  // toward the north over a handful of cells.
  view.nearClip = 2;
  view.farClip = 4000;
  view.depth = -1;
  view.backgroundColor = {0.10f, 0.30f, 0.55f, 1};
  HexMapCamera& rig = root.AddComponent<HexMapCamera>();
  rig.grid = &grid;
  rig.stickMinZoom = -700;
  rig.stickMaxZoom = -90;
  rig.swivelMinZoom = 90;
  rig.swivelMaxZoom = 45;
  rig.moveSpeedMinZoom = 900;
  rig.moveSpeedMaxZoom = 150;
  // Zoomed out, the chunks are rebuilt in their coarse form.
  root.AddComponent<TerrainChunkForms>();
  rig.AdjustZoom(-0.5f);
  rig.InitWindowFrame();
  const float x = (static_cast<float>(grid.cellCountX) - 0.5f) * HexMapCamera::kColumnStep;
  const float z = static_cast<float>(grid.cellCountZ - 1) * HexMapCamera::kRowStep;
  rig.MoveToPosition({x * 0.5f, 0, z * 0.5f});
  return rig;
}

}  // namespace Kelvarin::Hex
