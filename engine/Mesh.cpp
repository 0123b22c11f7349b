/*
 * Holds a mesh as parallel per-vertex arrays and a triangle list, and joins several meshes into
 * one. Its setters keep two rules: a channel is empty or has one entry per vertex, and the index
 * count is a multiple of three with each index below the vertex count. Positions set the size that
 * the rest are checked against. Version numbers, overall and by channel, let a reader see what has
 * changed.
 */
#include "engine/Mesh.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace Kelvarin::Engine {

namespace {

std::uint64_t NextMeshId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// Returns true only if it emptied the channel, so the caller marks just the channels that changed.
// An empty channel fits any vertex count.
template <class T>
bool DropIfMismatched(std::vector<T>& channel, std::size_t count) {
  if (channel.empty() || channel.size() == count) return false;
  channel.clear();
  return true;
}

}  // namespace

void Bounds::Encapsulate(Vec3 p) {
  Vec3 lo = Min(), hi = Max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  *this = FromMinMax(lo, hi);
}

Bounds Bounds::Transformed(const Mat4& m) const {
  // The box of the corners equals the centre moved plus the extents through |M|.
  Vec3 c = m.MultiplyPoint(center);
  // Absolute values keep the extents from cancelling or turning negative. A quarter turn about Y
  // takes extents (1, 2, 3) to (3, 2, 1). The matrix must be affine, as no perspective divide is
  // applied to the extents.
  Vec3 e;
  e.x = std::abs(m.At(0, 0)) * extents.x + std::abs(m.At(0, 1)) * extents.y + std::abs(m.At(0, 2)) * extents.z;
  e.y = std::abs(m.At(1, 0)) * extents.x + std::abs(m.At(1, 1)) * extents.y + std::abs(m.At(1, 2)) * extents.z;
  e.z = std::abs(m.At(2, 0)) * extents.x + std::abs(m.At(2, 1)) * extents.y + std::abs(m.At(2, 2)) * extents.z;
  return {c, e};
}

bool Bounds::Contains(Vec3 p) const {
  Vec3 lo = Min(), hi = Max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Mesh::Mesh(std::string name) : name_(std::move(name)), id_(NextMeshId()) {}

void Mesh::TouchAll() {
  // Raised first, so that all channels are stamped with the new number.
  ++version_;
  for (std::uint64_t& v : channelVersions_) v = version_;
}

// The copy gets its own id, and the version counters are not carried over.
Mesh::Mesh(const Mesh& o)
    : name_(o.name_), id_(NextMeshId()), vertices_(o.vertices_), colors_(o.colors_),
      normals_(o.normals_), uv_{o.uv_[0], o.uv_[1]}, uv2_(o.uv2_), indices_(o.indices_),
      bounds_(o.bounds_) {}

// id_ stays, so this remains the same mesh with new contents, and TouchAll marks them as changed.
// Assigning a mesh to itself returns early and leaves the versions alone.
Mesh& Mesh::operator=(const Mesh& o) {
  if (this == &o) return *this;
  name_ = o.name_;
  vertices_ = o.vertices_;
  colors_ = o.colors_;
  normals_ = o.normals_;
  uv_[0] = o.uv_[0];
  uv_[1] = o.uv_[1];
  uv2_ = o.uv2_;
  indices_ = o.indices_;
  bounds_ = o.bounds_;
  TouchAll();
  return *this;
}

void Mesh::Clear() {
  vertices_.clear();
  colors_.clear();
  normals_.clear();
  uv_[0].clear();
  uv_[1].clear();
  uv2_.clear();
  indices_.clear();
  bounds_ = {};
  TouchAll();
}

void Mesh::SetVertices(std::vector<Vec3> vertices) {
  vertices_ = std::move(vertices);
  std::size_t n = vertices_.size();
  Touch(MeshChannel::Positions);
  // Arrays of the old length no longer match the vertices and are dropped, to be set again by the
  // caller. Replacing 4 positions with 4 others keeps them; going to 6 empties each filled one.
  if (DropIfMismatched(colors_, n)) Touch(MeshChannel::Colors);
  if (DropIfMismatched(normals_, n)) Touch(MeshChannel::Normals);
  if (DropIfMismatched(uv_[0], n)) Touch(MeshChannel::Uv0);
  if (DropIfMismatched(uv_[1], n)) Touch(MeshChannel::Uv1);
  if (DropIfMismatched(uv2_, n)) Touch(MeshChannel::Uv2);
  // One index out of range drops the whole list, so no partial surface is left. When the vertex
  // count grows, old indices still fit and stay.
  if (std::any_of(indices_.begin(), indices_.end(), [n](std::uint32_t i) { return i >= n; })) {
    indices_.clear();
    Touch(MeshChannel::Indices);
  }
  RecalculateBounds();
}

bool Mesh::SetColors(std::vector<Color> colors) {
  // An empty array is accepted and removes the channel. A wrong length is refused before anything
  // is changed, as in the normal and UV setters.
  if (!colors.empty() && colors.size() != vertices_.size()) return false;
  colors_ = std::move(colors);
  Touch(MeshChannel::Colors);
  return true;
}

bool Mesh::SetNormals(std::vector<Vec3> normals) {
  if (!normals.empty() && normals.size() != vertices_.size()) return false;
  normals_ = std::move(normals);
  Touch(MeshChannel::Normals);
  return true;
}

const std::vector<Vec2>& Mesh::Uv(int channel) const {
  // Static, so the reference returned for an unknown channel stays valid after the call.
  static const std::vector<Vec2> none;
  return channel == 0 || channel == 1 ? uv_[channel] : none;
}

bool Mesh::SetUv(int channel, std::vector<Vec2> uv) {
  if (channel != 0 && channel != 1) return false;
  if (!uv.empty() && uv.size() != vertices_.size()) return false;
  uv_[channel] = std::move(uv);
  Touch(channel == 0 ? MeshChannel::Uv0 : MeshChannel::Uv1);
  return true;
}

bool Mesh::SetUv2(std::vector<Vec3> uv2) {
  if (!uv2.empty() && uv2.size() != vertices_.size()) return false;
  uv2_ = std::move(uv2);
  Touch(MeshChannel::Uv2);
  return true;
}

void Mesh::ClearUvs() {
  uv_[0].clear();
  uv_[1].clear();
  uv2_.clear();
  Touch(MeshChannel::Uv0);
  Touch(MeshChannel::Uv1);
  Touch(MeshChannel::Uv2);
}

bool Mesh::SetIndices(std::vector<std::uint32_t> indices) {
  // Both checks come before the assignment, so a refused list leaves the old triangles in place.
  if (indices.size() % 3 != 0) return false;
  std::size_t n = vertices_.size();
  if (std::any_of(indices.begin(), indices.end(), [n](std::uint32_t i) { return i >= n; }))
    return false;
  indices_ = std::move(indices);
  Touch(MeshChannel::Indices);
  RecalculateBounds();
  return true;
}

// Sums the normals of the triangles around each vertex. The cross product's length is twice the
// triangle's area, so large triangles weigh more. For (0,0,0), (0,0,1), (1,0,0) it is (0,1,0),
// pointing up. Corners that share an index are smoothed together, so a hard edge needs separate
// vertices. A vertex in no triangle gets a zero normal.
void Mesh::RecalculateNormals() {
  std::vector<Vec3> sum(vertices_.size());
  for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) {
    std::uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    // Clockwise triangles seen from the front face +Y up, as the map builds them.
    Vec3 n = Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    sum[a] += n;
    sum[b] += n;
    sum[c] += n;
  }
  for (Vec3& n : sum) n = n.Normalized();
  normals_ = std::move(sum);
  Touch(MeshChannel::Normals);
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
  } else {
    // Starts from a real vertex, since starting from zero would stretch the box of a distant mesh
    // to the origin.
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (const Vec3& v : vertices_) {
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
  }
  // Only the overall version rises, as the bounds belong to no channel.
  ++version_;
}

// Works in two passes: the first counts and notes which channels occur in at least one part, the
// second copies. A channel found in one part is filled in for those without it, or its length
// would not match the vertex count. A coloured part of 4 vertices and a plain one of 3 give 7
// colours, the last three white. Parts with a null mesh are skipped in both passes.
Mesh CombineMeshes(std::span<const CombinePart> parts, std::string name) {
  std::size_t vertexCount = 0, indexCount = 0;
  bool colors = false, normals = false, uv0 = false, uv1 = false, uv2 = false;
  for (const CombinePart& p : parts) {
    if (!p.mesh) continue;
    vertexCount += p.mesh->VertexCount();
    indexCount += p.mesh->Indices().size();
    colors |= !p.mesh->Colors().empty();
    normals |= !p.mesh->Normals().empty();
    uv0 |= !p.mesh->Uv(0).empty();
    uv1 |= !p.mesh->Uv(1).empty();
    uv2 |= !p.mesh->Uv2().empty();
  }
  // Comes before the copying because `base` below is narrowed to 32 bits and would wrap.
  if (vertexCount > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("combined mesh has more vertices than 32-bit indices reach");

  std::vector<Vec3> v, n, t2;
  std::vector<Color> c;
  std::vector<Vec2> t0, t1;
  std::vector<std::uint32_t> idx;
  v.reserve(vertexCount);
  idx.reserve(indexCount);
  auto append = [](auto& out, bool wanted, const auto& in, std::size_t count, auto fill) {
    if (!wanted) return;
    if (in.empty())
      out.insert(out.end(), count, fill);
    else
      out.insert(out.end(), in.begin(), in.end());
  };
  for (const CombinePart& p : parts) {
    if (!p.mesh) continue;
    const Mesh& m = *p.mesh;
    auto base = static_cast<std::uint32_t>(v.size());
    for (const Vec3& x : m.Vertices()) v.push_back(p.transform.MultiplyPoint(x));
    // Normals don't go through `append` because they must be turned with the part. MultiplyVector
    // leaves out the translation, and normalizing restores unit length after scaling.
    if (normals) {
      if (m.Normals().empty())
        n.insert(n.end(), m.VertexCount(), Vec3{});
      else
        for (const Vec3& x : m.Normals()) n.push_back(p.transform.MultiplyVector(x).Normalized());
    }
    append(c, colors, m.Colors(), m.VertexCount(), Color::White());
    append(t0, uv0, m.Uv(0), m.VertexCount(), Vec2{});
    append(t1, uv1, m.Uv(1), m.VertexCount(), Vec2{});
    append(t2, uv2, m.Uv2(), m.VertexCount(), Vec3{});
    // Shifts each index past the vertices of earlier parts: after a part of 4 vertices, index 2
    // becomes 6.
    for (std::uint32_t i : m.Indices()) idx.push_back(base + i);
  }
  Mesh out(std::move(name));
  // Must come before the other setters, which would refuse their arrays against a mesh that has no
  // vertices yet.
  out.SetVertices(std::move(v));
  out.SetColors(std::move(c));
  out.SetNormals(std::move(n));
  out.SetUv(0, std::move(t0));
  out.SetUv(1, std::move(t1));
  out.SetUv2(std::move(t2));
  out.SetIndices(std::move(idx));
  return out;
}

}  // namespace Kelvarin::Engine
