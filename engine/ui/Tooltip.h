#pragma once

// A tooltip: a short text shown in a small box beside the pointer once the pointer has
// rested over the element for `Delay()` seconds of the unscaled clock, and taken away
// when the pointer leaves, presses, or the element goes. The box lies over everything
// else on the element's canvas, inside the canvas, and takes no pointer itself.

#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Events.h"

namespace Kelvarin::Engine::Ui {

class Tooltip : public Component, public PointerEnterHandler, public PointerExitHandler {
 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  float Delay() const { return delay_; }
  // At least 0; a value that is not a number is ignored.
  void SetDelay(float seconds);
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);

  bool IsShown() const { return static_cast<bool>(box_); }
  // The shown box (its text is the child "Text"), or nullptr.
  Object* Box() const { return box_.Get(); }

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ShowBox();
  void HideBox();

  std::string text_;
  float delay_ = 0.5f;
  int fontSize_ = 14;
  bool hovering_ = false;
  int pointerId_ = 0;
  double since_ = 0;
  Vec2 at_;
  ObjectHandle box_;
};

}  // namespace Kelvarin::Engine::Ui
