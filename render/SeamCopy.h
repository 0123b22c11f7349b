#pragma once

// The map wraps east-west, but the camera does not: looking east past the last column
// it would see the land that crosses the seam end in the seam strip, and looking west
// of the first column, nothing. The first columns of chunks are therefore drawn again
// one map width east and the last ones one map width west, each frame from what they
// hold then (terrain layers, woods, bridges, and whatever stands on their cells), so
// rebuilds, grown or cut woods and shown resources follow at no cost of their own. The
// generator lays the sea and the fog over the same columns (`seamCopyColumns`).

#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Engine {
class Object;
}

namespace Kelvarin::Hex {

class HexGrid;
class HexGridChunk;

class SeamCopy : public Engine::Component {
 public:
  // At the far zoom the map camera, held over the last column, sees about forty cell
  // columns past it on a 16:9 screen: six columns of chunks cover them. Only the
  // copies a camera sees are walked each frame.
  static constexpr int kChunkColumns = 6;
  static constexpr int kCellColumns = kChunkColumns * HexMetrics::chunkSizeX;

  void Follow(HexGrid& grid) { grid_ = &grid; }
  const HexGrid* Following() const { return grid_.Get(); }
  // How far east (and west) the copies are drawn: the map's width.
  static float Offset(const HexGrid& grid);

 protected:
  void OnBeforeDraw() override;

 private:
  void DrawAgain(const Engine::Object& object, float offset) const;
  // Whether any camera sees the chunk's copy (its cells' reach, from the sea floor to
  // above the highest trees).
  bool Seen(const HexGridChunk& chunk, float offset) const;
  Engine::Handle<HexGrid> grid_;
};

}  // namespace Kelvarin::Hex
