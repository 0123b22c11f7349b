/*
 * Checks text from measurement to drawn quads, in three stages that build on each other. Layout is
 * tested first, comparing widths, heights and line counts with the font's design figures or with
 * other measurements of the same font. Markup parsing needs no font, so its tests run everywhere,
 * while the others skip when the default font can't be loaded. The last test sends tagged text
 * through an element in a scene and reads back the positions and colours it writes.
 */
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

struct FontTest : ::testing::Test {
  std::shared_ptr<Font> font = Font::Default();
  // A skip here also keeps the test body from running, so the tests can dereference the font
  // without a check of their own.
  void SetUp() override {
    if (!font) GTEST_SKIP() << "no DejaVu Sans here (fonts-dejavu)";
  }
};

TEST_F(FontTest, KnownStringMeasuresAsTheFontDesignsIt) {
  // DejaVu Sans advances, in units of 2048 per em: H 1540, e 1260, l 569, o 1253.
  TextStyle style;
  style.size = 32;
  TextLayout hello = LayoutText(*font, "Hello", style, 0);
  // The advances add up to 5191 units, so about 81.1 at size 32; the tolerance leaves room for
  // hinting.
  EXPECT_NEAR(hello.width, (1540 + 1260 + 569 + 569 + 1253) * 32.0f / 2048.0f, 2.0f);
  Font::Metrics m = font->GetMetrics(32);
  EXPECT_NEAR(m.lineHeight, 2384 * 32.0f / 2048.0f, 1.5f);  // ascender 1901 + descender 483
  EXPECT_NEAR(hello.height, m.lineHeight, 1e-4f);
  EXPECT_GT(m.ascender, 0);
  EXPECT_LT(m.descender, 0);
  // Twice the size, twice the width, within hinting.
  style.size = 64;
  EXPECT_NEAR(LayoutText(*font, "Hello", style, 0).width, 2 * hello.width, 2.0f);
  EXPECT_EQ(LayoutText(*font, "", style, 0).height, 0) << "empty text takes no room";
  // Sizes out of range are clamped, not trusted.
  style.size = 2147483647;
  EXPECT_GT(LayoutText(*font, "H", style, 0).width, 0);
}

TEST_F(FontTest, LinesBreakAtSpacesFeedsAndInsideOverlongWords) {
  TextStyle style;
  style.size = 20;
  float oneTwo = LayoutText(*font, "one two", style, 0).width;
  float one = LayoutText(*font, "one", style, 0).width;
  // One unit of slack lets "one two" fit despite rounding, yet is too little for "three", which
  // must start the second line.
  TextLayout wrapped = LayoutText(*font, "one two three", style, oneTwo + 1);
  ASSERT_EQ(wrapped.lineWidths.size(), 2u);
  EXPECT_NEAR(wrapped.lineWidths[0], oneTwo, 1e-3f) << "the break's space is not counted";
  EXPECT_NEAR(wrapped.lineWidths[1], LayoutText(*font, "three", style, 0).width, 1e-3f);
  EXPECT_NEAR(wrapped.height, 2 * font->GetMetrics(20).lineHeight, 1e-3f);

  // A width of 0 sets no limit, so only the feeds break here; the empty line between the two
  // adjacent feeds counts as the fourth.
  EXPECT_EQ(LayoutText(*font, "one\ntwo\n\nthree", style, 0).lineWidths.size(), 4u);
  TextStyle noWrap = style;
  noWrap.wrap = false;
  EXPECT_EQ(LayoutText(*font, "one two three", noWrap, one).lineWidths.size(), 1u);
  TextLayout longWord = LayoutText(*font, "abcdefghijklmnop", style, one);
  EXPECT_GE(longWord.lineWidths.size(), 3u);
  for (float w : longWord.lineWidths) EXPECT_LE(w, one + 0.01f);
}

TEST(RichText, ColourTagsAreTakenOutAndUnknownOnesKept) {
  struct Case {
    const char* text;
    const char* plain;
    std::size_t spans;
  };
  // A tag that doesn't parse stays in the plain text together with its closing tag and adds no
  // span. A valid tag left open colours everything to the end.
  const Case cases[] = {
      {"<color=#ff0000>red</color> plain", "red plain", 1},
      {"<color=red>a<color=#00ff0080>b</color>c</color>", "abc", 2},
      {"<b>bold</b>", "<b>bold</b>", 0},
      {"stray </color> stays", "stray </color> stays", 0},
      {"<color=#zzzzzz>bad</color>", "<color=#zzzzzz>bad</color>", 0},
      {"<color=#12345>short</color>", "<color=#12345>short</color>", 0},
      {"<color=blue>open to the end", "open to the end", 1},
      {"a < b > c", "a < b > c", 0},
  };
  for (const Case& c : cases) {
    RichText r = ParseRichText(c.text);
    EXPECT_EQ(r.plain, c.plain) << c.text;
    EXPECT_EQ(r.spans.size(), c.spans) << c.text;
  }
  RichText nested = ParseRichText("<color=red>a<color=#00ff0080>b</color>c</color>");
  Color base = Color::White();
  // Indices count characters of the plain text "abc", not of the tagged source.
  EXPECT_EQ(nested.ColorAt(0, base), Color(1, 0, 0, 1));
  // The last two of eight hex digits are alpha: 80 is 128 of 255.
  EXPECT_NEAR(nested.ColorAt(1, base).a, 128 / 255.0f, 1e-4f);
  EXPECT_EQ(nested.ColorAt(2, base), Color(1, 0, 0, 1)) << "the outer colour again after the inner tag";
}

using TextQuads = Testing::UiScene;

TEST_F(TextQuads, AlignmentPlacesTheGlyphsInsideTheRectangle) {
  if (!Font::Default()) GTEST_SKIP() << "no DejaVu Sans here";
  RectTransform& r = Add("label", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 100});
  Text& text = r.GetObject().AddComponent<Text>();
  text.SetText("<color=#00ff00>Go</color> on");
  text.SetFontSize(24);
  text.SetColor(Color::Red());
  struct Case {
    TextAnchor anchor;
    float left, right, bottom, top;  // distances the glyph block may keep from each edge
  };
  for (TextAnchor a : {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
    text.SetAlignment(a);
    QuadWriter q;
    text.Populate(q, r.GetRect());
    // Must stop the test here, since front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(q.Empty());
    // The bounds start inside out so that the first vertex replaces both.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const Vec3& p : q.positions) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    EXPECT_GE(lo.x, 100) << static_cast<int>(a);
    EXPECT_LE(hi.x, 400) << static_cast<int>(a);
    EXPECT_GE(lo.y, 100) << static_cast<int>(a);
    EXPECT_LE(hi.y, 200) << static_cast<int>(a);
    float cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2;
    // y grows upwards, so the upper edge of the rectangle is 200 and the lower is 100.
    if (a == TextAnchor::UpperLeft) {
      EXPECT_LT(lo.x, 104);
      EXPECT_GT(hi.y, 190);
    } else if (a == TextAnchor::MiddleCenter) {
      EXPECT_NEAR(cx, 250, 4);
      // Looser than across, because "Go on" has no descenders and its glyphs needn't centre
      // exactly where the line does.
      EXPECT_NEAR(cy, 150, 8);
    } else {
      EXPECT_GT(hi.x, 396);
      EXPECT_LT(lo.y, 110);
    }
    // "Go" green from its tag, "on" red from the element.
    EXPECT_EQ(q.colors.front(), Color(0, 1, 0, 1));
    EXPECT_EQ(q.colors.back(), Color::Red());
  }
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
