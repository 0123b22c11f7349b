#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Object.h"

namespace Kelvarin::Engine {

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The distances along the ray at which it is inside the box, clipped to [0, far];
// false when it never is.
bool SlabTest(Vec3 o, Vec3 d, Vec3 lo, Vec3 hi, float far, float& enter) {
  float t0 = 0, t1 = far;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
  const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    if (ds[i] == 0) {
      if (os[i] < los[i] || os[i] > his[i]) return false;
      continue;
    }
    float inv = 1.0f / ds[i];
    float a = (los[i] - os[i]) * inv, b = (his[i] - os[i]) * inv;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  enter = t0;
  return true;
}

float Det3(const Mat4& m) {
  return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
         m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
         m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

// Barycentric slack so that a ray through a shared edge or vertex cannot slip between
// the two triangles' separately rounded tests.
constexpr float kEdgeSlack = 1e-6f;

}  // namespace

// ---- MeshCollider ----

MeshCollider::~MeshCollider() {
  if (physics_) physics_->Unlist(*this);
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
  hasBounds_ = false;
  boundsMesh_ = boundsVersion_ = 0;
}

void MeshCollider::OnEnable() { GetEngine().GetPhysics().List(*this); }
void MeshCollider::OnDisable() {
  if (physics_) physics_->Unlist(*this);
}

bool MeshCollider::LocalBounds(Bounds& out) const {
  if (!mesh_) return false;
  if (boundsMesh_ != mesh_->Id() || boundsVersion_ != mesh_->Version()) {
    boundsMesh_ = mesh_->Id();
    boundsVersion_ = mesh_->Version();
    const auto& v = mesh_->Vertices();
    const auto& idx = mesh_->Indices();
    hasBounds_ = false;
    Vec3 lo, hi;
    for (std::uint32_t i : idx) {
      Vec3 p = v[i];
      if (!hasBounds_) {
        lo = hi = p;
        hasBounds_ = true;
      } else {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
    }
    if (hasBounds_) bounds_ = Bounds::FromMinMax(lo, hi);
  }
  if (hasBounds_) out = bounds_;
  return hasBounds_;
}

// ---- Physics ----

Physics::~Physics() {
  for (MeshCollider* c : colliders_) c->physics_ = nullptr;
}

void Physics::List(MeshCollider& c) {
  if (c.physics_) return;
  c.physics_ = this;
  c.physicsIndex_ = colliders_.size();
  colliders_.push_back(&c);
}

void Physics::Unlist(MeshCollider& c) {
  if (c.physics_ != this) return;
  std::size_t i = c.physicsIndex_;
  colliders_[i] = colliders_.back();
  colliders_[i]->physicsIndex_ = i;
  colliders_.pop_back();
  c.physics_ = nullptr;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask) const {
  if (!Finite(ray.origin) || !Finite(ray.direction) || !(maxDistance >= 0)) return false;
  float len = ray.direction.Length();
  if (!(len > 1e-12f) || !std::isfinite(len)) return false;
  const Vec3 dir = ray.direction / len;

  struct Candidate {
    float enter;
    MeshCollider* collider;
    Mat4 toLocal;
    Vec3 origin, direction;  // in the mesh's space; distances stay world distances
  };
  std::vector<Candidate> candidates;
  for (MeshCollider* c : colliders_) {
    int layer = c->GetObject().Layer();
    if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
    Bounds b;
    if (!c->LocalBounds(b)) continue;
    Mat4 toWorld = c->GetTransform().LocalToWorldMatrix();
    if (!c->placed_ || std::memcmp(toWorld.m, c->toWorld_.m, sizeof toWorld.m) != 0) {
      c->placed_ = true;
      c->toWorld_ = toWorld;
      c->toLocal_ = toWorld.Inverse();
    }
    if (!(std::abs(Det3(toWorld)) > 1e-18f)) continue;  // squashed flat: nothing to hit
    const Mat4& toLocal = c->toLocal_;
    Vec3 o = toLocal.MultiplyPoint(ray.origin), d = toLocal.MultiplyVector(dir);
    float enter = 0;
    if (!SlabTest(o, d, b.Min(), b.Max(), maxDistance, enter)) continue;
    candidates.push_back({enter, c, toLocal, o, d});
  }
  // Nearest box first: once a box starts beyond the best hit, none behind it can win.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.enter != b.enter) return a.enter < b.enter;
    return a.collider->physicsIndex_ < b.collider->physicsIndex_;
  });

  bool found = false;
  float best = maxDistance;
  const Candidate* bestCandidate = nullptr;
  Vec3 bestNormal;  // in the mesh's space
  for (const Candidate& cand : candidates) {
    if (found && cand.enter > best) break;
    const Mesh& mesh = *cand.collider->mesh_;
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    const Vec3 o = cand.origin, d = cand.direction;
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
      const Vec3 p0 = v[idx[t]], p1 = v[idx[t + 1]], p2 = v[idx[t + 2]];
      const Vec3 e1 = p1 - p0, e2 = p2 - p0;
      const Vec3 pv = Cross(d, e2);
      const float det = Dot(e1, pv);
      if (det == 0 || !std::isfinite(det)) continue;  // parallel or degenerate
      const float invDet = 1.0f / det;
      const Vec3 tv = o - p0;
      const float u = Dot(tv, pv) * invDet;
      if (u < -kEdgeSlack || u > 1 + kEdgeSlack) continue;
      const Vec3 qv = Cross(tv, e1);
      const float w = Dot(d, qv) * invDet;
      if (w < -kEdgeSlack || u + w > 1 + kEdgeSlack) continue;
      const float dist = Dot(e2, qv) * invDet;
      if (dist < 0 || dist > best) continue;
      // Equal distances keep the first found, so the result never depends on luck.
      if (found && dist == best) continue;
      found = true;
      best = dist;
      hit.distance = dist;
      hit.triangleIndex = static_cast<std::uint32_t>(t / 3);
      hit.collider = cand.collider;
      bestCandidate = &cand;
      bestNormal = Cross(e1, e2);
      // The mirror of a placement keeps the sign of n.d, so turning it here holds in world space.
      if (Dot(bestNormal, d) > 0) bestNormal = -bestNormal;
    }
  }
  if (!found) return false;
  hit.point = ray.origin + dir * best;
  // Normals go through the inverse transpose: n_world[i] = sum_j toLocal(j, i) n_local[j].
  const Mat4& m = bestCandidate->toLocal;
  const Vec3 n = bestNormal;
  hit.normal = Vec3{m.At(0, 0) * n.x + m.At(1, 0) * n.y + m.At(2, 0) * n.z,
                    m.At(0, 1) * n.x + m.At(1, 1) * n.y + m.At(2, 1) * n.z,
                    m.At(0, 2) * n.x + m.At(1, 2) * n.y + m.At(2, 2) * n.z}
                   .Normalized();
  return true;
}

}  // namespace Kelvarin::Engine
