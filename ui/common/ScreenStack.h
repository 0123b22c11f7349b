#pragma once

// The screens shown, in the order they were shown, on one screen canvas. The stack
// opens screens from their layout files, keeps the shown ones above each other (the
// last shown draws on top), puts a pointer blocker under the topmost modal one, and
// takes the keys nothing focused used: Escape goes back on the top screen, Tab moves
// the focus to the next selectable of the top screen (the first modal screen from the
// top and everything above it), the arrows to the nearest one that way. A scene may have
// more than one stack (the game's window and its world menu): while a modal screen is
// shown, its stack's canvas is raised over the scene's other canvases, so that nothing of
// theirs is seen over it or takes a tap. A key goes to one stack only: the one drawn over
// the others among those with a screen up.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/ui/Events.h"
#include "engine/ui/Screen.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Canvas;
class EventSystem;
}

namespace Kelvarin::UI {

class ScreenStack : public Engine::Component {
 public:
  // The stack of the current scene, or nullptr.
  static ScreenStack* Current() { return current_.Get(); }

  // Where layouts and sprites are read, and the behaviours layouts may name.
  Engine::Ui::ScreenOptions options;
  // The options with the theme (ui/Theme.json) and the interface's sprites of the
  // layouts' folder, read on first use.
  Engine::Ui::ScreenOptions& ReadyOptions();

  // Builds "ui/<layout>.json" hidden under the stack's canvas, adds the screen class
  // to its root and binds it. nullptr, with the reason logged (and in `error`), when
  // the layout is missing or invalid or a binding does not resolve; nothing is left
  // behind then.
  template <class S>
  S* Open(std::string_view layout, std::string* error = nullptr) {
    Engine::ObjectHandle root = Build(layout, error);
    if (!root) return nullptr;
    S& screen = root->AddComponent<S>();
    return Bound(screen, layout, error) ? &screen : nullptr;
  }

  // Shown screens, bottom first.
  std::vector<UIScreen*> Shown() const;
  UIScreen* Top() const;
  // Escape: the top screen's back; false when nothing is shown.
  bool Back();
  // Moves the keyboard focus among the top screens' selectables.
  void MoveFocus(Engine::Ui::Key key);

  // The stack the screen was opened on, or nullptr.
  static ScreenStack* Of(const UIScreen& screen);
  // The stack the scene's unused keys go to: of the stacks with a screen shown, the one
  // whose canvas is drawn over the others; nullptr when none has one.
  static ScreenStack* KeyOwner(Engine::Engine& engine);

  // The screens call these from Show and Hide; each is passed on to the screen's own stack.
  void Pushed(UIScreen& screen);
  void Removed(UIScreen& screen);
  // A shown screen became modal or stopped being so.
  void ModalChanged(UIScreen& screen);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  // A shown screen over the whole map spares the map's drawing (Graphics::CoverScene).
  void OnLateUpdate() override;

 private:
  Engine::ObjectHandle Build(std::string_view layout, std::string* error);
  bool Bound(UIScreen& screen, std::string_view layout, std::string* error);
  void PlaceBlocker();
  void Key(Engine::Ui::Key key);
  // The screens keys and focus reach: the topmost modal one and those above it.
  std::vector<UIScreen*> Reachable() const;

  static Engine::Handle<ScreenStack> current_;
  std::vector<Engine::Handle<UIScreen>> shown_;
  Engine::ObjectHandle blocker_;
  Engine::Handle<Engine::Ui::EventSystem> listening_;
  // The last key taken by one of the stacks, so that the others leave it: the event
  // system that sent it and its count there.
  static Engine::Handle<Engine::Ui::EventSystem> keyFrom_;
  static std::uint64_t keyNumber_;
};

}  // namespace Kelvarin::UI
