#include "engine/ui/Text.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

TextStyle Text::Style() const {
  TextStyle s;
  s.size = std::clamp(fontSize, Font::kMinSize, Font::kMaxSize);
  s.color = DrawnColor();
  s.alignment = alignment;
  s.wrap = wrap;
  s.richText = richText;
  s.lineSpacing = lineSpacing;
  return s;
}

TextLayout Text::Layout(float wrapWidth) {
  if (!font) return {};
  return LayoutText(*font, text, Style(), wrap ? wrapWidth : 0);
}

float Text::PreferredSize(int axis) {
  if (axis == 0) return Layout(0).width;
  return Layout(Rect().Size().x).height;
}

std::shared_ptr<Texture> Text::MainTexture() const { return font ? font->Atlas() : nullptr; }

void Text::PrepareDraw() {
  if (font) font->ResetAtlasIfFull();
}

void Text::Populate(QuadWriter& out, const Ui::Rect& r) {
  if (!font || text.empty()) return;
  TextLayout layout = Layout(r.width);
  float ax = AnchorX(alignment), ay = AnchorY(alignment);
  float top = r.y + r.height - (r.height - layout.height) * (1 - ay);
  int size = std::clamp(fontSize, Font::kMinSize, Font::kMaxSize);
  for (const TextLayout::Glyph& g : layout.glyphs) {
    Font::AtlasGlyph a = font->Glyph(g.glyph, size);
    if (!a.drawn) continue;
    float lineX = r.x + (r.width - layout.lineWidths[static_cast<std::size_t>(g.line)]) * ax;
    // Whole units keep glyph texels on pixels.
    float x = std::round(lineX + g.pen.x + a.left);
    float yTop = std::round(top + g.pen.y + a.top);
    out.Quad({x, yTop - a.height, a.width, a.height}, a.uv, g.color);
  }
}

}  // namespace Kelvarin::Engine::Ui
