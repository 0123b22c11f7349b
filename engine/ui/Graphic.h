#pragma once

// Elements that draw: a coloured or textured rectangle (Image), a texture shown
// through a uv rectangle (RawImage) and, in Text.h, text. Each writes its quads into
// the canvas's batch in canvas units; pointers hit a graphic where its rectangle is,
// unless `raycastTarget` is off.

#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Texture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Rect.h"

namespace Kelvarin::Engine::Ui {

class RectTransform;

// Quads on their way into a canvas batch.
struct QuadWriter {
  std::vector<Vec3> positions;
  std::vector<Color> colors;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;

  // Corners from bottom left to top right; uv the same way.
  void Quad(Rect r, UvRect uv, Color c);
  void Clear();
  bool Empty() const { return indices.empty(); }
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // What a selectable's state multiplies the colour by (a button's tint).
  void SetTint(Color tint) { tint_ = tint; }
  Color Tint() const { return tint_; }
  Color DrawnColor() const { return color * tint_; }

  RectTransform& Rect() const;
  virtual std::shared_ptr<Texture> MainTexture() const { return nullptr; }
  // Before any graphic of a canvas writes its quads (a full glyph atlas empties here).
  virtual void PrepareDraw() {}
  // Writes the element's quads for its rectangle `r` in canvas space.
  virtual void Populate(QuadWriter& out, const Ui::Rect& r) = 0;

 protected:
  void OnCreate() override;

 private:
  Color tint_ = Color::White();
};

// A part of a texture, with its size in pixels.
struct Sprite {
  std::shared_ptr<Texture> texture;
  UvRect uv{0, 0, 1, 1};

  // The whole texture.
  static Sprite Of(std::shared_ptr<Texture> texture) { return {std::move(texture), {0, 0, 1, 1}}; }
  Vec2 PixelSize() const;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic, public LayoutSource {
 public:
  Sprite sprite;  // no texture: a plain colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // 0 fills from the left (or bottom), 1 from the right (or top).
  int fillOrigin = 0;

  float FillAmount() const { return fillAmount_; }
  // Clamped to 0..1; a value that is not a number leaves the amount as it was.
  void SetFillAmount(float amount);

  std::shared_ptr<Texture> MainTexture() const override { return sprite.texture; }
  void Populate(QuadWriter& out, const Ui::Rect& r) override;
  float PreferredSize(int axis) override;

 private:
  float fillAmount_ = 1;
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
  UvRect uvRect{0, 0, 1, 1};

  std::shared_ptr<Texture> MainTexture() const override { return texture; }
  void Populate(QuadWriter& out, const Ui::Rect& r) override;
};

}  // namespace Kelvarin::Engine::Ui
