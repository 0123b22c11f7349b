/*
 * Opens a font from bytes held in memory, shapes text with HarfBuzz, rasterises glyphs with
 * FreeType into one shared atlas and lays out coloured, wrapped text. At() builds the FreeType
 * face and HarfBuzz font of a pixel size on first use, and metrics, shaping and rasterising all go
 * through it. Glyph() packs bitmaps into the atlas in rows called shelves and remembers where each
 * one went. LayoutText strips the colour tags, shapes each paragraph and breaks it into lines; its
 * result holds glyph ids and pen positions, never atlas places, so it stays usable when the atlas
 * is emptied.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

#include "engine/Files.h"

namespace Kelvarin::Engine::Ui {

// The state of one pixel size. A FreeType face carries its current size with it, so each size has
// a face of its own instead of resizing a shared one. The null checks let a half-built entry be
// destroyed when At() gives up midway.
struct Font::Sized {
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  Metrics metrics;
  ~Sized() {
    if (hb) hb_font_destroy(hb);
    if (face) FT_Done_Face(face);
  }
};

namespace {

// The header includes no FreeType header and keeps the library as void*, hence the cast.
FT_Library Library(void* p) { return static_cast<FT_Library>(p); }

}  // namespace

// Every failure returns nullptr and writes the reason only if the caller passed `error`. The bytes
// are moved into the font because FreeType reads a memory face from the caller's buffer without
// copying it, so they must outlive every face opened on them.
std::shared_ptr<Font> Font::FromBytes(std::vector<std::uint8_t> bytes, std::string name, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<Font> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  std::shared_ptr<Font> font(new Font());
  font->name_ = std::move(name);
  font->bytes_ = std::move(bytes);
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return fail("FreeType could not start");
  // Stored before the checks below, so that a failure after this point releases the library
  // through the destructor.
  font->library_ = lib;
  FT_Face probe = nullptr;
  if (font->bytes_.empty() ||
      FT_New_Memory_Face(lib, font->bytes_.data(), static_cast<FT_Long>(font->bytes_.size()), 0, &probe))
    return fail("'" + font->name_ + "' is not a font");
  // A font with only fixed bitmaps cannot be set to any size asked for. The probe face serves just
  // these checks; At() opens the faces that are used.
  bool scalable = FT_IS_SCALABLE(probe);
  FT_Done_Face(probe);
  if (!scalable) return fail("'" + font->name_ + "' has no outlines");
  font->ResetAtlas();
  return font;
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path, std::string* error) {
  std::optional<std::string> text = ReadFile(path);
  if (!text) {
    if (error) *error = "cannot read " + path.string();
    return nullptr;
  }
  return FromBytes(std::vector<std::uint8_t>(text->begin(), text->end()), path.filename().string(), error);
}

// The first call tries the paths in order, and a file that exists but does not load moves on to
// the next. The outcome is kept for the whole process, a nullptr too, so a font installed later is
// not noticed.
std::shared_ptr<Font> Font::Default() {
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  std::call_once(once, [] {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
      std::error_code ec;
      if (!std::filesystem::exists(path, ec)) continue;
      if ((font = Load(path))) return;
    }
  });
  return font;
}

Font::~Font() {
  // The faces must go before the library: FT_Done_FreeType destroys the faces still open, and
  // ~Sized would then free them a second time.
  sizes_.clear();
  if (library_) FT_Done_FreeType(Library(library_));
}

// Returns the state for the clamped size, or nullptr when FreeType refuses it. A failure erases
// the empty slot, so the next call tries again. The pointer stays good for the font's life, since
// entries are held by unique_ptr and only removed by the destructor.
Font::Sized* Font::At(int size) {
  size = std::clamp(size, kMinSize, kMaxSize);
  auto& slot = sizes_[size];
  if (slot) return slot.get();
  auto s = std::make_unique<Sized>();
  if (FT_New_Memory_Face(Library(library_), bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &s->face) ||
      FT_Set_Pixel_Sizes(s->face, 0, static_cast<FT_UInt>(size))) {
    sizes_.erase(size);
    return nullptr;
  }
  // Comes after the pixel size is set, because HarfBuzz takes its scale from the face as it is
  // here. It holds its own reference to the face, so ~Sized releases both.
  s->hb = hb_ft_font_create_referenced(s->face);
  // FreeType gives these in 1/64 pixel: an ascender of 832 is 13 pixels.
  const FT_Size_Metrics& m = s->face->size->metrics;
  s->metrics = {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(m.descender) / 64.0f,
                static_cast<float>(m.height) / 64.0f};
  slot = std::move(s);
  return slot.get();
}

Font::Metrics Font::GetMetrics(int size) {
  Sized* s = At(size);
  return s ? s->metrics : Metrics{};
}

// `out` is cleared first, so an empty text or an unusable size leaves it empty, not holding the
// previous result. Clusters are byte offsets because the buffer is filled as UTF-8; LayoutText
// relies on that to find a glyph's character and colour.
void Font::Shape(std::string_view utf8, int size, std::vector<ShapedGlyph>& out) {
  out.clear();
  Sized* s = At(size);
  if (!s || utf8.empty()) return;
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0, static_cast<int>(utf8.size()));
  hb_buffer_guess_segment_properties(buffer);
  // Lines are laid out left to right; mixed-direction text is not handled yet.
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_shape(s->hb, buffer, nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i)
    out.push_back({info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance) / 64.0f,
                   static_cast<float>(pos[i].x_offset) / 64.0f, static_cast<float>(pos[i].y_offset) / 64.0f});
  hb_buffer_destroy(buffer);
}

// Later calls blank the same texture instead of replacing it, so holders of Atlas() keep a valid
// pointer. The cached places are dropped with the pixels, and the raised generation tells holders
// of older quads that their uvs no longer fit.
void Font::ResetAtlas() {
  if (!atlas_) {
    atlas_ = std::make_shared<Texture>(kAtlasSide, kAtlasSide, TextureFormat::Alpha8);
    atlas_->SetName(name_ + " atlas");
    atlas_->SetWrap(WrapMode::Clamp);
  } else {
    std::vector<Color> clear(static_cast<std::size_t>(kAtlasSide) * kAtlasSide, Color::Clear());
    atlas_->SetPixels(clear);
    atlas_->Apply();
  }
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  full_ = false;
  ++atlasGeneration_;
}

void Font::ResetAtlasIfFull() {
  // Glyph() only sets the flag and never empties the atlas itself, since that would invalidate uvs
  // it handed out earlier in the same build.
  if (full_) ResetAtlas();
}

Font::AtlasGlyph Font::Glyph(std::uint32_t glyph, int size) {
  size = std::clamp(size, kMinSize, kMaxSize);
  auto key = std::make_pair(size, glyph);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Sized* s = At(size);
  AtlasGlyph g;
  // Failures are cached as undrawn, so a bad glyph is not loaded again on each draw.
  if (!s || FT_Load_Glyph(s->face, glyph, FT_LOAD_RENDER)) return glyphs_[key] = g;
  const FT_GlyphSlot slot = s->face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  if (w == 0 || h == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return glyphs_[key] = g;
  constexpr int kGap = 1;  // keeps bilinear sampling from bleeding between glyphs
  // A glyph larger than the whole atlas is cached as undrawn without setting full_; otherwise it
  // would have the atlas emptied again and again and still not fit.
  if (w + kGap > kAtlasSide || h + kGap > kAtlasSide) return glyphs_[key] = g;
  // Starts a new shelf when the row is used up: at shelfX_ 1000 a glyph 30 wide needs 1031 of 1024
  // pixels. The new shelf begins below the tallest glyph of the old one.
  if (shelfX_ + w + kGap > kAtlasSide) {
    shelfY_ += shelfHeight_ + kGap;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + kGap > kAtlasSide) {
    full_ = true;  // not cached: drawn again once the atlas is emptied
    return g;
  }
  int ax = shelfX_, ay = shelfY_;
  for (int row = 0; row < h; ++row) {
    // With a positive pitch FreeType's first row is the top one, while the atlas counts y upwards,
    // so rows are written in reverse: for h = 10, row 0 goes to ay + 9.
    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
    for (int x = 0; x < w; ++x)
      atlas_->SetPixel(ax + x, ay + (h - 1 - row), Color(1, 1, 1, static_cast<float>(src[x]) / 255.0f));
  }
  atlas_->Apply();
  shelfX_ += w + kGap;
  shelfHeight_ = std::max(shelfHeight_, h);
  const float side = static_cast<float>(kAtlasSide);
  g.drawn = true;
  g.uv = {static_cast<float>(ax) / side, static_cast<float>(ay) / side, static_cast<float>(w) / side,
          static_cast<float>(h) / side};
  g.left = static_cast<float>(slot->bitmap_left);
  g.top = static_cast<float>(slot->bitmap_top);
  g.width = static_cast<float>(w);
  g.height = static_cast<float>(h);
  return glyphs_[key] = g;
}

// ---- rich text ----

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts a name or # with 6 or 8 hex digits, optionally in double quotes; names must match
// exactly, in lower case. "#ff8000" gives red 1, green 128/255, blue 0 and, with no alpha digits,
// alpha 1. `out` is written only on success.
bool ParseColor(std::string_view v, Color& out) {
  if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return false;
    std::array<float, 4> c{0, 0, 0, 1};
    for (std::size_t i = 0; i < v.size(); i += 2) {
      int hi = Hex(v[i]), lo = Hex(v[i + 1]);
      if (hi < 0 || lo < 0) return false;
      c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  static const std::pair<std::string_view, Color> named[] = {
      {"black", {0, 0, 0, 1}},      {"white", {1, 1, 1, 1}},        {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},   {"lime", {0, 1, 0, 1}},         {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},     {"cyan", {0, 1, 1, 1}},         {"magenta", {1, 0, 1, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
      {"brown", {0.65f, 0.16f, 0.16f, 1}}, {"purple", {0.5f, 0, 0.5f, 1}}};
  for (const auto& [name, color] : named)
    if (v == name) {
      out = color;
      return true;
    }
  return false;
}

}  // namespace

// Spans are byte ranges in the stripped text, not in the input: "a<color=red>b</color>" gives
// plain "ab" and a span from 1 to 2. A '<' that starts no accepted tag is copied as one character
// and scanning goes on right behind it, so a valid tag later on is still found.
RichText ParseRichText(std::string_view text) {
  RichText out;
  struct Open {
    std::size_t begin;
    Color color;
  };
  std::vector<Open> open;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      std::size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        Color c;
        if (tag.starts_with("color=") && ParseColor(tag.substr(6), c)) {
          open.push_back({out.plain.size(), c});
          i = close + 1;
          continue;
        }
        if (tag == "/color" && !open.empty()) {
          out.spans.push_back({open.back().begin, out.plain.size(), open.back().color});
          open.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    out.plain.push_back(text[i++]);
  }
  // Tags left open colour the rest of the text.
  while (!open.empty()) {
    out.spans.push_back({open.back().begin, out.plain.size(), open.back().color});
    open.pop_back();
  }
  // Inner spans close first, so they sit before the outer ones; ColorAt wants the
  // innermost to win, which is the one that begins last.
  std::stable_sort(out.spans.begin(), out.spans.end(),
                   [](const RichText::Span& a, const RichText::Span& b) { return a.begin < b.begin; });
  return out;
}

Color RichText::ColorAt(std::size_t byte, Color base) const {
  // The end of a span is exclusive. Where spans overlap, the later one in the list wins.
  Color c = base;
  for (const Span& s : spans)
    if (byte >= s.begin && byte < s.end) c = s.color;
  return c;
}

// ---- layout ----

TextLayout LayoutText(Font& font, std::string_view text, const TextStyle& style, float wrapWidth) {
  TextLayout out;
  if (text.empty()) return out;
  RichText rich = style.richText ? ParseRichText(text) : RichText{std::string(text), {}};
  const std::string& plain = rich.plain;
  Font::Metrics m = font.GetMetrics(style.size);
  float lineHeight = m.lineHeight * (std::isfinite(style.lineSpacing) ? style.lineSpacing : 1);
  bool wrap = style.wrap && wrapWidth > 0;

  std::vector<Font::ShapedGlyph> shaped;
  int line = 0;
  auto baseline = [&](int l) { return -(m.ascender + static_cast<float>(l) * lineHeight); };
  auto finishLine = [&](float width) {
    out.lineWidths.push_back(width);
    out.width = std::max(out.width, width);
    ++line;
  };

  std::size_t start = 0;
  // `<=` lets a text ending in a line feed add one more, empty line: "a\n" has two lines.
  while (start <= plain.size()) {
    std::size_t end = plain.find('\n', start);
    if (end == std::string::npos) end = plain.size();
    std::string_view paragraph(plain.data() + start, end - start);
    font.Shape(paragraph, style.size, shaped);

    std::size_t lineStart = 0;  // index into shaped
    // Runs at least once per paragraph, so a blank one still counts as a line of width 0.
    while (true) {
      // Finds how many glyphs fit on this line.
      float x = 0;
      std::size_t i = lineStart, lastBreak = lineStart;
      for (; i < shaped.size(); ++i) {
        bool space = paragraph[shaped[i].cluster] == ' ';
        // A space never causes a break, so it may hang past the edge. `i > lineStart` puts at
        // least one glyph on each line; without it a glyph wider than wrapWidth would loop
        // forever.
        if (wrap && !space && i > lineStart && x + shaped[i].advance > wrapWidth + 0.01f) break;
        x += shaped[i].advance;
        if (space) lastBreak = i + 1;
      }
      std::size_t lineEnd = i;
      // On overflow the line goes back to just after its last space, if it has one. With 10 pixel
      // glyphs and wrapWidth 50, "abc def" overflows at 'e', so the first line takes "abc " with
      // width 30 and "def" moves down.
      if (i < shaped.size() && lastBreak > lineStart) lineEnd = lastBreak;
      float pen = 0, width = 0;
      for (std::size_t k = lineStart; k < lineEnd; ++k) {
        const auto& g = shaped[k];
        bool space = paragraph[g.cluster] == ' ';
        if (!space)
          out.glyphs.push_back({g.glyph, line, {pen + g.xOffset, baseline(line) + g.yOffset},
                                rich.ColorAt(start + g.cluster, style.color)});
        pen += g.advance;
        if (!space) width = pen;  // trailing spaces do not widen a line
      }
      finishLine(width);
      lineStart = lineEnd;
      if (lineStart >= shaped.size()) break;
    }
    if (end == plain.size()) break;
    start = end + 1;
  }
  out.height = static_cast<float>(line) * lineHeight;
  return out;
}

}  // namespace Kelvarin::Engine::Ui
