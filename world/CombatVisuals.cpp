/*
 * Flies missiles to their targets, ripples shields where they are struck, and registers simple
 * templates for the rules' weapons and explosions that have none. A missile stays still until
 * Launch; OnUpdate then moves it along a fixed arc or a homing course until OnHit, which runs
 * Explode or just switches the object off. A shield keeps its hits in a ring of slots that OnHit
 * fills and OnUpdate fades and passes to the material.
 */
#include "world/CombatVisuals.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "model/rules/GameData.h"
#include "model/enums/CombatEnums.h"

namespace Kelvarin::Anim {

using Engine::Quat;
using Engine::Vec3;

namespace {

constexpr float kDegrees = 0.01745329252f;

Vec3 Bezier(Vec3 a, Vec3 b, Vec3 c, float t) {
  const float r = 1.0f - t;
  return a * (r * r) + b * (2.0f * r * t) + c * (t * t);
}

// q and -q are the same rotation, so b is negated when the dot product is negative; without that
// the blend would turn the long way round.
Quat Blend(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = Quat(-b.x, -b.y, -b.z, -b.w);
  return Quat(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
      .Normalized();
}

// Where a target moving as it did last frame will be when a shot of this speed gets there.
Vec3 Predict(Vec3 from, Vec3 target, Vec3 last, float speed, float dt) {
  // A paused frame would divide by zero. Example: a target that moved 0.1 in 0.02 s does 5 a
  // second; at distance 20 and speed 10 the shot needs 2 s, so the aim lies 10 ahead.
  if (dt <= 0 || speed <= 0) return target;
  const Vec3 velocity = (target - last) / dt;
  return target + velocity * (Engine::Distance(from, target) / speed);
}

}  // namespace

// ---- projectile ----

void Missile::Launch(Engine::Object& aim, MissileTypeEnum kind, const Game::ExplosionType* explosion,
                     float speed, float angle) {
  target = aim;
  missileType = kind;
  // For SolSol this value is the flight time in seconds, as OnUpdate divides the elapsed time by
  // it; for the other kinds it is distance per second. A speed of 0 or less keeps the value
  // already set.
  if (speed > 0) velocity = speed;
  Engine::Transform& t = GetTransform();
  if (kind == MissileTypeEnum::SolSol) {
    startTime = static_cast<float>(GetEngine().Time().time);
    Vec3 p = t.Position();
    if (p.y < 0) {
      p.y = 0.1f;
      t.SetPosition(p);
    }
    startPos = p;
    Engine::RandomGenerator& random = GetEngine().Random();
    const Vec3 aimAt = aim.GetTransform().Position();
    // The landing point is scattered by up to 5 on each ground axis and then stays fixed, so a
    // SolSol shot does not follow a target that moves.
    const float dx = random.RangeFloat(-5.0f, 5.0f);
    const float dz = random.RangeFloat(-5.0f, 5.0f);
    targetPosition = Vec3(aimAt.x + dx, aimAt.y, aimAt.z + dz);
    // The control point's height makes a shot from height 0 leave at this angle. Example: 45
    // degrees over a distance of 20 gives height 10, and the curve itself peaks at 5 when both
    // ends are at 0.
    const float a = (angle == 0 ? 45.0f : angle) * kDegrees;
    const float half = Engine::Distance(startPos, targetPosition) * 0.5f;
    centerPos = Vec3((startPos.x + targetPosition.x) * 0.5f, std::tan(a) * half,
                     (startPos.z + targetPosition.z) * 0.5f);
  }
  targetLastPos = aim.GetTransform().Position();
  if (explosion && !explosion->prefabFile.empty()) explosionTemplate = explosion->prefabFile;
  isLaunched = true;
}

void Missile::OnUpdate() {
  if (!isLaunched) return;
  const float dt = static_cast<float>(GetEngine().Time().deltaTime);
  Engine::Transform& t = GetTransform();
  if (missileType == MissileTypeEnum::SolSol) {
    const float now = static_cast<float>(GetEngine().Time().time);
    // Not capped at 1: past the flight time the curve runs on beyond the target until the height
    // check below ends it.
    const float s = velocity > 0 ? (now - startTime) / velocity : 1.0f;
    const Vec3 p = Bezier(startPos, centerPos, targetPosition, s);
    const Vec3 d = p - t.Position();
    if (d.SquaredLength() > 1e-12f) t.SetRotation(Quat::LookRotation(d.Normalized()));
    t.SetPosition(p);
    if (timer < 1.0f ? p.y < 1.0f : p.y <= targetPosition.y) OnHit();
    timer += dt;
    return;
  }
  Engine::Object* aim = target.Get();
  // The target went (a unit destroyed meanwhile): the shot bursts where it is.
  if (!aim) {
    OnHit();
    return;
  }
  const Vec3 position = t.Position();
  Vec3 toward = aim->GetTransform().Position();
  if (missileType == MissileTypeEnum::Predictive) {
    const Vec3 now = toward;
    toward = Predict(position, now, targetLastPos, velocity, dt);
    targetLastPos = now;
  }
  const Vec3 d = toward - position;
  if (d.SquaredLength() > 1e-12f) t.SetRotation(Blend(t.Rotation(), Quat::LookRotation(d.Normalized()), dt * alignSpeed));
  step = t.Forward() * (dt * velocity);
  // The distance is taken before this frame's step, and the step is still made after a hit.
  // Explode waits for the end of the frame, so the blast appears at the final position.
  if (Engine::Distance(aim->GetTransform().Position(), position) <= distanceDetonation) OnHit();
  t.SetPosition(position + step);
  timer += dt;
}

// Contacts in the first 2 seconds of flight are ignored; clearing isLaunched in OnHit keeps a
// later contact from bursting the missile twice.
void Missile::OnContact() {
  if (isLaunched && timer >= 2.0f) OnHit();
}

void Missile::OnHit() {
  isLaunched = false;
  isHit = true;
  // Without a registered explosion template, or when the routine does not start, the missile just
  // vanishes.
  if (!explosionTemplate.empty() && GetEngine().HasTemplate(explosionTemplate) && StartRoutine(Explode(), "Explode"))
    return;
  GetObject().SetActive(false);
}

Engine::Routine Missile::Explode() {
  Engine::Handle<Engine::MeshRenderer> renderer(GetObject().GetComponent<Engine::MeshRenderer>());
  co_await Engine::EndOfFrame();
  if (Engine::MeshRenderer* r = renderer.Get()) r->SetEnabled(false);
  Engine::ObjectHandle blast =
      GetEngine().Instantiate(explosionTemplate, GetTransform().Position(), Quat::Identity());
  std::vector<Engine::Handle<EffectPlayer>> effects;
  if (Engine::Object* b = blast.Get())
    for (EffectPlayer* e : b->GetComponentsInChildren<EffectPlayer>(true)) effects.emplace_back(e);
  // The blast stays while an effect plays, but is cut off soon after 2 seconds, so a looping
  // effect cannot hold it. With no effects found, the first check ends the wait.
  const double started = GetEngine().Time().time;
  co_await Engine::EndOfFrame();
  while (true) {
    const bool playing = std::any_of(effects.begin(), effects.end(),
                                     [](const Engine::Handle<EffectPlayer>& e) { return e && e->IsPlaying(); });
    if (GetEngine().Time().time - started > 2.0 || !playing) break;
    co_await Engine::NextFrame();
  }
  if (Engine::Object* b = blast.Get()) b->Destroy();
  GetObject().SetActive(false);
}

// ---- shield ripples ----

void Forcefield::OnStart() {
  if (!mat) {
    Engine::Object& bubble = shield ? *shield : GetObject();
    mat = bubble.GetComponent<Engine::Renderer>();
    if (!mesh) mesh = bubble.GetComponent<Engine::MeshFilter>();
  }
  const int slots = std::max(0, interpolators);
  shaderPropsID.clear();
  // The names must match the shader's vector properties, counted from _Pos_0.
  for (int i = 0; i < slots; ++i) shaderPropsID.push_back("_Pos_" + std::to_string(i));
  shaderProps.assign(static_cast<std::size_t>(slots), Engine::Vec4());
}

void Forcefield::OnUpdate() {
  const float dt = static_cast<float>(GetEngine().Time().deltaTime);
  curTime += dt;
  Engine::Renderer* r = mat.Get();
  Engine::Material* material = r ? r->OwnMaterial() : nullptr;
  for (std::size_t i = 0; i < shaderProps.size(); ++i) {
    Engine::Vec4& slot = shaderProps[i];
    if (slot.w <= 0) continue;
    // The fade aims slightly below 0 so that the clamp brings w to exactly 0 and frees the slot;
    // aiming at 0 would only creep towards it. That last 0 still reaches the material, which
    // clears the ripple.
    slot.w = std::clamp(slot.w + (-0.0001f - slot.w) * std::clamp(dt * DecaySpeed, 0.0f, 1.0f), 0.0f, 1.0f);
    if (material && i < shaderPropsID.size()) material->SetVector(shaderPropsID[i], slot);
  }
}

void Forcefield::OnContact(const std::vector<Vec3>& points) {
  if (!CollisionEnter) return;
  // With ReactSpeed above 0, the first point accepted resets curTime, so the other points of the
  // same contact are dropped.
  for (const Vec3& p : points) OnHit(p, 1.0f);
}

void Forcefield::OnHit(Vec3 point, float alpha) {
  if (curTime < ReactSpeed || shaderProps.empty()) return;
  const Engine::Object* space = mesh ? &mesh->GetObject() : &GetObject();
  Vec3 local = space->GetTransform().InverseTransformPoint(point);
  if (FixNonUniformScale) {
    const Vec3 s = GetTransform().LossyScale();
    if (s.x != s.y || s.y != s.z) local = Vec3(local.x * s.x, local.y * s.y, local.z * s.z);
  }
  // Slots are reused in turn, so a new hit replaces the oldest even if it is still fading. With 4
  // slots, slot 3 is followed by slot 0.
  const auto slot = static_cast<std::size_t>(curProp) % shaderProps.size();
  shaderProps[slot] = Engine::Vec4(local.x, local.y, local.z, std::clamp(alpha, 0.0f, 1.0f));
  curProp = static_cast<int>((slot + 1) % shaderProps.size());
  curTime = 0;
}

// ---- placeholder effects ----

void TimedEffect::OnEnable() { Play(); }

void TimedEffect::Play() { startedAt_ = GetEngine().Time().time; }

bool TimedEffect::IsPlaying() const {
  return loop || GetEngine().Time().time - startedAt_ < static_cast<double>(duration);
}

void RegisterCombatTemplates(Engine::Engine& engine, const Game::GameData& rules) {
  engine.RegisterComponentType<Missile>("Missile");
  engine.RegisterComponentType<Forcefield>("Forcefield");
  engine.RegisterComponentType<TimedEffect>("TimedEffect");
  for (const Game::WeaponType& w : rules.weaponTypes) {
    // Templates already registered are kept. When several weapons share a prefab, the first one
    // listed decides whether it gets the nuke's effect.
    if (w.prefabFile.empty() || engine.HasTemplate(w.prefabFile)) continue;
    const bool nuke = w.type == Game::WeaponTypeEnum::Nuke;
    // nuke is captured by value because the builder can run long after this loop has ended.
    engine.RegisterTemplate(w.prefabFile, [nuke](Engine::Object& root) {
      root.AddComponent<Missile>();
      if (nuke) root.AddComponent<TimedEffect>().duration = 1.5f;
    });
  }
  for (const Game::ExplosionType& e : rules.explosionTypes) {
    if (e.prefabFile.empty() || engine.HasTemplate(e.prefabFile)) continue;
    engine.RegisterTemplate(e.prefabFile, [](Engine::Object& root) { root.AddComponent<TimedEffect>(); });
  }
}

}  // namespace Kelvarin::Anim
