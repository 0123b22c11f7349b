#pragma once

// The scene's two dialog boxes over their layouts data/ui/MessageBox.json and
// data/ui/InputBox.json. The message box shows a title and a text and closes by itself
// after a number of seconds (then runs its end action), optionally behind a dimmed
// blocker and optionally refusing a close by the user; the OK/Cancel box answers a
// callback with the button pressed and the text of its optional one-line field. Each
// box hides before its end action or callback runs, so the action may show it again.
//
// Each scene's controller installs its boxes as `Instance()` when it starts.

#include <functional>
#include <string>

#include "engine/Handle.h"
#include "model/enums/InterfaceEnums.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Button;
class InputField;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UIMessageBox : public UIScreen {
 public:
  static UIMessageBox* Instance() { return instance_.Get(); }
  static void SetInstance(UIMessageBox* box) { instance_ = box; }

  // Whether a later Show may drop the stored end action. The end action of a box that
  // leaves the game (the lost connection's) is one a later notice must not lose: it runs
  // once that notice closes, however it closes.
  enum class EndKeep { Replaceable, MustRun };

  // Shown over a caller as it is (no countdown), as any screen.
  using UIScreen::Show;
  // Replaces what a visible box shows and restarts the countdown; a replaceable end
  // action stored before is dropped without running.
  void Show(const std::string& title, const std::string& message, float timeToWait, bool blockBackground,
            std::function<void()> endAction, bool isBlocked, EndKeep keep = EndKeep::Replaceable);
  // `automatic`: the countdown closes it. A user close of a blocked box does nothing.
  void Close(bool automatic);
  // Hides the box without its end action (an end action that must run still runs).
  void ForceCloseNoEnd();

  bool IsVisible() const { return isVisible_; }
  bool IsBlocked() const { return isBlocked_; }
  float TimeToWait() const { return timeToWait_; }

  void Bind(Bindings& b) override;
  // Escape is the user's close.
  bool OnBack() override {
    Close(false);
    return true;
  }

 protected:
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  // Hides the box and hands back what is to run after it.
  std::function<void()> TakeEnd(bool runReplaceable);

  static inline Engine::Handle<UIMessageBox> instance_;
  Engine::Handle<Engine::Ui::Text> txtTitle_, txtMessage_;
  Engine::ObjectHandle background_;
  std::function<void()> endAction_;
  // End actions carried over from boxes this one replaced, run after its own.
  std::function<void()> mustRun_;
  EndKeep keepEnd_ = EndKeep::Replaceable;
  float timeToWait_ = 0;
  bool isVisible_ = false;
  bool isBlocked_ = false;
};

class UIInputBox : public UIScreen {
 public:
  using Response = InputBoxResponseEnum;
  using CallBack = std::function<void(Response response, const std::string& input)>;

  static UIInputBox* Instance() { return instance_.Get(); }
  static void SetInstance(UIInputBox* box) { instance_ = box; }

  // Refills a box already shown.
  void Show(const std::string& title, const std::string& message, bool withInputBox, const std::string& defaultValue,
            CallBack endAction);
  void Ok();
  void Cancel();
  // Hides the box without calling the callback.
  void Close();
  void ForceCloseNoEnd() { Close(); }

  bool WithInputField() const;
  const std::string& FieldText() const;

  void Bind(Bindings& b) override;
  bool OnBack() override {
    Cancel();
    return true;
  }

 protected:
  void OnDestroy() override;

 private:
  static inline Engine::Handle<UIInputBox> instance_;
  Engine::Handle<Engine::Ui::Text> txtTitle_, txtMessage_;
  Engine::Handle<Engine::Ui::InputField> inputField_;
  CallBack endAction_;
};

}  // namespace Kelvarin::UI
