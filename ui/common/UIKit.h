#pragma once
// The one kit of small steps every screen takes on its widgets and on the rows it makes
// from its layout's templates: filling a text, translating a key, finding a child by
// path, showing an icon, wiring a button, clearing a list. Kept here, in the lowest ui
// layer, so that menus, the in-game panels and the full screens share one copy.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "model/services/TranslationManager.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::UI::Kit {

// The key's text in the player's language; the key itself when it has none.
inline std::string Translated(std::string_view key) { return Utils::TranslationManager::GetTranslationOrKey(key); }

inline void SetText(const Engine::Handle<Engine::Ui::Text>& t, const std::string& value) {
  if (Engine::Ui::Text* text = t.Get()) text->SetText(value);
}

inline void SetText(Engine::Object& root, std::string_view path, const std::string& text,
                    std::optional<Engine::Color> color = std::nullopt) {
  if (Engine::Object* o = FindPath(root, path))
    if (auto* t = o->GetComponent<Engine::Ui::Text>()) {
      t->SetText(text);
      if (color) t->SetColor(*color);
    }
}

// The component on the object at `path` below `root`; empty when either is missing.
template <class C>
Engine::Handle<C> At(Engine::Object& root, std::string_view path) {
  Engine::Object* o = FindPath(root, path);
  return Engine::Handle<C>(o ? o->GetComponent<C>() : nullptr);
}

inline void Shown(const Engine::ObjectHandle& h, bool on) {
  if (Engine::Object* o = h.Get()) o->SetActive(on);
}
template <class C>
void Shown(const Engine::Handle<C>& h, bool on) {
  if (C* c = h.Get()) c->GetObject().SetActive(on);
}

// A filled bar's share, 0 to 1, on the image at `path` below `root`.
inline void SetFill(Engine::Object& root, std::string_view path, float amount) {
  if (Engine::Object* o = FindPath(root, path))
    if (auto* img = o->GetComponent<Engine::Ui::Image>()) img->SetFillAmount(amount);
}

// Whether the shipped icon was found; otherwise the image is the placeholder colour.
inline bool PutIcon(const Engine::Handle<Engine::Ui::Image>& h, std::string_view path, Engine::Color placeholder) {
  Engine::Ui::Image* image = h.Get();
  if (!image) return false;
  if (!path.empty() && ShowIcon(*image, path)) return true;
  image->SetSprite({});
  image->SetColor(placeholder);
  return false;
}

inline constexpr Engine::Color kIconPlaceholder{0.35f, 0.42f, 0.52f, 1};

// The shipped icon on the image at `path` below `root`, a fixed picture of the layout
// (a column head, a yield's badge).
inline void FixedIcon(Engine::Object& root, std::string_view path, std::string_view icon) {
  PutIcon(At<Engine::Ui::Image>(root, path), icon, kIconPlaceholder);
}

// Every row of the list goes: out of view and of name look-ups at once, destroyed at the
// end of the frame.
inline void Clear(Engine::Object& list) {
  for (Engine::Object* row : list.Children()) {
    row->SetName("");
    row->SetActive(false);
    row->Destroy();
  }
}

// A new row of `list` from the template, named for the look-ups that find it again; none
// once the screen is gone.
inline Engine::Object* Make(const RowTemplate& row, Engine::Object& list, std::string name) {
  Engine::Object* o = row.Make(list);
  if (o) o->SetName(std::move(name));
  return o;
}

inline void OnClick(Engine::Object& button, const Engine::Component& owner, std::function<void()> action) {
  if (auto* b = button.GetComponent<Engine::Ui::Button>()) b->onClick.AddListener(owner, std::move(action));
}

inline void SetUsable(Engine::Object* button, bool on) {
  if (!button) return;
  if (auto* b = button->GetComponent<Engine::Ui::Button>()) b->SetInteractable(on);
}

inline bool Usable(const Engine::Object* button) {
  const auto* b = button ? button->GetComponent<Engine::Ui::Button>() : nullptr;
  return b && b->Interactable() && button->ActiveInHierarchy();
}

// A message in the scene's message box (none: nothing is said).
inline void Say(const std::string& title, const std::string& text, float seconds, bool blockBackground,
                bool isBlocked = false) {
  if (UIMessageBox* box = UIMessageBox::Instance()) box->Show(title, text, seconds, blockBackground, nullptr, isBlocked);
}

}  // namespace Kelvarin::UI::Kit
