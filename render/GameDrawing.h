#pragma once
// What the game scene needs to be drawn: the map's templates and the pieces' art,
// registered before the world is generated and its units and cities placed; and a view
// of the map that picks where there is most to see.
#include <memory>

#include "engine/Handle.h"

namespace Kelvarin::Engine {
class Camera;
class Engine;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Hex {
class HexGrid;
class HexCell;
struct HexMapMaterials;
}  // namespace Kelvarin::Hex

namespace Kelvarin::Game {

class GameData;
class PieceArt;

class GameDrawing {
 public:
  // The engine's assets must be set (shaders and textures). Made after the world scene
  // is built and before it starts.
  GameDrawing(Engine::Engine& engine, const GameData& rules);
  // The map camera over `cell`, zoomed `zoom` (0 far, 1 near).
  Engine::Camera& ShowCell(Hex::HexGrid& grid, const Hex::HexCell& cell, float zoom) const;

  const std::shared_ptr<PieceArt>& Art() const { return art_; }

 private:
  Engine::Engine& engine_;
  std::shared_ptr<Hex::HexMapMaterials> materials_;
  std::shared_ptr<PieceArt> art_;
};

// The cell where the most pieces of different owners and kinds are seen within
// `radius` cells: a boat at sea, an army and cities count for more.
const Hex::HexCell* BusiestCell(const Hex::HexGrid& grid, int radius);

}  // namespace Kelvarin::Game
