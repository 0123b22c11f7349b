#pragma once
// A colour as red, green, blue and alpha in [0, 1] (player colours, highlights).
namespace Kelvarin::Game {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

}  // namespace Kelvarin::Game
