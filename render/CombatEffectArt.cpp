/*
 * Builds the look of shots and blasts in code and registers it as object templates under the
 * prefab names in the rules. RegisterCombatEffects first makes one spot texture, two materials and
 * one dart mesh, which the objects made from the templates then share. A weapon's template yields
 * a dart with a looping trail. An explosion's template yields three child particle systems and a
 * ParticleEffect, which starts them together and counts as playing until the last one stops.
 */
#include "render/CombatEffectArt.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "world/CombatVisuals.h"
#include "model/enums/CombatEnums.h"

namespace Kelvarin::Anim {

// The systems are looked up at each call and not kept, so the effect needs no link to the children
// it drives.
void ParticleEffect::Play() {
  for (Engine::ParticleSystem* p : GetObject().GetComponentsInChildren<Engine::ParticleSystem>()) p->Play();
}

// An effect without particle systems is not playing, so whoever waits on it is released at once.
bool ParticleEffect::IsPlaying() const {
  const auto systems = GetObject().GetComponentsInChildren<Engine::ParticleSystem>();
  return std::any_of(systems.begin(), systems.end(), [](const Engine::ParticleSystem* p) { return p->IsPlaying(); });
}

namespace {

// A soft round spot, white, its alpha falling to the rim.
std::shared_ptr<Engine::Texture> Spot() {
  constexpr int n = 32;
  auto t = std::make_shared<Engine::Texture>(n, n);
  t->SetName("ParticleSpot");
  t->SetWrap(Engine::WrapMode::Clamp);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
      // The clamp has to come before the squaring. A corner texel lies about 1.37 from the centre,
      // so 1 - 1.37 = -0.37 would square to a visible 0.14 instead of 0. Halfway out, the alpha is
      // 0.5 * 0.5 = 0.25.
      const float a = std::clamp(1 - std::sqrt(u * u + v * v), 0.0f, 1.0f);
      t->SetPixel(x, y, {1, 1, 1, a * a});
    }
  t->Apply();
  return t;
}

std::shared_ptr<Engine::Mesh> Shell() {
  // A short dart along +z.
  auto mesh = std::make_shared<Engine::Mesh>("Projectile");
  const float w = 0.35f, l = 1.6f;
  mesh->SetVertices({{-w, -w, -l}, {w, -w, -l}, {w, w, -l}, {-w, w, -l}, {0, 0, l}});
  // The first two triangles close the square tail and the other four run from its sides to the
  // tip, vertex 4. They all wind the same way round as seen from outside; a new face must keep to
  // that for the recalculated normals to agree.
  mesh->SetIndices({0, 2, 1, 0, 3, 2, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4});
  mesh->SetColors(std::vector<Engine::Color>(5, {0.15f, 0.15f, 0.15f, 1}));
  mesh->RecalculateNormals();
  return mesh;
}

Engine::ParticleSystem& Particles(Engine::Object& parent, const char* name, std::shared_ptr<Engine::Material> m) {
  Engine::Object& o = parent.GetEngine().CreateObject(name, &parent);
  Engine::ParticleSystem& p = o.AddComponent<Engine::ParticleSystem>();
  p.material = std::move(m);
  return p;
}

}  // namespace

void RegisterCombatEffects(Engine::Engine& engine, const Game::GameData& rules) {
  Engine::Graphics& g = engine.GetGraphics();
  std::shared_ptr<Engine::Texture> spot = Spot();
  auto glow = g.CreateMaterial("Unlit/Texture");
  glow->SetName("EffectGlow");
  glow->SetState(Engine::RenderState::Transparent());
  glow->SetMainTexture(spot);
  auto shell = g.CreateMaterial("Unlit/Color");
  shell->SetName("Projectile");
  std::shared_ptr<Engine::Mesh> dart = Shell();

  for (const Game::WeaponType& w : rules.weaponTypes) {
    // The first entry with a given prefab name decides its look. A later weapon naming the same
    // file is skipped, even if only one of the two is a nuke.
    if (w.prefabFile.empty() || engine.HasTemplate(w.prefabFile)) continue;
    const bool nuke = w.type == Game::WeaponTypeEnum::Nuke;
    // The template runs after this function has returned, so it captures copies: the shared
    // pointers keep the mesh and materials alive, and the nuke flag stands in for the loop's
    // reference to the weapon.
    engine.RegisterTemplate(w.prefabFile, [=](Engine::Object& root) {
      root.AddComponent<Missile>();
      root.AddComponent<Engine::MeshFilter>().SetSharedMesh(dart);
      root.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(shell);
      Engine::ParticleSystem& trail = Particles(root, "Trail", glow);
      trail.settings = {.duration = 1, .loop = true, .startLifetime = 0.5f, .startSize = 1.2f, .endSize = 2.5f,
                        .startSpeed = 0.5f, .startColor = {0.8f, 0.8f, 0.8f, 0.6f}, .rate = 40, .spread = 1};
      trail.Play();
      if (nuke) root.AddComponent<TimedEffect>().duration = 1.5f;
    });
  }
  for (const Game::ExplosionType& e : rules.explosionTypes) {
    if (e.prefabFile.empty() || engine.HasTemplate(e.prefabFile)) continue;
    // The enum's number sets the size: value 2 gives 1.3, so the flash starts at 7 * 1.3 = 9.1 and
    // the sparks fly at 18.2. Renumbering the enum would resize the blasts.
    const float scale = e.type == Game::ExplosionTypeEnum::None ? 1.0f : 1.0f + 0.15f * static_cast<float>(e.type);
    engine.RegisterTemplate(e.prefabFile, [=](Engine::Object& root) {
      Engine::ParticleSystem& flash = Particles(root, "Flash", glow);
      flash.settings = {.duration = 0.1f, .startLifetime = 0.35f, .startSize = 7 * scale, .endSize = 1.8f,
                        .startSpeed = 2, .startColor = {1, 0.85f, 0.4f, 1}, .rate = 0, .burst = 6};
      Engine::ParticleSystem& sparks = Particles(root, "Sparks", glow);
      sparks.settings = {.duration = 0.1f, .startLifetime = 0.6f, .startSize = 1.2f, .endSize = 0.3f,
                         .startSpeed = 14 * scale, .startColor = {1, 0.55f, 0.1f, 1}, .rate = 0, .burst = 16,
                         .gravity = {0, -20, 0}};
      Engine::ParticleSystem& smoke = Particles(root, "Smoke", glow);
      // Smoke outlasts the rest: 0.5 of emission plus 1.2 of life makes 1.7, against 0.45 for the
      // flash and 0.7 for the sparks. Its upward gravity lets it rise while the sparks fall.
      smoke.settings = {.duration = 0.5f, .startLifetime = 1.2f, .startSize = 4 * scale, .endSize = 2.5f,
                        .startSpeed = 3, .startColor = {0.35f, 0.33f, 0.3f, 0.7f}, .rate = 16, .burst = 4,
                        .gravity = {0, 2, 0}, .spread = 0.6f};
      // Added after the three systems, because enabling it plays those it finds under the root at
      // that moment.
      root.AddComponent<ParticleEffect>();
    });
  }
}

}  // namespace Kelvarin::Anim
