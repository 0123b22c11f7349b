/*
 * Runs the account forms of the main menu and keeps the login badge in step with the account
 * client. Each form sets its static instance when bound, the badge when created, and the others
 * reach it through that pointer, which may be null. Forms read their fields, call VDNAPI and show
 * the outcome. A screen that needs another one shows it, checks once a frame until it is hidden,
 * then reads the result from VDNAPI or from the chooser. Handles are kept across those waits
 * because a screen can be destroyed meanwhile.
 */
#include "ui/menus/account/AccountScreens.h"

#include <future>

#include "engine/Engine.h"
#include "engine/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIChatMessage.h"
#include "ui/menus/UIMainMenu.h"
#include "ui/menus/account/AccountTexts.h"

namespace Kelvarin::UI {

namespace {

namespace Ui = Engine::Ui;
using Net::User;
using Net::VDNAPI;

constexpr Engine::Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1}, kWhite{1, 1, 1, 1};

void Message(const std::string& title, const std::string& text) {
  if (UIMessageBox* box = UIMessageBox::Instance()) box->Show(title, text, 3.f, true, {}, false);
}

// A missing field reads as empty, so the forms treat it like one not filled in.
std::string TextOf(const Engine::Handle<Ui::InputField>& field) {
  const Ui::InputField* f = field.Get();
  return f ? f->GetText() : std::string();
}

void SetField(const Engine::Handle<Ui::InputField>& field, std::string text) {
  if (Ui::InputField* f = field.Get()) f->SetTextWithoutNotify(std::move(text));
}

void OnClick(Bindings& b, Engine::Component& owner, const std::string& path, std::function<void()> action) {
  if (Ui::Button* button = b.Get<Ui::Button>(path).Get()) button->onClick.AddListener(owner, std::move(action));
}

std::vector<std::string> OptionTexts(const Ui::Dropdown* d) {
  std::vector<std::string> texts;
  if (d)
    for (const auto& o : d->Options()) texts.push_back(o.text);
  return texts;
}

std::string ChosenText(const Engine::Handle<Ui::Dropdown>& dropdown) {
  const Ui::Dropdown* d = dropdown.Get();
  if (!d || d->Options().empty()) return {};
  return d->Options()[static_cast<std::size_t>(d->Value())].text;
}

void FillOptions(const Engine::Handle<Ui::Dropdown>& dropdown, const std::vector<std::string>& texts) {
  Ui::Dropdown* d = dropdown.Get();
  if (!d) return;
  std::vector<Ui::Dropdown::Option> options;
  for (const std::string& t : texts) options.push_back({t, {}});
  d->SetOptions(std::move(options));
  d->RefreshShownValue();
}

// Turns the text into an index among the present options, so the list must be filled first. The
// dropdown's change listeners are not told.
void SelectOption(const Engine::Handle<Ui::Dropdown>& dropdown, const std::string& text) {
  Ui::Dropdown* d = dropdown.Get();
  if (!d) return;
  d->SetValueWithoutNotify(OptionIndex(OptionTexts(d), text));
  d->RefreshShownValue();
}

}  // namespace

// ---- the badge ---------------------------------------------------------------------

void UIUser::Attach() {
  // Each child is looked up by itself: a badge without one of them still binds the rest, and later
  // calls skip the missing handle.
  Engine::Object& o = GetObject();
  if (Engine::Object* g = FindPath(o, "Greeting")) greeting_ = Engine::Handle<Ui::Text>(g->GetComponent<Ui::Text>());
  if (Engine::Object* l = FindPath(o, "Buttons/Login")) login_ = Engine::Handle<Ui::Button>(l->GetComponent<Ui::Button>());
  if (Engine::Object* c = FindPath(o, "Buttons/Chat")) chat_ = Engine::Handle<Ui::Button>(c->GetComponent<Ui::Button>());
  if (Ui::Button* b = login_.Get()) b->onClick.AddListener(*this, [this] { ShowLogin(); });
  if (Ui::Button* b = chat_.Get()) b->onClick.AddListener(*this, [this] { ShowChat(); });
  SetLoginAvailable(false);  // until the service answers
  Refresh();
}

void UIUser::OnDestroy() {
  // Cleared only if it still points here, so a badge made later keeps its place. The screens below
  // do the same.
  if (instance_.Get() == this) instance_ = {};
}

void UIUser::ShowLogin() {
  if (UILogin* login = UILogin::Instance()) login->Show();
}

void UIUser::ShowChat() {
  if (!VDNAPI::IsConnected()) return;
  UIMainMenu* menu = UIMainMenu::Instance();
  UIChatMessage* chat = menu ? menu->uiChatMessage.Get() : nullptr;
  // The login connected it already.
  if (chat) chat->Show();
}

// Nothing here watches the account client, so whatever changes the login state has to call this.
void UIUser::Refresh() {
  if (Ui::Text* t = greeting_.Get()) t->SetText(Greeting(VDNAPI::IsConnected(), VDNAPI::connectedUser));
}

void UIUser::SetLoginAvailable(bool on) {
  if (Ui::Button* b = login_.Get()) b->SetInteractable(on);
}

std::string UIUser::GreetingText() const {
  const Ui::Text* t = greeting_.Get();
  return t ? t->GetText() : std::string();
}

Engine::Routine UIUser::StartSession() {
  // Without the service's key nothing here can be asked: the game stays offline.
  if (Game::Settings::apiKey.empty()) co_return;
  // The status is asked on a thread of its own; it touches no game state, only the
  // account client's settings, which nothing changes while the menu starts.
  auto status = std::make_shared<std::future<bool>>(std::async(std::launch::async, [] { return VDNAPI::GetStatus(); }));
  // A wait of zero seconds only asks whether the answer is in, so the frame is not held up. The
  // future cannot be copied, hence the shared pointer that lets this function hold it too.
  auto ready = [status] { return status->wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  while (!ready()) co_await Engine::EndOfFrame();
  // get() may be called once only, and returns at once after the loop; an exception thrown by
  // GetStatus would come out here.
  const bool up = status->get();
  SetLoginAvailable(up);
  if (!up) co_return;
  if (!VDNAPI::tokenId.token.empty()) {
    if (auto error = VDNAPI::ConnectWithToken()) GetEngine().GetLog().Info("Account: the stored session was refused");
  }
  Refresh();
}

// ---- login -------------------------------------------------------------------------

void UILogin::Bind(Bindings& b) {
  instance_ = this;
  SetModal(true);
  email_ = b.Get<Ui::InputField>("Box/Email");
  password_ = b.Get<Ui::InputField>("Box/Password");
  OnClick(b, *this, "Box/Buttons/Login", [this] { Login(); });
  OnClick(b, *this, "Box/Buttons/Close", [this] { Hide(); });
  OnClick(b, *this, "Box/Links/Register", [this] { Register(); });
  OnClick(b, *this, "Box/Links/Recover", [this] { RecoverPassword(); });
}

void UILogin::OnDestroy() {
  if (instance_.Get() == this) instance_ = {};
}

void UILogin::Show(Engine::Object* from) {
  if (!IsShown()) UIScreen::Show(from);
}

void UILogin::SetEmail(const std::string& email) { SetField(email_, email); }
std::string UILogin::Email() const { return TextOf(email_); }

// Needs both fields; with either empty it returns without a message. A refusal keeps the typed
// text and the open form, so the player can correct it.
void UILogin::Login() {
  User user;
  user.email = TextOf(email_);
  user.password = TextOf(password_);
  if (user.email->empty() || user.password->empty()) return;
  if (auto error = VDNAPI::ConnectWithCredential(user)) {
    Message("Login", "Error: " + *error);
    return;
  }
  SetField(password_, "");
  if (UIUser* badge = UIUser::Instance()) badge->Refresh();
  Message("Login", "Connected");
  Hide();
}

void UILogin::Register() {
  UIRegister* form = UIRegister::Instance();
  if (!form) return;
  form->Fill(TextOf(email_));
  // Preselects the lists from the game's language; when no choice is known for it, they keep what
  // they had.
  if (auto choice = RegisterChoiceFor(Game::Settings::language)) {
    form->SelectCountry(choice->country);
    form->SelectLanguage(choice->language);
  }
  StartRoutine(WaitOnRegister(), "WaitOnRegister");
}

// Waits while the registration form is shown. The form returns no result, so success is read from
// the account client: when connected, the badge is refreshed and this form closes, otherwise it
// stays for a login.
Engine::Routine UILogin::WaitOnRegister() {
  Engine::Handle<UIRegister> form(UIRegister::Instance());
  if (form) form->Show(&GetObject());
  auto open = [form] { return form && form->IsShown(); };
  while (open()) co_await Engine::EndOfFrame();
  if (VDNAPI::IsConnected()) {
    if (UIUser* badge = UIUser::Instance()) badge->Refresh();
    Hide();
  }
}

void UILogin::RecoverPassword() {
  if (UIRecoverPassword* form = UIRecoverPassword::Instance()) form->Show(TextOf(email_), &GetObject());
}

// ---- registration ------------------------------------------------------------------

void UIRegister::Bind(Bindings& b) {
  instance_ = this;
  SetModal(true);
  name_ = b.Get<Ui::InputField>("Box/Name");
  email_ = b.Get<Ui::InputField>("Box/Email");
  password_ = b.Get<Ui::InputField>("Box/Password");
  country_ = b.Get<Ui::Dropdown>("Box/Choices/Country");
  language_ = b.Get<Ui::Dropdown>("Box/Choices/Language");
  FillOptions(country_, RegisterCountries());
  FillOptions(language_, RegisterLanguages());
  OnClick(b, *this, "Box/Buttons/Register", [this] { Register(); });
  OnClick(b, *this, "Box/Buttons/Close", [this] { Hide(); });
}

void UIRegister::OnDestroy() {
  if (instance_.Get() == this) instance_ = {};
}

// Starts a new registration: only the email is carried over, and a name or password left from
// before is removed.
void UIRegister::Fill(const std::string& email) {
  SetField(email_, email);
  SetField(password_, "");
  SetField(name_, "");
}

void UIRegister::SelectCountry(const std::string& iso) { SelectOption(country_, iso); }
void UIRegister::SelectLanguage(const std::string& lang) { SelectOption(language_, lang); }
std::string UIRegister::Country() const { return ChosenText(country_); }
std::string UIRegister::Language() const { return ChosenText(language_); }

// Sends the fields and both choices as they stand. An error is shown and everything typed is kept;
// success empties the password, tells the player and refreshes the badge.
void UIRegister::Register() {
  User user;
  user.email = TextOf(email_);
  user.password = TextOf(password_);
  user.language = Language();
  user.country = Country();
  user.name = TextOf(name_);
  if (auto error = VDNAPI::Register(user)) {
    Message("Error", *error);
    return;
  }
  SetField(password_, "");
  Message("Register", "Success");
  if (UIUser* badge = UIUser::Instance()) badge->Refresh();
  // This form first: hiding it shows what opened it, which may be the login form.
  if (IsShown()) Hide();
  if (UILogin* login = UILogin::Instance(); login && login->IsShown()) login->Hide();
}

// ---- password recovery -------------------------------------------------------------

void UIRecoverPassword::Bind(Bindings& b) {
  instance_ = this;
  SetModal(true);
  email_ = b.Get<Ui::InputField>("Box/Email");
  code_ = b.Get<Ui::InputField>("Box/Code");
  password_ = b.Get<Ui::InputField>("Box/Password");
  OnClick(b, *this, "Box/Ask/GetCode", [this] { GetCode(); });
  OnClick(b, *this, "Box/Buttons/Change", [this] { ChangePassword(); });
  OnClick(b, *this, "Box/Buttons/Close", [this] { Hide(); });
}

void UIRecoverPassword::OnDestroy() {
  if (instance_.Get() == this) instance_ = {};
}

void UIRecoverPassword::Show(const std::string& email, Engine::Object* from) {
  SetField(email_, email);
  if (!IsShown()) UIScreen::Show(from);
}

void UIRecoverPassword::GetCode() {
  User user;
  user.email = TextOf(email_);
  if (user.email->empty()) return;
  Message("", VDNAPI::ResetPassword(user) ? "A code has been sent to your email" : "Error");
}

// Sets a new password with the code the player received. ReadResetCode may give nothing for the
// typed text, and that, like an empty email or password, ends the call without a message. Success
// empties password and code and hides the form; a failure keeps them for another try.
void UIRecoverPassword::ChangePassword() {
  User user;
  user.email = TextOf(email_);
  user.password = TextOf(password_);
  const auto code = ReadResetCode(TextOf(code_));
  if (user.email->empty() || user.password->empty() || !code) return;
  if (!VDNAPI::ChangePassword(*code, user)) {
    Message("", "Error");
    return;
  }
  SetField(password_, "");
  SetField(code_, "");
  Message("", "Password changed");
  Hide();
}

// ---- the server chooser ------------------------------------------------------------

void UIServers::Bind(Bindings& b) {
  instance_ = this;
  SetModal(true);
  list_ = b.Get<Ui::RectTransform>("Box/List");
  rowTemplate_ = b.Template("ServerRow");
  OnClick(b, *this, "Box/Buttons/Validate", [this] { Validate(); });
  OnClick(b, *this, "Box/Buttons/Close", [this] { Hide(); });
}

void UIServers::OnDestroy() {
  if (instance_.Get() == this) instance_ = {};
}

// Old rows and an old confirmation are dropped before the chooser appears, so Chosen() cannot
// return an earlier choice. A connected player gets the list at once; otherwise the login form is
// asked for first.
void UIServers::Show(Engine::Object* from) {
  ClearServers();
  confirmed_ = false;
  if (!IsShown()) UIScreen::Show(from);
  if (VDNAPI::IsConnected())
    Fill();
  else
    StartRoutine(WaitOnLogin(), "WaitOnLogin");
  selected_ = -1;
}

// Closing drops the choice. Validate therefore calls UIScreen::Hide directly: through this one the
// confirmation would be lost before ChooseOver reads it.
void UIServers::Hide() {
  selected_ = -1;
  confirmed_ = false;
  UIScreen::Hide();
}

// Puts the login form over the chooser and waits until it closes. If the player is still not
// connected, the chooser stays open with no rows.
Engine::Routine UIServers::WaitOnLogin() {
  co_await Engine::EndOfFrame();
  Engine::Handle<UILogin> login(UILogin::Instance());
  if (login) login->Show(&GetObject());
  auto open = [login] { return login && login->IsShown(); };
  while (open()) co_await Engine::EndOfFrame();
  if (VDNAPI::IsConnected()) Fill();
}

// Any status but 200 shows the error and adds no rows. Each row carries its server's position in
// servers_, so the two must stay in the same order.
void UIServers::Fill() {
  auto result = VDNAPI::GetServers();
  if (result.status != 200) {
    Message("Get Servers", "Error: " + result.error.value_or(""));
    return;
  }
  servers_ = std::move(result.data);
  for (std::size_t i = 0; i < servers_.size(); ++i) AddRow(servers_[i], static_cast<int>(i));
}

void UIServers::AddRow(const Net::WorldServer& server, int index) {
  Ui::RectTransform* list = list_.Get();
  if (!list) return;
  Engine::Object* row = rowTemplate_.Make(list->GetObject());
  if (!row) return;
  // Select finds the row again by this name: index 2 is "Server2".
  row->SetName("Server" + std::to_string(index));
  if (Engine::Object* o = FindPath(*row, "Status"))
    if (auto* img = o->GetComponent<Ui::Image>()) img->SetColor(CanPlayOn(server) ? kGreen : kRed);
  if (Engine::Object* o = FindPath(*row, "Name"))
    if (auto* t = o->GetComponent<Ui::Text>()) t->SetText(server.name);
  if (Engine::Object* o = FindPath(*row, "Message"))
    if (auto* t = o->GetComponent<Ui::Text>()) t->SetText(server.message);
  if (Engine::Object* o = FindPath(*row, "Icon")) {
    // Without a picture of its own the icon stays empty rather than a blank square.
    bool shown = false;
    if (auto* img = o->GetComponent<Ui::Image>(); img && !server.icon.empty())
      if (auto texture = Engine::DecodeImage(server.icon, "server-" + std::to_string(server.id))) {
        img->SetSprite(Ui::Sprite::Of(std::move(texture)));
        shown = true;
      }
    o->SetActive(shown);
  }
  if (auto* img = row->GetComponent<Ui::Image>()) img->SetColor(kWhite);
  if (auto* button = row->GetComponent<Ui::Button>()) button->onClick.AddListener(*this, [this, index] { Select(index); });
}

// Empties the data and the selection along with the row objects, so that no index outlives the
// list it pointed into.
void UIServers::ClearServers() {
  servers_.clear();
  selected_ = -1;
  if (Ui::RectTransform* list = list_.Get())
    for (Engine::Object* child : list->GetObject().Children()) GetEngine().Destroy(child);
}

int UIServers::RowCount() const { return static_cast<int>(servers_.size()); }

// Moves the highlight. With row 0 selected, a click on row 2 paints Server0 white and Server2
// green; on the first pick selected_ is -1 and the helper paints nothing for it. A server that is
// down can be selected too, but Validate will not confirm it.
void UIServers::Select(int row) {
  if (row == selected_ || row < 0 || row >= RowCount()) return;
  auto background = [this](int i, Engine::Color c) {
    Ui::RectTransform* list = list_.Get();
    if (!list || i < 0) return;
    if (Engine::Object* o = FindPath(list->GetObject(), "Server" + std::to_string(i)))
      if (auto* img = o->GetComponent<Ui::Image>()) img->SetColor(c);
  };
  background(selected_, kWhite);
  selected_ = row;
  background(selected_, kGreen);
}

// Does nothing without a selection or when the server cannot be played on, so the chooser stays
// open for another choice.
void UIServers::Validate() {
  if (selected_ < 0 || selected_ >= RowCount() || !CanPlayOn(servers_[static_cast<std::size_t>(selected_)])) return;
  confirmed_ = true;
  UIScreen::Hide();
}

Engine::Routine UIServers::ChooseOver(const Engine::Handle<UIScreen>& from, std::optional<Net::WorldServer>& chosen) {
  // Emptied first, so the early way out leaves the caller with nothing rather than an older
  // server.
  chosen.reset();
  const Engine::Handle<UIServers> chooser(Instance());
  if (!chooser || !from) co_return;
  chooser->Show(&from->GetObject());
  const auto open = [chooser] { return chooser && chooser->IsShown(); };
  while (open()) co_await Engine::EndOfFrame();
  // Both screens are tested again, since either may have been destroyed during the wait.
  if (chooser && from) chosen = chooser->Chosen();
}

std::optional<Net::WorldServer> UIServers::Chosen() const {
  // A selected row is not enough: Validate must have confirmed it. The server is returned as a
  // copy, so it stays good after the list is cleared.
  if (!confirmed_ || selected_ < 0 || selected_ >= RowCount()) return std::nullopt;
  return servers_[static_cast<std::size_t>(selected_)];
}

// ---- opening -----------------------------------------------------------------------

void OpenAccountScreens(ScreenStack& stack, Engine::Object& menuObject) {
  stack.Open<UILogin>("menus/account/Login");
  stack.Open<UIRegister>("menus/account/Register");
  stack.Open<UIRecoverPassword>("menus/account/RecoverPassword");
  stack.Open<UIServers>("menus/account/Servers");
  if (Engine::Object* badge = FindPath(menuObject, "User")) badge->AddComponent<UIUser>().Attach();
  // Comes after the forms are opened, as the login instance exists only once its Bind has run.
  if (UILogin* login = UILogin::Instance()) login->SetEmail(Game::Settings::lastEmail);
}

}  // namespace Kelvarin::UI
