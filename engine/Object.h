#pragma once

// Scene objects: a named node of the scene tree with a transform and components.
//
// The Engine owns every object; a parent owns its children, an object its components.
// Keep Handle<Object> / Handle<T> across frames, never raw pointers. Destroy() is
// deferred to the end of the frame, so destroying while walking children is safe: the
// objects stay in place (and keep being updated) until the frame ends, then every
// handle to them and to their components reads empty.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {

class Engine;
class Object;

enum class Space { Self, World };

// Placement of an object relative to its parent (local) and to the scene (world).
// World values are computed once and kept until the object's own placement or that of
// an ancestor changes, or it moves to another parent: the renderer reads thousands of
// them each frame, and most never move.
class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}

  Object& GetObject() const { return owner_; }
  Transform* Parent() const;

  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Invalidate();
  }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    Invalidate();
  }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Invalidate();
  }
  Vec3 LocalEulerAngles() const { return localRotation_.Euler(); }
  void SetLocalEulerAngles(Vec3 degrees) {
    localRotation_ = Quat::FromEuler(degrees);
    Invalidate();
  }

  Vec3 Position() const { return World().position; }
  void SetPosition(Vec3 world);
  Quat Rotation() const { return World().rotation; }
  void SetRotation(Quat world);
  Vec3 EulerAngles() const { return Rotation().Euler(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::FromEuler(degrees)); }
  // World scale, ignoring any skew that rotated parents with uneven scale produce.
  Vec3 LossyScale() const { return World().lossyScale; }

  Mat4 LocalMatrix() const { return Mat4::TRS(localPosition_, localRotation_, localScale_); }
  Mat4 LocalToWorldMatrix() const { return World().matrix; }
  Mat4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

  Vec3 TransformPoint(Vec3 local) const { return LocalToWorldMatrix().MultiplyPoint(local); }
  Vec3 InverseTransformPoint(Vec3 world) const {
    return WorldToLocalMatrix().MultiplyPoint(world);
  }
  // Directions ignore scale; vectors do not.
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
  Vec3 TransformVector(Vec3 local) const { return LocalToWorldMatrix().MultiplyVector(local); }

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }

  // Turns the object so that its forward axis points at `target` (world).
  void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());
  // Turns by `degrees` about `axis`, given in the object's own axes or the world's.
  void Rotate(Vec3 axis, float degrees, Space relativeTo = Space::Self);
  void Translate(Vec3 delta, Space relativeTo = Space::Self);

 private:
  friend class Object;
  struct WorldPlacement {
    Mat4 matrix;
    Vec3 position;
    Quat rotation;
    Vec3 lossyScale;
  };
  const WorldPlacement& World() const;
  // Forgets the world values of this object and its descendants. An object whose values
  // are already forgotten has descendants in the same state, so the walk stops there.
  void Invalidate();

  Object& owner_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  mutable WorldPlacement world_;
  mutable bool worldKnown_ = false;
};

class Object : public Tracked {
 public:
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  // From a pool of object-sized blocks: a map makes tens of thousands at once.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  Engine& GetEngine() const { return engine_; }
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Deactivating disables the components of the whole subtree (OnDisable) and stops
  // their routines; activating enables them again.
  void SetActive(bool active);

  // Hierarchy. Children are ordered; the order is the sibling index (draw order).
  Object* Parent() const { return parent_; }
  Object& Root();
  std::size_t ChildCount() const { return children_.size(); }
  Object* Child(std::size_t index) const;  // nullptr when out of range
  // A copy of the child list, safe to walk while the children change.
  std::vector<Object*> Children() const;
  // The first direct child with this name, or nullptr.
  Object* FindChild(std::string_view name) const;
  // nullptr makes the object a root. keepWorldPlacement keeps where it is in the world;
  // otherwise its local placement is kept and it moves with the new parent. Refuses
  // (returns false) to make an object its own descendant.
  bool SetParent(Object* parent, bool keepWorldPlacement = true);
  std::size_t SiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(static_cast<std::size_t>(-1)); }
  bool IsDescendantOf(const Object& other) const;

  // Components. AddComponent creates it at once (OnCreate and OnEnable run now if the
  // object is active). Lookups find components pending destruction too, until the
  // frame ends, like the objects themselves.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c), detail::FrameCallsOf::Get<T>());
    return ref;
  }
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object, then its descendants depth-first in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  std::size_t ComponentCount() const { return components_.size(); }
  Component* ComponentAt(std::size_t index) const;

  // Schedules the destruction of the object and its subtree at the end of the frame.
  void Destroy();
  bool DestroyPending() const { return destroyPending_; }

  // The object survives scene loads. Only roots can (a scene load frees whole root
  // subtrees), so a child is first made a root where it stands in the world.
  void KeepAcrossSceneLoads();
  bool KeptAcrossSceneLoads() const { return keepAcrossLoads_; }

 private:
  friend class Engine;
  friend class Component;
  friend class Transform;
  Object(Engine& engine, std::string name);

  void Attach(std::unique_ptr<Component> c, std::uint8_t frameCalls);
  void RefreshActiveInHierarchy();
  void TellComponents(void (Component::*hook)());

  Engine& engine_;
  std::string name_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool keepAcrossLoads_ = false;
  Object* parent_ = nullptr;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

using ObjectHandle = Handle<Object>;

// ---- template implementations ----

template <class T>
T* Object::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& child : children_)
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (auto* t : GetComponents<T>()) out.push_back(t);
  for (auto& child : children_)
    for (auto* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInParent() const {
  for (const Object* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace Kelvarin::Engine
