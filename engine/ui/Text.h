#pragma once

// A text element: shaped with its font, coloured (rich-text colour tags within), at a
// size, aligned inside its rectangle and wrapped to its width.
//
// Shaping is the dear part, so the element keeps its shaped layouts by wrap width
// (the unwrapped one for its preferred width, the wrapped one for its height and its
// quads); a setter that changes the text or its style forgets them.

#include <memory>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace Kelvarin::Engine::Ui {

class Text : public Graphic, public LayoutSource {
 public:
  Text() { SetRaycastTarget(false); }

  const std::shared_ptr<Font>& GetFont() const { return font_; }
  void SetFont(std::shared_ptr<Font> font);
  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  bool Wrap() const { return wrap_; }
  void SetWrap(bool on);
  bool RichText() const { return richText_; }
  void SetRichText(bool on);
  float LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);

  // The layout within `wrapWidth` (or unwrapped, when not wrapping or 0).
  const TextLayout& Layout(float wrapWidth);
  // Unwrapped width; height wrapped to the current width.
  float PreferredSize(int axis) override;
  // How many times this element shaped its text (each a miss of its kept layouts).
  int ShapeCount() const { return shapeCount_; }

  std::shared_ptr<Texture> MainTexture() const override;
  void PrepareDraw() override;
  void Populate(QuadWriter& out, const Ui::Rect& r) override;

 protected:
  bool QuadsStale() const override;

 private:
  TextStyle Style() const;
  void Changed();

  std::shared_ptr<Font> font_ = Font::Default();
  std::string text_;
  int fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wrap_ = true;
  bool richText_ = true;
  float lineSpacing_ = 1;

  struct Kept {
    bool known = false;
    float width = 0;
    TextStyle style;
    TextLayout layout;
  };
  Kept unwrapped_, wrapped_;
  int shapeCount_ = 0;
  std::uint64_t atlasGeneration_ = 0;
};

}  // namespace Kelvarin::Engine::Ui
