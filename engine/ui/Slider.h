#pragma once

// A slider: a value between a minimum and a maximum, set by pressing or dragging along
// its rectangle (left to right, or bottom to top) and by the arrow keys while focused.
// Values are clamped, whole numbers when asked for; setting the value from code fires
// the change event only when the value changes.

#include "engine/Handle.h"
#include "engine/ui/Button.h"

namespace Kelvarin::Engine::Ui {

class RectTransform;

class Slider : public Selectable,
               public InitializePotentialDragHandler,
               public DragHandler,
               public KeyHandler {
 public:
  enum class Direction { LeftToRight, BottomToTop };
  UiEvent<float> onValueChanged;

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  // The range, in either order; the value is clamped into it again.
  void SetRange(float min, float max);
  bool WholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);
  Direction GetDirection() const { return direction_; }
  void SetDirection(Direction d);

  float Value() const { return value_; }
  // Clamped (and rounded for whole numbers); a value that is not a number is ignored.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // 0 at the minimum, 1 at the maximum.
  float NormalizedValue() const;
  void SetNormalizedValue(float f);

  // The fill that grows with the value, and the handle that moves along: their anchors
  // follow the value. Either may be empty.
  void SetFillRect(Handle<RectTransform> fill);
  void SetHandleRect(Handle<RectTransform> handle);

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnKey(KeyEventData& e) override;

 private:
  void Set(float v, bool notify);
  void Place();
  void FromPointer(const PointerEventData& e);

  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  Direction direction_ = Direction::LeftToRight;
  Handle<RectTransform> fill_, handle_;
};

}  // namespace Kelvarin::Engine::Ui
