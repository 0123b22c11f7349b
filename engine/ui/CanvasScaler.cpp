/*
 * Scales the canvas by blending the width and height ratios as logarithms; an accepted setting
 * marks the rect's structure dirty.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

void CanvasScaler::SetReferenceResolution(Vec2 r) {
  if (!std::isfinite(r.x) || !std::isfinite(r.y)) return;
  reference_ = {std::clamp(r.x, 1.0f, 1e5f), std::clamp(r.y, 1.0f, 1e5f)};
  Changed();
}

void CanvasScaler::SetMatchWidthOrHeight(float m) {
  if (std::isnan(m)) return;
  match_ = std::clamp(m, 0.0f, 1.0f);
  Changed();
}

float CanvasScaler::ScaleFor(float width, float height) const {
  // Negated comparisons, so that NaN sides also give 1.
  if (!(width >= 1) || !(height >= 1)) return 1;
  float w = std::log2(width / reference_.x), h = std::log2(height / reference_.y);
  // With reference 1280x720, a 2560x1440 screen gives w = h = 1, so the scale is 2 at any match.
  float s = std::exp2(w + (h - w) * match_);
  return std::isfinite(s) && s > 0 ? std::clamp(s, 1e-3f, 1e3f) : 1;
}

void CanvasScaler::Changed() {
  if (RectTransform* r = RectOf(GetObject())) r->MarkDirty(Dirt::Structure);
}

}  // namespace Kelvarin::Engine::Ui
