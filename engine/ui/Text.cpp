/*
 * Shapes a string into a layout and writes one quad for each drawn glyph. The setters drop out
 * early when nothing changes; otherwise they mark the element dirty, and those that affect shaping
 * also discard the kept layouts. Layout reshapes on demand, and both the size queries and Populate
 * go through it. The font's atlas generation, noted by Populate, tells QuadsStale when the written
 * texture coordinates no longer hold.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

TextStyle Text::Style() const {
  TextStyle s;
  // Clamped here and not in the setter, so FontSize() still returns the value that was set.
  // Populate clamps the same way, so glyphs are fetched at the size they were shaped for.
  s.size = std::clamp(fontSize_, Font::kMinSize, Font::kMaxSize);
  s.color = DrawnColor();
  s.alignment = alignment_;
  s.wrap = wrap_;
  s.richText = richText_;
  s.lineSpacing = lineSpacing_;
  return s;
}

// Layout compares width and style but not the text or the font, so a setter that changes either of
// those must come through here or the old layout would be reused.
void Text::Changed() {
  unwrapped_.known = wrapped_.known = false;
  SetDirty(true);
}

void Text::SetFont(std::shared_ptr<Font> font) {
  if (font == font_) return;
  font_ = std::move(font);
  Changed();
}

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

void Text::SetFontSize(int size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  Changed();
}

void Text::SetAlignment(TextAnchor a) {
  if (a == alignment_) return;
  alignment_ = a;
  // Alignment places lines within the rectangle; their shapes stay.
  SetDirty();
}

void Text::SetWrap(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  Changed();
}

void Text::SetRichText(bool on) {
  if (on == richText_) return;
  richText_ = on;
  Changed();
}

void Text::SetLineSpacing(float spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  Changed();
}

const TextLayout& Text::Layout(float wrapWidth) {
  static const TextLayout none;
  if (!font_) return none;
  float width = wrap_ ? std::max(wrapWidth, 0.0f) : 0;
  // Two slots keep the width query and the height query from evicting each other's layout. A
  // negative width becomes 0 and uses the unwrapped slot. The returned reference points into the
  // slot, so a later miss there overwrites what it shows.
  Kept& kept = width > 0 ? wrapped_ : unwrapped_;
  // The colour is part of the style (glyphs carry it), so a tint is a miss too.
  TextStyle style = Style();
  if (!kept.known || kept.width != width || !(kept.style == style)) {
    kept.layout = LayoutText(*font_, text_, style, width);
    kept.width = width;
    kept.style = style;
    kept.known = true;
    ++shapeCount_;
  }
  return kept.layout;
}

float Text::PreferredSize(int axis) {
  if (axis == 0) return Layout(0).width;
  return Layout(Rect().Size().x).height;
}

std::shared_ptr<Texture> Text::MainTexture() const { return font_ ? font_->Atlas() : nullptr; }

void Text::PrepareDraw() {
  if (font_) font_->ResetAtlasIfFull();
}

bool Text::QuadsStale() const { return font_ && font_->AtlasGeneration() != atlasGeneration_; }

void Text::Populate(QuadWriter& out, const Ui::Rect& r) {
  if (!font_) return;
  // Noted before the empty-text return, or an empty element would look stale for as long as the
  // numbers differ.
  atlasGeneration_ = font_->AtlasGeneration();
  if (text_.empty()) return;
  const TextLayout& layout = Layout(r.width);
  float ax = AnchorX(alignment_), ay = AnchorY(alignment_);
  // With r.y 0, height 100 and a layout 40 high, ay 1 gives a top of 100, ay 0.5 gives 70 and ay 0
  // gives 40.
  float top = r.y + r.height - (r.height - layout.height) * (1 - ay);
  int size = std::clamp(fontSize_, Font::kMinSize, Font::kMaxSize);
  for (const TextLayout::Glyph& g : layout.glyphs) {
    Font::AtlasGlyph a = font_->Glyph(g.glyph, size);
    if (!a.drawn) continue;
    float lineX = r.x + (r.width - layout.lineWidths[static_cast<std::size_t>(g.line)]) * ax;
    // Whole units keep glyph texels on pixels.
    float x = std::round(lineX + g.pen.x + a.left);
    float yTop = std::round(top + g.pen.y + a.top);
    out.Quad({x, yTop - a.height, a.width, a.height}, a.uv, g.color);
  }
}

}  // namespace Kelvarin::Engine::Ui
