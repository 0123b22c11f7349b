#pragma once

// The base of every screen and panel: a layout file under data/ui/ built into a
// widget tree, a class that binds the named children it uses (checked when built: a
// missing child or one without the expected component builds nothing), and the
// show-from / hide pattern of the screen chains.
//
//   class UIMessageBox : public UIScreen {
//     void Bind(Bindings& b) override { title_ = b.Get<Engine::Ui::Text>("Box/Title"); }
//     Engine::Handle<Engine::Ui::Text> title_;
//   };
//   auto* box = ScreenStack::Current()->Open<UIMessageBox>("MessageBox");
//   box->Show(&callingScreenObject);
//
// `Show(from)` remembers the calling screen's object, shows this screen and hides
// `from` (a modal screen leaves `from` shown and blocks the pointer below it);
// `Hide()` shows `from` again and hides this screen. Escape or the back key calls
// `OnBack()` of the top screen.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Screen.h"

namespace Kelvarin::UI {

// The object at `path` ("Box/Title": children by name, one step each) below `root`,
// or nullptr.
Engine::Object* FindPath(Engine::Object& root, std::string_view path);

// A row template of a screen's layout file, bound by name: each Make adds a new row.
class RowTemplate {
 public:
  RowTemplate() = default;
  RowTemplate(Engine::Handle<Engine::Ui::ScreenTemplates> templates, std::string name)
      : templates_(std::move(templates)), name_(std::move(name)) {}
  // A new row as the last child of `parent`, or nullptr once the screen is gone.
  Engine::Object* Make(Engine::Object& parent) const {
    const Engine::Ui::ScreenTemplates* t = templates_.Get();
    return t ? t->Instantiate(name_, parent).Get() : nullptr;
  }
  explicit operator bool() const { return templates_ && templates_->Has(name_); }

 private:
  Engine::Handle<Engine::Ui::ScreenTemplates> templates_;
  std::string name_;
};

// The named children a screen binds, with what went wrong for each that did not resolve.
class Bindings {
 public:
  explicit Bindings(Engine::Object& root) : root_(root) {}

  Engine::Object* Object(std::string_view path) {
    Engine::Object* o = FindPath(root_, path);
    if (!o) errors_.push_back(std::string("no child '").append(path).append("'"));
    return o;
  }
  template <class T>
  Engine::Handle<T> Get(std::string_view path) {
    Engine::Object* o = Object(path);
    if (!o) return {};
    T* c = o->GetComponent<T>();
    if (!c) errors_.push_back(std::string("'").append(path).append("' lacks the component the screen binds"));
    return Engine::Handle<T>(c);
  }
  // The layout file's row template `name`.
  RowTemplate Template(std::string_view name) {
    auto* t = root_.GetComponent<Engine::Ui::ScreenTemplates>();
    if (!t || !t->Has(name)) {
      errors_.push_back(std::string("no row template '").append(name).append("'"));
      return {};
    }
    return RowTemplate(Engine::Handle<Engine::Ui::ScreenTemplates>(t), std::string(name));
  }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  Engine::Object& root_;
  std::vector<std::string> errors_;
};

class UIScreen : public Engine::Component {
 public:
  // Shows this screen over the one whose object is `from` (none: opened on its own).
  void Show(Engine::Object* from = nullptr);
  // Back to `from`: shows it again and hides this screen.
  void Hide();
  bool IsShown() const;
  Engine::Object* From() const { return from_.Get(); }
  // A modal screen keeps what is below it shown but takes every pointer over it.
  bool Modal() const { return modal_; }
  // A shown screen's stack follows at once (its blocker, and its canvas over the others).
  void SetModal(bool on);

  // Whether the shown screen hides the whole map: it, or an element right under it, is
  // an image over the whole screen (but for margins of kCoverMargin pixels) nearly
  // opaque. The scene's picture is then not drawn again while it is shown.
  static constexpr float kCoverMargin = 40;
  bool CoversScene() const;

  // Fills the screen again from what it shows.
  virtual void Refresh() {}
  // Escape or the back key while this screen is on top; false: it had nothing to do.
  virtual bool OnBack() {
    Hide();
    return true;
  }
  // Binds the named children the screen uses; called once, right after its layout is
  // built (before any Show).
  virtual void Bind(Bindings& b) = 0;

 private:
  Engine::ObjectHandle from_;
  bool modal_ = false;
};

}  // namespace Kelvarin::UI
