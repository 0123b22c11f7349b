/*
 * Keeps a toggle's value, its graphic and its group in step. Clicks and submits go through
 * Pressed, and value changes end in Set, which does nothing if the value is unchanged. Turning one
 * on makes the group turn the others off through the same Set; since those calls pass false, they
 * don't enter the group again.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace Kelvarin::Engine::Ui {

void Toggle::SetGraphic(Handle<Graphic> graphic) {
  graphic_ = std::move(graphic);
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  // Removing itself first means that joining the same group twice leaves one entry. Dead handles
  // are swept out in the same pass.
  if (ToggleGroup* old = group_.Get())
    std::erase_if(old->toggles_, [this](const Handle<Toggle>& h) { return !h || h.Get() == this; });
  group_ = group;
  if (!group) return;
  group->toggles_.emplace_back(this);
  if (isOn_) {
    // This toggle was appended last, so the search meets any other toggle that is on before it
    // reaches this one.
    if (Toggle* other = group->ActiveToggle(); other && other != this)
      Set(false, true);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  // The others go off, and send their events, before this one sends its own. A listener that hears
  // the old choice go off finds the new one already on.
  if (ToggleGroup* g = group_.Get(); g && on) g->TurnedOn(*this, notify);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::Pressed() {
  if (!Interactable() || !ActiveAndEnabled()) return;
  // In a group that keeps one on, the one that is on stays on.
  if (isOn_ && group_ && !group_->AllowSwitchOff()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button == PointerButton::Left) Pressed();
}

void Toggle::OnSubmit(BaseEventData&) { Pressed(); }

void Toggle::OnDestroy() { SetGroup(nullptr); }

Toggle* ToggleGroup::ActiveToggle() const {
  for (const Handle<Toggle>& h : toggles_)
    if (Toggle* t = h.Get(); t && t->IsOn() && !t->DestroyPending()) return t;
  return nullptr;
}

void ToggleGroup::SetAllOff() {
  bool keep = allowSwitchOff_;
  allowSwitchOff_ = true;
  for (const Handle<Toggle>& h : std::vector<Handle<Toggle>>(toggles_))
    if (Toggle* t = h.Get()) t->SetIsOn(false);
  allowSwitchOff_ = keep;
}

void ToggleGroup::TurnedOn(Toggle& on, bool notify) {
  // Walks a copy, because a listener may join or leave the group during the loop and so change
  // toggles_.
  for (const Handle<Toggle>& h : std::vector<Handle<Toggle>>(toggles_))
    if (Toggle* t = h.Get(); t && t != &on && t->IsOn()) t->Set(false, notify);
}

}  // namespace Kelvarin::Engine::Ui
