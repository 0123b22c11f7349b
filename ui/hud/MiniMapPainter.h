#pragma once

// The explored world painted on the CPU, one hexagon stamp per cell, and the arithmetic
// between the painted texture and the map: where a tap on the picture lands on the map,
// and where the camera's view lies on the picture. No widgets here; UIMiniMap shows it.

#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace Kelvarin::Game {
class Player;
}
namespace Kelvarin::Hex {
class HexCell;
class HexGrid;
}  // namespace Kelvarin::Hex

namespace Kelvarin::UI {

// One stamp's pixels, row by row from the bottom; alpha above 0 is inside the hexagon.
struct StampImage {
  int width = 0, height = 0;
  std::vector<Engine::Color> pixels;
  Engine::Color At(int k, int j) const;  // transparent outside the image
};
// The shipped stamps: a pointy-topped hexagon and its two marker versions.
StampImage HexagonStamp(Engine::Color fill = Engine::Color::White());

struct MiniMapColors {
  Engine::Color water{0, 0.4f, 0.79f, 1};
  Engine::Color land{0.51f, 0.46f, 0.34f, 1};
  Engine::Color transparent{0, 0, 0, 0};
  Engine::Color city{0, 0, 0, 1};
};

// The colour of a cell the user sees.
Engine::Color CellColor(const Hex::HexCell& cell, const MiniMapColors& colors);

enum class CellMarker { None, Unit, Danger };
// The marker of a cell's first unit: the user's own, one of a player at war with him, or none.
CellMarker MarkerOf(const Hex::HexCell& cell, const Game::Player& user);

class MiniMapPainter {
 public:
  MiniMapColors colors;
  StampImage hexagon = HexagonStamp();
  StampImage unitStamp = HexagonStamp({1, 0.9f, 0.2f, 1});
  StampImage dangerStamp = HexagonStamp({0.9f, 0.1f, 0.1f, 1});
  bool showPlayerUnits = false;
  bool showEnemyUnits = false;

  // Creates the texture and paints the cells the user sees, without markers.
  void Init(const Hex::HexGrid& grid, const Game::Player& user);
  // Paints every cell again with the markers; builds the texture first when needed.
  void Update(const Hex::HexGrid& grid, const Game::Player& user);
  bool IsInitialized() const { return texture_ != nullptr; }
  const std::shared_ptr<Engine::Texture>& Texture() const { return texture_; }

  int HexWidth() const { return hexWidth_; }
  int HexHeight() const { return hexHeight_; }
  int TextWidth() const { return textWidth_; }
  int TextHeight() const { return textHeight_; }
  // The pixel of the stamp's lower left corner of the cell in column x, row z.
  Engine::Vec2 StampCorner(int x, int z) const;
  // The part of the texture the pictures show: everything painted so far.
  Engine::UvRect PaintedRect() const;
  // The map point under a point of the picture, given as fractions (0 to 1) across its
  // width and up its height.
  Engine::Vec3 MapPointAt(Engine::Vec2 fraction) const;
  // The reverse: where a map point lies on the picture, as fractions.
  Engine::Vec2 FractionOf(Engine::Vec3 mapPoint) const;

 private:
  void Stamp(int x, int z, const Engine::Color* flat, const StampImage* image);
  void Grow(int x, int z);
  void Write();

  std::shared_ptr<Engine::Texture> texture_;
  std::vector<Engine::Color> pixels_;
  int hexWidth_ = 0, hexHeight_ = 0, hexWidthMed_ = 0, textWidth_ = 0, textHeight_ = 0;
  float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  float ratioX_ = 1, ratioY_ = 1;
};

}  // namespace Kelvarin::UI
