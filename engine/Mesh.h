#pragma once

// Triangle meshes as the game builds them on the CPU. The CPU arrays are the truth;
// a drawing backend keeps its own copy and refreshes it when Version() has moved.
//
// Every per-vertex channel (colours, uv0, uv1, uv2, normals) is either empty or exactly
// as long as the vertex array; a channel of another length is dropped when the vertices
// are set, and refused when it is set, so a backend never reads past a channel's end.
// Indices are 32-bit, three per triangle, and always name existing vertices.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {

// Axis-aligned box.
struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size

  static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  void Encapsulate(Vec3 p);
  // The box around this one after `m` (eight corners through the matrix).
  Bounds Transformed(const Mat4& m) const;
  bool Contains(Vec3 p) const;
  constexpr bool operator==(const Bounds&) const = default;
};

// The arrays a backend uploads apart, so a change of one (the fog's colours) does not
// send the others again.
enum class MeshChannel : int { Positions, Normals, Colors, Uv0, Uv1, Uv2, Indices, Count };

class Mesh {
 public:
  explicit Mesh(std::string name = "Mesh");
  // A copy is a new mesh with its own identity (backends upload it separately).
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Unique per mesh for the process; backends key their copies by it.
  std::uint64_t Id() const { return id_; }
  // Moves on every change.
  std::uint64_t Version() const { return version_; }
  // The Version() at the last change of that array (a channel dropped because the
  // vertex count changed counts as changed).
  std::uint64_t ChannelVersion(MeshChannel c) const { return channelVersions_[static_cast<int>(c)]; }

  // Empties every array and the bounds.
  void Clear();

  std::size_t VertexCount() const { return vertices_.size(); }
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  // Channels of another length and indices past the new end are dropped; bounds follow.
  void SetVertices(std::vector<Vec3> vertices);

  // The setters below return false, changing nothing, when the array's length is
  // neither 0 nor the vertex count.
  const std::vector<Color>& Colors() const { return colors_; }
  bool SetColors(std::vector<Color> colors);
  const std::vector<Vec3>& Normals() const { return normals_; }
  bool SetNormals(std::vector<Vec3> normals);
  // Channels 0 and 1 are 2D.
  const std::vector<Vec2>& Uv(int channel) const;
  bool SetUv(int channel, std::vector<Vec2> uv);
  // Channel 2 is 3D (terrain kinds and weights).
  const std::vector<Vec3>& Uv2() const { return uv2_; }
  bool SetUv2(std::vector<Vec3> uv2);
  // Drops every texture coordinate channel.
  void ClearUvs();

  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  std::size_t TriangleCount() const { return indices_.size() / 3; }
  // False, changing nothing, when the count is not a multiple of three or an index
  // names no vertex. Recomputes the bounds.
  bool SetIndices(std::vector<std::uint32_t> indices);

  // Area-weighted face normals summed per vertex: faceted where vertices are not
  // shared between triangles (the map's meshes), smooth where they are.
  void RecalculateNormals();

  const Bounds& GetBounds() const { return bounds_; }
  void SetBounds(Bounds b) { bounds_ = b; ++version_; }
  void RecalculateBounds();

 private:
  std::string name_;
  std::uint64_t id_;
  void Touch(MeshChannel c) { channelVersions_[static_cast<int>(c)] = ++version_; }
  void TouchAll();

  std::uint64_t version_ = 1;
  std::uint64_t channelVersions_[static_cast<int>(MeshChannel::Count)] = {1, 1, 1, 1, 1, 1, 1};
  std::vector<Vec3> vertices_;
  std::vector<Color> colors_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uv_[2];
  std::vector<Vec3> uv2_;
  std::vector<std::uint32_t> indices_;
  Bounds bounds_;
};

// One part of a combined mesh: the source mesh placed by `transform`.
struct CombinePart {
  const Mesh* mesh = nullptr;
  Mat4 transform;
};

// Appends the parts in the order given, so each part's vertices form one run at the
// offset of the vertices before it (cutting a run back out relies on that). A channel
// present in some parts only is filled with defaults for the others (white, zero).
// Normals are carried through the matrices' rotation and scale.
Mesh CombineMeshes(std::span<const CombinePart> parts, std::string name = "Combined Mesh");

}  // namespace Kelvarin::Engine
