/*
 * Keeps three flags (pointer inside, pressed, selected) from pointer and selection events, and
 * derives the visible state from them on demand. Each handler changes its flag and then calls
 * ApplyTint, so the tint follows without a stored state. Button adds the click and submit events
 * on top.
 */
#include "engine/ui/Button.h"

#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Kelvarin::Engine::Ui {

void Selectable::SetInteractable(bool on) {
  interactable_ = on;
  // Drops a press in progress, so enabling again does not show it; hover and selection are kept.
  if (!on) down_ = false;
  ApplyTint();
}

Selectable::State Selectable::CurrentState() const {
  if (!interactable_) return State::Disabled;
  // The first match wins. A press dragged off the element shows as Selected or Normal, and as
  // Pressed again if the pointer returns before release.
  if (down_ && inside_) return State::Pressed;
  if (inside_) return State::Highlighted;
  if (selected_) return State::Selected;
  return State::Normal;
}

void Selectable::ApplyTint() {
  Graphic* g = targetGraphic.Get();
  if (!g) g = GetObject().GetComponent<Graphic>();
  if (!g) return;
  switch (CurrentState()) {
    case State::Normal: g->SetTint(colors.normal); break;
    case State::Highlighted: g->SetTint(colors.highlighted); break;
    case State::Pressed: g->SetTint(colors.pressed); break;
    case State::Selected: g->SetTint(colors.selected); break;
    case State::Disabled: g->SetTint(colors.disabled); break;
  }
}

void Selectable::OnDisable() {
  // Cleared here so that enabling again does not start from a stale hover, press or selection.
  inside_ = down_ = selected_ = false;
  ApplyTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  inside_ = true;
  ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
  inside_ = false;
  ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (interactable_ && e.eventSystem) e.eventSystem->SetSelected(&GetObject());
  down_ = true;
  ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  down_ = false;
  ApplyTint();
}

void Selectable::OnSelect(BaseEventData&) {
  selected_ = true;
  ApplyTint();
}

void Selectable::OnDeselect(BaseEventData&) {
  selected_ = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData& e) {
  // Tested at the click, not the press, so a button disabled in between does not fire.
  if (e.button != PointerButton::Left || !Interactable() || !ActiveAndEnabled()) return;
  onClick.Invoke();
}

void Button::OnSubmit(BaseEventData&) {
  if (!Interactable() || !ActiveAndEnabled()) return;
  onClick.Invoke();
}

}  // namespace Kelvarin::Engine::Ui
