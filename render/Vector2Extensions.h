#pragma once
#include "engine/Color.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {
class Texture;
}

namespace Kelvarin::Utils {

class Vector2Extensions {
 public:
  // f weighs the first point.
  static Engine::Vec2 Interpolate(Engine::Vec2 pt1, Engine::Vec2 pt2, float f);
  // Paints from (x0, y0) up to, not including, the end pixel. Pixels outside the
  // texture are skipped.
  static void DrawLine(Engine::Texture& texture, int x0, int y0, int x1, int y1, Engine::Color color);
};

}  // namespace Kelvarin::Utils
