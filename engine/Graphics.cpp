/*
 * Collects what a frame should show and turns it into sorted render lists. Renderers and cameras
 * are listed by raw pointer, with a back pointer in each, until they are unlisted or this object
 * is destroyed; meshes, lines, quads and canvases are queued by the Draw calls and last until
 * EndFrame. BuildRenderList reads both kinds for one camera without changing them.
 * FrameNeedsDrawing compares digests to tell whether a still screen has changed, so it and
 * FrameDrawn must run before EndFrame empties the queues.
 */
#include "engine/Graphics.h"

#include <algorithm>
#include <cstring>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"

namespace Kelvarin::Engine {

namespace {

// Points with a*x + b*y + c*z + d >= 0 are on the inner side. The planes are not normalised, as
// only the sign of that sum is used.
struct Plane {
  float a, b, c, d;
};

// The six clip planes of a view-projection matrix, pointing inwards.
std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
  auto row = [&](int r) { return Plane{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
  Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Plane p, Plane q, float s) {
    return Plane{p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d};
  };
  // A point is inside when -w <= x <= w, and likewise for y and z. So w + x >= 0 gives one plane,
  // the sum of the last and first rows, and w - x >= 0 gives the opposite one, their difference.
  return {add(r3, r0, 1), add(r3, r0, -1), add(r3, r1, 1),
          add(r3, r1, -1), add(r3, r2, 1), add(r3, r2, -1)};
}

bool Outside(const std::array<Plane, 6>& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    // The box's reach along the plane's normal. For the plane x + 1 >= 0 and a reach of 1, a
    // centre at x = -3 gives -1 and is outside, while -1.5 gives 0.5 and is kept. A box beyond a
    // corner may pass all six tests, which costs a draw but hides nothing.
    float reach = std::abs(p.a) * b.extents.x + std::abs(p.b) * b.extents.y + std::abs(p.c) * b.extents.z;
    if (p.a * b.center.x + p.b * b.center.y + p.c * b.center.z + p.d + reach < 0) return true;
  }
  return false;
}

std::uint64_t ShaderId(const Material* m) {
  return m && m->GetShader() ? m->GetShader()->Id() : 0;
}

}  // namespace

Graphics::Graphics(Log& log) : log_(log) {}

Graphics::~Graphics() {
  // Components that outlive their engine's graphics must not reach back into it.
  for (Renderer* r : renderers_) r->graphics_ = nullptr;
  for (Camera* c : cameras_) c->graphics_ = nullptr;
}

// Both caches go, so names are looked up in the new assets and a missing one is logged afresh.
void Graphics::SetAssets(Assets assets) {
  assets_ = std::move(assets);
  shaders_.clear();
  missingShaders_.clear();
}

std::shared_ptr<const Shader> Graphics::FindShader(std::string_view name) {
  if (auto it = shaders_.find(name); it != shaders_.end()) return it->second;
  std::optional<std::string> source;
  if (!name.empty()) source = assets_.LoadText("shaders/" + std::string(name) + ".glsl");
  if (!source) {
    // Only the warning is remembered: the file is looked for again on each call, so a shader that
    // turns up later is found.
    if (missingShaders_.emplace(name).second)
      log_.Warning("shader '" + std::string(name) + "' not found");
    return nullptr;
  }
  auto shader = std::make_shared<const Shader>(std::string(name), std::move(*source));
  shaders_.emplace(std::string(name), shader);
  return shader;
}

std::shared_ptr<Material> Graphics::CreateMaterial(std::string_view shaderName) {
  auto m = std::make_shared<Material>(FindShader(shaderName));
  m->SetName(std::string(shaderName));
  return m;
}

void Graphics::EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
void Graphics::DisableKeyword(std::string_view keyword) {
  if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

void Graphics::SetScreenSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void Graphics::DrawMesh(std::shared_ptr<const Mesh> mesh, const Mat4& world,
                        std::shared_ptr<const Material> material, int layer) {
  // Queued meshes are never null, which BuildRenderList relies on. A null material is allowed and
  // sorts as opaque, with shader and material id 0.
  if (!mesh) return;
  meshes_.push_back({std::move(mesh), std::move(material), world, layer});
}

void Graphics::DrawLine(Vec3 a, Vec3 b, Color color) { lines_.push_back({a, b, color}); }
void Graphics::DrawScreenLine(Vec2 a, Vec2 b, Color color) {
  screenLines_.push_back({{a.x, a.y, 0}, {b.x, b.y, 0}, color});
}
void Graphics::DrawScreenQuad(const std::array<Vec2, 4>& corners, Color color) {
  screenQuads_.push_back({corners, color});
}

void Graphics::DrawCanvas(CanvasDraw draw) {
  if (!draw.batches.empty()) canvases_.push_back(std::move(draw));
}

// The pointers lead into canvases_, so they hold only until the next DrawCanvas or EndFrame.
std::vector<const CanvasDraw*> Graphics::OverlayCanvases() const {
  std::vector<const CanvasDraw*> out;
  for (const CanvasDraw& c : canvases_)
    if (c.overlay) out.push_back(&c);
  std::stable_sort(out.begin(), out.end(),
                   [](const CanvasDraw* a, const CanvasDraw* b) { return a->place < b->place; });
  return out;
}

void Graphics::List(Renderer& r) {
  if (r.graphics_) return;
  r.graphics_ = this;
  r.graphicsIndex_ = renderers_.size();
  // Taken anew at each listing, so a renderer listed again sorts after those already there when
  // all else is equal.
  r.serial_ = nextSerial_++;
  renderers_.push_back(&r);
}

void Graphics::Unlist(Renderer& r) {
  if (r.graphics_ != this) return;
  // The last renderer fills the gap, so removal takes constant time: unlisting A from A, B, C
  // leaves C, B. The moved one's index must follow it, and listing order then lives in serial_
  // alone.
  std::size_t i = r.graphicsIndex_;
  renderers_[i] = renderers_.back();
  renderers_[i]->graphicsIndex_ = i;
  renderers_.pop_back();
  r.graphics_ = nullptr;
}

void Graphics::List(Camera& c) {
  if (c.graphics_) return;
  c.graphics_ = this;
  cameras_.push_back(&c);
}

void Graphics::Unlist(Camera& c) {
  if (c.graphics_ != this) return;
  // Keeps the other cameras in order, unlike the removal of a renderer, because Cameras and
  // MainCamera settle equal depths by listing order.
  std::erase(cameras_, &c);
  c.graphics_ = nullptr;
}

std::vector<Camera*> Graphics::Cameras() const {
  std::vector<Camera*> out(cameras_);
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Graphics::MainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_)
    if (!best || c->depth < best->depth) best = c;
  return best;
}

void Graphics::BuildRenderList(const Camera& camera, RenderList& out) const {
  out.camera = &camera;
  out.view = camera.ViewMatrix();
  out.projection = camera.ProjectionMatrix();
  out.clearColor = camera.backgroundColor;
  out.clear = camera.clearFlags;
  out.viewport = camera.PixelRect();
  out.width = width_;
  out.height = height_;
  out.items.clear();
  out.culled = 0;
  // Projection times view takes world positions to clip space, so these planes are in world space,
  // like the bounds tested against them.
  auto planes = FrustumPlanes(out.projection * out.view);
  auto seen = [&](int layer) {
    // The range is checked first because a shift by a negative or too large count is undefined. A
    // mask of 5 sees layers 0 and 2.
    return layer >= 0 && layer < 32 && (camera.cullingMask >> layer & 1u);
  };

  struct Keyed {
    int queue;
    float distance;  // transparent queues only, else 0
    std::uint64_t shader, material, serial;
    std::size_t item;
  };
  thread_local std::vector<Keyed> keys;
  keys.clear();
  const Vec3 eye = camera.GetTransform().Position();
  auto add = [&](const Mesh* mesh, const Material* material, const Renderer* r, const Mat4& world,
                 int layer, std::uint64_t serial, const Bounds& worldBounds) {
    const RenderQueue queue = material ? material->Queue() : RenderQueue::Opaque;
    const int q = static_cast<int>(queue);
    float distance = 0;
    // Other queues keep distance 0, so the comparison falls through to shader and material.
    if (q >= static_cast<int>(RenderQueue::Transparent) && q < static_cast<int>(RenderQueue::Overlay))
      distance = (worldBounds.center - eye).Length();
    // The key records the item's index, so the sort moves small keys instead of whole items with
    // their matrices.
    keys.push_back({q, distance, ShaderId(material), material ? material->Id() : 0, serial, out.items.size()});
    out.items.push_back({mesh, material, r, world, layer, queue, r ? r->tint : Color::White()});
  };

  for (const Renderer* r : renderers_) {
    const Object& o = r->GetObject();
    if (!seen(o.Layer())) continue;
    const Mesh* mesh = r->DrawnMesh();
    if (!mesh || mesh->Indices().empty() || r->materials_.empty()) continue;
    Mat4 world = r->GetTransform().LocalToWorldMatrix();
    const Bounds box = mesh->GetBounds().Transformed(world);
    if (Outside(planes, box)) {
      // Counted once per renderer, whatever its number of materials.
      ++out.culled;
      continue;
    }
    // Materials beyond the first draw the one sub-mesh again, one pass each.
    for (const auto& m : r->materials_)
      if (m) add(mesh, m.get(), r, world, o.Layer(), r->serial_, box);
  }
  // A local count that goes on from the listed serials: in a tie, one-frame meshes follow the
  // renderers, in the order they were queued.
  std::uint64_t oneFrame = nextSerial_;
  for (const OneFrameMesh& d : meshes_) {
    if (!seen(d.layer) || d.mesh->Indices().empty()) continue;
    const Bounds box = d.mesh->GetBounds().Transformed(d.world);
    if (Outside(planes, box)) {
      ++out.culled;
      continue;
    }
    add(d.mesh.get(), d.material.get(), nullptr, d.world, d.layer, oneFrame++, box);
  }

  // std::sort is not stable, so the serial settles ties and equal items do not swap places from
  // frame to frame. Transparent items at distances 12 and 5 draw in that order, whatever their
  // shaders.
  std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.distance > b.distance;  // farthest first
    if (a.shader != b.shader) return a.shader < b.shader;
    if (a.material != b.material) return a.material < b.material;
    return a.serial < b.serial;
  });
  thread_local std::vector<RenderItem> sorted;
  sorted.clear();
  sorted.reserve(keys.size());
  for (const Keyed& k : keys) sorted.push_back(out.items[k.item]);
  // The swap also hands the list's old storage to the buffer, for the next call to reuse.
  out.items.swap(sorted);

  out.lines = lines_;
  out.screenLines = screenLines_;
  out.screenQuads = screenQuads_;
  out.worldCanvases.clear();
  for (const CanvasDraw& c : canvases_)
    if (!c.overlay && seen(c.layer)) out.worldCanvases.push_back(c);
  std::stable_sort(out.worldCanvases.begin(), out.worldCanvases.end(),
                   [](const CanvasDraw& a, const CanvasDraw& b) { return a.place < b.place; });
}

void Graphics::EndFrame() {
  // Recording comes before the clearing below, since the lists are built from the queued draws.
  if (recording_) {
    std::vector<Camera*> cams = Cameras();
    recorded_.resize(cams.size());
    for (std::size_t i = 0; i < cams.size(); ++i) BuildRenderList(*cams[i], recorded_[i]);
    // Recorded items hold raw pointers, so this copy shares ownership of the one-frame meshes and
    // materials they point to.
    recordedKeep_ = meshes_;
    recordedOverlays_.clear();
    for (const CanvasDraw* c : OverlayCanvases()) recordedOverlays_.push_back(*c);
  }
  meshes_.clear();
  lines_.clear();
  screenLines_.clear();
  screenQuads_.clear();
  canvases_.clear();
  // Both flags last one frame: CoverScene and RequestFrame must be called again in each frame they
  // are meant for.
  sceneCovered_ = false;
  frameRequested_ = false;
}

namespace {

// FNV-1a over the words of what is drawn; a collision would cost one missed frame.
struct Digest {
  std::uint64_t value = 1469598103934665603ull;
  void Add(std::uint64_t word) {
    // Takes the lowest byte first by shifting, so the result does not depend on the machine's byte
    // order.
    for (int i = 0; i < 8; ++i) {
      value ^= (word >> (i * 8)) & 0xffu;
      value *= 1099511628211ull;
    }
  }
  // Hashes the bits and not the value, so 0 and -0 count as different.
  void Add(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Add(static_cast<std::uint64_t>(bits));
  }
};

}  // namespace

bool Graphics::FrameNeedsDrawing(bool inputCame) const {
  // The digest comes last, so it is computed only when no cheaper reason has settled the matter.
  // Before the first drawn frame there is no earlier digest to compare with, hence the test of the
  // count.
  return drawnFrames_ == 0 || SceneLive() || frameRequested_ || inputCame || StillFrameDigest() != lastDrawnDigest_;
}

// World canvases are left out: cameras draw them, and a live scene is drawn every frame anyway.
std::uint64_t Graphics::StillFrameDigest() const {
  Digest d;
  d.Add(static_cast<std::uint64_t>(width_));
  d.Add(static_cast<std::uint64_t>(height_));
  d.Add(static_cast<std::uint64_t>(cameras_.size()));
  d.Add(static_cast<std::uint64_t>(sceneCovered_));
  for (const CanvasDraw* c : OverlayCanvases()) {
    d.Add(c->place.raised);
    // The casts pick the overload: a plain int would be ambiguous between the integer and the
    // float Add.
    d.Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(c->place.sortingOrder)));
    d.Add(c->place.made);
    d.Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(c->layer)));
    for (float f : c->world.m) d.Add(f);
    d.Add(static_cast<std::uint64_t>(c->batches.size()));
    for (const CanvasBatch& b : c->batches) {
      d.Add(b.mesh ? b.mesh->Id() : 0);
      d.Add(b.mesh ? b.mesh->Version() : 0);
      d.Add(b.texture ? b.texture->Id() : 0);
      d.Add(b.texture ? b.texture->Version() : 0);
      d.Add(static_cast<std::uint64_t>(b.clipped));
      // An unclipped batch leaves its rectangle out, so values without effect cause no redraw.
      if (b.clipped) {
        d.Add(b.clipX);
        d.Add(b.clipY);
        d.Add(b.clipWidth);
        d.Add(b.clipHeight);
      }
    }
  }
  return d.value;
}

}  // namespace Kelvarin::Engine
