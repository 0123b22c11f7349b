#include "engine/ui/Canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Turn.h"

namespace Kelvarin::Engine::Ui {

namespace {

// Every enabled canvas of every engine: pointer tests and listings go over these, not
// over every component of the scene.
std::vector<Canvas*>& EnabledCanvases() {
  static std::vector<Canvas*> all;
  return all;
}

constexpr unsigned kAll = static_cast<unsigned>(Dirt::Structure) | static_cast<unsigned>(Dirt::Layout) |
                          static_cast<unsigned>(Dirt::Draw);

// Places are handed out by every engine of the process (tests run several); each count
// only grows, so the later made or raised is the greater.
std::atomic<std::uint64_t> madeCount{0}, raiseCount{0};

}  // namespace

// Counted when the component is added: canvases of one order draw, and are hit, in the
// order they were added.
Canvas::Canvas() { place_.made = ++madeCount; }

void Canvas::OnCreate() { RequireRect(GetObject()); }

void Canvas::Raise() { place_.raised = ++raiseCount; }

Canvas::~Canvas() { std::erase(EnabledCanvases(), this); }

void Canvas::OnEnable() {
  if (std::find(EnabledCanvases().begin(), EnabledCanvases().end(), this) == EnabledCanvases().end()) EnabledCanvases().push_back(this);
  dirt_ = kAll;
  // A canvas inside another's tree is drawn as part of it.
  if (RectTransform* r = RectOf(GetObject())) r->MarkDirty(Dirt::Structure);
}

void Canvas::OnDisable() {
  std::erase(EnabledCanvases(), this);
  if (RectTransform* r = RectOf(GetObject())) r->MarkDirty(Dirt::Structure);
}

void Canvas::SetRenderMode(RenderMode mode) {
  if (mode == renderMode_) return;
  renderMode_ = mode;
  dirt_ = kAll;
}

void Canvas::MarkDirty(Dirt dirt) {
  // The layout pass places rectangles itself.
  if (layingOut_ && dirt == Dirt::Layout) return;
  dirt_ |= static_cast<unsigned>(dirt);
  // Turns are about pivots, which move with the layout.
  if (dirt != Dirt::Draw) turnsKnown_ = false;
}

void Canvas::TurnsChanged() {
  turnsKnown_ = false;
  dirt_ |= static_cast<unsigned>(Dirt::Draw);
}

bool Canvas::IsRoot() const {
  for (Object* o = GetObject().Parent(); o; o = o->Parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

float Canvas::ScaleFactor() const {
  if (IsWorldSpace()) return 1;
  const CanvasScaler* scaler = GetObject().GetComponent<CanvasScaler>();
  if (!scaler || !scaler->Enabled()) return 1;
  ::Kelvarin::Engine::Graphics& g = GetEngine().GetGraphics();
  return scaler->ScaleFor(static_cast<float>(g.ScreenWidth()), static_cast<float>(g.ScreenHeight()));
}

Rect Canvas::GetRect() const {
  if (!IsWorldSpace()) {
    ::Kelvarin::Engine::Graphics& g = GetEngine().GetGraphics();
    float scale = ScaleFactor();
    return {0, 0, static_cast<float>(g.ScreenWidth()) / scale, static_cast<float>(g.ScreenHeight()) / scale};
  }
  const RectTransform* rt = GetObject().GetComponent<RectTransform>();
  if (!rt) return {};
  Vec2 pivot = rt->Pivot(), size = rt->SizeDelta();
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec3 Canvas::ToWorld(Vec2 p) const {
  if (!IsWorldSpace()) {
    float scale = ScaleFactor();
    return {p.x * scale, p.y * scale, 0};
  }
  return GetTransform().TransformPoint({p.x, p.y, 0});
}

const Camera* Canvas::EventCamera() const {
  if (!IsWorldSpace()) return nullptr;
  if (Camera* c = worldCamera.Get()) return c;
  return GetEngine().GetGraphics().MainCamera();
}

bool Canvas::ScreenToCanvas(Vec2 screen, const Camera* camera, Vec2& out) const {
  if (!IsWorldSpace()) {
    out = screen * (1 / ScaleFactor());
    return true;
  }
  if (!camera) camera = EventCamera();
  if (!camera) return false;
  Ray ray = camera->ScreenPointToRay(screen);
  const Transform& t = GetTransform();
  Vec3 normal = t.Forward();
  float facing = Dot(ray.direction, normal);
  if (std::abs(facing) < 1e-6f) return false;
  float distance = Dot(t.Position() - ray.origin, normal) / facing;
  if (!(distance >= 0)) return false;
  Vec3 local = t.InverseTransformPoint(ray.GetPoint(distance));
  out = {local.x, local.y};
  return true;
}

void Canvas::Collect(RectTransform& r, int clip, int parentNode) {
  const int node = static_cast<int>(nodes_.size());
  nodes_.push_back({&r, parentNode});
  const RectTransform::Parts& parts = r.GetParts();
  for (Graphic* g : parts.graphics)
    if (g->Enabled()) {
      graphics_.push_back(g);
      graphicClips_.push_back(clip);
      graphicNodes_.push_back(node);
    }
  if (parts.mask && parts.mask->Enabled()) {
    clips_.push_back({&r, clip, node});
    clip = static_cast<int>(clips_.size() - 1);
  }
  for (RectTransform* c : parts.children) Collect(*c, clip, node);
}

void Canvas::KnowTurns() {
  if (turnsKnown_) return;
  turnsKnown_ = true;
  turns_.clear();
  nodeTurns_.assign(nodes_.size(), -1);
  // The root's own placement is the canvas's drawing matrix; parents come before
  // their children.
  for (std::size_t i = 1; i < nodes_.size(); ++i) {
    const int parent = nodeTurns_[static_cast<std::size_t>(nodes_[i].parent)];
    nodeTurns_[i] = parent;
    Mat4 local;
    if (!LocalTurn(*nodes_[i].rect, local)) continue;
    turns_.push_back(parent < 0 ? local : turns_[static_cast<std::size_t>(parent)] * local);
    nodeTurns_[i] = static_cast<int>(turns_.size() - 1);
  }
  if (!turns_.empty()) ++turnsVersion_;
}

void Canvas::Refresh(bool layout) {
  RectTransform* rt = RectOf(GetObject());
  if (!rt) return;
  // The screen's size is the screen canvas's: a new size lays everything out again.
  Rect rect = GetRect();
  if (float scale = ScaleFactor(); scale != lastScale_) {
    lastScale_ = scale;
    dirt_ |= static_cast<unsigned>(Dirt::Draw);  // the scissors are in pixels
  }
  if (!(rect == lastRect_)) {
    lastRect_ = rect;
    rt->InvalidateRect();
    dirt_ |= static_cast<unsigned>(Dirt::Layout);
    turnsKnown_ = false;
  }
  if (dirt_ & static_cast<unsigned>(Dirt::Structure)) {
    graphics_.clear();
    graphicClips_.clear();
    graphicNodes_.clear();
    clips_.clear();
    nodes_.clear();
    turnsKnown_ = false;
    if (GetObject().ActiveInHierarchy()) Collect(*rt, -1, -1);
    dirt_ &= ~static_cast<unsigned>(Dirt::Structure);
    dirt_ |= static_cast<unsigned>(Dirt::Layout);
  }
  if (layout && (dirt_ & static_cast<unsigned>(Dirt::Layout))) {
    layingOut_ = true;
    RebuildLayout(*rt);
    layingOut_ = false;
    ++layoutCount_;
    turnsKnown_ = false;
    dirt_ &= ~static_cast<unsigned>(Dirt::Layout);
    dirt_ |= static_cast<unsigned>(Dirt::Draw);
  }
}

const std::vector<Graphic*>& Canvas::Graphics() {
  Refresh(false);
  KnowTurns();
  return graphics_;
}

void Canvas::ForceUpdateLayout() {
  dirt_ |= static_cast<unsigned>(Dirt::Layout);
  Refresh(true);
}

std::vector<Canvas*> Canvas::All(Engine& engine) {
  std::vector<Canvas*> out;
  for (Canvas* c : EnabledCanvases())
    if (&c->GetEngine() == &engine && c->ActiveAndEnabled() && c->IsRoot()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->IsWorldSpace() != b->IsWorldSpace()) return !a->IsWorldSpace();
    return a->place_ > b->place_;
  });
  return out;
}

void Canvas::OnLateUpdate() {
  // An inner canvas is drawn and laid out as part of its root's tree.
  if (!IsRoot()) return;
  Refresh(true);
  Engine& engine = GetEngine();
  if (!engine.GetBackend().Draws() && !engine.GetGraphics().Recording()) return;
  bool stale = dirt_ & static_cast<unsigned>(Dirt::Draw);
  // Another canvas may have emptied a glyph atlas this one's quads point into.
  for (std::size_t i = 0; !stale && i < graphics_.size(); ++i) stale = graphics_[i]->QuadsOutOfDate();
  if (stale) {
    BuildBatches();
    ++buildCount_;
    dirt_ &= ~static_cast<unsigned>(Dirt::Draw);
  }
  draw_.place = place_;
  draw_.layer = GetObject().Layer();
  float scale = ScaleFactor();
  draw_.world = IsWorldSpace() ? GetTransform().LocalToWorldMatrix() : Mat4::Scaling({scale, scale, 1});
  if (!draw_.batches.empty()) engine.GetGraphics().DrawCanvas(draw_);
}

namespace {

// Sets the arrays only when they differ, so that a canvas that did not change is not
// uploaded again.
void Fill(Mesh& mesh, QuadWriter& q) {
  if (mesh.Vertices() == q.positions && mesh.Colors() == q.colors && mesh.Uv(0) == q.uvs &&
      mesh.Indices() == q.indices)
    return;
  mesh.SetVertices(std::move(q.positions));
  mesh.SetColors(std::move(q.colors));
  mesh.SetUv(0, std::move(q.uvs));
  mesh.SetIndices(std::move(q.indices));
}

void Append(QuadWriter& into, const QuadWriter& q) {
  auto base = static_cast<std::uint32_t>(into.positions.size());
  into.positions.insert(into.positions.end(), q.positions.begin(), q.positions.end());
  into.colors.insert(into.colors.end(), q.colors.begin(), q.colors.end());
  into.uvs.insert(into.uvs.end(), q.uvs.begin(), q.uvs.end());
  for (std::uint32_t index : q.indices) into.indices.push_back(base + index);
}

// The quads as `turn` draws them. On the screen's canvas depth plays no part, so a
// turn about x or y only flattens them.
void AppendTurned(QuadWriter& into, const QuadWriter& q, const Mat4& turn, bool keepDepth) {
  auto base = into.positions.size();
  Append(into, q);
  for (std::size_t v = base; v < into.positions.size(); ++v) {
    Vec3 p = turn.MultiplyPoint(into.positions[v]);
    if (!keepDepth) p.z = 0;
    into.positions[v] = p;
  }
}

// The quads' parts inside `clip`, their uvs cut in the same proportion (every quad of
// the interface is a rectangle with its uvs spread linearly over it).
void AppendClipped(QuadWriter& into, const QuadWriter& q, const Rect& clip) {
  for (std::size_t v = 0; v + 3 < q.positions.size(); v += 4) {
    Vec3 lo = q.positions[v], hi = q.positions[v + 2];
    Vec2 uvLo = q.uvs[v], uvHi = q.uvs[v + 2];
    float w = hi.x - lo.x, h = hi.y - lo.y;
    float x0 = std::max(lo.x, clip.x), x1 = std::min(hi.x, clip.x + clip.width);
    float y0 = std::max(lo.y, clip.y), y1 = std::min(hi.y, clip.y + clip.height);
    if (!(x1 > x0 && y1 > y0) || w <= 0 || h <= 0) continue;
    auto u = [&](float x) { return uvLo.x + (uvHi.x - uvLo.x) * (x - lo.x) / w; };
    auto t = [&](float y) { return uvLo.y + (uvHi.y - uvLo.y) * (y - lo.y) / h; };
    into.Quad({x0, y0, x1 - x0, y1 - y0}, {u(x0), t(y0), u(x1) - u(x0), t(y1) - t(y0)}, q.colors[v]);
  }
}

float Bounded(float v) { return std::isfinite(v) ? std::clamp(v, -1e6f, 1e6f) : 0; }

}  // namespace

Rect Canvas::ClipRect(int clip) const {
  const Clip& c = clips_[static_cast<std::size_t>(clip)];
  Rect r = c.mask->GetRect();
  // A turned mask clips to the upright box around it (the scissor cannot turn).
  if (const int turn = nodeTurns_[static_cast<std::size_t>(c.node)]; turn >= 0) {
    const Mat4& m = turns_[static_cast<std::size_t>(turn)];
    Vec3 a = m.MultiplyPoint({r.x, r.y, 0});
    Vec2 lo{a.x, a.y}, hi = lo;
    for (Vec2 corner : {Vec2{r.x, r.y + r.height}, Vec2{r.x + r.width, r.y + r.height}, Vec2{r.x + r.width, r.y}}) {
      Vec3 q = m.MultiplyPoint({corner.x, corner.y, 0});
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    r = Rect::FromMinMax(lo, hi);
  }
  if (c.parent < 0) return r;
  Rect p = ClipRect(c.parent);
  Vec2 lo{std::max(r.x, p.x), std::max(r.y, p.y)};
  Vec2 hi{std::min(r.x + r.width, p.x + p.width), std::min(r.y + r.height, p.y + p.height)};
  return Rect::FromMinMax(lo, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
}

bool Canvas::Hits(std::size_t index, Vec2 p) const {
  if (index >= graphics_.size()) return false;
  Graphic* g = graphics_[index];
  if (!g->RaycastTarget()) return false;
  Vec2 at = p;
  if (const int turn = GraphicTurn(index); turn >= 0 && !Unturn(turns_[static_cast<std::size_t>(turn)], p, at))
    return false;
  if (!g->Rect().GetRect().Contains(at)) return false;
  int clip = graphicClips_[index];
  return clip < 0 || ClipRect(clip).Contains(p);
}

void Canvas::BuildBatches() {
  draw_.overlay = !IsWorldSpace();
  draw_.batches.clear();

  KnowTurns();
  const std::vector<Graphic*>& graphics = graphics_;
  for (Graphic* g : graphics) g->PrepareDraw();
  std::vector<Rect> clipRects;
  clipRects.reserve(clips_.size());
  for (std::size_t c = 0; c < clips_.size(); ++c) clipRects.push_back(ClipRect(static_cast<int>(c)));

  // Graphics that draw go into chunks of one texture and one mask, at most kChunk
  // graphics each, in draw order; a chunk whose graphics kept their quads keeps its
  // mesh, so one changed text rebuilds one chunk, not the canvas.
  constexpr std::size_t kChunk = 64;
  std::vector<Chunk> next;
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    Graphic* g = graphics[i];
    const QuadWriter& q = g->Quads(g->Rect().GetRect());
    if (q.Empty()) continue;
    Texture* texture = g->MainTexture().get();
    int clip = graphicClips_[i];
    if (next.empty() || next.back().texture.get() != texture || next.back().clip != clip ||
        next.back().members.size() >= kChunk) {
      next.push_back({});
      next.back().texture = g->MainTexture();
      next.back().clip = clip;
    }
    const int turn = GraphicTurn(i);
    next.back().members.push_back({g, g->QuadsVersion(), turn >= 0 ? turnsVersion_ : 0});
    next.back().memberTurns.push_back(turn);
  }
  for (std::size_t k = 0; k < next.size(); ++k) {
    Chunk& c = next[k];
    bool clipMoved = false;
    if (c.clip >= 0) {
      c.clipRect = clipRects[static_cast<std::size_t>(c.clip)];
      clipMoved = k < chunks_.size() && !(chunks_[k].clipRect == c.clipRect);
    }
    // A screen canvas's mask moves its scissor only; a world canvas's cuts the quads.
    if (k < chunks_.size() && chunks_[k].texture == c.texture && chunks_[k].clip == c.clip &&
        chunks_[k].members == c.members && !(clipMoved && IsWorldSpace())) {
      c.mesh = chunks_[k].mesh;
    } else {
      c.mesh = k < chunks_.size() ? chunks_[k].mesh : std::make_shared<Mesh>("Canvas Batch");
      QuadWriter into;
      // A world canvas cannot use the screen's scissor: its quads are cut to the mask.
      bool cut = IsWorldSpace() && c.clip >= 0;
      for (std::size_t j = 0; j < c.members.size(); ++j) {
        Graphic* g = c.members[j].graphic;
        const QuadWriter& q = g->Quads(g->Rect().GetRect());
        if (const int turn = c.memberTurns[j]; turn >= 0)
          // Turned quads are no longer upright for the cut; they are drawn whole.
          AppendTurned(into, q, turns_[static_cast<std::size_t>(turn)], IsWorldSpace());
        else if (cut)
          AppendClipped(into, q, c.clipRect);
        else
          Append(into, q);
      }
      Fill(*c.mesh, into);
    }
    CanvasBatch b{c.mesh, c.texture};
    if (c.clip >= 0 && !IsWorldSpace()) {
      // The scissor is in the frame's pixels.
      float scale = ScaleFactor();
      b.clipped = true;
      b.clipX = Bounded(c.clipRect.x * scale), b.clipY = Bounded(c.clipRect.y * scale);
      b.clipWidth = Bounded(c.clipRect.width * scale), b.clipHeight = Bounded(c.clipRect.height * scale);
    }
    draw_.batches.push_back(std::move(b));
  }
  chunks_ = std::move(next);
}

}  // namespace Kelvarin::Engine::Ui
