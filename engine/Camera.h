#pragma once

// A perspective camera on a scene object. It looks along its object's forward axis (+Z)
// with +Y up; screen points are in pixels with the origin at the bottom left of the
// screen, which is as large as the backend's drawing surface (Graphics::ScreenWidth).

#include <cstdint>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Graphics;

// What a frame shows where nothing is drawn.
inline constexpr Color kDefaultBackground{0.19f, 0.30f, 0.47f, 1};

// What a camera clears before it draws: colour and depth (the main view), depth only
// (a view drawn over another, like the galaxy over the map), or nothing.
enum class CameraClear { ColorAndDepth, DepthOnly, Nothing };

// The part of the screen a camera draws into, in fractions of the screen (origin
// bottom-left); the minimap draws into a corner.
struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
  constexpr bool operator==(const ViewportRect&) const = default;
};

class Camera : public Component {
 public:
  ~Camera() override;

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  Color backgroundColor = kDefaultBackground;
  std::uint32_t cullingMask = 0xffffffffu;  // bit n: draw objects of layer n
  // Lower depths draw first; the main camera is the enabled one of lowest depth.
  int depth = 0;
  CameraClear clearFlags = CameraClear::ColorAndDepth;
  // Clamped to the screen when drawn; screen points stay in whole-screen pixels.
  ViewportRect viewport;

  // The viewport in pixels: x, y of its bottom-left corner, width, height (at least 1).
  struct PixelRectangle {
    int x = 0, y = 0, width = 1, height = 1;
    constexpr bool operator==(const PixelRectangle&) const = default;
  };
  PixelRectangle PixelRect() const;
  // The viewport's size in pixels.
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;

  // World to eye space of the drawing API (forward is -Z there); the camera object's
  // scale does not count.
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  // x, y in pixels; z the distance in front of the camera along its forward axis
  // (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The ray from the near plane through the pixel (x, y), away from the camera.
  Ray ScreenPointToRay(Vec2 screen) const;
  // The world point at pixel (x, y) and distance z in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;

 protected:
  // Subclasses that override these must call them: they list the camera for drawing.
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Graphics;
  Graphics* graphics_ = nullptr;
  std::size_t graphicsIndex_ = 0;
};

}  // namespace Kelvarin::Engine
