#pragma once

// One mesh layer of a terrain chunk while it is built: the triangulation appends
// triangles and quads with their per-vertex data, and Apply() hands the buffers to the
// engine mesh in one step. Vertices are never shared between calls (the map is drawn
// faceted), and the buffers are kept between rebuilds so that a rebuild allocates
// nothing once they have grown.

#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

namespace Kelvarin::Engine {
class MeshCollider;
}

namespace Kelvarin::Hex {

// Which channels a layer carries; fixed by the chunk's template.
struct HexMeshChannels {
  bool useCollider = false;
  bool useColors = false;
  bool useUVCoordinates = false;
  bool useUV2Coordinates = false;
  bool useTerrainTypes = false;
};

class HexMesh : public Engine::Component {
 public:
  explicit HexMesh(HexMeshChannels channels = {}) : channels(channels) {}

  const HexMeshChannels channels;

  std::vector<Engine::Vec3> vertices;
  std::vector<Engine::Vec3> terrainTypes;
  std::vector<Engine::Color> colors;
  std::vector<Engine::Vec2> uvs;
  std::vector<Engine::Vec2> uv2s;
  std::vector<std::uint32_t> triangles;

  const std::shared_ptr<Engine::Mesh>& GetMesh() const { return hexMesh_; }

  // With the mesh, the engine mesh is emptied as well; without, the map stays drawn.
  void Clear(bool withMesh);
  void Apply();

  void AddTriangle(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3);
  void AddTriangleUnperturbed(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3);
  // v1, v2 one side and v3, v4 the other, in the same direction.
  void AddQuad(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3, Engine::Vec3 v4);
  void AddQuadUnperturbed(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3, Engine::Vec3 v4);

  void AddTriangleColor(Engine::Color color);
  void AddTriangleColor(Engine::Color c1, Engine::Color c2, Engine::Color c3);
  void AddTriangleUV(Engine::Vec2 uv1, Engine::Vec2 uv2, Engine::Vec2 uv3);
  void AddTriangleUV2(Engine::Vec2 uv1, Engine::Vec2 uv2, Engine::Vec2 uv3);
  void AddTriangleTerrainTypes(Engine::Vec3 types);
  void AddQuadColor(Engine::Color color);
  // One colour per side.
  void AddQuadColor(Engine::Color c1, Engine::Color c2);
  void AddQuadColor(Engine::Color c1, Engine::Color c2, Engine::Color c3, Engine::Color c4);
  void AddQuadUV(Engine::Vec2 uv1, Engine::Vec2 uv2, Engine::Vec2 uv3, Engine::Vec2 uv4);
  void AddQuadUV2(Engine::Vec2 uv1, Engine::Vec2 uv2, Engine::Vec2 uv3, Engine::Vec2 uv4);
  void AddQuadUV(float uMin, float uMax, float vMin, float vMax);
  void AddQuadTerrainTypes(Engine::Vec3 types);

 protected:
  void OnCreate() override;

 private:
  void AddTriangleIndices();
  void AddQuadIndices();

  std::shared_ptr<Engine::Mesh> hexMesh_;
  Engine::MeshCollider* meshCollider_ = nullptr;  // a component of this object
};

}  // namespace Kelvarin::Hex
