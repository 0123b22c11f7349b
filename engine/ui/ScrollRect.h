#pragma once

// A scroll view: a content rectangle moved inside a viewport by dragging and by the
// wheel, with elastic or clamped edges and inertia on the engine's unscaled clock.
// Put a Mask on the viewport to clip the content to it.
//
// With the forwarding of unused events on, a drag or scroll the view cannot use (along an axis
// it does not scroll, or pushing past the end it already shows) goes to the nearest
// enclosing element that handles that kind of event, typically an outer view that
// scrolls the other way: a drag is routed once, from the delta of its first frame,
// for its whole length; each scroll step by itself. The enclosing handlers are looked
// up when the view is enabled and when it moves under another parent.

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Events.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Scrollbar.h"

namespace Kelvarin::Engine::Ui {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  // When the scrollbar's object shows: always, or only while its axis needs scrolling;
  // with AutoHideAndExpandViewport a viewport that is a child of the view also fills the
  // view but for the scrollbars shown (and their spacing).
  enum class ScrollbarVisibility { Permanent, AutoHide, AutoHideAndExpandViewport };

  RectTransform* Content() const { return content_.Get(); }
  void SetContent(Handle<RectTransform> content);
  // Empty: the view's own rectangle.
  RectTransform* Viewport() const { return viewport_.Get(); }
  void SetViewport(Handle<RectTransform> viewport);
  bool Horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool Vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  MovementType Movement() const { return movementType_; }
  void SetMovement(MovementType type) { movementType_ = type; }
  // Seconds an elastic edge takes to spring back (at least 0).
  float Elasticity() const { return elasticity_; }
  void SetElasticity(float seconds);
  bool Inertia() const { return inertia_; }
  void SetInertia(bool on);
  // Share of the speed kept after a second of inertia, 0..1.
  float DecelerationRate() const { return decelerationRate_; }
  void SetDecelerationRate(float rate);
  float ScrollSensitivity() const { return scrollSensitivity_; }
  void SetScrollSensitivity(float s);
  bool ForwardUnusedEvents() const { return forwardUnusedEvents_; }
  void SetForwardUnusedEvents(bool on) { forwardUnusedEvents_ = on; }
  // The scrollbars show the share of the content in view and move it when dragged;
  // the view listens to the one it has and lets go of the one it had.
  Scrollbar* HorizontalScrollbar() const { return scrollbars_[0].bar.Get(); }
  Scrollbar* VerticalScrollbar() const { return scrollbars_[1].bar.Get(); }
  void SetHorizontalScrollbar(Handle<Scrollbar> bar) { SetScrollbar(0, std::move(bar)); }
  void SetVerticalScrollbar(Handle<Scrollbar> bar) { SetScrollbar(1, std::move(bar)); }
  void SetScrollbarVisibility(int axis, ScrollbarVisibility v);
  ScrollbarVisibility GetScrollbarVisibility(int axis) const { return scrollbars_[axis & 1].visibility; }
  // The gap between the viewport and the scrollbar of that axis (at least 0).
  float ScrollbarSpacing(int axis) const { return scrollbars_[axis & 1].spacing; }
  void SetScrollbarSpacing(int axis, float gap);
  // Raised with the normalized position whenever the content or the bounds moved.
  UiEvent<Vec2> onValueChanged;

  Vec2 Velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  // 0 shows the content's left (bottom) end, 1 its right (top) end.
  Vec2 NormalizedPosition();
  void SetNormalizedPosition(Vec2 p);
  float NormalizedPosition(int axis);
  void SetNormalizedPosition(int axis, float value);
  // Whether the current drag was handed to the enclosing element.
  bool RoutedToParent() const { return routeToParent_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnParentChanged() override { FindParentHandlers(); }
  void OnLateUpdate() override;

 private:
  bool Active() const;
  RectTransform& ViewRect() const;
  void UpdateBounds();
  // What would bring the content, moved by `delta`, back inside the view.
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentPosition(Vec2 position);
  bool ScrollingNeeded(int axis) const;
  // Decides whether the gesture goes to the enclosing element; `push` is the movement
  // it would give the content.
  void EvaluateRoute(Vec2 push);
  void FindParentHandlers();
  bool LocalPoint(const PointerEventData& e, Vec2& out) const;
  void SetScrollbar(int axis, Handle<Scrollbar> bar);
  void UpdateScrollbars(Vec2 offset);
  // Fits an expanding viewport to the scrollbars that show.
  void ExpandViewport();

  Handle<RectTransform> content_, viewport_;
  bool horizontal_ = true, vertical_ = true;
  MovementType movementType_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  float scrollSensitivity_ = 1;
  bool forwardUnusedEvents_ = false;
  struct Bar {
    Handle<Scrollbar> bar;
    int listener = 0;
    ScrollbarVisibility visibility = ScrollbarVisibility::Permanent;
    float spacing = 0;
  };
  Bar scrollbars_[2];
  bool barsStale_ = true;

  Rect viewBounds_, contentBounds_;
  Vec2 velocity_;
  bool dragging_ = false;
  Vec2 pointerStart_, contentStart_;
  Vec2 prevPosition_;
  Rect prevViewBounds_, prevContentBounds_;
  bool routeToParent_ = false;
  ObjectHandle parentPotentialDrag_, parentBeginDrag_, parentDrag_, parentEndDrag_, parentScroll_;
};

}  // namespace Kelvarin::Engine::Ui
