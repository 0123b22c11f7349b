/*
 * Loads the pictures for trees, clouds and resources, builds the materials and small meshes that
 * show them, and hands the result to the world generator. Load must come first, since
 * RegisterTemplates and Dress only pass on what it made. RegisterTemplates gives the engine the
 * resource signs and the ground shadow under names, and Dress tells the generator the shadow's
 * name along with the pictures and materials. A resource's type number, less one, picks its column
 * in the shared icon atlas throughout.
 */
#include "render/MapDressingArt.h"

#include "render/FogOfWar.h"

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "generator/HexWorldGenerator.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"

namespace Kelvarin::Hex {

namespace {

// Logs a missing picture and returns null, so each caller has to cope with null.
std::shared_ptr<Engine::Texture> Picture(Engine::Engine& engine, const std::string& name, Engine::WrapMode wrap) {
  auto t = Engine::LoadTexture(engine.GetGraphics().GetAssets(), "Textures/Dressing/" + name);
  if (!t) {
    engine.GetLog().Error("Textures/Dressing/" + name + ": missing; run scripts/make-dressing-art.py");
    return nullptr;
  }
  t->SetName(name);
  t->SetWrap(wrap);
  return t;
}

// A square sign of side `size` lying tilted toward the south at `height`, its icon in
// the atlas cell `icon`, seen from both sides; the models turn about the vertical, so
// the sign is nearly flat to read from every side and from straight above.
std::shared_ptr<Engine::Mesh> SignMesh(int icon) {
  auto mesh = std::make_shared<Engine::Mesh>("Resource Sign");
  // s is half the side, so the sign is 4.4 across; its south edge lies at height 1.4 and its north
  // edge at 2.6.
  const float s = 2.2f, h = 2.0f, tilt = 0.6f;
  mesh->SetVertices({{-s, h - tilt, -s}, {s, h - tilt, -s}, {-s, h + tilt, s}, {s, h + tilt, s}});
  // The atlas is one row of equal columns, and icon n spans u from n / count to (n + 1) / count.
  // Were the count 8, icon 3 would span 0.375 to 0.5.
  const float u0 = static_cast<float>(icon) / kResourceIconCount, u1 = static_cast<float>(icon + 1) / kResourceIconCount;
  mesh->SetUv(0, {{u0, 0}, {u1, 0}, {u0, 1}, {u1, 1}});
  mesh->SetIndices({0, 2, 1, 1, 2, 3});
  mesh->RecalculateNormals();
  return mesh;
}

// A square of side 5.2 lying flat, facing up, its picture upright for a camera looking
// north: large enough to read with the map zoomed out.
std::shared_ptr<Engine::Mesh> IconQuad() {
  auto mesh = std::make_shared<Engine::Mesh>("Resource Icon");
  const float s = 2.6f;
  mesh->SetVertices({{-s, 0, -s}, {s, 0, -s}, {-s, 0, s}, {s, 0, s}});
  mesh->SetUv(0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  mesh->SetIndices({0, 2, 1, 1, 2, 3});
  mesh->RecalculateNormals();
  return mesh;
}

// A fan of twelve triangles round a hub at the origin. The rim is an ellipse shifted by 0.6 in x
// and z, so the shadow falls to one side of what stands on it, reaching from -1.8 to 3.0 in x and
// from -1.4 to 2.6 in z.
std::shared_ptr<Engine::Mesh> ShadowMesh() {
  auto mesh = std::make_shared<Engine::Mesh>("Resource Shadow");
  std::vector<Engine::Vec3> v{{0, 0.15f, 0}};
  std::vector<std::uint32_t> idx;
  constexpr int kSides = 12;
  for (int i = 0; i < kSides; ++i) {
    // The rim starts at the +z end and turns toward +x: i = 0 gives (0.6, 2.6) and i = 3, a
    // quarter turn, gives (3.0, 0.6).
    const float a = static_cast<float>(i) * 6.2831853f / kSides;
    v.push_back({std::sin(a) * 2.4f + 0.6f, 0.15f, std::cos(a) * 2.0f + 0.6f});
  }
  // Rim vertices are numbered 1 to 12, after the hub. The remainder closes the fan: i = 11 joins
  // 11 to 12, and i = 12 joins 12 back to 1.
  for (std::uint32_t i = 1; i <= kSides; ++i) idx.insert(idx.end(), {0u, i, i % kSides + 1});
  mesh->SetVertices(std::move(v));
  mesh->SetIndices(std::move(idx));
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace

// Returns a full set of materials even when pictures are missing. A missing forest or jungle
// picture is left out of its list, so the lists can be short or empty; the single pictures stay
// null.
std::shared_ptr<MapDressingArt> MapDressingArt::Load(Engine::Engine& engine, const Game::GameData& rules) {
  auto art = std::make_shared<MapDressingArt>();
  Engine::Graphics& g = engine.GetGraphics();
  for (const char* name : {"Forest0", "Forest1", "Forest2", "Forest3"})
    if (auto t = Picture(engine, name, Engine::WrapMode::Clamp)) art->forests.push_back(t);
  for (const char* name : {"Jungle0", "Jungle1", "Jungle2"})
    if (auto t = Picture(engine, name, Engine::WrapMode::Clamp)) art->jungles.push_back(t);
  art->treeShadow = Picture(engine, "TreeShadow", Engine::WrapMode::Clamp);
  art->treeMap = Picture(engine, "TreeMap", Engine::WrapMode::Clamp);
  art->clouds = Picture(engine, "Clouds", Engine::WrapMode::Repeat);
  art->resourceIcons = Picture(engine, "Resources", Engine::WrapMode::Clamp);

  // A null texture is allowed and leaves the material's main texture unset.
  auto cutout = [&](const char* name, std::shared_ptr<Engine::Texture> texture) {
    auto m = g.CreateMaterial("Hex/Trees");
    m->SetName(name);
    m->SetState(Engine::RenderState::AlphaTested());
    if (texture) m->SetMainTexture(std::move(texture));
    return m;
  };
  // Made without a picture: the forest and jungle pictures go to the generator separately, as the
  // lists in Dress.
  art->forest = cutout("Forest", nullptr);
  art->jungle = cutout("Jungle", nullptr);
  art->fog = g.CreateMaterial("Hex/Fog");
  art->fog->SetName("FogOfWar");
  Engine::RenderState fogState = Engine::RenderState::Transparent();
  // Keeps the transparent state's other settings and changes only the place in the drawing order.
  fogState.queue = static_cast<Engine::RenderQueue>(Hex::kFogQueue);
  art->fog->SetState(fogState);
  art->fog->SetColor("_Color", {0.78f, 0.80f, 0.84f, 1});
  if (art->clouds) art->fog->SetMainTexture(art->clouds);
  art->resource = g.CreateMaterial("Hex/Cutout");
  art->resource->SetName("Resource");
  art->resource->SetState(Engine::RenderState::AlphaTested());
  if (art->resourceIcons) art->resource->SetMainTexture(art->resourceIcons);
  art->resourceShadow = g.CreateMaterial("Unlit/Color");
  art->resourceShadow->SetName("ResourceShadow");
  // Blended, but drawn with the solid things before the transparent queue: the discs
  // lie flat on the ground and never overlap, so they need no sorting and batch.
  Engine::RenderState shadow = Engine::RenderState::Transparent();
  shadow.queue = Engine::RenderQueue::AlphaTest;
  art->resourceShadow->SetState(shadow);
  art->resourceShadow->SetColor("_Color", {0, 0, 0, 0.35f});
  for (const Game::ResourceType& r : rules.resourceTypes) {
    // Types count from 1 and atlas columns from 0, so type 1 takes column 0. Type 0 gives -1 and
    // is skipped, as is a type beyond the last column.
    const int i = static_cast<int>(r.type) - 1;
    if (i < 0 || i >= kResourceIconCount || r.matOnMap.empty()) continue;
    // Unlit: the icon reads the same on every slope and at night.
    auto m = g.CreateMaterial("Unlit/Texture");
    m->SetName(r.matOnMap);
    m->SetState(Engine::RenderState::AlphaTested());
    // A resource with no icon name goes to the atlas without a word; one whose named icon fails to
    // load is logged first.
    std::shared_ptr<Engine::Texture> icon = r.icon.empty() ? nullptr : Engine::LoadTexture(g.GetAssets(), r.icon);
    if (icon) {
      icon->SetName(r.icon);
      icon->SetWrap(Engine::WrapMode::Clamp);
      m->SetMainTexture(std::move(icon));
    } else {
      if (!r.icon.empty()) engine.GetLog().Error(r.icon + ": missing; the map shows the sign's picture instead");
      if (art->resourceIcons) m->SetMainTexture(art->resourceIcons);
      // Narrows the quad's full 0 to 1 range to this resource's column, the same one SignMesh
      // uses: i = 2 starts at 2 / count and is 1 / count wide.
      m->SetTextureScale(Engine::kMainTex, {1.0f / kResourceIconCount, 1});
      m->SetTextureOffset(Engine::kMainTex, {static_cast<float>(i) / kResourceIconCount, 0});
    }
    art->icons.emplace(r.matOnMap, m);
  }
  art->iconQuad = IconQuad();
  return art;
}

// Uses the resource materials that Load made. The column check is the same as there, but the name
// tested is the model's, so a resource can have a sign without a map icon or the other way round.
void MapDressingArt::RegisterTemplates(Engine::Engine& engine, const Game::GameData& rules) const {
  for (const Game::ResourceType& r : rules.resourceTypes) {
    const int i = static_cast<int>(r.type) - 1;
    if (i < 0 || i >= kResourceIconCount || r.modelFile.empty()) continue;
    // Built once per resource outside the template; the lambda holds shared pointers, so all
    // copies of the sign share one mesh and material, which outlive this object if need be.
    std::shared_ptr<Engine::Mesh> sign = SignMesh(i);
    std::shared_ptr<Engine::Material> material = resource;
    engine.RegisterTemplate(r.modelFile, [sign, material](Engine::Object& root) {
      root.AddComponent<Engine::MeshFilter>().SetSharedMesh(sign);
      root.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(material);
    });
  }
  std::shared_ptr<Engine::Mesh> shadow = ShadowMesh();
  std::shared_ptr<Engine::Material> material = resourceShadow;
  // Dress passes this same name to the generator, so the two must be changed together.
  engine.RegisterTemplate("HexResourceShadow", [shadow, material](Engine::Object& root) {
    root.AddComponent<Engine::MeshFilter>().SetSharedMesh(shadow);
    root.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(material);
  });
}

// Replaces the generator's art fields, including with null or empty ones where a picture was
// missing. The shadow goes by name, so its template must be registered before the generator
// creates one.
void MapDressingArt::Dress(HexWorldGenerator& generator) const {
  generator.forests = forests;
  generator.jungles = jungles;
  generator.treeShadow = treeShadow;
  generator.treeMap = treeMap;
  generator.forestMaterial = forest;
  generator.jungleMaterial = jungle;
  generator.fogOfWarMaterial = fog;
  generator.shadowTemplate = "HexResourceShadow";
  generator.resourceIconMaterials = icons;
  generator.resourceIconMesh = iconQuad;
}

}  // namespace Kelvarin::Hex
