#pragma once
// Draws the edges of its object's mesh as thin quads every frame, optionally over wider
// quads in a background colour (a glowing wire-model look). The line meshes are built
// once, on the first frame; later changes to the source mesh are not followed. The line
// shader must draw both faces: the quads face wherever the mesh's edges lead.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Object.h"

namespace Kelvarin::Utils {

class Wireframe : public Engine::Component {
 public:
  std::shared_ptr<Engine::Mesh> myMesh;
  std::shared_ptr<Engine::Mesh> newMesh;
  std::shared_ptr<Engine::Mesh> newMeshBackground;
  std::vector<Engine::Vec3> myVertices;
  std::vector<std::uint32_t> myTriangles;
  std::string myShader = "Unlit/Color";
  Engine::Color myColor = Engine::Color::White();
  Engine::Color myColorBackground = Engine::Color::Cyan();
  std::shared_ptr<Engine::Material> myMaterial;
  std::shared_ptr<Engine::Material> myMaterialBackground;
  float lineSize = 0.01f;
  float lineSizeBackground = 0;
  bool drawBackground = true;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  std::array<Engine::Vec3, 8> MakeQuad(Engine::Vec3 s, Engine::Vec3 e, float w, float a) const;
  void AddLine(const std::array<Engine::Vec3, 8>& quad);
  void SetMeshData();
  void Draw();

  Engine::Vec3 startScale_ = Engine::Vec3::One();
  Engine::Quat startRotation_;
  Engine::ObjectHandle startParent_;
  std::size_t verticesIndex_ = 0;
  std::vector<Engine::Vec3> verticesOne_, verticesTwo_;
  std::size_t trianglesIndex_ = 0;
  std::vector<std::uint32_t> trianglesOne_, trianglesTwo_;
  bool built_ = false;
};

// Bakes the colour each vertex shows of its first material's main texture into the
// vertex colours and drops the texture coordinates, so the mesh draws untextured.
// Shared meshes change in place: every object sharing one loses its coordinates too.
class FlatMesh : public Engine::Component {
 public:
  Engine::ObjectHandle obj;

  // Every mesh filter's and skinned renderer's mesh under `obj`, `obj` included.
  void Flaterize();
  static void FlaterizeMesh(Engine::Mesh& mesh, const std::vector<std::shared_ptr<Engine::Material>>& materials);
};

}  // namespace Kelvarin::Utils
