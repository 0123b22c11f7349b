/*
 * Keeps an edited UTF-8 string with a caret and a selection anchor, and turns key, text and
 * pointer events into changes of the three. The caret and the anchor are byte offsets that are
 * moved by whole characters, because a cut inside a character would leave broken text. Text set
 * from code passes through Set, typed text through Insert, and both filter it and apply the
 * character limit. Changes end in Refresh, which pushes the shown text to the text element and
 * places the caret image; listeners are called after that, so they find the field up to date.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Kelvarin::Engine::Ui {

namespace {

// UTF-8 marks the later bytes of a character with the top bits 10. In the two bytes C3 A9, C3 & C0
// gives C0 and starts a character, while A9 & C0 gives 80 and continues it.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Stops at the size of the string, so a caller at the end stays there.
std::size_t Next(const std::string& s, std::size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && Continuation(s[i])) ++i;
  return i;
}

std::size_t Prev(const std::string& s, std::size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && Continuation(s[i])) --i;
  return i;
}

// Counts the bytes that start a character, so C3 A9 counts once.
std::size_t Chars(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !Continuation(c); }));
}

// The byte offset of the `n`th character (the end when there are fewer).
std::size_t ByteOfChar(const std::string& s, std::size_t n) {
  std::size_t i = 0;
  while (n-- > 0 && i < s.size()) i = Next(s, i);
  return i;
}

// The search begins one byte before `i`, so an offset on a line feed belongs to the line it ends:
// in "ab\ncd", 2 gives 0 and 3 gives 3. Zero is handled apart because `i - 1` would wrap round and
// search the whole string.
std::size_t LineStart(const std::string& s, std::size_t i) {
  std::size_t nl = i == 0 ? std::string::npos : s.rfind('\n', i - 1);
  return nl == std::string::npos ? 0 : nl + 1;
}

std::size_t LineEnd(const std::string& s, std::size_t i) {
  std::size_t nl = s.find('\n', i);
  return nl == std::string::npos ? s.size() : nl;
}

}  // namespace

void InputField::OnCreate() {
  Selectable::OnCreate();
  Object& caret = GetEngine().CreateObject("Caret", &GetObject());
  RectTransform& r = RequireRect(caret);
  // Anchors and pivot sit at the bottom left, which lets Refresh place the caret by its distance
  // from the field's lower left corner.
  r.SetAnchors({0, 0}, {0, 0});
  r.SetPivot({0, 0});
  Image& img = caret.AddComponent<Image>();
  // The bar must not catch presses meant for the text under it.
  img.SetRaycastTarget(false);
  caretImage_ = Handle<Image>(&img);
  caret.SetActive(false);
}

void InputField::SetTextComponent(Handle<Text> text) {
  textComponent_ = std::move(text);
  if (Text* t = textComponent_.Get()) {
    // What the user types is shown as typed, tags and all; lines break at line feeds.
    t->SetRichText(false);
    t->SetWrap(false);
  }
  Refresh();
}

// Sends the present text through Set again: going to a single line turns "a\nb" into "ab" and
// reports the change.
void InputField::SetLineType(LineType t) {
  lineType_ = t;
  Set(text_, true);
}

void InputField::SetContentType(ContentType t) {
  contentType_ = t;
  Refresh();
}

void InputField::SetCharacterLimit(int limit) {
  limit_ = std::max(0, limit);
  Set(text_, true);
}

// Drops control characters, tabs and carriage returns among them, and keeps line feeds only in a
// multi-line field. The unsigned cast matters: bytes from 0x80 up, which make up the other UTF-8
// characters, would compare as negative where char is signed and be erased.
std::string InputField::Filtered(std::string text) const {
  std::erase_if(text, [this](char c) {
    auto u = static_cast<unsigned char>(c);
    if (c == '\n') return lineType_ == LineType::SingleLine;
    return u < 0x20 || u == 0x7F;
  });
  return text;
}

void InputField::Set(std::string text, bool notify) {
  text = Filtered(std::move(text));
  if (limit_ > 0 && Chars(text) > static_cast<std::size_t>(limit_))
    text.resize(ByteOfChar(text, static_cast<std::size_t>(limit_)));
  // Compared after filtering and cutting, so input that comes down to the text already held raises
  // no event.
  bool changed = text != text_;
  text_ = std::move(text);
  // The new text may be shorter, or have other characters at the old offsets, so both are pulled
  // back into it.
  caret_ = std::min(caret_, text_.size());
  anchor_ = std::min(anchor_, text_.size());
  // Offsets stay on character boundaries.
  while (caret_ > 0 && caret_ < text_.size() && Continuation(text_[caret_])) --caret_;
  while (anchor_ > 0 && anchor_ < text_.size() && Continuation(text_[anchor_])) --anchor_;
  Refresh();
  if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string text) { Set(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }

// Accepts any offset: past the end it becomes the end, inside a character it moves back to its
// start. Unless the selection is kept, the anchor follows and the selection closes.
void InputField::SetCaret(std::size_t byte, bool keepSelection) {
  byte = std::min(byte, text_.size());
  while (byte > 0 && byte < text_.size() && Continuation(text_[byte])) --byte;
  caret_ = byte;
  if (!keepSelection) anchor_ = byte;
  Refresh();
}

void InputField::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
  Refresh();
}

// Neither refreshes nor notifies; the callers do both once their whole edit is done. With no
// selection it removes nothing.
void InputField::EraseSelection() {
  std::size_t lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
  text_.erase(lo, hi - lo);
  caret_ = anchor_ = lo;
}

void InputField::Insert(std::string typed) {
  typed = Filtered(std::move(typed));
  std::size_t lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
  if (limit_ > 0) {
    // The selected characters are about to go, so they free room: with a limit of 5 and "ell"
    // selected in "hello", 2 are kept and 3 may be typed.
    std::size_t kept = Chars(text_) - Chars(std::string_view(text_).substr(lo, hi - lo));
    std::size_t room = kept >= static_cast<std::size_t>(limit_) ? 0 : static_cast<std::size_t>(limit_) - kept;
    if (Chars(typed) > room) typed.resize(ByteOfChar(typed, room));
  }
  if (typed.empty() && lo == hi) return;
  // Typing over a selection with the same characters leaves the text equal, and then no event is
  // raised.
  std::string before = text_;
  EraseSelection();
  text_.insert(caret_, typed);
  caret_ = anchor_ = caret_ + typed.size();
  Refresh();
  if (text_ != before) onValueChanged.Invoke(text_);
}

// A password gives one single-byte star per character, so offsets into the shown text are
// character counts there; Refresh and OffsetAt convert between the two.
std::string InputField::Shown() const {
  if (contentType_ == ContentType::Password) return std::string(Chars(text_), '*');
  return text_;
}

void InputField::Refresh() {
  Text* t = textComponent_.Get();
  std::string shown = Shown();
  // Comes before the caret work, because the layout read from the element below has to be that of
  // the new text.
  if (t) t->SetText(shown);
  Image* caret = caretImage_.Get();
  if (!caret) return;
  caret->GetObject().SetActive(editing_ && t && t->GetFont());
  if (!editing_ || !t || !t->GetFont()) return;
  // Where the caret stands in the shown text: its line and the width before it.
  std::size_t at = contentType_ == ContentType::Password ? Chars(std::string_view(text_).substr(0, caret_)) : caret_;
  Font& font = *t->GetFont();
  // OffsetAt builds the same style. The two must stay alike, or a press would land beside the
  // character it points at.
  TextStyle style;
  style.size = std::clamp(t->FontSize(), Font::kMinSize, Font::kMaxSize);
  style.richText = false;
  style.wrap = false;
  style.lineSpacing = t->LineSpacing();
  std::size_t start = LineStart(shown, at);
  int line = static_cast<int>(std::count(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
  float before = LayoutText(font, std::string_view(shown).substr(start, at - start), style, 0).width;
  float lineWidth = LayoutText(font, std::string_view(shown).substr(start, LineEnd(shown, at) - start), style, 0).width;
  const TextLayout& all = t->Layout(0);
  float lineHeight = font.GetMetrics(style.size).lineHeight * style.lineSpacing;
  Rect r = t->Rect().GetRect();
  Rect own = RequireRect(GetObject()).GetRect();
  float ax = AnchorX(t->Alignment()), ay = AnchorY(t->Alignment());
  float top = r.y + r.height - (r.height - all.height) * (1 - ay) - static_cast<float>(line) * lineHeight;
  // Alignment works on each line's own width, so the whole line is measured as well as the part
  // before the caret.
  float x = r.x + (r.width - lineWidth) * ax + before;
  RectTransform& cr = caret->Rect();
  cr.SetAnchoredPosition({std::round(x - own.x), std::round(top - lineHeight - own.y)});
  cr.SetSizeDelta({2, lineHeight});
  caret->SetColor(t->GetColor());
}

// The reverse of Refresh's placing: finds the line from the height, then the character boundary
// from the width. Without a text element, a font or a usable point, the caret stays where it is.
std::size_t InputField::OffsetAt(const PointerEventData& e) const {
  Text* t = textComponent_.Get();
  if (!t || !t->GetFont()) return caret_;
  RectTransform& tr = t->Rect();
  Vec2 local;
  if (!tr.ScreenPointToLocalPoint(e.position, e.pressEventCamera, local)) return caret_;
  Rect r = tr.GetRect();
  // The local point is measured from the pivot: with x 10, width 200, pivot 0.5 and local -40, the
  // result is 70.
  Vec2 p{r.x + tr.Pivot().x * r.width + local.x, r.y + tr.Pivot().y * r.height + local.y};
  std::string shown = Shown();
  Font& font = *t->GetFont();
  TextStyle style;
  style.size = std::clamp(t->FontSize(), Font::kMinSize, Font::kMaxSize);
  style.richText = false;
  style.wrap = false;
  style.lineSpacing = t->LineSpacing();
  float lineHeight = font.GetMetrics(style.size).lineHeight * style.lineSpacing;
  const TextLayout& all = t->Layout(0);
  float ay = AnchorY(t->Alignment()), ax = AnchorX(t->Alignment());
  float top = r.y + r.height - (r.height - all.height) * (1 - ay);
  // A point above the text gives a negative line and stays on the first; one below the text runs
  // the loop until the last line stops it.
  int line = lineHeight > 0 ? static_cast<int>(std::floor((top - p.y) / lineHeight)) : 0;
  std::size_t start = 0;
  for (int i = 0; i < line; ++i) {
    std::size_t end = LineEnd(shown, start);
    if (end >= shown.size()) break;
    start = end + 1;
  }
  std::size_t end = LineEnd(shown, start);
  float lineWidth = LayoutText(font, std::string_view(shown).substr(start, end - start), style, 0).width;
  float x = p.x - (r.x + (r.width - lineWidth) * ax);
  // The boundary nearest to the point along the line.
  std::size_t best = start;
  float bestDistance = std::abs(x);
  // An empty line never enters the loop, since the next boundary is past `end` or no further than
  // `start`.
  for (std::size_t i = Next(shown, start); i <= end && i > start; i = i < end ? Next(shown, i) : end + 1) {
    float w = LayoutText(font, std::string_view(shown).substr(start, i - start), style, 0).width;
    // With boundaries at 0, 10 and 22 and a point at 15, the distances are 15, 5 and 7, so the
    // second wins. A tie keeps the earlier one.
    if (std::abs(x - w) < bestDistance) bestDistance = std::abs(x - w), best = i;
    if (i == end) break;
  }
  if (contentType_ == ContentType::Password) return ByteOfChar(text_, best);
  return best;
}

void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  if (!Interactable()) return;
  editing_ = true;
  caret_ = anchor_ = text_.size();
  Refresh();
}

// Does nothing more when no edit was running, so onEndEdit is raised once per edit.
void InputField::OnDeselect(BaseEventData& e) {
  Selectable::OnDeselect(e);
  if (!editing_) return;
  editing_ = false;
  anchor_ = caret_;
  Refresh();
  onEndEdit.Invoke(text_);
}

// `editing_` is read after the base class call, so a selection made during that call already
// counts.
void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!editing_ || e.button != PointerButton::Left) return;
  SetCaret(OffsetAt(e));
}

void InputField::OnDrag(PointerEventData& e) {
  if (!editing_ || e.button != PointerButton::Left) return;
  // The anchor stays where the press put it, and the selection grows from there.
  SetCaret(OffsetAt(e), true);
}

void InputField::OnTextInput(KeyEventData& e) {
  if (editing_) Insert(e.text);
}

void InputField::OnKey(KeyEventData& e) {
  if (!editing_) return;
  bool multi = lineType_ == LineType::MultiLine;
  std::size_t lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
  switch (e.key) {
    // With a selection, Left and Right only close it at that side: for 2 to 5, Left goes to 2 and
    // Right to 5.
    case Key::Left: SetCaret(HasSelection() ? lo : Prev(text_, caret_)); break;
    case Key::Right: SetCaret(HasSelection() ? hi : Next(text_, caret_)); break;
    case Key::Home: SetCaret(multi ? LineStart(text_, caret_) : 0); break;
    case Key::End: SetCaret(multi ? LineEnd(text_, caret_) : text_.size()); break;
    case Key::Backspace:
    case Key::Delete: {
      std::string before = text_;
      // The neighbouring character is selected first, so one erase serves both cases. Backspace at
      // the start and Delete at the end select nothing and raise no event.
      if (!HasSelection()) {
        if (e.key == Key::Backspace)
          anchor_ = Prev(text_, caret_);
        else
          anchor_ = Next(text_, caret_);
      }
      EraseSelection();
      Refresh();
      if (text_ != before) onValueChanged.Invoke(text_);
      break;
    }
    case Key::Return:
      if (multi) {
        Insert("\n");
        break;
      }
      // Listeners run before the focus goes. If one of them selects another object, the test below
      // leaves that choice alone.
      onSubmit.Invoke(text_);
      // Return ends the edit: the field lets the focus go.
      if (e.eventSystem && e.eventSystem->Selected() == &GetObject()) e.eventSystem->SetSelected(nullptr);
      break;
    default: return;  // Escape, Tab, Up and Down: the screen's (back, focus moves)
  }
  e.Use();
}

}  // namespace Kelvarin::Engine::Ui
