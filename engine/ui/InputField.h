#pragma once

// A text input field, one line or several: typed text goes in at the caret (replacing
// the selection), Backspace and Delete remove the selection or one character, the
// arrows, Home and End move the caret, a press places it and a drag selects. A password
// field shows one '*' per character; a character limit refuses what would pass it.
// The field shows its text in its text element and keeps a caret image at the caret
// while it has the focus.
//
// Events: `onValueChanged` for every change of the text (from typing or from code),
// `onEndEdit` when the focus leaves or Return ends a one-line field, `onSubmit` on
// that Return.

#include <cstddef>
#include <string>

#include "engine/Handle.h"
#include "engine/ui/Button.h"

namespace Kelvarin::Engine::Ui {

class Image;
class Text;

class InputField : public Selectable, public DragHandler, public KeyHandler, public TextInputHandler {
 public:
  enum class LineType { SingleLine, MultiLine };
  enum class ContentType { Standard, Password };

  UiEvent<const std::string&> onValueChanged, onEndEdit, onSubmit;

  const std::string& GetText() const { return text_; }
  // Cut to the character limit (and to one line for a one-line field).
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  // The element that shows the text (a child, usually).
  void SetTextComponent(Handle<Text> text);
  LineType GetLineType() const { return lineType_; }
  void SetLineType(LineType t);
  ContentType GetContentType() const { return contentType_; }
  void SetContentType(ContentType t);
  // Characters (not bytes); 0: no limit.
  int CharacterLimit() const { return limit_; }
  void SetCharacterLimit(int limit);

  bool Editing() const { return editing_; }
  // Byte offsets into the text, on character boundaries; the selection runs between
  // the anchor and the caret.
  std::size_t Caret() const { return caret_; }
  std::size_t SelectionAnchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  void SetCaret(std::size_t byte, bool keepSelection = false);
  void SelectAll();

  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnKey(KeyEventData& e) override;
  void OnTextInput(KeyEventData& e) override;

 protected:
  void OnCreate() override;

 private:
  void Set(std::string text, bool notify);
  void Insert(std::string typed);
  void EraseSelection();
  std::string Filtered(std::string text) const;
  std::string Shown() const;
  // The byte offset nearest to the screen point, from the shown text's layout.
  std::size_t OffsetAt(const PointerEventData& e) const;
  void Refresh();

  std::string text_;
  Handle<Text> textComponent_;
  Handle<Image> caretImage_;
  LineType lineType_ = LineType::SingleLine;
  ContentType contentType_ = ContentType::Standard;
  int limit_ = 0;
  bool editing_ = false;
  std::size_t caret_ = 0, anchor_ = 0;
};

}  // namespace Kelvarin::Engine::Ui
