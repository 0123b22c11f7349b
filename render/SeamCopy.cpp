/*
 * Submits the chunks near the map's east and west ends a second time, shifted by one map width,
 * without creating any objects. Each frame it picks the chunks by column, tests the shifted bounds
 * against every camera, and walks the object tree of those in view. Nothing is kept between frames
 * except the handle to the grid.
 */
#include "render/SeamCopy.h"

#include <algorithm>

#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGridChunk.h"

namespace Kelvarin::Hex {

float SeamCopy::Offset(const HexGrid& grid) {
  // Neighbouring cells of a row stand two inner radii apart.
  return static_cast<float>(grid.cellCountX) * 2 * HexMetrics::innerRadius;
}

void SeamCopy::OnBeforeDraw() {
  const HexGrid* grid = grid_.Get();
  // The column count is a divisor below, so an empty grid must leave here.
  if (!grid || grid->chunkCountX <= 0) return;
  const float offset = Offset(*grid);
  // A map narrower than the copies needs no more than one of each column.
  const int columns = std::min(kChunkColumns, grid->chunkCountX);
  for (std::size_t i = 0; i < grid->chunks.size(); ++i) {
    const HexGridChunk* chunk = grid->chunks[i];
    if (!chunk) continue;
    // Chunks are stored row by row. With 8 chunk columns, columns 0 to 5 are copied east and 2 to
    // 7 west, so 2 to 5 may be drawn on both sides.
    const int column = static_cast<int>(i % static_cast<std::size_t>(grid->chunkCountX));
    // The first columns east of the map, the last ones west of it.
    if (column < columns && Seen(*chunk, offset)) DrawAgain(chunk->GetObject(), offset);
    if (column >= grid->chunkCountX - columns && Seen(*chunk, -offset)) DrawAgain(chunk->GetObject(), -offset);
  }
}

bool SeamCopy::Seen(const HexGridChunk& chunk, float offset) const {
  Engine::Vec3 lo{1e30f, -20, 1e30f}, hi{-1e30f, 80, -1e30f};
  for (const HexCell* cell : chunk.cells) {
    if (!cell) continue;
    const Engine::Vec3 p = cell->Position();
    lo.x = std::min(lo.x, p.x), lo.z = std::min(lo.z, p.z);
    hi.x = std::max(hi.x, p.x), hi.z = std::max(hi.z, p.z);
  }
  // The bounds start inverted and stay so when the chunk holds no cell.
  if (lo.x > hi.x) return false;
  // Two cells' reach each way holds the seam strips, the trees and the models on them.
  const float reach = 4 * HexMetrics::outerRadius;
  const Engine::Vec3 centre{(lo.x + hi.x) * 0.5f + offset, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
  const Engine::Vec3 extents{(hi.x - lo.x) * 0.5f + reach, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f + reach};
  for (const Engine::Camera* camera : GetEngine().GetGraphics().Cameras()) {
    const Engine::Mat4 m = camera->ProjectionMatrix() * camera->ViewMatrix();
    bool outside = false;
    // The clip planes of the view, each row 3 plus or minus one of rows 0 to 2.
    for (int r = 0; r < 3 && !outside; ++r)
      for (float sign : {1.0f, -1.0f}) {
        const float a = m.At(3, 0) + sign * m.At(r, 0), b = m.At(3, 1) + sign * m.At(r, 1);
        const float c = m.At(3, 2) + sign * m.At(r, 2), d = m.At(3, 3) + sign * m.At(r, 3);
        // The spread is the box's half-size measured along the plane's normal, so the box is
        // rejected only when its nearest corner lies outside too. Only the sign matters, so the
        // planes need no normalising. A box that passes without being visible costs just a draw.
        const float spread = std::abs(a) * extents.x + std::abs(b) * extents.y + std::abs(c) * extents.z;
        if (a * centre.x + b * centre.y + c * centre.z + d + spread < 0) {
          outside = true;
          break;
        }
      }
    if (!outside) return true;
  }
  return false;
}

void SeamCopy::DrawAgain(const Engine::Object& object, float offset) const {
  // An inactive object hides its whole subtree, while a missing mesh or disabled renderer skips
  // only this object and its children are still visited.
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
    // The shift multiplies from the left, so it moves along the world's axis whatever the object's
    // own rotation or scale.
    const Engine::Mat4 world = shift * object.GetTransform().LocalToWorldMatrix();
    for (const auto& material : renderer->SharedMaterials())
      if (material) graphics.DrawMesh(mesh, world, material, object.Layer());
  }
  for (std::size_t c = 0; c < object.ChildCount(); ++c)
    if (const Engine::Object* child = object.Child(c)) DrawAgain(*child, offset);
}

}  // namespace Kelvarin::Hex
