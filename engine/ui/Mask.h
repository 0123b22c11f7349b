#pragma once

// A rectangular mask: what the element's descendants draw is clipped to the element's
// rectangle (a scissor rectangle per batch on a screen canvas), and pointers hit them
// only inside it. Masks inside masks clip to their overlap. The element's own
// graphics are not clipped.

#include "engine/Component.h"

namespace Kelvarin::Engine::Ui {

class Mask : public Component {
 protected:
  void OnCreate() override;
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }
  void OnDestroy() override;

 private:
  void Changed();
};

}  // namespace Kelvarin::Engine::Ui
