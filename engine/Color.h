/*
 * Holds float and byte colours, with componentwise arithmetic on the float form and conversions
 * between the two. The operators and Lerp don't clamp, so intermediate results may leave [0, 1];
 * ToByte brings them back into range on the way to bytes.
 */
#pragma once

// Colours as the game writes them (four floats, usually in [0, 1]) and as textures store
// them (four bytes).

#include <algorithm>
#include <cstdint>

namespace Kelvarin::Engine {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Cyan() { return {0, 1, 1, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  // Alpha takes part in the arithmetic like any channel: the sum of two opaque colours has alpha
  // 2, and half of one has alpha 0.5.
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
};

// t isn't limited: 0.25 from black to white gives 0.25 grey, while 2 goes past b.
constexpr Color Lerp(Color a, Color b, float t) { return a + (b - a) * t; }

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr bool operator==(const Color32&) const = default;
};

constexpr std::uint8_t ToByte(float v) {
  float c = std::clamp(v, 0.0f, 1.0f);
  // Adding 0.5 rounds to nearest, where the bare cast would cut 0.999 down to 254. It also lets a
  // byte survive the trip through ToColor and back.
  return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}
constexpr Color32 ToColor32(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
constexpr Color ToColor(Color32 c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Four floats for shader vector properties (texture scale and offset, tints).
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Vec4&) const = default;
};

}  // namespace Kelvarin::Engine
