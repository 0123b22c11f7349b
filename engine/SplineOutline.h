#pragma once

// A closed ribbon along a smooth curve through control points in the object's own x-y
// plane, drawn in one colour in the transparent queue. Each point carries two handles
// and a width: the segment from a point to the next is a cubic curve that leaves the
// point opposite its in-handle and reaches the next point opposite that point's
// out-handle, so handles placed a little behind a point pull the curve straight on
// through it. A natural point ignores its handles and takes a tangent from its
// neighbours instead. The mesh is built by Rebuild, and only when the points, widths or
// density changed since the last build; colour changes never touch the mesh.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Renderers.h"

namespace Kelvarin::Engine {

class SplineOutline : public Renderer {
 public:
  struct Point {
    Vec3 position;   // object space
    Vec3 inHandle;   // object space
    Vec3 outHandle;  // object space
    float width = 1;
    bool natural = false;
    bool operator==(const Point&) const = default;
  };

  // How many straight pieces each segment of the curve is cut into (at least 1).
  static constexpr int kMaxDensity = 64;

  void ClearPoints();
  // Inserts a point before `index` (clamped to the end) from world-space position and
  // handles, converted into the object's space as it stands now.
  void InsertPoint(std::size_t index, Vec3 position, Vec3 inHandle, Vec3 outHandle, float width,
                   bool natural);
  const std::vector<Point>& Points() const { return points_; }

  // Clamped to 1 .. kMaxDensity.
  void SetDensity(int density);
  int Density() const { return density_; }
  // The ribbon's full width at a point of width 1, in object units.
  void SetOutlineWidth(float width);
  float OutlineWidth() const { return outlineWidth_; }

  // Builds the mesh from the points when they changed since the last build; a loop of
  // fewer than three points has no mesh. Whether a new mesh was built.
  bool Rebuild();

  void SetColor(Color color);
  Color GetColor() const { return color_; }

  const Mesh* DrawnMesh() const override { return mesh_ && !mesh_->Vertices().empty() ? mesh_.get() : nullptr; }
  // How many meshes were built: the test of "rebuilt only when its points change".
  int BuildCount() const { return builds_; }

  // The curve's point at parameter t in [0, 1] of the segment from point i to point i+1
  // (around the loop), in object space.
  Vec3 CurvePoint(std::size_t i, float t) const;

 protected:
  void OnCreate() override;

 private:
  void Changed() { dirty_ = true; }
  void ApplyColor();

  std::vector<Point> points_;
  int density_ = 4;
  float outlineWidth_ = 1;
  Color color_{1, 1, 1, 1};
  bool dirty_ = true;
  int builds_ = 0;
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace Kelvarin::Engine
