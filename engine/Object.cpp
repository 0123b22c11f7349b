/*
 * Keeps the scene tree consistent while objects move, switch on or off and change parent. World
 * placement is cached per transform: a read computes it from the parent's cached values, and a
 * local change clears it down the subtree. Activity in the hierarchy is stored in each object and
 * recomputed downwards, and the engine hears of it when an object's effective state flips.
 * Ownership sits in the child lists, or in the engine's root list for objects without a parent, so
 * reparenting hands a unique_ptr from one list to the other before the dependent state is
 * refreshed.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/BlockPool.h"
#include "engine/Engine.h"

namespace Kelvarin::Engine {

// ---- Transform ----

Transform* Transform::Parent() const {
  Object* p = owner_.Parent();
  return p ? &p->GetTransform() : nullptr;
}

const Transform::WorldPlacement& Transform::World() const {
  // The parent's World() runs before this flag is set, so a known placement implies known
  // ancestors. Invalidate() relies on that when it stops early.
  if (worldKnown_) return world_;
  if (Transform* p = Parent()) {
    const WorldPlacement& pw = p->World();
    world_.matrix = pw.matrix * LocalMatrix();
    world_.position = pw.matrix.MultiplyPoint(localPosition_);
    world_.rotation = (pw.rotation * localRotation_).Normalized();
    // Multiplies scales axis by axis and leaves rotation out, so under a rotated, unevenly scaled
    // parent this can differ from the scale contained in the matrix.
    world_.lossyScale = Scale(pw.lossyScale, localScale_);
  } else {
    world_.matrix = LocalMatrix();
    world_.position = localPosition_;
    world_.rotation = localRotation_;
    world_.lossyScale = localScale_;
  }
  worldKnown_ = true;
  return world_;
}

void Transform::Invalidate() {
  if (!worldKnown_) return;
  worldKnown_ = false;
  for (auto& child : owner_.children_) child->transform_.Invalidate();
}

void Transform::SetPosition(Vec3 world) {
  Transform* p = Parent();
  // SetLocalPosition() clears the cached placement, so no separate Invalidate() is needed here.
  SetLocalPosition(p ? p->WorldToLocalMatrix().MultiplyPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
  Transform* p = Parent();
  // World rotation is parent * local, so the local one is the parent's inverse applied from the
  // left.
  localRotation_ = (p ? p->Rotation().Inverse() * world : world).Normalized();
  Invalidate();
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 dir = target - Position();
  // Closer than about a millionth of a unit there is no usable direction, and the rotation stays
  // as it was.
  if (dir.SquaredLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vec3 axis, float degrees, Space relativeTo) {
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  Quat turn = Quat::AxisAngle(axis, degrees);
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * turn);
  else
    SetRotation(turn * Rotation());
}

void Transform::Translate(Vec3 delta, Space relativeTo) {
  // A Self delta is rotated but not scaled: moving by 1 along an own axis covers one world unit
  // whatever the scale.
  SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

// ---- Object ----

namespace {

BlockPool& ObjectPool() {
  // Never destroyed: objects a program leaves to its end may go after static destruction.
  static BlockPool* pool = new BlockPool(sizeof(Object));
  return *pool;
}

}  // namespace

void* Object::operator new(std::size_t size) { return ObjectPool().Allocate(size); }

void Object::operator delete(void* p, std::size_t size) noexcept { ObjectPool().Deallocate(p, size); }

Object::Object(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Object::~Object() {
  // Children are freed before this object's own components. Left to member destruction the order
  // would be reversed, since components_ is declared last.
  MarkDestroyed();
  children_.clear();
  components_.clear();
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Under an inactive parent just the object's own flag changes; its effective state stays false
  // and the engine is not told.
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  if (was == activeInHierarchy_) return;
  if (activeInHierarchy_)
    engine_.SubtreeActivated(*this);
  else
    engine_.SubtreeDeactivated(*this);
}

void Object::RefreshActiveInHierarchy() {
  // Reads the parent's stored result instead of walking up, so a parent must be refreshed before
  // its children.
  activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  for (auto& child : children_) child->RefreshActiveInHierarchy();
}

Object& Object::Root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

Object* Object::Child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

std::vector<Object*> Object::Children() const {
  std::vector<Object*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

Object* Object::FindChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

bool Object::IsDescendantOf(const Object& other) const {
  for (const Object* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

bool Object::SetParent(Object* parent, bool keepWorldPlacement) {
  if (parent == parent_) return true;
  if (parent && (parent == this || parent->IsDescendantOf(*this) || &parent->engine_ != &engine_))
    return false;
  // Only a move that keeps the world placement needs it: working it out walks the
  // ancestors' matrices, which the grid's thousands of cell moves would do for nothing.
  Vec3 position, scale;
  Quat rotation;
  if (keepWorldPlacement) {
    position = transform_.Position();
    rotation = transform_.Rotation();
    scale = transform_.LossyScale();
  }

  Object* oldParent = parent_;
  // The local pointer owns the object between leaving the old list and joining the new one. It is
  // appended there, so it becomes the last sibling.
  std::unique_ptr<Object> self = engine_.Detach(*this);
  parent_ = parent;
  (parent ? parent->children_ : engine_.roots_).push_back(std::move(self));
  // The cached world values still come from the old parent. Clearing them matters most when the
  // local placement is kept, as no setter runs afterwards.
  transform_.Invalidate();

  if (keepWorldPlacement) {
    transform_.SetPosition(position);
    transform_.SetRotation(rotation);
    Vec3 ps = parent ? parent->transform_.LossyScale() : Vec3::One();
    // World scale 6 under a parent of scale 2 gives local 3. On an axis where the parent's scale
    // is 0, the world value is used undivided.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
  }

  bool was = activeInHierarchy_;
  RefreshActiveInHierarchy();
  // Parent, placement and activity are all settled before the engine and the component hooks run,
  // so they see the finished move.
  if (was != activeInHierarchy_) {
    if (activeInHierarchy_)
      engine_.SubtreeActivated(*this);
    else
      engine_.SubtreeDeactivated(*this);
  }
  if (oldParent) oldParent->TellComponents(&Component::OnChildrenChanged);
  if (parent_) parent_->TellComponents(&Component::OnChildrenChanged);
  TellComponents(&Component::OnParentChanged);
  return true;
}

void Object::TellComponents(void (Component::*hook)()) {
  // Hooks may add components; the ones there now are told.
  std::size_t n = components_.size();
  // The second bound ends the walk if a hook shrinks the list, and indexing stays valid if the
  // vector reallocates.
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) (components_[i].get()->*hook)();
}

std::size_t Object::SiblingIndex() const {
  auto& siblings = engine_.SiblingsOf(const_cast<Object&>(*this));
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return 0;
}

void Object::SetSiblingIndex(std::size_t index) {
  auto& siblings = engine_.SiblingsOf(*this);
  std::size_t from = SiblingIndex();
  // The list holds this object, so size - 1 cannot wrap. SetAsLastSibling() passes the largest
  // size_t and relies on this clamp.
  std::size_t to = std::min(index, siblings.size() - 1);
  // Rotating shifts the objects in between by one and keeps their order: in A B C D, moving A from
  // 0 to 2 gives B C A D.
  if (from < to)
    std::rotate(siblings.begin() + from, siblings.begin() + from + 1, siblings.begin() + to + 1);
  else if (to < from)
    std::rotate(siblings.begin() + to, siblings.begin() + from, siblings.begin() + from + 1);
  if (from != to && parent_) parent_->TellComponents(&Component::OnChildrenChanged);
}

Component* Object::ComponentAt(std::size_t index) const {
  return index < components_.size() ? components_[index].get() : nullptr;
}

void Object::Destroy() { engine_.Destroy(this); }

void Object::KeepAcrossSceneLoads() {
  if (parent_) SetParent(nullptr, true);
  keepAcrossLoads_ = true;
}

void Object::Attach(std::unique_ptr<Component> c, std::uint8_t frameCalls) {
  // The reference stays valid after the move into the list, because only the unique_ptr moves.
  // Owner and frame calls are filled in before the engine sees the component.
  Component& ref = *c;
  ref.object_ = this;
  ref.frameCalls_ = frameCalls;
  components_.push_back(std::move(c));
  engine_.Register(ref);
  engine_.AfterAttach(ref);
}

}  // namespace Kelvarin::Engine
