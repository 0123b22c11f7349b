#pragma once

// Which form the map camera's chunks are built in. Zoomed out past `coarseBelow`, a cell
// is a few pixels across and the chunks are rebuilt in the coarse form (ChunkForm); zoomed
// back in past `fullAbove`, in the full form again. The gap between the two keeps a zoom
// resting at the threshold from rebuilding the map over and over.
//
// Rebuilding every chunk at once would hold up the frame that crosses the threshold, so
// at most `chunksPerFrame` chunks change form a frame, the nearest to the view first
// (across the east-west wrap); a chunk already marked for a rebuild takes the new form
// at no extra cost, so a map built while zoomed out is built coarse the first time. The
// chunks along a boundary meet without a crack whatever their forms (EdgeStep).
//
// Sits on the map camera's rig (CreateMapCamera) and reads its zoom and grid.

#include <cstdint>

#include "engine/Component.h"
#include "render/TerrainChunk.h"

namespace Kelvarin::Hex {

class HexGrid;

class TerrainChunkForms : public Engine::Component {
 public:
  // ---- authored ----
  float coarseBelow = 0.25f;
  float fullAbove = 0.3f;
  int chunksPerFrame = 12;

  // The form the zoom asks for, and the chunks are going to.
  ChunkForm Wanted() const;
  // Whether every chunk of the grid has the wanted form (rebuilt or marked to be).
  bool Settled() const;

 protected:
  void OnUpdate() override;

 private:
  HexGrid* Grid() const;
  ChunkForm wanted_ = ChunkForm::Full;
  std::uint64_t lastFrame_ = 0;
};

}  // namespace Kelvarin::Hex
