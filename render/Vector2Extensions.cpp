/*
 * Blends two points and paints straight lines into a texture with whole-number steps; the two
 * functions share no state.
 */
#include "render/Vector2Extensions.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Texture.h"

namespace Kelvarin::Utils {

// f is not clamped: 0.25 between (0, 0) and (10, 0) gives (7.5, 0), and values outside 0 to 1 run
// past the ends.
Engine::Vec2 Vector2Extensions::Interpolate(Engine::Vec2 pt1, Engine::Vec2 pt2, float f) {
  return pt1 * f + pt2 * (1 - f);
}

void Vector2Extensions::DrawLine(Engine::Texture& texture, int x0, int y0, int x1, int y1,
                                 Engine::Color color) {
  // Far-off ends would overflow the doubled differences and walk for ever.
  constexpr int kLimit = 1 << 16;
  x0 = std::clamp(x0, -kLimit, kLimit);
  y0 = std::clamp(y0, -kLimit, kLimit);
  x1 = std::clamp(x1, -kLimit, kLimit);
  y1 = std::clamp(y1, -kLimit, kLimit);
  int dx = x1 - x0, dy = y1 - y0;
  int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
  dx = std::abs(dx) * 2;
  dy = std::abs(dy) * 2;
  texture.SetPixel(x0, y0, color);
  if (dx > dy) {
    // The error term is doubled to stay in integers. From (0, 0) to (4, 2), dx is 8 and dy 4, so
    // it starts at 0 and the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
    int fraction = dy - dx / 2;
    while (std::abs(x0 - x1) > 1) {
      if (fraction >= 0) {
        y0 += stepY;
        fraction -= dx;
      }
      x0 += stepX;
      fraction += dy;
      texture.SetPixel(x0, y0, color);
    }
  } else {
    int fraction = dx - dy / 2;
    while (std::abs(y0 - y1) > 1) {
      if (fraction >= 0) {
        x0 += stepX;
        fraction -= dy;
      }
      y0 += stepY;
      fraction += dx;
      texture.SetPixel(x0, y0, color);
    }
  }
}

}  // namespace Kelvarin::Utils
