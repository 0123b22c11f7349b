#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

void Canvas::OnCreate() { RequireRect(GetObject()); }

bool Canvas::IsRoot() const {
  for (Object* o = GetObject().Parent(); o; o = o->Parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

Rect Canvas::GetRect() const {
  if (!IsWorldSpace()) {
    Graphics& g = GetEngine().GetGraphics();
    return {0, 0, static_cast<float>(g.ScreenWidth()), static_cast<float>(g.ScreenHeight())};
  }
  const RectTransform* rt = GetObject().GetComponent<RectTransform>();
  if (!rt) return {};
  return {-rt->pivot.x * rt->sizeDelta.x, -rt->pivot.y * rt->sizeDelta.y, rt->sizeDelta.x, rt->sizeDelta.y};
}

Vec3 Canvas::ToWorld(Vec2 p) const {
  if (!IsWorldSpace()) return {p.x, p.y, 0};
  return GetTransform().TransformPoint({p.x, p.y, 0});
}

const Camera* Canvas::EventCamera() const {
  if (!IsWorldSpace()) return nullptr;
  if (Camera* c = worldCamera.Get()) return c;
  return GetEngine().GetGraphics().MainCamera();
}

bool Canvas::ScreenToCanvas(Vec2 screen, const Camera* camera, Vec2& out) const {
  if (!IsWorldSpace()) {
    out = screen;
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

namespace {

void Collect(Object& o, std::vector<Graphic*>& out) {
  if (!o.ActiveInHierarchy()) return;
  for (Graphic* g : o.GetComponents<Graphic>())
    if (g->Enabled()) out.push_back(g);
  for (std::size_t i = 0; i < o.ChildCount(); ++i) Collect(*o.Child(i), out);
}

}  // namespace

std::vector<Graphic*> Canvas::GraphicsInOrder() const {
  std::vector<Graphic*> out;
  Collect(GetObject(), out);
  return out;
}

void Canvas::ForceUpdateLayout() {
  if (auto* rt = GetObject().GetComponent<RectTransform>()) RebuildLayout(*rt);
}

std::vector<Canvas*> Canvas::All(Engine& engine) {
  std::vector<Canvas*> out;
  for (Canvas* c : engine.FindComponents<Canvas>())
    if (c->Enabled() && c->IsRoot()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->IsWorldSpace() != b->IsWorldSpace()) return !a->IsWorldSpace();
    return a->sortingOrder > b->sortingOrder;
  });
  return out;
}

void Canvas::OnLateUpdate() {
  // An inner canvas is drawn and laid out as part of its root's tree.
  if (!IsRoot()) return;
  ForceUpdateLayout();
  Engine& engine = GetEngine();
  if (!engine.GetBackend().Draws() && !engine.GetGraphics().Recording()) return;
  BuildBatches();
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

}  // namespace

void Canvas::BuildBatches() {
  draw_.overlay = !IsWorldSpace();
  draw_.sortingOrder = sortingOrder;
  draw_.layer = GetObject().Layer();
  draw_.world = IsWorldSpace() ? GetTransform().LocalToWorldMatrix() : Mat4::Identity();
  draw_.batches.clear();

  std::vector<Graphic*> graphics = GraphicsInOrder();
  for (Graphic* g : graphics) g->PrepareDraw();
  std::vector<std::pair<std::shared_ptr<Texture>, QuadWriter>> runs;
  for (Graphic* g : graphics) {
    std::shared_ptr<Texture> tex = g->MainTexture();
    if (runs.empty() || runs.back().first != tex) runs.emplace_back(tex, QuadWriter{});
    g->Populate(runs.back().second, g->Rect().GetRect());
  }
  std::erase_if(runs, [](const auto& r) { return r.second.Empty(); });
  // Runs of one texture separated only by graphics that drew nothing join up.
  for (std::size_t i = 1; i < runs.size();) {
    if (runs[i].first != runs[i - 1].first) {
      ++i;
      continue;
    }
    QuadWriter& into = runs[i - 1].second;
    QuadWriter& from = runs[i].second;
    auto base = static_cast<std::uint32_t>(into.positions.size());
    into.positions.insert(into.positions.end(), from.positions.begin(), from.positions.end());
    into.colors.insert(into.colors.end(), from.colors.begin(), from.colors.end());
    into.uvs.insert(into.uvs.end(), from.uvs.begin(), from.uvs.end());
    for (std::uint32_t index : from.indices) into.indices.push_back(base + index);
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
  }
  while (meshes_.size() < runs.size()) meshes_.push_back(std::make_shared<Mesh>("Canvas Batch"));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Fill(*meshes_[i], runs[i].second);
    draw_.batches.push_back({meshes_[i], runs[i].first});
  }
  meshes_.resize(draw_.batches.size());
}

}  // namespace Kelvarin::Engine::Ui
