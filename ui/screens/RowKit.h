#pragma once
// The few steps the game's screens take on the rows they make from their layouts'
// templates.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::UI::Rows {

// Every row of the list goes: out of view and of name look-ups at once, destroyed at the
// end of the frame.
inline void Clear(Engine::Object& list) {
  for (Engine::Object* row : list.Children()) {
    row->SetName("");
    row->SetActive(false);
    row->Destroy();
  }
}

inline void SetText(Engine::Object& root, std::string_view path, const std::string& text,
                    std::optional<Engine::Color> color = std::nullopt) {
  if (Engine::Object* o = FindPath(root, path))
    if (auto* t = o->GetComponent<Engine::Ui::Text>()) {
      t->SetText(text);
      if (color) t->SetColor(*color);
    }
}

// A filled bar's share, 0 to 1, on the image at `path` below `root`.
inline void SetFill(Engine::Object& root, std::string_view path, float amount) {
  if (Engine::Object* o = FindPath(root, path))
    if (auto* img = o->GetComponent<Engine::Ui::Image>()) img->SetFillAmount(amount);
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

}  // namespace Kelvarin::UI::Rows
