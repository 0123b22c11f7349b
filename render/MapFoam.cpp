/*
 * Follows the coast flags from cell to cell, gathers each coastline as a list of cells in borders,
 * then strokes curves between successive cells into an alpha texture. GenerateMapFoam starts a
 * walk at each coast side not yet marked in coastIsDrawn, and DefineCoasts lets DrawCoast mark
 * sides and step on. Those marks live on the cells and are not cleared here, so a second run skips
 * coasts already walked.
 */
#include "render/MapFoam.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "render/Bezier.h"

namespace Kelvarin::Hex {

namespace {

// Wraps a side number into 0 to 5, negatives too: -1 gives 5 and 6 gives 0.
int Side(int k) { return ((k % 6) + 6) % 6; }

bool IsCoastSide(const HexCell& c, int k) { return c.isCoast[static_cast<std::size_t>(Side(k))]; }

HexCell* Neighbor(const HexCell& c, int k) { return c.neighbors[static_cast<std::size_t>(Side(k))]; }

}  // namespace

// Going down the side numbers, the coast either stays on this cell or turns into the neighbour
// across side k - 1, resuming at that cell's side k + 1. From side 0 without coast on side 5, it
// enters neighbour 5 at side 1. The neighbour may be null at the map's edge.
NextCoastInfo MapFoam::GetNextCoast(HexCell* cell, int k) {
  if (!cell || k < 0 || k > 5) return {};
  if (IsCoastSide(*cell, k - 1)) return {cell, Side(k - 1)};
  return {Neighbor(*cell, k - 1), Side(k + 1)};
}

NextCoastInfo MapFoam::GetPrevCoast(HexCell* cell, int k) {
  if (!cell || k < 0 || k > 5) return {};
  if (IsCoastSide(*cell, k + 1)) return {cell, Side(k + 1)};
  return {Neighbor(*cell, k + 1), Side(k - 1)};
}

NextCoastInfo MapFoam::DrawCoast(HexCell* cell, int k, NextCoastInfo) {
  if (!cell || k < 0 || k > 5) return {};
  cell->coastIsDrawn[static_cast<std::size_t>(k)] = true;
  return GetNextCoast(cell, k);
}

// A lone island of one cell puts that cell in the line six times before the walk returns to its
// start.
void MapFoam::DefineCoasts(HexCell& cell, int k) {
  std::vector<HexCell*> line{&cell};
  NextCoastInfo at = DrawCoast(&cell, k);
  // Coast flags that do not close into a loop (a walk off the map's edge, flags edited
  // by hand) would walk forever or off the grid: such a line ends where it breaks, and
  // no line is longer than every side of every cell.
  const std::size_t limit = grid_.cells.size() * 6 + 1;
  while (at.center && !(at.center == &cell && at.coast == k) && line.size() < limit) {
    line.push_back(at.center);
    at = DrawCoast(at.center, at.coast, at);
  }
  borders.push_back(std::move(line));
}

std::shared_ptr<Engine::Texture> MapFoam::GenerateMapFoam(Engine::Object* water) {
  // Texels per cell: a map 64 cells wide gives 16, so xPos 3 lands on texel 48. The max keeps an
  // empty grid from dividing by zero.
  const float sx = static_cast<float>(kTextureSide) / static_cast<float>(std::max(1, grid_.cellCountX));
  const float sz = static_cast<float>(kTextureSide) / static_cast<float>(std::max(1, grid_.cellCountZ));
  auto texture = std::make_shared<Engine::Texture>(kTextureSide, kTextureSide, Engine::TextureFormat::Alpha8);
  texture->SetName("ShoreGray");

  for (HexCell* cell : grid_.cells) {
    if (!cell->coast) continue;
    for (int k = 5; k >= 0; --k) {
      auto side = static_cast<std::size_t>(k);
      if (cell->isCoast[side] && !cell->coastIsDrawn[side]) DefineCoasts(*cell, k);
    }
  }
  for (const std::vector<HexCell*>& line : borders) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const HexCell& a = *line[i];
      // The modulo joins the last cell to the first, closing the outline.
      const HexCell& b = *line[(i + 1) % line.size()];
      const auto ax = static_cast<float>(static_cast<int>(static_cast<float>(a.xPos) * sx));
      const auto az = static_cast<float>(static_cast<int>(static_cast<float>(a.zPos) * sz));
      const auto bx = static_cast<float>(static_cast<int>(static_cast<float>(b.xPos) * sx));
      const auto bz = static_cast<float>(static_cast<int>(static_cast<float>(b.zPos) * sz));
      const Engine::Vec2 p0{ax + 4, az + 4}, p3{bx + 4, bz + 4};
      const Engine::Vec2 p1{bx > ax ? ax + 6 : ax + 2, bz > az ? bz + 6 : bz + 2};
      const Engine::Vec2 p2{bx > ax ? bx + 2 : bx + 6, bz > az ? bz + 2 : bz + 6};
      Utils::Bezier::DrawBezier(3, *texture, 16, p0, p1, p2, p3, Engine::Color::White());
    }
  }
  texture->Apply();
  if (water)
    if (auto* renderer = water->GetComponent<Engine::MeshRenderer>())
      if (const auto& material = renderer->SharedMaterial()) material->SetTexture("_ShoreGray", texture);
  borders.clear();
  return texture;
}

}  // namespace Kelvarin::Hex
