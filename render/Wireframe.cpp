/*
 * Turns every triangle edge of a mesh into two quads, a narrow and a wide one, and draws them each
 * frame with the object's matrix. Creation detaches the object and resets its scale and rotation,
 * the start step builds both line meshes in that plain space and then puts scale, rotation and
 * parent back, and updates draw only once that has finished. The flattening code at the end is
 * separate: it moves texture colours into the vertices of meshes and shares no state with the line
 * drawing.
 */
#include "render/Wireframe.h"

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"

namespace Kelvarin::Utils {

using Engine::Vec3;

void Wireframe::OnCreate() {
  Engine::Object& self = GetObject();
  if (Engine::Object* parent = self.Parent()) startParent_ = Engine::ObjectHandle(*parent);
  self.SetParent(nullptr, true);
  // Read after detaching, so both values are those of the object without a parent; OnStart puts
  // them back before it attaches the parent again.
  startScale_ = GetTransform().LocalScale();
  startRotation_ = GetTransform().LocalRotation();
  // The object's space now differs from the world's only by its position.
  GetTransform().SetLocalScale(Vec3::One());
  GetTransform().SetLocalRotation(Engine::Quat::Identity());
}

void Wireframe::OnStart() {
  Engine::Object& self = GetObject();
  if (auto* filter = self.GetComponent<Engine::MeshFilter>(); filter && filter->SharedMesh())
    myMesh = std::make_shared<Engine::Mesh>(*filter->SharedMesh());
  else if (auto* skinned = self.GetComponent<Engine::SkinnedMeshRenderer>(); skinned && skinned->SharedMesh())
    myMesh = skinned->SharedMesh();
  // built_ stays false on this way out, so OnUpdate draws nothing.
  if (!myMesh) {
    self.GetEngine().GetLog().Error("No mesh found.");
    return;
  }
  myVertices = myMesh->Vertices();
  myTriangles = myMesh->Indices();
  newMesh = std::make_shared<Engine::Mesh>("Wireframe");
  newMeshBackground = std::make_shared<Engine::Mesh>("WireframeBackground");
  Engine::Graphics& graphics = self.GetEngine().GetGraphics();
  myMaterial = std::make_shared<Engine::Material>(graphics.FindShader(myShader));
  myMaterialBackground = std::make_shared<Engine::Material>(graphics.FindShader(myShader));
  myMaterialBackground->SetMainColor(myColorBackground);
  lineSizeBackground = 2 * lineSize;

  // Each index starts one edge, and an edge takes 4 vertices and 6 indices in each mesh: one
  // triangle, t = 3, needs 12 and 18. An edge shared by two triangles is built twice.
  std::size_t t = myTriangles.size();
  verticesOne_.assign(4 * t, Vec3{});
  verticesTwo_.assign(4 * t, Vec3{});
  trianglesOne_.assign(6 * t, 0);
  trianglesTwo_.assign(6 * t, 0);
  verticesIndex_ = trianglesIndex_ = 0;
  Vec3 scale = GetTransform().LocalScale();
  // An incomplete triangle at the end is skipped; its slots stay zero and span no area.
  for (std::size_t i = 0; i + 2 < t; i += 3) {
    Vec3 v[3];
    for (int k = 0; k < 3; ++k) v[k] = Engine::Scale(myVertices[myTriangles[i + static_cast<std::size_t>(k)]], scale);
    for (int k = 0; k < 3; ++k) AddLine(MakeQuad(v[k], v[(k + 1) % 3], lineSize, lineSizeBackground));
  }
  SetMeshData();

  GetTransform().SetLocalScale(startScale_);
  GetTransform().SetLocalRotation(startRotation_);
  if (startParent_) self.SetParent(startParent_.Get(), true);
  built_ = true;
}

std::array<Vec3, 8> Wireframe::MakeQuad(Vec3 s, Vec3 e, float w, float a) const {
  // The widening direction is perpendicular to the edge and to the plane through the edge and the
  // object's origin. Each quad reaches w to both sides, so a lineSize of 0.01 gives a quad 0.02
  // wide before the object's scale.
  Vec3 n = (-Engine::Cross(s, e)).Normalized();
  const Engine::Transform& t = GetTransform();
  auto local = [&](Vec3 p) { return t.InverseTransformPoint(p); };
  return {local(s + n * w), local(s - n * w), local(e + n * w), local(e - n * w),
          local(s + n * a), local(s - n * a), local(e + n * a), local(e - n * a)};
}

void Wireframe::AddLine(const std::array<Vec3, 8>& quad) {
  // MakeQuad's inverse transform took the position off, and adding it here cancels that, so the
  // stored vertices are in the mesh's own space.
  Vec3 origin = GetTransform().Position();
  for (std::size_t k = 0; k < 4; ++k) {
    verticesOne_[verticesIndex_ + k] = origin + quad[k];
    verticesTwo_[verticesIndex_ + k] = origin + quad[k + 4];
  }
  auto i = static_cast<std::uint32_t>(verticesIndex_);
  // Corners come as start plus, start minus, end plus, end minus; the two triangles share the
  // diagonal from i + 1 to i + 2.
  const std::uint32_t tris[6] = {i, i + 1, i + 2, i + 1, i + 3, i + 2};
  for (std::size_t k = 0; k < 6; ++k) {
    trianglesOne_[trianglesIndex_ + k] = tris[k];
    trianglesTwo_[trianglesIndex_ + k] = tris[k];
  }
  verticesIndex_ += 4;
  trianglesIndex_ += 6;
}

void Wireframe::SetMeshData() {
  newMesh->SetVertices(verticesOne_);
  newMesh->SetIndices(trianglesOne_);
  newMeshBackground->SetVertices(verticesTwo_);
  newMeshBackground->SetIndices(trianglesTwo_);
}

void Wireframe::OnUpdate() {
  if (!built_) return;
  myMaterial->SetMainColor(myColor);
  myMaterialBackground->SetMainColor(myColorBackground);
  Draw();
}

void Wireframe::Draw() {
  Engine::Graphics& graphics = GetObject().GetEngine().GetGraphics();
  Engine::Mat4 world = GetTransform().LocalToWorldMatrix();
  // The narrow lines are drawn after the wide ones. With the background off, the wide quads alone
  // are drawn, in the line colour.
  if (drawBackground) {
    graphics.DrawMesh(newMeshBackground, world, myMaterialBackground);
    graphics.DrawMesh(newMesh, world, myMaterial);
  } else {
    graphics.DrawMesh(newMeshBackground, world, myMaterial);
  }
}

void FlatMesh::Flaterize() {
  if (!obj) return;
  for (auto* filter : obj->GetComponentsInChildren<Engine::MeshFilter>(true)) {
    auto* renderer = filter->GetObject().GetComponent<Engine::MeshRenderer>();
    if (filter->SharedMesh() && renderer) FlaterizeMesh(*filter->SharedMesh(), renderer->SharedMaterials());
  }
  for (auto* skinned : obj->GetComponentsInChildren<Engine::SkinnedMeshRenderer>(true))
    if (skinned->SharedMesh()) FlaterizeMesh(*skinned->SharedMesh(), skinned->SharedMaterials());
}

void FlatMesh::FlaterizeMesh(Engine::Mesh& mesh,
                             const std::vector<std::shared_ptr<Engine::Material>>& materials) {
  std::shared_ptr<Engine::Texture> texture =
      materials.empty() || !materials.front() ? nullptr : materials.front()->MainTexture();
  const std::vector<Engine::Vec2>& uv = mesh.Uv(0);
  // Without a texture or coordinates there is no colour to bake; the mesh keeps its own.
  if (texture && uv.size() == mesh.VertexCount()) {
    std::vector<Engine::Color> colors;
    colors.reserve(uv.size());
    for (Engine::Vec2 p : uv) colors.push_back(texture->GetPixelBilinear(p.x, p.y));
    mesh.SetColors(std::move(colors));
  }
  // A mesh reached a second time has no coordinates left, fails the size test above and so keeps
  // the colours baked the first time.
  mesh.ClearUvs();
}

}  // namespace Kelvarin::Utils
