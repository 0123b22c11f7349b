/*
 * Converts between world space and screen pixels, and lists the camera with the graphics service
 * while it is enabled. PixelRect is the base: the aspect ratio, the projection and both screen
 * conversions use its rounded pixels, so they agree with each other. World to screen goes through
 * the view and projection matrices. The way back builds a ray straight from the field of view, so
 * its clamps on nearClip and fieldOfView must stay equal to those in ProjectionMatrix.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Graphics.h"

namespace Kelvarin::Engine {

Camera::~Camera() {
  if (graphics_) graphics_->Unlist(*this);
}

void Camera::OnEnable() { GetEngine().GetGraphics().List(*this); }
void Camera::OnDisable() {
  if (graphics_) graphics_->Unlist(*this);
}

Camera::PixelRectangle Camera::PixelRect() const {
  const Graphics& g = GetEngine().GetGraphics();
  const float sw = static_cast<float>(g.ScreenWidth()), sh = static_cast<float>(g.ScreenHeight());
  // NaN would pass through std::clamp unchanged and has no meaningful rounding to int, so values
  // that aren't finite count as 0.
  auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  const float x0 = clamp01(viewport.x), y0 = clamp01(viewport.y);
  const float x1 = clamp01(viewport.x + viewport.width), y1 = clamp01(viewport.y + viewport.height);
  PixelRectangle r;
  r.x = static_cast<int>(std::lround(x0 * sw));
  r.y = static_cast<int>(std::lround(y0 * sh));
  // Edges are rounded rather than sizes, so neighbouring viewports meet without gap or overlap: on
  // a screen 101 pixels wide, two halves get 51 and 50.
  r.width = std::max(1, static_cast<int>(std::lround(x1 * sw)) - r.x);
  r.height = std::max(1, static_cast<int>(std::lround(y1 * sh)) - r.y);
  return r;
}

int Camera::PixelWidth() const { return PixelRect().width; }
int Camera::PixelHeight() const { return PixelRect().height; }
float Camera::Aspect() const {
  return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(1, PixelHeight()));
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  Mat4 camToWorld = Mat4::TRS(t.Position(), t.Rotation(), Vec3::One());
  // The flip is applied after the inverse, in eye space: a point 5 units ahead ends up at z = -5.
  return Mat4::Scaling({1, 1, -1}) * camToWorld.Inverse();
}

Mat4 Camera::ProjectionMatrix() const {
  // Keeps 0 < n < f, so that n - f below is never zero.
  float n = std::max(nearClip, 1e-5f), f = std::max(farClip, n * 1.001f);
  float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  float y = 1.0f / std::tan(fov * kDegToRad * 0.5f);
  Mat4 p;
  p.At(0, 0) = y / Aspect();
  p.At(1, 1) = y;
  // Together with the next entry this maps depth to -1 at the near plane and +1 at the far plane,
  // after the division by w.
  p.At(2, 2) = (f + n) / (n - f);
  p.At(2, 3) = 2 * f * n / (n - f);
  p.At(3, 2) = -1;
  p.At(3, 3) = 0;
  return p;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Mat4 vp = ViewProjectionMatrix();
  float x = vp.At(0, 0) * world.x + vp.At(0, 1) * world.y + vp.At(0, 2) * world.z + vp.At(0, 3);
  float y = vp.At(1, 0) * world.x + vp.At(1, 1) * world.y + vp.At(1, 2) * world.z + vp.At(1, 3);
  float w = vp.At(3, 0) * world.x + vp.At(3, 1) * world.y + vp.At(3, 2) * world.z + vp.At(3, 3);
  // w is the distance along the forward axis; on the camera plane the point has no
  // screen position, so it maps to the centre.
  const PixelRectangle r = PixelRect();
  const float ox = static_cast<float>(r.x), oy = static_cast<float>(r.y);
  const float pw = static_cast<float>(r.width), ph = static_cast<float>(r.height);
  if (std::abs(w) < 1e-12f) return {ox + pw * 0.5f, oy + ph * 0.5f, 0};
  // Dividing by w gives -1 to 1 across the viewport, so x / w = 0.5 in one 800 pixels wide lands
  // 600 pixels from its left edge. Behind the camera w is negative and x and y come out mirrored,
  // so callers should look at z first.
  return {ox + (x / w + 1) * 0.5f * pw, oy + (y / w + 1) * 0.5f * ph, w};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  // Worked out in the camera's own frame and only then placed at the eye: going back
  // through the inverse view-projection loses the direction to rounding once the
  // camera stands a million units from the origin.
  const PixelRectangle r = PixelRect();
  float nx = 2 * (screen.x - static_cast<float>(r.x)) / static_cast<float>(r.width) - 1;
  float ny = 2 * (screen.y - static_cast<float>(r.y)) / static_cast<float>(r.height) - 1;
  const float n = std::max(nearClip, 1e-5f);
  const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  const float slope = std::tan(fov * kDegToRad * 0.5f);
  // z is 1 here, so scaling by n below reaches the near plane itself, not a sphere of radius n
  // around the eye.
  const Vec3 local{nx * slope * Aspect(), ny * slope, 1};
  const Transform& t = GetTransform();
  const Vec3 along = t.Rotation() * local;
  return {t.Position() + along * n, along.Normalized()};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Ray r = ScreenPointToRay({screen.x, screen.y});
  Vec3 forward = GetTransform().Forward();
  // The cosine between ray and forward axis turns depth into distance along the ray: at 60 degrees
  // off the axis, depth 10 lies 20 units out.
  float along = Dot(r.direction, forward);
  Vec3 origin = GetTransform().Position();
  if (along <= 1e-6f) return origin;
  // Every ray of a perspective camera starts at the eye.
  return origin + r.direction * (screen.z / along);
}

}  // namespace Kelvarin::Engine
