/*
 * Gathers a layer's triangles in plain arrays and passes them to one engine mesh. A rebuild goes
 * Clear, then the Add calls, then Apply; the Add calls touch only the buffers, so the engine mesh
 * gets nothing new before Apply. The arrays are matched by position alone: each shape appends its
 * corners, and its data calls must append one value per corner in the same order.
 */
#include "render/HexMesh.h"

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Renderers.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Hex {

// Reuses a filter or collider already on the object and adds one where there is none. The collider
// gets its mesh in Apply, once there are triangles.
void HexMesh::OnCreate() {
  hexMesh_ = std::make_shared<Engine::Mesh>("Hex Mesh");
  Engine::MeshFilter* filter = GetObject().GetComponent<Engine::MeshFilter>();
  if (!filter) filter = &GetObject().AddComponent<Engine::MeshFilter>();
  filter->SetSharedMesh(hexMesh_);
  if (channels.useCollider) {
    meshCollider_ = GetObject().GetComponent<Engine::MeshCollider>();
    if (!meshCollider_) meshCollider_ = &GetObject().AddComponent<Engine::MeshCollider>();
  }
}

// Follows the same channel flags as Apply, so data added to a channel that is off would pile up
// here and never reach the mesh.
void HexMesh::Clear(bool withMesh) {
  if (withMesh && hexMesh_) hexMesh_->Clear();
  vertices.clear();
  triangles.clear();
  if (channels.useColors) colors.clear();
  if (channels.useUVCoordinates) uvs.clear();
  if (channels.useUV2Coordinates) uv2s.clear();
  if (channels.useTerrainTypes) terrainTypes.clear();
}

void HexMesh::Apply() {
  if (!hexMesh_) return;
  // The engine mesh takes its arrays by value; copies keep the build buffers' capacity
  // for the next rebuild.
  hexMesh_->Clear();
  hexMesh_->SetVertices(vertices);
  if (channels.useColors) hexMesh_->SetColors(colors);
  if (channels.useUVCoordinates) hexMesh_->SetUv(0, uvs);
  if (channels.useUV2Coordinates) hexMesh_->SetUv(1, uv2s);
  if (channels.useTerrainTypes) hexMesh_->SetUv2(terrainTypes);
  hexMesh_->SetIndices(triangles);
  // Normals come from the vertices and indices, so both must be set first; the collider then takes
  // the finished mesh.
  hexMesh_->RecalculateNormals();
  if (meshCollider_) meshCollider_->SetSharedMesh(hexMesh_);
}

// Expects the three corners to be appended already: with 7 vertices in the buffer n is 4 and the
// triangle is 4, 5, 6.
void HexMesh::AddTriangleIndices() {
  const auto n = static_cast<std::uint32_t>(vertices.size() - 3);
  triangles.insert(triangles.end(), {n, n + 1, n + 2});
}

// The two triangles share the diagonal from v2 to v3 and wind the same way: a first quad gives 0,
// 2, 1 and 1, 2, 3.
void HexMesh::AddQuadIndices() {
  const auto n = static_cast<std::uint32_t>(vertices.size() - 4);
  triangles.insert(triangles.end(), {n, n + 2, n + 1, n + 1, n + 2, n + 3});
}

void HexMesh::AddTriangle(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3) {
  AddTriangleUnperturbed(HexMetrics::Perturb(v1), HexMetrics::Perturb(v2), HexMetrics::Perturb(v3));
}

void HexMesh::AddTriangleUnperturbed(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3) {
  vertices.insert(vertices.end(), {v1, v2, v3});
  AddTriangleIndices();
}

void HexMesh::AddQuad(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3, Engine::Vec3 v4) {
  AddQuadUnperturbed(HexMetrics::Perturb(v1), HexMetrics::Perturb(v2), HexMetrics::Perturb(v3),
                     HexMetrics::Perturb(v4));
}

void HexMesh::AddQuadUnperturbed(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3, Engine::Vec3 v4) {
  vertices.insert(vertices.end(), {v1, v2, v3, v4});
  AddQuadIndices();
}

void HexMesh::AddTriangleColor(Engine::Color color) { colors.insert(colors.end(), {color, color, color}); }
void HexMesh::AddTriangleColor(Engine::Color c1, Engine::Color c2, Engine::Color c3) {
  colors.insert(colors.end(), {c1, c2, c3});
}
void HexMesh::AddTriangleUV(Engine::Vec2 uv1, Engine::Vec2 uv2, Engine::Vec2 uv3) {
  uvs.insert(uvs.end(), {uv1, uv2, uv3});
}
void HexMesh::AddTriangleUV2(Engine::Vec2 uv1, Engine::Vec2 uv2, Engine::Vec2 uv3) {
  uv2s.insert(uv2s.end(), {uv1, uv2, uv3});
}
// Every corner gets the same three values, so interpolation across the triangle leaves them
// unchanged.
void HexMesh::AddTriangleTerrainTypes(Engine::Vec3 types) {
  terrainTypes.insert(terrainTypes.end(), {types, types, types});
}
void HexMesh::AddQuadColor(Engine::Color color) { colors.insert(colors.end(), {color, color, color, color}); }
void HexMesh::AddQuadColor(Engine::Color c1, Engine::Color c2) { colors.insert(colors.end(), {c1, c1, c2, c2}); }
void HexMesh::AddQuadColor(Engine::Color c1, Engine::Color c2, Engine::Color c3, Engine::Color c4) {
  colors.insert(colors.end(), {c1, c2, c3, c4});
}
void HexMesh::AddQuadUV(Engine::Vec2 uv1, Engine::Vec2 uv2, Engine::Vec2 uv3, Engine::Vec2 uv4) {
  uvs.insert(uvs.end(), {uv1, uv2, uv3, uv4});
}
void HexMesh::AddQuadUV2(Engine::Vec2 uv1, Engine::Vec2 uv2, Engine::Vec2 uv3, Engine::Vec2 uv4) {
  uv2s.insert(uv2s.end(), {uv1, uv2, uv3, uv4});
}
// u grows from v1 to v2, and v from the v1-v2 side to the v3-v4 side, in AddQuad's corner order.
void HexMesh::AddQuadUV(float uMin, float uMax, float vMin, float vMax) {
  uvs.insert(uvs.end(), {{uMin, vMin}, {uMax, vMin}, {uMin, vMax}, {uMax, vMax}});
}
void HexMesh::AddQuadTerrainTypes(Engine::Vec3 types) {
  terrainTypes.insert(terrainTypes.end(), {types, types, types, types});
}

}  // namespace Kelvarin::Hex
