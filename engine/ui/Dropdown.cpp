/*
 * Keeps a chosen index into a list of options and builds the popup list from scratch each time it
 * opens. Show creates two objects directly under the canvas object, a full-size blocker and the
 * list, and Hide destroys both; the list's handle doubles as the open/closed state. Clicks, submit
 * and keys lead to Show, Hide or Set, and a change made through Set refreshes the caption before
 * listeners hear of it. Item height, colours and font size are read when the list is built, so
 * changing them leaves an open list as it is.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace Kelvarin::Engine::Ui {

void Dropdown::SetOptions(std::vector<Option> options) {
  options_ = std::move(options);
  // The value is kept in range without telling anyone: the options changed, not the
  // player's choice.
  value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options_.size()) - 1));
  RefreshShownValue();
  // The open list holds items made from the old options, so it is closed and built anew.
  if (IsExpanded()) {
    Hide();
    Show();
  }
}

void Dropdown::AddOption(Option option) {
  std::vector<Option> all = options_;
  all.push_back(std::move(option));
  SetOptions(std::move(all));
}

void Dropdown::Set(int v, bool notify) {
  // With no options the upper bound would be -1; the inner max keeps it at 0, so the value stays
  // 0.
  v = std::clamp(v, 0, std::max(0, static_cast<int>(options_.size()) - 1));
  if (v == value_) return;
  value_ = v;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(v);
}

void Dropdown::SetCaption(Handle<Text> text, Handle<Image> image) {
  captionText_ = std::move(text);
  captionImage_ = std::move(image);
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // Indexing is in range because SetOptions and Set both clamp value_ to the current options.
  const Option* o = options_.empty() ? nullptr : &options_[static_cast<std::size_t>(value_)];
  if (Text* t = captionText_.Get()) t->SetText(o ? o->text : "");
  if (Image* i = captionImage_.Get()) {
    i->SetSprite(o ? o->image : Sprite{});
    i->SetEnabled(o && o->image.texture);
  }
}

void Dropdown::SetItemHeight(float h) {
  if (std::isfinite(h) && h > 0) itemHeight_ = h;
}

void Dropdown::SetMaxListHeight(float h) {
  if (std::isfinite(h) && h > 0) maxListHeight_ = h;
}

void Dropdown::SetListColors(Color list, Color item, Color chosen, Color text) {
  listColor_ = list, itemColor_ = item, chosenColor_ = chosen, textColor_ = text;
}

void Dropdown::SetFontSize(int size) { fontSize_ = std::clamp(size, Font::kMinSize, Font::kMaxSize); }

void Dropdown::Show() {
  if (IsExpanded() || !ActiveAndEnabled() || !Interactable()) return;
  RectTransform& own = RequireRect(GetObject());
  Canvas* canvas = own.GetCanvas();
  if (!canvas) return;
  Engine& engine = GetEngine();
  Object& top = canvas->GetObject();
  RectTransform& topRect = RequireRect(top);
  // Layout is brought up to date first, since the caption's screen rectangle is measured from it
  // just below.
  canvas->ForceUpdateLayout();
  const Camera* camera = canvas->IsWorldSpace() ? canvas->EventCamera() : nullptr;
  Rect screen = own.ScreenRect(camera);
  Vec2 low, high;
  // Both corners are converted before anything is created, so giving up here leaves no objects
  // behind.
  if (!topRect.ScreenPointToLocalPoint(screen.Min(), camera, low) ||
      !topRect.ScreenPointToLocalPoint(screen.Max(), camera, high))
    return;

  // A click anywhere beside the list closes it.
  Object& blocker = engine.CreateObject("Blocker", &top);
  RequireRect(blocker).Stretch();
  blocker.AddComponent<Image>().SetColor({0, 0, 0, 0});
  blocker.AddComponent<Button>().onClick.AddListener(*this, [this] { Hide(); });
  blocker_ = ObjectHandle(&blocker);

  auto count = static_cast<float>(options_.size());
  // At 32 units each, 3 options give a height of 96, while 10 would need 320 and are cut to a
  // limit of 240.
  float height = std::min(count * itemHeight_, maxListHeight_);
  // Below the caption, unless that runs off the canvas: then above it.
  // Local points have their origin at the canvas's pivot.
  Vec2 pivot = topRect.Pivot(), size = topRect.Size();
  float canvasBottom = -pivot.y * size.y, canvasTop = (1 - pivot.y) * size.y;
  // With edges at -360 and 360, a caption from -300 to -268 and a 96 high list: -396 is off the
  // bottom and -172 fits, so it opens above. If neither side has room it stays below.
  bool above = low.y - height < canvasBottom && high.y + height <= canvasTop;
  Object& list = engine.CreateObject("Dropdown List", &top);
  RectTransform& lr = RequireRect(list);
  lr.SetAnchors(pivot, pivot);
  // The pivot is on the edge that touches the caption, so the list's height extends away from it.
  lr.SetPivot({0, above ? 0.0f : 1.0f});
  lr.SetAnchoredPosition({low.x, above ? high.y : low.y});
  lr.SetSizeDelta({high.x - low.x, height});
  list.AddComponent<Image>().SetColor(listColor_);
  list.AddComponent<Mask>();
  ScrollRect& scroll = list.AddComponent<ScrollRect>();
  scroll.SetHorizontal(false);
  scroll.SetMovement(MovementType::Clamped);

  Object& content = engine.CreateObject("Content", &list);
  RectTransform& cr = RequireRect(content);
  // Content spans the list's width and hangs from its top; its height comes from the size fitter,
  // not from this rect.
  cr.SetAnchors({0, 1}, {1, 1});
  cr.SetPivot({0.5f, 1});
  cr.SetSizeDelta({0, 0});
  auto& column = content.AddComponent<VerticalLayoutGroup>();
  column.SetChildForceExpandHeight(false);
  content.AddComponent<ContentSizeFitter>().SetVerticalFit(FitMode::PreferredSize);
  scroll.SetContent(Handle<RectTransform>(&cr));

  for (std::size_t i = 0; i < options_.size(); ++i) {
    Object& item = engine.CreateObject("Item " + std::to_string(i), &content);
    item.AddComponent<Image>().SetColor(static_cast<int>(i) == value_ ? chosenColor_ : itemColor_);
    item.AddComponent<LayoutElement>().SetPreferredHeight(itemHeight_);
    int index = static_cast<int>(i);
    item.AddComponent<Button>().onClick.AddListener(*this, [this, index] { Chosen(index); });
    Object& label = engine.CreateObject("Label", &item);
    RectTransform& tr = RequireRect(label);
    tr.Stretch();
    // On a stretched rect a negative size delta makes the label 20 units narrower than its item.
    tr.SetSizeDelta({-20, 0});
    Text& t = label.AddComponent<Text>();
    t.SetText(options_[i].text);
    t.SetFontSize(fontSize_);
    t.SetColor(textColor_);
    t.SetWrap(false);
    t.SetAlignment(TextAnchor::MiddleLeft);
  }
  list_ = ObjectHandle(&list);
  // The chosen option in view.
  canvas->ForceUpdateLayout();
  // Normalized 1 shows the first option and 0 the last: index 3 of 10 gives 1 - 3/9, about 0.67.
  // Requiring more than one option keeps the divisor from being zero.
  if (count * itemHeight_ > height && count > 1)
    scroll.SetNormalizedPosition(1, 1 - static_cast<float>(value_) / (count - 1));
}

// Clearing the handles makes IsExpanded false at once and a repeated call harmless, which the
// disable and destroy paths rely on.
void Dropdown::Hide() {
  if (Object* l = list_.Get()) l->Destroy();
  if (Object* b = blocker_.Get()) b->Destroy();
  list_ = {};
  blocker_ = {};
}

// The press on the item took the selection off the dropdown, so it is given back for later keys.
// The value is set last, so listeners run with the list already closed.
void Dropdown::Chosen(int index) {
  Hide();
  if (EventSystem* events = EventSystem::Current()) events->SetSelected(&GetObject());
  SetValue(index);
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !Interactable()) return;
  if (IsExpanded())
    Hide();
  else
    Show();
}

void Dropdown::OnSubmit(BaseEventData&) {
  if (Interactable() && !IsExpanded()) Show();
}

void Dropdown::OnKey(KeyEventData& e) {
  if (!Interactable()) return;
  if (e.key == Key::Escape && IsExpanded()) {
    Hide();
    e.Use();
    return;
  }
  // Closed, the arrows along the list step through the options.
  if (!IsExpanded() && (e.key == Key::Up || e.key == Key::Down)) {
    // Set clamps, so Up on the first option changes nothing; the key then stays unused and the
    // event system can offer it elsewhere.
    int before = value_;
    SetValue(value_ + (e.key == Key::Down ? 1 : -1));
    if (value_ != before) e.Use();
  }
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // The list and blocker hang under the canvas, not under this object, so they have to be removed
  // explicitly.
  Hide();
}

void Dropdown::OnDestroy() { Hide(); }

}  // namespace Kelvarin::Engine::Ui
