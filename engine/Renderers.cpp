/*
 * Shares meshes and materials until an owner asks for its own copy, and lists a renderer with
 * Graphics when it is enabled. A flag beside the pointer records that the copy is already made;
 * setting a shared mesh or material clears it, so the next request copies again.
 */
#include "engine/Renderers.h"

#include "engine/Engine.h"
#include "engine/Graphics.h"

namespace Kelvarin::Engine {

Mesh& MeshFilter::OwnMesh() {
  if (!own_) {
    mesh_ = mesh_ ? std::make_shared<Mesh>(*mesh_) : std::make_shared<Mesh>();
    own_ = true;
  }
  return *mesh_;
}

Renderer::~Renderer() {
  if (graphics_) graphics_->Unlist(*this);
}

void Renderer::OnEnable() { GetEngine().GetGraphics().List(*this); }
void Renderer::OnDisable() {
  if (graphics_) graphics_->Unlist(*this);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  // Must stay as long as materials_, since OwnMaterial checks the slot against materials_ alone
  // and then indexes both.
  owned_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    owned_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    owned_[0] = false;
  }
}

Material* Renderer::OwnMaterial(std::size_t slot) {
  if (slot >= materials_.size() || !materials_[slot]) return nullptr;
  if (!owned_[slot]) {
    materials_[slot] = std::make_shared<Material>(*materials_[slot]);
    owned_[slot] = true;
  }
  return materials_[slot].get();
}

Bounds Renderer::WorldBounds() const {
  const Mesh* m = DrawnMesh();
  if (!m) return {GetTransform().Position(), {}};
  return m->GetBounds().Transformed(GetTransform().LocalToWorldMatrix());
}

const Mesh* MeshRenderer::DrawnMesh() const {
  MeshFilter* f = filter_.Get();
  if (!f) {
    // Searched for only while the handle gives nothing, so a filter once found is reused by later
    // calls.
    f = GetObject().GetComponent<MeshFilter>();
    filter_ = f;
  }
  return f ? f->SharedMesh().get() : nullptr;
}

}  // namespace Kelvarin::Engine
