#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

void QuadWriter::Quad(Ui::Rect r, UvRect uv, Color c) {
  auto base = static_cast<std::uint32_t>(positions.size());
  positions.insert(positions.end(), {{r.x, r.y, 0}, {r.x, r.y + r.height, 0},
                                     {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0}});
  uvs.insert(uvs.end(), {{uv.x, uv.y}, {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height},
                         {uv.x + uv.width, uv.y}});
  colors.insert(colors.end(), {c, c, c, c});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void QuadWriter::Clear() {
  positions.clear();
  colors.clear();
  uvs.clear();
  indices.clear();
}

void Graphic::OnCreate() { RequireRect(GetObject()); }

RectTransform& Graphic::Rect() const { return RequireRect(GetObject()); }

Vec2 Sprite::PixelSize() const {
  if (!texture) return {};
  return {uv.width * static_cast<float>(texture->Width()), uv.height * static_cast<float>(texture->Height())};
}

void Image::SetFillAmount(float amount) {
  if (std::isnan(amount)) return;
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::Populate(QuadWriter& out, const Ui::Rect& r) {
  Ui::Rect shown = r;
  UvRect uv = sprite.uv;
  if (type == ImageType::Filled) {
    if (fillAmount_ <= 0) return;
    // The filled part of the rectangle takes the same share of the sprite.
    int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    float f = fillAmount_;
    if (axis == 0) {
      float w = r.width * f, uw = uv.width * f;
      if (fillOrigin == 1) {
        shown.x += r.width - w;
        uv.x += uv.width - uw;
      }
      shown.width = w;
      uv.width = uw;
    } else {
      float h = r.height * f, uh = uv.height * f;
      if (fillOrigin == 1) {
        shown.y += r.height - h;
        uv.y += uv.height - uh;
      }
      shown.height = h;
      uv.height = uh;
    }
  }
  out.Quad(shown, uv, DrawnColor());
}

float Image::PreferredSize(int axis) { return Axis(sprite.PixelSize(), axis); }

void RawImage::Populate(QuadWriter& out, const Ui::Rect& r) { out.Quad(r, uvRect, DrawnColor()); }

}  // namespace Kelvarin::Engine::Ui
