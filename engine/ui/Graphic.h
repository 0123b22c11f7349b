#pragma once

// Elements that draw: a coloured or textured rectangle (Image), a texture shown
// through a uv rectangle (RawImage) and, in Text.h, text. Each writes its quads in
// canvas units, kept until a setter or a new rectangle asks for them again, and the
// canvas joins them into its batches; pointers hit a graphic where its rectangle is,
// unless it is no raycast target.

#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Texture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"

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
  Color GetColor() const { return color_; }
  void SetColor(Color c);
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  // What a selectable's state multiplies the colour by (a button's tint).
  void SetTint(Color tint);
  Color Tint() const { return tint_; }
  Color DrawnColor() const { return color_ * tint_; }

  RectTransform& Rect() const;
  virtual std::shared_ptr<Texture> MainTexture() const { return nullptr; }
  // Before any graphic of a canvas writes its quads (a full glyph atlas empties here).
  virtual void PrepareDraw() {}
  // Writes the element's quads for its rectangle `r` in canvas space.
  virtual void Populate(QuadWriter& out, const Ui::Rect& r) = 0;

  // The quads for the rectangle `r`: the kept ones unless something changed.
  const QuadWriter& Quads(const Ui::Rect& r);
  // Asks for the quads again at the next draw (and, with `layout`, for a layout pass).
  void SetDirty(bool layout = false);
  // Changes each time the quads are written anew (unique across graphics).
  std::uint64_t QuadsVersion() const { return quadsVersion_; }
  // Whether the kept quads would be written anew even for the same rectangle.
  bool QuadsOutOfDate() const { return !quadsKnown_ || QuadsStale(); }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Whether the kept quads are out of date for a reason of the graphic's own (a glyph
  // atlas that was emptied).
  virtual bool QuadsStale() const { return false; }

 private:
  mutable Handle<RectTransform> rect_;
  Color color_ = Color::White();
  Color tint_ = Color::White();
  bool raycastTarget_ = true;
  QuadWriter quads_;
  Ui::Rect quadsRect_;
  bool quadsKnown_ = false;
  std::uint64_t quadsVersion_ = 0;
};

// A part of a texture, with its size in pixels. A sliced image keeps the border (in
// pixels from the left, bottom, right and top edges) at its size and stretches the
// middle.
struct Sprite {
  std::shared_ptr<Texture> texture;
  UvRect uv{0, 0, 1, 1};
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;

  // The whole texture.
  static Sprite Of(std::shared_ptr<Texture> texture) { return {std::move(texture), {0, 0, 1, 1}}; }
  Vec2 PixelSize() const;
};

enum class ImageType { Simple, Filled, Sliced };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic, public LayoutSource {
 public:
  // No texture: a plain colour.
  const Sprite& GetSprite() const { return sprite_; }
  void SetSprite(Sprite sprite);
  ImageType Type() const { return type_; }
  void SetType(ImageType t);
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m);
  // 0 fills from the left (or bottom), 1 from the right (or top).
  int FillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin);

  float FillAmount() const { return fillAmount_; }
  // Clamped to 0..1; a value that is not a number leaves the amount as it was.
  void SetFillAmount(float amount);

  std::shared_ptr<Texture> MainTexture() const override { return sprite_.texture; }
  void Populate(QuadWriter& out, const Ui::Rect& r) override;
  float PreferredSize(int axis) override;

 private:
  Sprite sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1;
};

class RawImage : public Graphic {
 public:
  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> texture);
  UvRect GetUvRect() const { return uvRect_; }
  void SetUvRect(UvRect uv);

  std::shared_ptr<Texture> MainTexture() const override { return texture_; }
  void Populate(QuadWriter& out, const Ui::Rect& r) override;

 private:
  std::shared_ptr<Texture> texture_;
  UvRect uvRect_{0, 0, 1, 1};
};

}  // namespace Kelvarin::Engine::Ui
