/*
 * Resolves slash-separated child paths and switches a screen and its caller on and off. Show keeps
 * a handle to the caller, which Hide uses to bring it back, and both report to the current
 * ScreenStack if there is one. CoversScene works from the active state, colour and rectangle of
 * the moment.
 */
#include "ui/common/UIScreen.h"

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/common/ScreenStack.h"

namespace Kelvarin::UI {

Engine::Object* FindPath(Engine::Object& root, std::string_view path) {
  Engine::Object* at = &root;
  while (at && !path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    // An empty step, as in "/Box" or "Box//Title", ends the search with nullptr, while a wholly
    // empty path skips the loop and gives `root` itself.
    at = name.empty() ? nullptr : at->FindChild(name);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

void UIScreen::Show(Engine::Object* from) {
  Engine::Object& self = GetObject();
  // A screen named as its own caller counts as having none, or the non-modal branch below would
  // switch off the screen just shown.
  from_ = from && from != &self ? from : nullptr;
  self.SetActive(true);
  self.SetAsLastSibling();
  if (Engine::Object* f = from_.Get(); f && !modal_) f->SetActive(false);
  if (ScreenStack* stack = ScreenStack::Current()) stack->Pushed(*this);
  Refresh();
  // A screen that opens in the middle of long work is seen before the work goes on.
  GetEngine().DemandFrame();
}

void UIScreen::Hide() {
  if (Engine::Object* f = from_.Get()) f->SetActive(true);
  GetObject().SetActive(false);
  if (ScreenStack* stack = ScreenStack::Current()) stack->Removed(*this);
}

void UIScreen::SetModal(bool on) {
  if (modal_ == on) return;
  modal_ = on;
  if (!IsShown()) return;
  if (ScreenStack* stack = ScreenStack::Current()) stack->ModalChanged(*this);
}

bool UIScreen::IsShown() const { return GetObject().ActiveInHierarchy(); }

namespace {

// Less than this much of the scene would show through.
constexpr float kOpaqueAlpha = 0.9f;

bool CoversScreen(const Engine::Object& o, float width, float height) {
  if (!o.ActiveInHierarchy()) return false;
  const auto* image = o.GetComponent<Engine::Ui::Image>();
  const auto* rect = o.GetComponent<Engine::Ui::RectTransform>();
  if (!image || !rect || !image->Enabled() || image->DrawnColor().a < kOpaqueAlpha) return false;
  const Engine::Ui::Rect r = rect->ScreenRect();
  const float m = UIScreen::kCoverMargin;
  // Each edge is tested alone: at a width of 1920 the image must start at 40 or less and end at
  // 1880 or more.
  return r.x <= m && r.y <= m && r.x + r.width >= width - m && r.y + r.height >= height - m;
}

}  // namespace

bool UIScreen::CoversScene() const {
  const Engine::Object& self = GetObject();
  if (!self.ActiveInHierarchy()) return false;
  const Engine::Graphics& g = GetEngine().GetGraphics();
  const auto width = static_cast<float>(g.ScreenWidth()), height = static_cast<float>(g.ScreenHeight());
  if (CoversScreen(self, width, height)) return true;
  for (std::size_t i = 0; i < self.ChildCount(); ++i)
    if (CoversScreen(*self.Child(i), width, height)) return true;
  return false;
}

}  // namespace Kelvarin::UI
