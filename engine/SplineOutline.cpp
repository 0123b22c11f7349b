/*
 * Turns a loop of control points into a flat triangle ribbon. Edits to points, density or width
 * store the new value and set a dirty flag; Rebuild does nothing until that flag is set, then
 * samples the loop through CurvePoint, offsets each sample to both sides and joins the pairs into
 * triangles. Colour takes a separate path straight to the material, so it needs no rebuild.
 */
#include "engine/SplineOutline.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"

namespace Kelvarin::Engine {

namespace {

Vec3 Bezier(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float t) {
  const float u = 1 - t;
  return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

// The unit normal in the x-y plane to the left of a direction; zero for no direction.
Vec3 PlaneNormal(Vec3 d) {
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len < 1e-6f) return Vec3::Zero();
  return {-d.y / len, d.x / len, 0};
}

}  // namespace

void SplineOutline::OnCreate() {
  std::shared_ptr<Material> material = GetEngine().GetGraphics().CreateMaterial("Unlit/Color");
  material->SetName("Spline Outline");
  material->SetState(RenderState::Transparent());
  // The material must be in place before ApplyColor, which reaches it through OwnMaterial; a
  // colour stored earlier in color_ is applied here.
  SetSharedMaterial(material);
  ApplyColor();
}

void SplineOutline::ClearPoints() {
  if (points_.empty()) return;
  points_.clear();
  Changed();
}

void SplineOutline::InsertPoint(std::size_t index, Vec3 position, Vec3 inHandle, Vec3 outHandle, float width,
                                bool natural) {
  const Mat4 toLocal = GetTransform().WorldToLocalMatrix();
  // Points are kept in object space, so moving the object later does not make the mesh dirty. A
  // NaN or infinite width becomes 0, since std::max alone would let NaN through into the vertices.
  Point p{toLocal.MultiplyPoint(position), toLocal.MultiplyPoint(inHandle), toLocal.MultiplyPoint(outHandle),
          std::isfinite(width) ? std::max(width, 0.0f) : 0.0f, natural};
  index = std::min(index, points_.size());
  points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(index), p);
  Changed();
}

void SplineOutline::SetDensity(int density) {
  density = std::clamp(density, 1, kMaxDensity);
  if (density == density_) return;
  density_ = density;
  Changed();
}

void SplineOutline::SetOutlineWidth(float width) {
  width = std::isfinite(width) ? std::max(width, 0.0f) : 0.0f;
  if (width == outlineWidth_) return;
  outlineWidth_ = width;
  Changed();
}

void SplineOutline::SetColor(Color color) {
  color_ = color;
  ApplyColor();
}

void SplineOutline::ApplyColor() {
  if (Material* m = OwnMaterial()) m->SetMainColor(color_);
}

Vec3 SplineOutline::CurvePoint(std::size_t i, float t) const {
  const std::size_t n = points_.size();
  if (n == 0) return Vec3::Zero();
  const Point& a = points_[i % n];
  const Point& b = points_[(i + 1) % n];
  auto leaving = [&](std::size_t k) {
    const Point& p = points_[k % n];
    // One sixth of the span between the neighbours is a third of the Catmull-Rom tangent, as a
    // cubic Bezier needs. Adding n before subtracting 1 keeps the unsigned index from wrapping at
    // k = 0.
    if (p.natural) return p.position + (points_[(k + 1) % n].position - points_[(k + n - 1) % n].position) * (1.0f / 6);
    // Mirrors the in-handle through the point: position x = 2 with in-handle x = 1 gives a control
    // point at x = 3.
    return p.position * 2 - p.inHandle;
  };
  auto arriving = [&](std::size_t k) {
    const Point& p = points_[k % n];
    if (p.natural) return p.position - (points_[(k + 1) % n].position - points_[(k + n - 1) % n].position) * (1.0f / 6);
    return p.position * 2 - p.outHandle;
  };
  return Bezier(a.position, leaving(i), arriving(i + 1), b.position, t);
}

bool SplineOutline::Rebuild() {
  if (!dirty_) return false;
  dirty_ = false;
  ++builds_;
  if (!mesh_) mesh_ = std::make_shared<Mesh>("Spline Outline");
  mesh_->Clear();
  const std::size_t n = points_.size();
  // The mesh is already cleared, so DrawnMesh gives nullptr; this still counts as a build and
  // returns true.
  if (n < 3) return true;

  // The centre line, sampled around the loop, with the width at each sample.
  const std::size_t per = static_cast<std::size_t>(density_);
  std::vector<Vec3> centre;
  std::vector<float> widths;
  centre.reserve(n * per);
  widths.reserve(n * per);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t s = 0; s < per; ++s) {
      // t stops short of 1, because the next segment's t = 0 supplies that point. Density 4 gives
      // 0, 0.25, 0.5 and 0.75.
      const float t = static_cast<float>(s) / static_cast<float>(per);
      centre.push_back(CurvePoint(i, t));
      widths.push_back((points_[i].width * (1 - t) + points_[(i + 1) % n].width * t) * outlineWidth_);
    }

  // Two vertices per sample, pushed out along the mitred normal so that the ribbon keeps
  // its width through corners (limited, so a sharp turn does not spike).
  const std::size_t m = centre.size();
  std::vector<Vec3> vertices;
  vertices.reserve(m * 2);
  for (std::size_t k = 0; k < m; ++k) {
    const Vec3 prev = centre[(k + m - 1) % m], here = centre[k], next = centre[(k + 1) % m];
    Vec3 before = PlaneNormal(here - prev), after = PlaneNormal(next - here);
    // Coinciding samples have no direction, so the normal of the other side stands in.
    if (before == Vec3::Zero()) before = after;
    if (after == Vec3::Zero()) after = before;
    const Vec3 sum = before + after;
    const float len = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    const Vec3 normal = len > 1e-6f ? Vec3{sum.x / len, sum.y / len, 0} : before;
    const float cosHalf = normal.x * after.x + normal.y * after.y;
    // A right-angle turn has cosHalf of about 0.71, which lengthens the offset about 1.41 times.
    // The floor of 0.5 caps it at twice the half width.
    const float half = widths[k] * 0.5f / std::max(cosHalf, 0.5f);
    vertices.push_back(here + normal * half);
    vertices.push_back(here - normal * half);
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(m * 6);
  for (std::size_t k = 0; k < m; ++k) {
    const auto a = static_cast<std::uint32_t>(k * 2), b = a + 1;
    // The modulo joins the last pair to the first, closing the loop. Three points at density 4
    // give 12 samples, 24 vertices and 72 indices.
    const auto c = static_cast<std::uint32_t>(((k + 1) % m) * 2), d = c + 1;
    indices.insert(indices.end(), {a, b, c, c, b, d});
  }
  mesh_->SetVertices(std::move(vertices));
  mesh_->SetIndices(std::move(indices));
  mesh_->RecalculateBounds();
  return true;
}

}  // namespace Kelvarin::Engine
