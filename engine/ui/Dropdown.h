#pragma once

// A dropdown: a caption showing the chosen option of a list; a click (or submit) opens
// the list below it over everything else on its canvas, a click on an option chooses it
// and closes the list, a click beside the list or Escape closes it unchanged. Long
// lists scroll inside a masked view. Setting the value from code fires the change event
// only when the value changes; `SetValueWithoutNotify` leaves the listeners out.

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace Kelvarin::Engine::Ui {

class Text;

class Dropdown : public Selectable, public PointerClickHandler, public SubmitHandler, public KeyHandler {
 public:
  struct Option {
    std::string text;
    Sprite image;  // no texture: none
  };
  UiEvent<int> onValueChanged;

  const std::vector<Option>& Options() const { return options_; }
  void SetOptions(std::vector<Option> options);
  void AddOption(Option option);
  void ClearOptions() { SetOptions({}); }

  // The chosen option's index; 0 when there are none.
  int Value() const { return value_; }
  // Clamped to the options.
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }

  // Where the chosen option's text and image show; either may be empty.
  void SetCaption(Handle<Text> text, Handle<Image> image = {});
  // Shows the chosen option in the caption again.
  void RefreshShownValue();

  // How the list looks: each option's height, the most the list takes before it
  // scrolls, and the colours of the list, of an option and of the chosen one.
  float ItemHeight() const { return itemHeight_; }
  void SetItemHeight(float h);
  float MaxListHeight() const { return maxListHeight_; }
  void SetMaxListHeight(float h);
  void SetListColors(Color list, Color item, Color chosen, Color text);
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);

  bool IsExpanded() const { return static_cast<bool>(list_); }
  void Show();
  void Hide();
  // The open list's object (its options are "Content/Item <i>"), or nullptr.
  Object* List() const { return list_.Get(); }

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnKey(KeyEventData& e) override;

 protected:
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Set(int v, bool notify);
  void Chosen(int index);

  std::vector<Option> options_;
  int value_ = 0;
  Handle<Text> captionText_;
  Handle<Image> captionImage_;
  float itemHeight_ = 32, maxListHeight_ = 240;
  Color listColor_{0.1f, 0.13f, 0.18f, 1}, itemColor_{0.16f, 0.2f, 0.27f, 1}, chosenColor_{0.24f, 0.43f, 0.62f, 1};
  Color textColor_ = Color::White();
  int fontSize_ = 16;
  ObjectHandle list_, blocker_;
};

}  // namespace Kelvarin::Engine::Ui
