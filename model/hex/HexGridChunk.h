#pragma once

// One 8 x 8 block of the map's cells, and the unit of mesh rebuilding. A chunk is
// "marked" by enabling it; in the late phase of that frame it rebuilds once, however
// many of its cells changed, and disables itself again. While the game scene or the map
// editor is generating a world, marked chunks wait and all build in the first frame
// after generation ends.
//
// The model only marks and holds; drawing is the renderer's. It derives from this class,
// overrides Triangulate(), and registers the derived component in the scene's chunk
// template, so the grid and the cells keep talking to HexGridChunk alone.

#include <array>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Hex {

class HexCell;

class HexGridChunk : public Engine::Component {
 public:
  static constexpr int kCellCount = HexMetrics::chunkSizeX * HexMetrics::chunkSizeZ;

  // The chunk's cells, local column + local row x 8. The grid owns them with the chunk.
  std::array<HexCell*, kCellCount> cells{};
  // Parent of the cells' labels (and, in the map editor, their icons). A template may
  // provide one; otherwise the chunk makes its own.
  Engine::ObjectHandle gridCanvas;
  // The chunk's trees, one combined mesh per kind in world coordinates (a mesh filter
  // and renderer each, placed at the origin), built by the map dressing; empty handles
  // while the chunk has none. A cell's run of vertices in them is its treeVertexIndex
  // and treeVertexCount.
  Engine::ObjectHandle allForestsObj, allJunglesObj;

  // Stores the cell, links it to this chunk and puts its object, label and icon under
  // the chunk, keeping their local placement.
  void AddCell(int index, HexCell& cell);
  // Marks the chunk for rebuilding.
  void Refresh() { SetEnabled(true); }
  void ShowUI(bool visible);

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;

  // Rebuilds everything the chunk draws from its cells. Called by the chunk only.
  virtual void Triangulate() {}

 private:
  static bool GenerationHoldsRebuilds();
};

}  // namespace Kelvarin::Hex
