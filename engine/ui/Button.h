#pragma once

// Selectable elements and buttons. A selectable tints its target graphic by its state
// (normal, highlighted under the pointer, pressed, selected, disabled) and takes the
// keyboard focus when pressed. A button's click event fires on a click (press and
// release over it) and on submit, only while it is interactable.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Events.h"

namespace Kelvarin::Engine::Ui {

class Graphic;

struct ColorBlock {
  Color normal{1, 1, 1, 1};
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color selected{0.96f, 0.96f, 0.96f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  // The graphic tinted; empty: the first graphic on this object.
  Handle<Graphic> targetGraphic;
  ColorBlock colors;

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on);
  State CurrentState() const;

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;

 protected:
  void OnEnable() override { ApplyTint(); }
  void OnDisable() override;
  void ApplyTint();

 private:
  bool interactable_ = true;
  bool inside_ = false, down_ = false, selected_ = false;
};

class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  UiEvent<> onClick;

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
};

}  // namespace Kelvarin::Engine::Ui
