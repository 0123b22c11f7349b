#pragma once

// Two small widgets shared by several screens: the frame-rate counter, and a button
// that fires on release, only while the pointer is still over it, and that lets an
// enclosing list be dragged without clicking the row under the finger.

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Events.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

// A scroll view that remembers that a drag happened until one of its buttons is released.
class CustomScrollRect : public Engine::Ui::ScrollRect {
 public:
  bool hasDrag = false;
  void OnBeginDrag(Engine::Ui::PointerEventData& e) override {
    hasDrag = true;
    ScrollRect::OnBeginDrag(e);
  }
};

// The frame rate as "60.00 FPS", green from 30, yellow from 10, red below, rebuilt
// every `updateInterval` seconds.
class UIFPS : public Engine::Component {
 public:
  Engine::Handle<Engine::Ui::Text> txtFPS;
  float updateInterval = 0.5f;
  const std::string& Format() const { return format_; }
  static Engine::Color ColorOf(float rate);

 protected:
  void OnUpdate() override;

 private:
  float timeLeft_ = 0;
  float accum_ = 0;
  float frames_ = 0;
  std::string format_;
};

class UIButtonUp : public Engine::Component,
                   public Engine::Ui::PointerUpHandler,
                   public Engine::Ui::PointerDownHandler,
                   public Engine::Ui::DragHandler,
                   public Engine::Ui::BeginDragHandler,
                   public Engine::Ui::EndDragHandler,
                   public Engine::Ui::PointerEnterHandler,
                   public Engine::Ui::PointerExitHandler {
 public:
  Engine::Ui::UiEvent<> onClick;
  Engine::Handle<Engine::Ui::Image> image;
  Engine::Color disabledColor{0.5f, 0.5f, 0.5f, 1};
  Engine::Color normalColor = Engine::Color::White();

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool OnHover() const { return onHover_; }
  CustomScrollRect* ScrollRectParent() const { return scrollRectParent_.Get(); }

  void OnPointerUp(Engine::Ui::PointerEventData& e) override;
  void OnPointerDown(Engine::Ui::PointerEventData&) override {}
  void OnDrag(Engine::Ui::PointerEventData& e) override;
  void OnBeginDrag(Engine::Ui::PointerEventData& e) override;
  void OnEndDrag(Engine::Ui::PointerEventData& e) override;
  void OnPointerEnter(Engine::Ui::PointerEventData&) override { onHover_ = true; }
  void OnPointerExit(Engine::Ui::PointerEventData&) override { onHover_ = false; }

 protected:
  void OnCreate() override;

 private:
  bool onHover_ = false;
  bool interactable_ = true;
  Engine::Handle<CustomScrollRect> scrollRectParent_;
};

// A line through points given from the top-left corner of its rectangle (y up, so points
// below that corner have negative y), drawn `thickness` wide in its colour; a pointer
// passes through it.
class UILine : public Engine::Ui::Graphic {
 public:
  const std::vector<Engine::Vec2>& Points() const { return points_; }
  void SetPoints(std::vector<Engine::Vec2> points);
  float Thickness() const { return thickness_; }
  void SetThickness(float thickness);
  void Populate(Engine::Ui::QuadWriter& out, const Engine::Ui::Rect& r) override;

 protected:
  void OnCreate() override;

 private:
  std::vector<Engine::Vec2> points_;
  float thickness_ = 3;
};

}  // namespace Kelvarin::UI
