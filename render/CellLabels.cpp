#include "render/CellLabels.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/hex/HexGridChunk.h"

namespace Kelvarin::Hex {

namespace {

// A pointy-topped hexagon's outline with a faint fill, white, for tinting.
std::shared_ptr<Engine::Texture> HexRing() {
  static std::shared_ptr<Engine::Texture> ring = [] {
    constexpr int kSide = 64;
    auto t = std::make_shared<Engine::Texture>(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const float u = std::abs((static_cast<float>(x) + 0.5f) / kSide * 2 - 1);
        const float v = std::abs((static_cast<float>(y) + 0.5f) / kSide * 2 - 1);
        // 1 on the outline of the hexagon of outer radius 1, smaller inside.
        const float d = std::max(u / 0.866f, v + u * 0.577f);
        float alpha = 0;
        if (d <= 1.0f) alpha = d >= 0.82f ? 1.0f : 0.22f;
        t->SetPixel(x, y, Engine::Color{1, 1, 1, alpha});
      }
    }
    t->Apply();
    return t;
  }();
  return ring;
}

void Stretch(Engine::Ui::RectTransform& r) {
  r.SetAnchors({0, 0}, {1, 1});
  r.SetSizeDelta({0, 0});
}

}  // namespace

HexCell* FindMarkedCell(Engine::Object& marker, Engine::Handle<HexCell>& cache, Engine::ObjectHandle HexCell::*slot) {
  if (HexCell* c = cache.Get()) return c;
  Engine::Object* canvas = marker.Parent();
  Engine::Object* chunkObject = canvas ? canvas->Parent() : nullptr;
  const HexGridChunk* chunk = chunkObject ? chunkObject->GetComponent<HexGridChunk>() : nullptr;
  if (!chunk) return nullptr;
  for (HexCell* c : chunk->cells)
    if (c && (c->*slot).Get() == &marker) cache = c;
  return cache.Get();
}

void MakeMarkerCanvas(Engine::Object& root, float side) {
  auto& rect = root.AddComponent<Engine::Ui::RectTransform>();
  rect.SetSizeDelta({side, side});
  auto& canvas = root.AddComponent<Engine::Ui::Canvas>();
  canvas.SetRenderMode(Engine::Ui::RenderMode::WorldSpace);
  // Markers label cells; taps and strokes go through them to the map.
  canvas.SetReceivesPointer(false);
}

void LayOnCellGround(Engine::Transform& t, const HexCell& cell, float lift) {
  const float ground = cell.IsUnderwater() ? std::max(cell.Position().y, cell.WaterSurfaceY()) : cell.Position().y;
  Engine::Vec3 at = t.LocalPosition();
  at.z = -(ground + lift);
  if (!(at == t.LocalPosition())) t.SetLocalPosition(at);
}

HexCell* CellLabel::Cell() { return FindMarkedCell(GetObject(), cell_, &HexCell::uiRect); }

void CellLabel::Build() {
  Engine::Object& root = GetObject();
  Engine::Engine& e = root.GetEngine();
  MakeMarkerCanvas(root, kSize);

  Engine::Object& ring = e.CreateObject("Highlight", &root);
  Stretch(ring.AddComponent<Engine::Ui::RectTransform>());
  auto& image = ring.AddComponent<Engine::Ui::Image>();
  image.SetSprite(Engine::Ui::Sprite::Of(HexRing()));
  image.SetRaycastTarget(false);
  highlight_ = &image;

  Engine::Object& label = e.CreateObject("Text", &root);
  Stretch(label.AddComponent<Engine::Ui::RectTransform>());
  auto& text = label.AddComponent<Engine::Ui::Text>();
  text.SetFont(Engine::Ui::Font::Default());
  text.SetFontSize(kFontSize);
  text.SetAlignment(Engine::Ui::TextAnchor::MiddleCenter);
  text.SetColor({0.08f, 0.08f, 0.1f, 1});
  text_ = &text;
}

void CellLabel::Sync() {
  HexCell* cell = Cell();
  if (!cell) return;
  if (!highlight_ || !text_) Build();
  // The grid puts the label at the cell's ground; it lies a little above.
  LayOnCellGround(GetTransform(), *cell, kLift);
  const HexColor& h = cell->imgHighlight;
  highlight_->SetColor({h.r, h.g, h.b, h.a});
  text_->SetText(cell->txtMovePoint);
}

void RegisterCellLabels(Engine::Engine& engine) {
  // The label's canvas and widgets are made when it is first shown: a map has thousands
  // of cells and shows a few labels at a time.
  engine.RegisterTemplate("HexCellLabel", [](Engine::Object& root) {
    root.GetTransform().SetLocalScale({CellLabel::kScale, CellLabel::kScale, CellLabel::kScale});
    root.AddComponent<CellLabel>();
  });
}

void LayGridCanvasFlat(Engine::Object& gridCanvas) { gridCanvas.GetTransform().SetLocalEulerAngles({90, 0, 0}); }

}  // namespace Kelvarin::Hex
