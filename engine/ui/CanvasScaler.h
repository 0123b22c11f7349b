#pragma once

// Scales a screen canvas from a reference resolution: layouts are written for the
// reference size and the canvas's units grow or shrink with the screen, matching its
// width (0), its height (1) or a blend between the two (on a log scale, so that a
// screen twice as wide and half as tall as the reference keeps the scale at 1 when
// halfway). Without a scaler a canvas unit is a pixel.

#include "engine/Component.h"
#include "engine/Math.h"

namespace Kelvarin::Engine::Ui {

class CanvasScaler : public Component {
 public:
  Vec2 ReferenceResolution() const { return reference_; }
  // Sides at least 1.
  void SetReferenceResolution(Vec2 r);
  float MatchWidthOrHeight() const { return match_; }
  // Clamped to 0..1.
  void SetMatchWidthOrHeight(float m);
  // Pixels per canvas unit on a screen of this size (positive, finite).
  float ScaleFor(float width, float height) const;

 protected:
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

 private:
  void Changed();
  Vec2 reference_{1280, 720};
  float match_ = 0.5f;
};

}  // namespace Kelvarin::Engine::Ui
