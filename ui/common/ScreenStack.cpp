/*
 * Keeps the screens of one canvas in the order they came up and lets the topmost modal one shut
 * off those below it. Build loads a layout hidden and Bound ties a screen to its elements;
 * showing, hiding and modal changes then arrive through Pushed, Removed and ModalChanged, which
 * pass them on to the stack the screen belongs to and end by placing the blocker again. Keys that
 * the event system left unused go to one stack among all of them, as Escape for its top screen or
 * as a move of the focus.
 */
#include "ui/common/ScreenStack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "model/services/TranslationManager.h"
#include "ui/common/Sprites.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

Engine::Handle<ScreenStack> ScreenStack::current_;
// Together with keyNumber_ this marks the last key press dealt with. Both are shared by all
// stacks, which is how one press is acted on once.
Engine::Handle<Engine::Ui::EventSystem> ScreenStack::keyFrom_;
std::uint64_t ScreenStack::keyNumber_ = 0;

void ScreenStack::OnCreate() {
  options.translate = [](std::string_view key) { return Utils::TranslationManager::GetTranslation(key); };
  // A canvas already on the object is kept, with its settings.
  if (!GetObject().GetComponent<Ui::Canvas>()) GetObject().AddComponent<Ui::Canvas>();
  Engine::Object& blocker = GetEngine().CreateObject("Blocker", &GetObject());
  Ui::RequireRect(blocker).Stretch();
  // Clear, but it takes the pointer: what lies under a modal screen cannot be reached.
  blocker.AddComponent<Ui::Image>().SetColor(Engine::Color::Clear());
  // Stays off until PlaceBlocker finds a modal screen; left on, it would swallow the pointer for
  // the whole canvas.
  blocker.SetActive(false);
  blocker_ = &blocker;
}

void ScreenStack::OnEnable() { current_ = this; }

void ScreenStack::OnDisable() {
  // If another stack was enabled in the meantime, it stays the current one.
  if (current_.Get() == this) current_.Reset();
}

void ScreenStack::OnUpdate() {
  // The event system may come after the stack; its unused keys are heard once it does.
  Ui::EventSystem* events = Ui::EventSystem::Current();
  // Listens once to each event system; when a new one takes over, the stack registers there too.
  if (!events || listening_.Get() == events) return;
  listening_ = events;
  events->onUnhandledKey.AddListener(*this, [this, events = Engine::Handle<Ui::EventSystem>(events)](Ui::Key key) {
    // Every stack hears the key; the first to hear it hands it to its one owner, chosen
    // before anything closes (else a box closed by Escape would pass the key on to the
    // panel below it).
    Ui::EventSystem* from = events.Get();
    // The same source and the same press number mean that another stack was quicker.
    if (!from || (keyFrom_.Get() == from && keyNumber_ == from->KeyPresses())) return;
    keyFrom_ = from;
    keyNumber_ = from->KeyPresses();
    if (ScreenStack* owner = KeyOwner(GetEngine())) owner->Key(key);
  });
}

void ScreenStack::OnLateUpdate() {
  for (const UIScreen* s : Shown())
    if (s->CoversScene()) {
      GetEngine().GetGraphics().CoverScene();
      return;
    }
}

void ScreenStack::Key(Ui::Key key) {
  if (key == Ui::Key::Escape)
    Back();
  else if (key == Ui::Key::Tab || key == Ui::Key::Left || key == Ui::Key::Right || key == Ui::Key::Up ||
           key == Ui::Key::Down)
    MoveFocus(key);
}

ScreenStack* ScreenStack::KeyOwner(Engine::Engine& engine) {
  // The canvases come topmost first; a stack is on its canvas or below it.
  for (Ui::Canvas* canvas : Ui::Canvas::All(engine)) {
    // Canvases standing in the world take no keys.
    if (canvas->IsWorldSpace()) continue;
    // A stack showing nothing is passed over, so the key falls through to the next one below.
    for (ScreenStack* stack : canvas->GetObject().GetComponentsInChildren<ScreenStack>())
      if (stack->ActiveAndEnabled() && stack->Top()) return stack;
  }
  return nullptr;
}

Engine::Ui::ScreenOptions& ScreenStack::ReadyOptions() {
  // Nothing can be completed without assets. As this runs before each Build, assets handed over
  // later are still picked up.
  if (!options.assets) return options;
  if (!options.theme) {
    std::string why;
    options.theme = Ui::LoadTheme(*options.assets, &why);
    // A missing theme file is accepted in silence; the error is logged only when the file is there
    // but did not load.
    if (!options.theme && options.assets->Resolve("ui/Theme.json")) GetEngine().GetLog().Error("theme: " + why);
  }
  // A sprite source set from outside is kept. The default one looks at options.assets on each
  // call, so it follows a later change of assets.
  if (!options.sprites)
    options.sprites = [this](std::string_view name) -> std::optional<Ui::Sprite> {
      return options.assets ? InterfaceSprite(*options.assets, name) : std::nullopt;
    };
  return options;
}

Engine::ObjectHandle ScreenStack::Build(std::string_view layout, std::string* error) {
  std::string why;
  Engine::ObjectHandle root;
  ReadyOptions();
  if (!options.assets)
    why = "no assets to read layouts from";
  else
    root = Ui::LoadScreen(GetEngine(), *options.assets, layout, options, &GetObject(), &why);
  if (!root) {
    GetEngine().GetLog().Error("screen '" + std::string(layout) + "': " + why);
    if (error) *error = why;
    return {};
  }
  // Handed over inactive, so nothing appears before the screen is bound and shown.
  root->SetActive(false);
  return root;
}

bool ScreenStack::Bound(UIScreen& screen, std::string_view layout, std::string* error) {
  Bindings b(screen.GetObject());
  screen.Bind(b);
  if (b.Errors().empty()) return true;
  std::string why;
  // Joins all the errors as "a; b", so one log entry names everything the layout lacks.
  for (const std::string& e : b.Errors()) why += (why.empty() ? "" : "; ") + e;
  GetEngine().GetLog().Error("screen '" + std::string(layout) + "': " + why);
  if (error) *error = why;
  // After a false result the screen is on its way out and must not be used again.
  screen.GetObject().Destroy();
  return false;
}

std::vector<UIScreen*> ScreenStack::Shown() const {
  std::vector<UIScreen*> out;
  // Screens that were destroyed or hidden are left out here, so shown_ may still hold them. The
  // last entry is the top one.
  for (const auto& h : shown_)
    if (UIScreen* s = h.Get(); s && s->IsShown()) out.push_back(s);
  return out;
}

UIScreen* ScreenStack::Top() const {
  std::vector<UIScreen*> shown = Shown();
  return shown.empty() ? nullptr : shown.back();
}

ScreenStack* ScreenStack::Of(const UIScreen& screen) {
  // Starts at the parent and climbs, so the nearest stack above the screen wins.
  for (Engine::Object* o = screen.GetObject().Parent(); o; o = o->Parent())
    if (ScreenStack* s = o->GetComponent<ScreenStack>()) return s;
  return nullptr;
}

void ScreenStack::Pushed(UIScreen& screen) {
  // The screens reach the scene's current stack, which need not be theirs.
  if (ScreenStack* own = Of(screen); own && own != this) return own->Pushed(screen);
  // Takes out the old entry before adding the new one, so a screen shown again moves to the top:
  // A, B with A pushed becomes B, A. Dead handles are cleared on the way.
  std::erase_if(shown_, [&](const Engine::Handle<UIScreen>& h) { return !h || h.Get() == &screen; });
  shown_.emplace_back(&screen);
  // The modal screen that came up last is over every other stack's.
  if (screen.Modal())
    if (Ui::Canvas* canvas = GetObject().GetComponent<Ui::Canvas>()) canvas->Raise();
  PlaceBlocker();
}

void ScreenStack::Removed(UIScreen& screen) {
  if (ScreenStack* own = Of(screen); own && own != this) return own->Removed(screen);
  std::erase_if(shown_, [&](const Engine::Handle<UIScreen>& h) { return !h || h.Get() == &screen; });
  // The focus does not stay on a hidden screen.
  if (Ui::EventSystem* events = Ui::EventSystem::Current())
    if (Engine::Object* focus = events->Selected(); focus && focus->IsDescendantOf(screen.GetObject()))
      events->SetSelected(nullptr);
  PlaceBlocker();
}

void ScreenStack::ModalChanged(UIScreen& screen) {
  if (ScreenStack* own = Of(screen); own && own != this) return own->ModalChanged(screen);
  // A screen that is not up may change its modal state freely; Pushed looks at it when it is
  // shown.
  if (std::none_of(shown_.begin(), shown_.end(), [&](const Engine::Handle<UIScreen>& h) { return h.Get() == &screen; }))
    return;
  // Just made modal: over every other stack's, as if it had come up now.
  if (screen.Modal())
    if (Ui::Canvas* canvas = GetObject().GetComponent<Ui::Canvas>()) canvas->Raise();
  PlaceBlocker();
}

bool ScreenStack::Back() {
  UIScreen* top = Top();
  // False when nothing is shown or when the top screen does not take the step back.
  return top && top->OnBack();
}

std::vector<UIScreen*> ScreenStack::Reachable() const {
  std::vector<UIScreen*> shown = Shown();
  // Without a modal screen only the top one is reachable. With panel, modal, popup it is the modal
  // and the popup; with nothing shown the range is empty.
  std::size_t from = shown.empty() ? 0 : shown.size() - 1;
  for (std::size_t i = shown.size(); i-- > 0;)
    if (shown[i]->Modal()) {
      from = i;
      break;
    }
  return {shown.begin() + static_cast<std::ptrdiff_t>(from), shown.end()};
}

void ScreenStack::PlaceBlocker() {
  Engine::Object* blocker = blocker_.Get();
  if (!blocker) return;
  std::vector<UIScreen*> shown = Shown();
  // Searched from the top, since the highest modal screen is the one that decides.
  auto modal = std::find_if(shown.rbegin(), shown.rend(), [](UIScreen* s) { return s->Modal(); });
  blocker->SetActive(modal != shown.rend());
  if (modal == shown.rend()) {
    // Back in its place among the scene's canvases.
    if (Ui::Canvas* canvas = GetObject().GetComponent<Ui::Canvas>()) canvas->Lower();
    return;
  }
  // The blocker just under the modal screen, the screens shown after it above both.
  blocker->SetAsLastSibling();
  // base() - 1 is the modal screen itself as a forward iterator. Moving it and its followers to
  // the end in turn keeps their order: A, M, C ends as A, blocker, M, C.
  for (auto it = modal.base() - 1; it != shown.end(); ++it) (*it)->GetObject().SetAsLastSibling();
}

void ScreenStack::MoveFocus(Ui::Key key) {
  Ui::EventSystem* events = Ui::EventSystem::Current();
  if (!events) return;
  std::vector<Ui::Selectable*> all;
  for (UIScreen* s : Reachable())
    for (Ui::Selectable* sel : s->GetObject().GetComponentsInChildren<Ui::Selectable>())
      if (sel->Interactable() && sel->ActiveAndEnabled()) all.push_back(sel);
  if (all.empty()) return;
  Engine::Object* focus = events->Selected();
  auto at = std::find_if(all.begin(), all.end(), [&](Ui::Selectable* s) { return &s->GetObject() == focus; });
  // With no focus, or one outside the reachable screens, the first element gets it, whichever key
  // was pressed.
  if (at == all.end()) {
    events->SetSelected(&all.front()->GetObject());
    return;
  }
  if (key == Ui::Key::Tab) {
    ++at;
    // Tab wraps from the last element to the first, in the order the elements were collected.
    events->SetSelected(&(at == all.end() ? all.front() : *at)->GetObject());
    return;
  }
  Engine::Vec2 dir = key == Ui::Key::Left ? Engine::Vec2{-1, 0}
                     : key == Ui::Key::Right ? Engine::Vec2{1, 0}
                     : key == Ui::Key::Up    ? Engine::Vec2{0, 1}
                                             : Engine::Vec2{0, -1};
  auto centre = [](Ui::Selectable* s) { return Ui::RequireRect(s->GetObject()).ScreenRect().Center(); };
  Engine::Vec2 here = centre(*at);
  Ui::Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Ui::Selectable* s : all) {
    if (s == *at) continue;
    Engine::Vec2 d = centre(s) - here;
    float along = d.x * dir.x + d.y * dir.y;
    // Leaves out what lies behind or exactly to the side.
    if (along <= 0) continue;
    // Straight ahead beats a little nearer but off to the side.
    float across = std::abs(d.x * dir.y - d.y * dir.x);
    // The lowest score wins. For Right, an element 100 ahead scores 100, while one 60 ahead and 30
    // aside scores 120 and loses.
    float score = along + 2 * across;
    if (score < bestScore) bestScore = score, best = s;
  }
  // With nothing in that direction the focus stays where it is; the arrow keys do not wrap.
  if (best) events->SetSelected(&best->GetObject());
}

}  // namespace Kelvarin::UI
