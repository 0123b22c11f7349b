#pragma once

// Ray casts against mesh colliders, on the CPU and the same on every machine, since taps
// on the map and the camera's visible frame depend on them.
//
// A collider tests its mesh's triangles in the mesh's own space (the ray is carried
// there, so a moved or scaled chunk needs no copy of its vertices), behind a box around
// its triangles that is kept per mesh version. Both faces of a triangle are hit.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

namespace Kelvarin::Engine {

class Physics;

inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

class MeshCollider : public Component {
 public:
  ~MeshCollider() override;

  const std::shared_ptr<const Mesh>& SharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh);

  // The box around the mesh's triangles in the mesh's space; empty without triangles.
  // The mesh's own bounds are not trusted: they can be set to anything.
  bool LocalBounds(Bounds& out) const;

 protected:
  // Subclasses that override these must call them: they list the collider for casts.
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  std::shared_ptr<const Mesh> mesh_;
  mutable std::uint64_t boundsMesh_ = 0, boundsVersion_ = 0;
  mutable bool hasBounds_ = false;
  mutable Bounds bounds_;
  // The last placement seen and its inverse, which most casts can reuse.
  mutable bool placed_ = false;
  mutable Mat4 toWorld_, toLocal_;
  Physics* physics_ = nullptr;
  std::size_t physicsIndex_ = 0;
};

struct RaycastHit {
  Vec3 point;
  // The hit triangle's normal in world space, turned towards the ray's origin.
  Vec3 normal;
  float distance = 0;
  std::uint32_t triangleIndex = 0;
  // For the current call only, like every raw pointer the engine hands out.
  MeshCollider* collider = nullptr;
};

class Physics {
 public:
  Physics() = default;
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The nearest hit no further than maxDistance along the ray, on enabled colliders of
  // active objects whose layer bit is set in layerMask (layers outside 0..31 are never
  // hit). Points behind the origin do not count. The direction need not be unit length;
  // a zero or non-finite ray hits nothing.
  bool Raycast(const Ray& ray, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(),
               std::uint32_t layerMask = kAllLayers) const;

  std::size_t ColliderCount() const { return colliders_.size(); }

 private:
  friend class MeshCollider;
  void List(MeshCollider& c);
  void Unlist(MeshCollider& c);

  std::vector<MeshCollider*> colliders_;
};

}  // namespace Kelvarin::Engine
