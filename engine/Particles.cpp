/*
 * Simulates particles in world space and turns them into quads for drawing. Each update ages and
 * moves the living, removes the expired, then emits what the rate has earned. Before a draw, the
 * particle list is rebuilt into one mesh shared with the object's filter, so nothing in the
 * simulation depends on drawing.
 */
#include "engine/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

namespace Kelvarin::Engine {

// A xorshift generator: a state of zero would stay zero for good, so the seed must be non-zero.
float ParticleSystem::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still below
  // 1.
  return static_cast<float>(state_ >> 8) / 16777216.0f;
}

// Restarts the emission clock but keeps living particles, which count against maxParticles when
// the burst is emitted.
void ParticleSystem::Play() {
  emitting_ = true;
  elapsed_ = 0;
  owed_ = 0;
  Emit(settings.burst);
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
}

std::vector<Vec3> ParticleSystem::Positions() const {
  std::vector<Vec3> out;
  out.reserve(particles_.size());
  for (const Particle& p : particles_) out.push_back(p.position);
  return out;
}

void ParticleSystem::Emit(int count) {
  const Transform& t = GetTransform();
  const Vec3 origin = t.Position();
  const float spread = std::clamp(settings.spread, 0.0f, 1.0f);
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < settings.maxParticles; ++i) {
    // A direction in the cone around the object's up, as wide as the spread says.
    const float a = Next() * 6.2831853f;
    // The square root spreads points evenly over the disc instead of crowding its centre. The
    // height then completes a unit vector: r = 0.6 gives 0.8.
    const float r = spread * std::sqrt(Next());
    const Vec3 local(std::cos(a) * r, std::sqrt(std::max(0.0f, 1 - r * r)), std::sin(a) * r);
    Particle p;
    p.position = origin;
    p.velocity = t.TransformDirection(local) * settings.startSpeed;
    // The floor keeps the age / lifetime division in OnBeforeDraw() away from zero.
    p.lifetime = std::max(0.01f, settings.startLifetime);
    p.size = settings.startSize;
    particles_.push_back(p);
  }
}

void ParticleSystem::OnUpdate() {
  const float dt = static_cast<float>(GetEngine().Time().deltaTime);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = p.velocity + settings.gravity * dt;
    p.position = p.position + p.velocity * dt;
  }
  // Expired particles go before new ones are emitted, which frees room under maxParticles in the
  // same frame.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting_) return;
  elapsed_ += dt;
  if (!settings.loop && elapsed_ >= settings.duration) {
    emitting_ = false;
    return;
  }
  // At rate 10 and 0.016 s a frame earns 0.16; the seventh reaches 1.12, emits one particle and
  // carries 0.12 over.
  owed_ += settings.rate * dt;
  const int count = static_cast<int>(owed_);
  owed_ -= count;
  Emit(count);
}

void ParticleSystem::OnBeforeDraw() {
  if (!material) return;
  Object& object = GetObject();
  if (!mesh_) {
    mesh_ = std::make_shared<Mesh>("Particles");
    object.AddComponent<MeshFilter>().SetSharedMesh(mesh_);
    object.AddComponent<MeshRenderer>().SetSharedMaterial(material);
  }
  // Quads facing the first camera (the world's axes when there is none).
  Vec3 right = Vec3::Right(), up = Vec3::Up();
  const std::vector<Camera*> cameras = GetEngine().GetGraphics().Cameras();
  if (!cameras.empty()) {
    const Transform& c = cameras.front()->GetTransform();
    right = c.Right();
    up = c.TransformDirection(Vec3::Up());
  }
  // The object's own transform is applied to the mesh when drawn. Undoing it here leaves emitted
  // particles where they are when the object moves.
  const Mat4 toLocal = GetTransform().WorldToLocalMatrix();
  std::vector<Vec3> v;
  std::vector<Color> col;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> idx;
  v.reserve(particles_.size() * 4);
  for (const Particle& p : particles_) {
    const float f = p.age / p.lifetime;
    // Half the width: start size 2, end factor 0.5 and half the life gone give 2 * 0.75 * 0.5 =
    // 0.75.
    const float size = p.size * (1 + (settings.endSize - 1) * f) * 0.5f;
    Color c = settings.startColor;
    c.a *= 1 + (settings.endAlpha - 1) * f;
    const auto base = static_cast<std::uint32_t>(v.size());
    for (const auto& [sx, sy] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
      v.push_back(toLocal.MultiplyPoint(p.position + right * (sx * size) + up * (sy * size)));
      col.push_back(c);
      uv.push_back({(sx + 1) / 2, (sy + 1) / 2});
    }
    idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  // Vertices go first, since the mesh checks the other arrays against their count. With no
  // particles left, this empties the mesh.
  mesh_->SetVertices(std::move(v));
  mesh_->SetColors(std::move(col));
  mesh_->SetUv(0, std::move(uv));
  mesh_->SetIndices(std::move(idx));
}

}  // namespace Kelvarin::Engine
