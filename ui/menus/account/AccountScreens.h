#pragma once
// The account screens of the main menu: the user badge (greeting, login and chat
// buttons), the login form, the registration form, the password recovery form and the
// world server chooser. The forms keep nothing themselves: the login state is the
// account client's (Net::VDNAPI). Screens that need a login show the login form and
// wait while it is shown, then read VDNAPI::IsConnected.
//
// Every message is shown for 3 seconds over a dimmed, closable background. Passwords
// typed are emptied from the form once a call has used them successfully.
#include <optional>
#include <string>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "net/web/VDNAPI.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Dropdown;
class Image;
class InputField;
class RectTransform;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class ScreenStack;

// The badge over the main menu (its layout child "User").
class UIUser : public Engine::Component {
 public:
  static UIUser* Instance() { return instance_.Get(); }
  // Binds the badge's children "Greeting", "Buttons/Login" and "Buttons/Chat".
  void Attach();
  void ShowLogin();
  // Logged in: shows the main menu's chat room (the login connected it); logged out it
  // does nothing.
  void ShowChat();
  // The greeting from the account client's state.
  void Refresh();
  void SetLoginAvailable(bool on);
  std::string GreetingText() const;

  // The menu's start-up step: when the account service is configured, its status is
  // asked off the main thread (the menu stays usable), the login button follows the
  // answer, and a stored session is confirmed by its token.
  Engine::Routine StartSession();

 protected:
  void OnCreate() override { instance_ = this; }
  void OnDestroy() override;

 private:
  static inline Engine::Handle<UIUser> instance_;
  Engine::Handle<Engine::Ui::Text> greeting_;
  Engine::Handle<Engine::Ui::Button> login_, chat_;
};

class UILogin : public UIScreen {
 public:
  static UILogin* Instance() { return instance_.Get(); }
  void Show(Engine::Object* from = nullptr);
  void Login();
  void Register();
  void RecoverPassword();
  void SetEmail(const std::string& email);
  std::string Email() const;
  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override;

 private:
  Engine::Routine WaitOnRegister();
  static inline Engine::Handle<UILogin> instance_;
  Engine::Handle<Engine::Ui::InputField> email_, password_;
};

class UIRegister : public UIScreen {
 public:
  static UIRegister* Instance() { return instance_.Get(); }
  void Register();
  // The first option with that text, else option 0.
  void SelectCountry(const std::string& iso);
  void SelectLanguage(const std::string& lang);
  void Fill(const std::string& email);
  std::string Country() const;
  std::string Language() const;
  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override;

 private:
  static inline Engine::Handle<UIRegister> instance_;
  Engine::Handle<Engine::Ui::InputField> name_, email_, password_;
  Engine::Handle<Engine::Ui::Dropdown> country_, language_;
};

class UIRecoverPassword : public UIScreen {
 public:
  static UIRecoverPassword* Instance() { return instance_.Get(); }
  void Show(const std::string& email, Engine::Object* from = nullptr);
  void GetCode();
  void ChangePassword();
  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override;

 private:
  static inline Engine::Handle<UIRecoverPassword> instance_;
  Engine::Handle<Engine::Ui::InputField> email_, code_, password_;
};

// The world server chooser: the account's list of online world servers, one row each,
// of which only one that is up can be confirmed. Screens that need a server show it,
// wait while it is shown, then read Chosen().
class UIServers : public UIScreen {
 public:
  static UIServers* Instance() { return instance_.Get(); }
  void Show(Engine::Object* from = nullptr);
  void ClearServers();
  void Select(int row);
  void Validate();
  void Hide();
  // The confirmed server, or nothing (closed without a choice, or not confirmed yet).
  std::optional<Net::WorldServer> Chosen() const;
  // Shows the chooser over `from` (modal: `from` stays shown, and the caller waits under
  // it) until it closes, then puts the confirmed server in `chosen`; nothing when there is
  // no chooser, it was closed without a choice, or either screen went meanwhile. Both are
  // the caller's named locals: the wait keeps references to them.
  static Engine::Routine ChooseOver(const Engine::Handle<UIScreen>& from, std::optional<Net::WorldServer>& chosen);
  int SelectedRow() const { return selected_; }
  int RowCount() const;
  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override;

 private:
  Engine::Routine WaitOnLogin();
  void Fill();
  void AddRow(const Net::WorldServer& server, int index);
  static inline Engine::Handle<UIServers> instance_;
  Engine::Handle<Engine::Ui::RectTransform> list_;
  RowTemplate rowTemplate_;
  std::vector<Net::WorldServer> servers_;
  int selected_ = -1;
  bool confirmed_ = false;
};

// Opens the account screens on the main menu's stack and puts the badge on the menu.
void OpenAccountScreens(ScreenStack& stack, Engine::Object& menuObject);

}  // namespace Kelvarin::UI
