/*
 * Moves the map's terrain chunks between coarse and full form as the camera zooms, spread over
 * several drawn frames. An update turns the zoom into a wanted form, stores it, and compares the
 * form each chunk reports with it. No queue is kept between frames, so a zoom reversed midway just
 * changes which chunks mismatch. The stored form is also the answer while the zoom rests between
 * the thresholds.
 */
#include "render/TerrainChunkForms.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "render/HexMapCamera.h"

namespace Kelvarin::Hex {

HexGrid* TerrainChunkForms::Grid() const {
  const HexMapCamera* rig = GetObject().GetComponent<HexMapCamera>();
  return rig && rig->grid ? rig->grid.Get() : nullptr;
}

ChunkForm TerrainChunkForms::Wanted() const {
  const HexMapCamera* rig = GetObject().GetComponent<HexMapCamera>();
  if (!rig) return wanted_;
  // With the default thresholds, a zoom of 0.25 gives coarse, 0.31 gives full, and 0.28 keeps the
  // form stored last.
  if (rig->zoom <= coarseBelow) return ChunkForm::Coarse;
  if (rig->zoom > fullAbove) return ChunkForm::Full;
  return wanted_;
}

bool TerrainChunkForms::Settled() const {
  const ChunkForm wanted = Wanted();
  if (const HexGrid* grid = Grid())
    for (const HexGridChunk* chunk : grid->chunks)
      if (const auto* c = dynamic_cast<const TerrainChunk*>(chunk); c && c->Form() != wanted) return false;
  return true;
}

void TerrainChunkForms::OnUpdate() {
  // Work steps run the update phase again within a frame; the budget is a drawn frame's.
  const std::uint64_t frame = GetEngine().FramesShown();
  if (frame == lastFrame_) return;
  lastFrame_ = frame;
  const HexMapCamera* rig = GetObject().GetComponent<HexMapCamera>();
  HexGrid* grid = Grid();
  if (!rig || !grid) return;
  wanted_ = Wanted();

  const Engine::Vec3 view = rig->GetTransform().Position();
  const float width = static_cast<float>(grid->cellCountX) * 2 * HexMetrics::innerRadius;
  std::vector<std::pair<float, TerrainChunk*>> waiting;
  for (HexGridChunk* chunk : grid->chunks) {
    auto* c = dynamic_cast<TerrainChunk*>(chunk);
    if (!c || c->Form() == wanted_) continue;
    if (c->Marked()) {
      c->SetForm(wanted_);
      continue;
    }
    const HexCell* first = c->cells.front();
    const HexCell* last = c->cells.back();
    if (!first || !last) continue;
    const Engine::Vec3 middle = (first->Position() + last->Position()) * 0.5f;
    float dx = std::fabs(middle.x - view.x);
    // Takes the shorter way round the wrap: on a map 100 wide, a chunk 90 away counts as 10.
    if (width > 0) dx = std::min(dx, std::fabs(width - dx));
    const float dz = middle.z - view.z;
    waiting.emplace_back(dx * dx + dz * dz, c);
  }
  // A negative budget becomes 0 before the cast, which would otherwise turn it into a huge count.
  const auto n = std::min(waiting.size(), static_cast<std::size_t>(std::max(chunksPerFrame, 0)));
  // Only the n nearest need sorting, and squared distances rank them without a root.
  std::partial_sort(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(n), waiting.end(),
                    [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < n; ++i) waiting[i].second->SetForm(wanted_);
}

}  // namespace Kelvarin::Hex
