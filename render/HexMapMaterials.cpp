/*
 * Makes the set of materials and textures the map's layers draw with. Create loads the terrain
 * array and the noise first, then makes one material per layer and fills in its name and its
 * colours or texture. A missing picture is logged and does not stop the build: the ground turns
 * grey and the noise stays null.
 */
#include "render/HexMapMaterials.h"

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"

namespace Kelvarin::Hex {

namespace {

// Cuts a vertical strip of square tiles into a texture array, one tile per layer. The strip's
// width is the tile's side, so a strip 256 wide must be 256 * 14 = 3584 high; with another height
// the layers are filled with grey.
std::shared_ptr<Engine::Texture> TerrainArray(Engine::Engine& engine) {
  std::shared_ptr<Engine::Texture> strip = Engine::LoadTexture(engine.GetGraphics().GetAssets(), "Textures/TerrainTypes");
  // With no strip the side is 1, which still gives a valid grey array of one pixel per layer.
  const int side = strip ? strip->Width() : 1;
  auto array = std::make_shared<Engine::Texture>(side, side, Engine::TextureFormat::RGBA32, kTerrainTypeCount);
  array->SetName("TerrainTypes");
  if (!strip || strip->Height() != side * kTerrainTypeCount) {
    engine.GetLog().Error("Textures/TerrainTypes: missing or not " + std::to_string(kTerrainTypeCount) +
                          " square tiles high; the ground is drawn grey");
    for (int layer = 0; layer < kTerrainTypeCount; ++layer)
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) array->SetPixel(x, y, {0.5f, 0.5f, 0.5f, 1}, layer);
  } else {
    // Layer n copies the rows from n * side on: with a side of 256, layer 2 reads rows 512 to 767.
    for (int layer = 0; layer < kTerrainTypeCount; ++layer)
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) array->SetPixel(x, y, strip->GetPixel(x, y + layer * side), layer);
  }
  array->SetWrap(Engine::WrapMode::Repeat);
  array->Apply();
  return array;
}

// Null when the picture can't be loaded; UseMapNoise passes that null on to HexMetrics.
std::shared_ptr<const NoiseTexture> Noise(Engine::Engine& engine) {
  std::shared_ptr<Engine::Texture> noise = Engine::LoadTexture(engine.GetGraphics().GetAssets(), "Textures/Noise");
  if (!noise) {
    engine.GetLog().Error("Textures/Noise: missing; the map is drawn undisplaced");
    return nullptr;
  }
  noise->SetWrap(Engine::WrapMode::Repeat);
  return std::make_shared<NoiseTexture>(noise);
}

}  // namespace

std::shared_ptr<HexMapMaterials> HexMapMaterials::Create(Engine::Engine& engine) {
  auto m = std::make_shared<HexMapMaterials>();
  Engine::Graphics& g = engine.GetGraphics();
  m->terrainTypes = TerrainArray(engine);
  m->noise = Noise(engine);
  m->terrain = g.CreateMaterial("Hex/Terrain");
  m->terrain->SetName("Terrain");
  m->terrain->SetTexture("_MainTex", m->terrainTypes);
  m->river = g.CreateMaterial("Hex/River");
  m->river->SetName("River");
  m->river->SetColor("_Color", {0.16f, 0.48f, 0.86f, 1});
  auto road = [&](const char* name, Engine::Color color) {
    auto r = g.CreateMaterial("Hex/Road");
    r->SetName(name);
    r->SetColor("_Color", color);
    return r;
  };
  m->road = road("Road", {0.55f, 0.40f, 0.24f, 1});
  m->railroad = road("Railroad", {0.22f, 0.22f, 0.24f, 1});
  m->magneticRoad = road("MagneticRoad", {0.30f, 0.85f, 0.95f, 1});
  const Engine::Color sea{0.10f, 0.30f, 0.55f, 1};
  const Engine::Color foam{0.85f, 0.92f, 0.95f, 1};
  m->waterShore = g.CreateMaterial("Hex/WaterShore");
  m->waterShore->SetName("WaterShore");
  m->waterShore->SetColor("_Color", sea);
  m->waterShore->SetColor("_FoamColor", foam);
  m->estuary = g.CreateMaterial("Hex/Estuary");
  m->estuary->SetName("Estuary");
  m->estuary->SetColor("_Color", sea);
  m->estuary->SetColor("_FoamColor", foam);
  // Read back from the river material so that both show one colour; the river's colour must be set
  // before this.
  m->estuary->SetColor("_RiverColor", m->river->GetColor("_Color"));
  m->water = g.CreateMaterial("Hex/Water");
  m->water->SetName("Water");
  m->water->SetColor("_Color", sea);
  Engine::RenderState seaState;
  seaState.queue = static_cast<Engine::RenderQueue>(kSeaQueue);
  m->water->SetState(seaState);
  m->bridge = g.CreateMaterial("Unlit/Color");
  m->bridge->SetName("Bridge");
  m->bridge->SetColor("_Color", {0.45f, 0.33f, 0.22f, 1});
  return m;
}

}  // namespace Kelvarin::Hex
