#pragma once

// A text element: shaped with its font, coloured (rich-text colour tags within), at a
// size, aligned inside its rectangle and wrapped to its width.

#include <memory>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace Kelvarin::Engine::Ui {

class Text : public Graphic, public LayoutSource {
 public:
  Text() { raycastTarget = false; }

  std::shared_ptr<Font> font = Font::Default();
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1;

  // The layout within the current rectangle's width (or unwrapped).
  TextLayout Layout(float wrapWidth);
  // Unwrapped width; height wrapped to the current width.
  float PreferredSize(int axis) override;

  std::shared_ptr<Texture> MainTexture() const override;
  void PrepareDraw() override;
  void Populate(QuadWriter& out, const Ui::Rect& r) override;

 private:
  TextStyle Style() const;
};

}  // namespace Kelvarin::Engine::Ui
