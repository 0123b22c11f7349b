#pragma once

// The components through which the game draws: a mesh filter holds the mesh, a mesh
// renderer draws its object's filter's mesh with its materials, a skinned renderer
// carries its own mesh (drawn as a plain mesh: no bones yet). Enabling and disabling
// a renderer shows and hides it (the boat switch of a unit turns its skinned model off
// and on).

#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Mesh.h"

namespace Kelvarin::Engine {

class Graphics;

class MeshFilter : public Component {
 public:
  const std::shared_ptr<Mesh>& SharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    own_ = false;
  }
  // This filter's own copy of its mesh, made on the first call, so that changes leave
  // others sharing the mesh alone. With no mesh, a new empty one.
  Mesh& OwnMesh();

 private:
  std::shared_ptr<Mesh> mesh_;
  bool own_ = false;
};

class Renderer : public Component {
 public:
  ~Renderer() override;

  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  std::shared_ptr<Material> SharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
  }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own copy of material slot `slot`, made on the first call; later
  // calls return the same copy. Everyone else keeps drawing with the shared one.
  // nullptr for a slot that does not exist or holds no material.
  Material* OwnMaterial(std::size_t slot = 0);

  // Multiplies the material's colour for this renderer's draws alone (shaders read it as
  // vdn_Tint), so pieces of many owners share one material and are still drawn together.
  Color tint = Color::White();

  // Kept for the game's settings; nothing casts shadows yet.
  bool castShadows = false;
  bool receiveShadows = false;

  // The mesh drawn this frame, or nullptr.
  virtual const Mesh* DrawnMesh() const = 0;
  // The mesh's bounds in world space (empty at the origin without a mesh).
  Bounds WorldBounds() const;

 protected:
  // Subclasses that override these must call them: they list the renderer for drawing.
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Graphics;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;
  Graphics* graphics_ = nullptr;
  std::size_t graphicsIndex_ = 0;
  std::uint64_t serial_ = 0;  // listing order, so ties sort the same every run
};

class MeshRenderer : public Renderer {
 public:
  const Mesh* DrawnMesh() const override;

 private:
  mutable Handle<MeshFilter> filter_;
};

class SkinnedMeshRenderer : public Renderer {
 public:
  const std::shared_ptr<Mesh>& SharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  const Mesh* DrawnMesh() const override { return mesh_.get(); }

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace Kelvarin::Engine
