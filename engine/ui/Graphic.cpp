/*
 * Turns interface graphics into textured, coloured quads and keeps them until something changes.
 * Setters ignore a value equal to the current one; otherwise they store it and call SetDirty,
 * which drops the kept quads and marks the rect transform. Quads() then calls the graphic's
 * Populate again and gives the result a new version. Image writes its sprite whole, partly filled
 * or in nine slices, and RawImage writes one quad.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

// Corners go round from (x, y) by way of (x, y + height), and two triangles share the first and
// third. With 4 vertices already written the indices are 4, 5, 6 and 4, 6, 7. The base comes from
// positions alone, so positions, uvs and colors must stay equally long.
void QuadWriter::Quad(Ui::Rect r, UvRect uv, Color c) {
  auto base = static_cast<std::uint32_t>(positions.size());
  positions.insert(positions.end(), {{r.x, r.y, 0}, {r.x, r.y + r.height, 0},
                                     {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0}});
  uvs.insert(uvs.end(), {{uv.x, uv.y}, {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height},
                         {uv.x + uv.width, uv.y}});
  colors.insert(colors.end(), {c, c, c, c});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Clearing vectors keeps their capacity, so rewriting a graphic of similar size needs no new
// allocation.
void QuadWriter::Clear() {
  positions.clear();
  colors.clear();
  uvs.clear();
  indices.clear();
}

void Graphic::OnCreate() { RequireRect(GetObject()).PartsChanged(); }

// The canvas's list of graphics holds enabled ones only.
void Graphic::OnEnable() {
  quadsKnown_ = false;
  if (RectTransform* r = RectOf(GetObject())) r->PartsChanged();
}

// From here on RectOf is used and checked for nullptr, so these hooks do nothing to an object
// without a rect transform.
void Graphic::OnDisable() {
  quadsKnown_ = false;
  if (RectTransform* r = RectOf(GetObject())) r->PartsChanged();
}

void Graphic::OnDestroy() {
  if (RectTransform* r = RectOf(GetObject())) r->PartsChanged();
}

// The handle is looked up once and again whenever it no longer resolves.
RectTransform& Graphic::Rect() const {
  if (RectTransform* r = rect_.Get()) return *r;
  RectTransform& r = RequireRect(GetObject());
  rect_ = Handle<RectTransform>(&r);
  return r;
}

void Graphic::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  SetDirty();
}

void Graphic::SetTint(Color tint) {
  if (tint == tint_) return;
  tint_ = tint;
  SetDirty();
}

// `layout` is for changes that can alter the preferred size; the rest only ask for drawing again.
void Graphic::SetDirty(bool layout) {
  quadsKnown_ = false;
  if (RectTransform* r = RectOf(GetObject())) r->MarkDirty(layout ? Dirt::Layout : Dirt::Draw);
}

// Rewrites the quads when they were dropped, when the rectangle differs or when QuadsStale() says
// so. The reference is to the graphic's own buffer, which the next rewrite overwrites. An
// unchanged version means unchanged quads.
const QuadWriter& Graphic::Quads(const Ui::Rect& r) {
  if (quadsKnown_ && r == quadsRect_ && !QuadsStale()) return quads_;
  quads_.Clear();
  Populate(quads_, r);
  quadsRect_ = r;
  quadsKnown_ = true;
  // From one counter for all, so that a graphic made where a destroyed one was never
  // passes for it.
  static std::uint64_t written = 0;
  quadsVersion_ = ++written;
  return quads_;
}

// The sprite's share of its texture: a uv width of 0.25 on a 256 pixel texture is 64 pixels.
// Without a texture it is zero, which Sliced and PreferredSize have to cope with.
Vec2 Sprite::PixelSize() const {
  if (!texture) return {};
  return {uv.width * static_cast<float>(texture->Width()), uv.height * static_cast<float>(texture->Height())};
}

void Image::SetFillAmount(float amount) {
  // std::clamp would let NaN through, and as NaN equals nothing, every later call would mark the
  // image dirty.
  if (std::isnan(amount)) return;
  float f = std::clamp(amount, 0.0f, 1.0f);
  if (f == fillAmount_) return;
  fillAmount_ = f;
  SetDirty();
}

void Image::SetSprite(Sprite sprite) {
  if (sprite.texture == sprite_.texture && sprite.uv == sprite_.uv && sprite.borderLeft == sprite_.borderLeft &&
      sprite.borderBottom == sprite_.borderBottom && sprite.borderRight == sprite_.borderRight &&
      sprite.borderTop == sprite_.borderTop)
    return;
  sprite_ = std::move(sprite);
  // The sprite's size is the image's preferred size.
  SetDirty(true);
}

void Image::SetType(ImageType t) {
  // The preferred size depends on the sprite alone, so the type and fill setters need no layout
  // pass.
  if (t == type_) return;
  type_ = t;
  SetDirty();
}

void Image::SetFillMethod(FillMethod m) {
  if (m == fillMethod_) return;
  fillMethod_ = m;
  SetDirty();
}

void Image::SetFillOrigin(int origin) {
  if (origin == fillOrigin_) return;
  fillOrigin_ = origin;
  SetDirty();
}

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
  // Compares the pointer, so setting the same texture after its pixels changed marks nothing
  // dirty.
  if (texture == texture_) return;
  texture_ = std::move(texture);
  SetDirty();
}

void RawImage::SetUvRect(UvRect uv) {
  if (uv == uvRect_) return;
  uvRect_ = uv;
  SetDirty();
}

namespace {

// Nine quads: corners at the border's size (shrunk alike when the rectangle is smaller
// than the borders), edges stretched along, the middle both ways.
void Sliced(QuadWriter& out, const Ui::Rect& r, const Sprite& s, Color c) {
  Vec2 px = s.PixelSize();
  float l = std::max(0.0f, s.borderLeft), rt = std::max(0.0f, s.borderRight);
  float b = std::max(0.0f, s.borderBottom), t = std::max(0.0f, s.borderTop);
  // Without a pixel size the uv divisions below would divide by zero, so the sprite is drawn as
  // one stretched quad.
  if (px.x <= 0 || px.y <= 0) {
    out.Quad(r, s.uv, c);
    return;
  }
  // Left and bottom take their share first, so opposite borders never add up to more than the
  // sprite and the uv columns and rows stay in order.
  l = std::min(l, px.x), rt = std::min(rt, px.x - l), b = std::min(b, px.y), t = std::min(t, px.y - b);
  // Two borders of 20 in a width of 30 shrink by 0.75 to 15 each, leaving no middle. The uvs keep
  // the full borders, so corners are squeezed, not cropped.
  float shrinkX = l + rt > r.width && l + rt > 0 ? r.width / (l + rt) : 1;
  float shrinkY = b + t > r.height && b + t > 0 ? r.height / (b + t) : 1;
  float xs[4] = {r.x, r.x + l * shrinkX, r.x + r.width - rt * shrinkX, r.x + r.width};
  float ys[4] = {r.y, r.y + b * shrinkY, r.y + r.height - t * shrinkY, r.y + r.height};
  float us[4] = {s.uv.x, s.uv.x + s.uv.width * l / px.x, s.uv.x + s.uv.width * (1 - rt / px.x), s.uv.x + s.uv.width};
  float vs[4] = {s.uv.y, s.uv.y + s.uv.height * b / px.y, s.uv.y + s.uv.height * (1 - t / px.y), s.uv.y + s.uv.height};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips slices without area, such as those of a zero border or a middle squeezed away.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      out.Quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
               {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, c);
    }
}

}  // namespace

void Image::Populate(QuadWriter& out, const Ui::Rect& r) {
  if (type_ == ImageType::Sliced) {
    Sliced(out, r, sprite_, DrawnColor());
    return;
  }
  Ui::Rect shown = r;
  UvRect uv = sprite_.uv;
  if (type_ == ImageType::Filled) {
    if (fillAmount_ <= 0) return;
    // The filled part of the rectangle takes the same share of the sprite.
    int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
    float f = fillAmount_;
    // Origin 1 fills from the far end, any other value from the near one. A width of 200 filled to
    // 0.25 from the far end shows 50 pixels starting at 150, and the uv moves by 0.75 of its
    // width, so the picture is uncovered rather than stretched.
    if (axis == 0) {
      float w = r.width * f, uw = uv.width * f;
      if (fillOrigin_ == 1) {
        shown.x += r.width - w;
        uv.x += uv.width - uw;
      }
      shown.width = w;
      uv.width = uw;
    } else {
      float h = r.height * f, uh = uv.height * f;
      if (fillOrigin_ == 1) {
        shown.y += r.height - h;
        uv.y += uv.height - uh;
      }
      shown.height = h;
      uv.height = uh;
    }
  }
  out.Quad(shown, uv, DrawnColor());
}

float Image::PreferredSize(int axis) { return Axis(sprite_.PixelSize(), axis); }

void RawImage::Populate(QuadWriter& out, const Ui::Rect& r) { out.Quad(r, uvRect_, DrawnColor()); }

}  // namespace Kelvarin::Engine::Ui
