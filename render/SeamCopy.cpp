#include "render/SeamCopy.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexGridChunk.h"

namespace Kelvarin::Hex {

float SeamCopy::Offset(const HexGrid& grid) {
  return static_cast<float>(grid.cellCountX) * 2 * HexMetrics::innerRadius;
}

void SeamCopy::OnLateUpdate() {
  const HexGrid* grid = grid_.Get();
  if (!grid || grid->chunkCountX <= 0) return;
  const float offset = Offset(*grid);
  // A map narrower than the copies needs no more than one of each column.
  const int columns = std::min(kChunkColumns, grid->chunkCountX);
  for (std::size_t i = 0; i < grid->chunks.size(); ++i) {
    if (static_cast<int>(i % static_cast<std::size_t>(grid->chunkCountX)) >= columns) continue;
    if (const HexGridChunk* chunk = grid->chunks[i]) DrawAgain(chunk->GetObject(), offset);
  }
}

void SeamCopy::DrawAgain(const Engine::Object& object, float offset) const {
  if (!object.ActiveInHierarchy()) return;
  Engine::Graphics& graphics = GetEngine().GetGraphics();
  const Engine::Mat4 shift = Engine::Mat4::Translation({offset, 0, 0});
  std::shared_ptr<Engine::Mesh> mesh;
  if (const auto* renderer = object.GetComponent<Engine::MeshRenderer>(); renderer && renderer->Enabled())
    if (const auto* filter = object.GetComponent<Engine::MeshFilter>()) mesh = filter->SharedMesh();
  if (const auto* skinned = object.GetComponent<Engine::SkinnedMeshRenderer>(); !mesh && skinned && skinned->Enabled())
    mesh = skinned->SharedMesh();
  if (mesh && !mesh->Indices().empty()) {
    const auto* renderer = object.GetComponent<Engine::Renderer>();
    const Engine::Mat4 world = shift * object.GetTransform().LocalToWorldMatrix();
    for (const auto& material : renderer->SharedMaterials())
      if (material) graphics.DrawMesh(mesh, world, material, object.Layer());
  }
  for (std::size_t c = 0; c < object.ChildCount(); ++c)
    if (const Engine::Object* child = object.Child(c)) DrawAgain(*child, offset);
}

}  // namespace Kelvarin::Hex
