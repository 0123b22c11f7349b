#pragma once

// A font file shaped by HarfBuzz and rasterised by FreeType into a glyph atlas.
//
// Measuring and laying out text needs only the shaping, so headless runs never touch
// the atlas; glyph bitmaps are drawn into it the first time a canvas draws them. The
// atlas is one Alpha8 texture shared by every size of the font. A glyph that no longer
// fits is left out, and the atlas is emptied before the next canvas build fills it
// again with what is drawn then.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Color.h"
#include "engine/Texture.h"
#include "engine/ui/Rect.h"

namespace Kelvarin::Engine::Ui {

class Font {
 public:
  // Sizes are pixels per em; others are clamped into this range.
  static constexpr int kMinSize = 1, kMaxSize = 512;
  static constexpr int kAtlasSide = 1024;

  // nullptr, with the reason in `error`, when the bytes are not a font.
  static std::shared_ptr<Font> FromBytes(std::vector<std::uint8_t> bytes, std::string name,
                                         std::string* error = nullptr);
  static std::shared_ptr<Font> Load(const std::filesystem::path& path, std::string* error = nullptr);
  // DejaVu Sans from the system's fonts (fonts-dejavu), read once; nullptr when missing.
  static std::shared_ptr<Font> Default();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Name() const { return name_; }

  struct Metrics {
    float ascender = 0;    // baseline to the top of the line
    float descender = 0;   // baseline to the bottom (negative)
    float lineHeight = 0;  // baseline to baseline
  };
  Metrics GetMetrics(int size);

  struct ShapedGlyph {
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0;  // byte offset of its character in the shaped text
    float advance = 0, xOffset = 0, yOffset = 0;
  };
  // Shapes one line of UTF-8 text left to right.
  void Shape(std::string_view utf8, int size, std::vector<ShapedGlyph>& out);

  struct AtlasGlyph {
    bool drawn = false;  // false for empty glyphs (spaces) and ones that do not fit
    UvRect uv;
    float left = 0, top = 0;  // bitmap corner from the pen on the baseline, y up
    float width = 0, height = 0;
  };
  // The glyph's place in the atlas, drawing it there on first use.
  AtlasGlyph Glyph(std::uint32_t glyph, int size);
  const std::shared_ptr<Texture>& Atlas() const { return atlas_; }
  // Empties the atlas when a glyph was left out of it; before any quad is written.
  void ResetAtlasIfFull();
  // Counts the atlas's emptyings: quads written before the last one are out of date.
  std::uint64_t AtlasGeneration() const { return atlasGeneration_; }

 private:
  struct Sized;
  Font() = default;
  Sized* At(int size);
  void ResetAtlas();

  std::string name_;
  std::vector<std::uint8_t> bytes_;
  void* library_ = nullptr;  // FT_Library
  std::map<int, std::unique_ptr<Sized>> sizes_;
  std::shared_ptr<Texture> atlas_;
  std::map<std::pair<int, std::uint32_t>, AtlasGlyph> glyphs_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool full_ = false;
  std::uint64_t atlasGeneration_ = 0;
};

// ---- text layout ----

struct TextStyle {
  int size = 14;
  Color color = Color::White();
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1;
  bool operator==(const TextStyle&) const = default;
};

// Text with its colour tags taken out: `<color=#rrggbb>`, `<color=#rrggbbaa>` or
// `<color=name>` up to `</color>`, nested. A tag that is not one of these stays as
// text, as does a closing tag with nothing open.
struct RichText {
  std::string plain;
  struct Span {
    std::size_t begin, end;
    Color color;
  };
  std::vector<Span> spans;  // innermost last
  Color ColorAt(std::size_t byte, Color base) const;
};
RichText ParseRichText(std::string_view text);

struct TextLayout {
  struct Glyph {
    std::uint32_t glyph;
    int line;
    Vec2 pen;  // on the baseline, from the top left of the text block (y down negative)
    Color color;
  };
  std::vector<Glyph> glyphs;
  std::vector<float> lineWidths;
  float width = 0;   // the widest line
  float height = 0;  // lines × line height
};

// Lays `text` out with lines broken at spaces (or inside a word too long for a line)
// when `wrapWidth` > 0, and at every line feed.
TextLayout LayoutText(Font& font, std::string_view text, const TextStyle& style, float wrapWidth);

}  // namespace Kelvarin::Engine::Ui
