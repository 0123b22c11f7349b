#pragma once

// A scrollbar: a handle that shows which share of a longer content is in view (its
// size, 0..1) and where (its value, 0..1). Dragging the handle moves the value with the
// pointer; a press on the track beside the handle moves it by one handle's length
// towards the press. Setting the value from code fires the change event only when the
// value changes; a scroll view keeps its scrollbars without notifying.

#include "engine/Handle.h"
#include "engine/ui/Button.h"

namespace Kelvarin::Engine::Ui {

class RectTransform;

class Scrollbar : public Selectable,
                  public InitializePotentialDragHandler,
                  public BeginDragHandler,
                  public DragHandler,
                  public KeyHandler {
 public:
  enum class Direction { LeftToRight, BottomToTop };
  UiEvent<float> onValueChanged;

  float Value() const { return value_; }
  // Clamped to 0..1; a value that is not a number is ignored.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // The handle's share of the track, clamped to 0..1.
  float Size() const { return size_; }
  void SetSize(float s);
  Direction GetDirection() const { return direction_; }
  void SetDirection(Direction d);
  // The handle whose anchors follow the value and size (a child of the track).
  void SetHandleRect(Handle<RectTransform> handle);
  RectTransform* HandleRect() const { return handle_.Get(); }

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnKey(KeyEventData& e) override;

 private:
  int AxisIndex() const { return direction_ == Direction::LeftToRight ? 0 : 1; }
  void Set(float v, bool notify);
  void Place();
  // Where the pointer is along the track, 0..1 from its low end; false when off it.
  bool TrackPoint(const PointerEventData& e, float& out) const;

  float value_ = 0, size_ = 0.2f;
  Direction direction_ = Direction::LeftToRight;
  Handle<RectTransform> handle_;
  // Where along the handle the drag took it, as a share of the track.
  float grab_ = 0;
  bool draggingHandle_ = false;
};

}  // namespace Kelvarin::Engine::Ui
