/*
 * Keeps a ring mesh for the tapped cell and draws it each update. Follow registers this object for
 * taps; a tap reaches Show, which stores the cell and builds the mesh, and OnUpdate submits it
 * until the cell handle is empty.
 */
#include "render/CellHighlight.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Hex {

using Engine::Vec3;

namespace {

// The ring covers the outer part of the cell's flat top, inside the solid corners,
// where the ground is level whatever the neighbours do.
constexpr float kOuter = 1.0f;
constexpr float kInner = 0.6f;

}  // namespace

void CellHighlight::Follow() { MapTapSlot::SetInstance(*this); }

void CellHighlight::Show(HexCell& cell) {
  cell_ = &cell;
  Build(cell);
  GetObject().GetEngine().GetLog().Info("tapped cell " + std::to_string(cell.xPos) + ", " +
                                        std::to_string(cell.zPos));
}

void CellHighlight::Clear() {
  cell_.Reset();
  mesh_.reset();
}

void CellHighlight::Build(const HexCell& cell) {
  const Vec3 centre = cell.Position();
  // Over water the ring lies on whichever is higher, surface or ground.
  const float y = std::max(centre.y, cell.IsUnderwater() ? cell.WaterSurfaceY() : centre.y) + kLift;
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;
  vertices.reserve(12);
  for (int i = 0; i < 6; ++i) {
    const Vec3 corner = HexMetrics::corners[static_cast<std::size_t>(i)] * HexMetrics::solidFactor;
    // The terrain's corners are perturbed; the ring follows them so it sits on its cell.
    Vec3 outer = HexMetrics::Perturb(centre + corner * kOuter);
    Vec3 inner = HexMetrics::Perturb(centre + corner * kInner);
    // Set after perturbing, so that the whole ring stays level.
    outer.y = inner.y = y;
    vertices.push_back(outer);
    vertices.push_back(inner);
  }
  for (std::uint32_t i = 0; i < 6; ++i) {
    // Outer vertices have even indices, inner ones odd. The modulo closes the ring: side 5 joins
    // 10 and 11 to 0 and 1.
    const std::uint32_t o0 = i * 2, i0 = o0 + 1, o1 = (o0 + 2) % 12, i1 = o1 + 1;
    indices.insert(indices.end(), {o0, o1, i0, i0, o1, i1});
  }
  // A second tap refills the existing mesh; only after it was dropped is a new one made.
  if (!mesh_) mesh_ = std::make_shared<Engine::Mesh>("Cell Highlight");
  mesh_->SetVertices(std::move(vertices));
  mesh_->SetIndices(std::move(indices));
  mesh_->RecalculateNormals();
}

void CellHighlight::OnUpdate() {
  // Also drops the ring when the handle empties without a call to Clear.
  if (!cell_) {
    mesh_.reset();
    return;
  }
  if (!mesh_) return;
  Engine::Graphics& graphics = GetObject().GetEngine().GetGraphics();
  // Made on the first draw and kept, even when the ring is cleared.
  if (!material_) {
    material_ = graphics.CreateMaterial("Unlit/Color");
    material_->SetName("Cell Highlight");
  }
  // Set on each draw, so a change to color shows at once.
  material_->SetColor("_Color", color);
  graphics.DrawMesh(mesh_, Engine::Mat4::Identity(), material_);
}

}  // namespace Kelvarin::Hex
