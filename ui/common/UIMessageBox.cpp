/*
 * Runs two dialogs: a timed notice, and a question answered by OK or Cancel. The notice closes
 * through TakeEnd, which hides the box and empties its stored actions before handing back what is
 * to run, so an action that shows the box again starts from a clean state. The question hides
 * itself, then calls its callback with the answer. Binding a box makes it the current instance,
 * and a destroyed box clears that slot only while it still holds it.
 */
#include "ui/common/UIMessageBox.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

// ---- the message box ----

void UIMessageBox::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

// A box becomes the instance once its layout is bound (the scene's controller installs
// its own again when it starts).
void UIMessageBox::Bind(Bindings& b) {
  instance_ = this;
  txtTitle_ = b.Get<Ui::Text>("Box/Title");
  txtMessage_ = b.Get<Ui::Text>("Box/Message");
  background_ = b.Object("Background");
  // Behind its blocker until a Show says otherwise.
  SetModal(true);
  if (Ui::Button* close = b.Get<Ui::Button>("Box/Close").Get())
    close->onClick.AddListener(*this, [this] { Close(false); });
}

void UIMessageBox::Show(const std::string& title, const std::string& message, float timeToWait, bool blockBackground,
                        std::function<void()> endAction, bool isBlocked, EndKeep keep) {
  if (Ui::Text* t = txtTitle_.Get()) t->SetText(title);
  if (Ui::Text* t = txtMessage_.Get()) t->SetText(message);
  timeToWait_ = timeToWait;
  isBlocked_ = isBlocked;
  if (Engine::Object* bg = background_.Get()) bg->SetActive(blockBackground);
  SetModal(blockBackground);
  // Only an open box's action is carried over. If A and B must run and C replaces them in turn,
  // this holds A then B, and closing C runs C, A, B.
  if (isVisible_ && endAction_ && keepEnd_ == EndKeep::MustRun) {
    // Chained after the ones already carried, in the order they were shown.
    std::function<void()> before = std::move(mustRun_);
    std::function<void()> carried = std::move(endAction_);
    mustRun_ = [before = std::move(before), carried = std::move(carried)] {
      if (before) before();
      carried();
    };
  }
  endAction_ = std::move(endAction);
  keepEnd_ = keep;
  if (!IsShown()) UIScreen::Show();
  isVisible_ = true;
}

std::function<void()> UIMessageBox::TakeEnd(bool runReplaceable) {
  isVisible_ = false;
  if (IsShown()) Hide();
  std::function<void()> own = std::move(endAction_);
  std::function<void()> carried = std::move(mustRun_);
  endAction_ = nullptr;
  mustRun_ = nullptr;
  // A forced close drops the box's own action unless it must run; the carried ones are returned
  // either way.
  if (own && !runReplaceable && keepEnd_ != EndKeep::MustRun) own = nullptr;
  keepEnd_ = EndKeep::Replaceable;
  if (!carried) return own;
  if (!own) return carried;
  return [own = std::move(own), carried = std::move(carried)] {
    own();
    carried();
  };
}

void UIMessageBox::Close(bool automatic) {
  if (!automatic && isBlocked_) return;
  // A box opened by the plain Show is shown while isVisible_ is false, so both are tested: it can
  // be closed, though no countdown runs for it.
  if (!isVisible_ && !IsShown()) return;
  if (std::function<void()> end = TakeEnd(true)) end();
}

void UIMessageBox::ForceCloseNoEnd() {
  if (std::function<void()> end = TakeEnd(false)) end();
}

void UIMessageBox::OnUpdate() {
  if (!isVisible_) return;
  timeToWait_ -= static_cast<float>(GetEngine().Time().deltaTime);
  // A wait of 0 or less closes the box on its next update, blocked or not.
  if (timeToWait_ <= 0) Close(true);
}

// ---- the OK/Cancel box ----

void UIInputBox::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void UIInputBox::Bind(Bindings& b) {
  instance_ = this;
  txtTitle_ = b.Get<Ui::Text>("Box/Title");
  txtMessage_ = b.Get<Ui::Text>("Box/Message");
  inputField_ = b.Get<Ui::InputField>("Box/Input");
  if (Ui::Button* ok = b.Get<Ui::Button>("Box/Buttons/Ok").Get()) ok->onClick.AddListener(*this, [this] { Ok(); });
  if (Ui::Button* cancel = b.Get<Ui::Button>("Box/Buttons/Cancel").Get())
    cancel->onClick.AddListener(*this, [this] { Cancel(); });
  SetModal(true);
}

void UIInputBox::Show(const std::string& title, const std::string& message, bool withInputBox,
                      const std::string& defaultValue, CallBack endAction) {
  if (Ui::Text* t = txtTitle_.Get()) t->SetText(title);
  if (Ui::Text* t = txtMessage_.Get()) t->SetText(message);
  // The default is stored even when the field is hidden, so Ok then answers with defaultValue.
  if (Ui::InputField* field = inputField_.Get()) {
    field->SetTextWithoutNotify(defaultValue);
    field->GetObject().SetActive(withInputBox);
  }
  endAction_ = std::move(endAction);
  if (!IsShown()) UIScreen::Show();
  // The field takes what is typed at once.
  if (withInputBox)
    if (Ui::EventSystem* events = Ui::EventSystem::Current())
      if (Ui::InputField* field = inputField_.Get()) events->SetSelected(&field->GetObject());
}

bool UIInputBox::WithInputField() const {
  const Ui::InputField* field = inputField_.Get();
  return field && field->GetObject().ActiveSelf();
}

const std::string& UIInputBox::FieldText() const {
  // Static, so that the returned reference stays valid when there is no field.
  static const std::string none;
  const Ui::InputField* field = inputField_.Get();
  return field ? field->GetText() : none;
}

void UIInputBox::Ok() {
  if (!IsShown()) return;
  // Copied, since the callback may refill the field through Show while still using its input.
  const std::string text = FieldText();
  Hide();
  // The callback may show this box again: it is taken first.
  if (CallBack end = endAction_) end(Response::Ok, text);
}

void UIInputBox::Cancel() {
  if (!IsShown()) return;
  Hide();
  // The local copy keeps the running callback alive if a Show inside it replaces endAction_. Typed
  // text is not passed on.
  if (CallBack end = endAction_) end(Response::Cancel, "");
}

void UIInputBox::Close() {
  if (IsShown()) Hide();
}

}  // namespace Kelvarin::UI
