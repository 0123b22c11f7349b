#pragma once

// A toggle (a check box, or one of a group of choices) and the group that keeps at
// most one of its toggles on. Setting the value from code fires the change event only
// when the value changes; the "without notify" forms fire nothing.

#include <vector>

#include "engine/Handle.h"
#include "engine/ui/Button.h"

namespace Kelvarin::Engine::Ui {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  UiEvent<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  // The graphic shown while on (a check mark); empty: none.
  void SetGraphic(Handle<Graphic> graphic);
  // Joins the group (empty: leaves it). A toggle joining with others on turns off.
  void SetGroup(ToggleGroup* group);
  ToggleGroup* Group() const { return group_.Get(); }

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;

 protected:
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void Pressed();
  void ShowGraphic();

  bool isOn_ = false;
  Handle<Graphic> graphic_;
  Handle<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  // Whether clicking the toggle that is on turns it off (else one stays on).
  bool AllowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
  // The toggle that is on, or nullptr.
  Toggle* ActiveToggle() const;
  bool AnyOn() const { return ActiveToggle() != nullptr; }
  void SetAllOff();

 private:
  friend class Toggle;
  // `on` was turned on: the others go off.
  void TurnedOn(Toggle& on, bool notify);
  std::vector<Handle<Toggle>> toggles_;
  bool allowSwitchOff_ = false;
};

}  // namespace Kelvarin::Engine::Ui
