// The account screens as a player meets them, against a local stand-in of the account
// service over TLS: register, log in, restart and log in by the stored token, wrong
// password, a service that is down or slow, a password reset, and the server chooser.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "codec/Base64.h"
#include "engine/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "model/services/Settings.h"
#include "net/web/VDNAPI.h"
#include "tests/net/ChatServiceStandIn.h"
#include "tests/net/web/AccountStandIn.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/account/AccountScreens.h"
#include "ui/menus/account/AccountTexts.h"
#include "ui/menus/UIChatMessage.h"
#include "ui/menus/UIMainMenu.h"

namespace Kelvarin::UI {
namespace {

using namespace std::chrono_literals;
using Game::Settings;
using Net::VDNAPI;
namespace Ui = Engine::Ui;

// Adds the account service, a secret store and a copy of the log to the menu fixture. The config
// folder belongs to the base and lasts the whole test, so what one StartProgram leaves on disk is
// there for the next.
struct AccountFixture : Testing::MenuFixture {
  TestWeb::AccountStandIn service;
  std::unique_ptr<Engine::SecretStore> secrets;
  // Messages from the whole test, across its restarts, kept so that a test can search them for
  // passwords, tokens and reset codes.
  std::vector<std::string> logLines;

  AccountFixture() {
    capture.log.AddSink([this](Engine::LogLevel, std::string_view m) { logLines.emplace_back(m); });
    Net::WebAPI::SetCaBundle(service.CaFile());
    VDNAPI::baseUrl = service.Base();
    VDNAPI::timeOutMs = 15000;
    StartProgram();
  }
  ~AccountFixture() override {
    // Undoes the static settings, which would otherwise outlive this fixture and its service and
    // reach the next test.
    Net::WebAPI::SetCaBundle("");
    VDNAPI::Reset();
    Settings::apiKey.clear();
  }

  // What the program does at start-up: preferences and secrets read, the session
  // restored without being checked.
  void StartProgram() {
    // Drops the session held in memory, so a login seen after this call has to come from the
    // stored files or from a form.
    VDNAPI::Reset();
    // Restart attaches the preferences without a secret store. That is why both are attached again
    // below and the preferences loaded a second time, now with the secrets at hand.
    Restart();
    secrets = std::make_unique<Engine::SecretStore>(config / "secrets" / "secrets.txt");
    Settings::Attach(prefs.get(), secrets.get(), Engine::Environment([](std::string_view) { return std::nullopt; }));
    Settings::LoadPlayerPrefs();
    // Set after the load and before Init, so the test key is the one in place when the session is
    // restored.
    Settings::apiKey = TestWeb::kTestApiKey;
    VDNAPI::Init();
  }

  // Replaces the text of a field: the click gives it the focus, SetText empties it, and the typed
  // keys then go to it. Without the emptying, a second Fill would add to the first text. A failed
  // ASSERT_TRUE leaves only this helper, not the test that called it.
  void Fill(const std::string& field, const std::string& text) {
    Click(field);
    Ui::InputField* f = Find(field).GetComponent<Ui::InputField>();
    ASSERT_TRUE(f);
    f->SetText("");
    Type(text);
  }
  // Joins title and message so that one comparison covers both. A box with an empty title reads "
  // / Password changed", with the leading blank.
  std::string Shown() { return TextAt("MessageBox/Box/Title") + " / " + TextAt("MessageBox/Box/Message"); }
  // Does nothing when no box is visible, so it can be called whether or not a message came up.
  void CloseMessage() {
    if (UIMessageBox* box = UIMessageBox::Instance(); box && box->IsVisible()) Click("MessageBox/Box/Close");
  }
  // The tests take an enabled button as the sign that the account service has answered.
  bool LoginButtonOn() { return Find("UIMainMenu/User/Buttons/Login").GetComponent<Ui::Button>()->Interactable(); }

  // Needs the login form to be showing. The tests read the resulting message straight after this
  // call, without waiting.
  void LogIn(const std::string& email, const std::string& password) {
    Fill("UILogin/Box/Email", email);
    Fill("UILogin/Box/Password", password);
    Click("UILogin/Box/Buttons/Login");
  }

  // Reads the whole error log file; one that cannot be opened gives an empty string.
  std::string LogFile() {
    std::ifstream in(Game::Global::errorLogFile);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Runs frames until the condition holds or the time is up. The limit is in real seconds, not
// frames as in RunUntil, because the service answers in real time however fast the frames go. A
// condition that already holds runs no frame.
bool Waited(AccountFixture& f, std::function<bool()> done, double seconds = 5) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && std::chrono::steady_clock::now() < until) f.engine->Frame();
  // Asked once more, so a condition met by the very last frame still counts.
  return done();
}

TEST_F(AccountFixture, RegisterThenRestartAndComeBackLoggedInByToken) {
  // Set before the menu opens: the registration form takes its preset country and language from
  // it, here "fr" for both.
  Settings::SetLanguage("fr");
  ASSERT_TRUE(OpenMenu());
  ASSERT_TRUE(Waited(*this, [this] { return LoginButtonOn(); })) << "the service answered, the login is offered";
  EXPECT_EQ(UIUser::Instance()->GreetingText(), "");

  Click("UIMainMenu/User/Buttons/Login");
  ASSERT_TRUE(UILogin::Instance()->IsShown());
  Fill("UILogin/Box/Email", "gil@example.test");
  Click("UILogin/Box/Links/Register");
  UIRegister* form = UIRegister::Instance();
  ASSERT_TRUE(form->IsShown());
  // The address typed in the login form is carried over to the registration form.
  EXPECT_EQ(Find("UIRegister/Box/Email").GetComponent<Ui::InputField>()->GetText(), "gil@example.test");
  EXPECT_EQ(form->Country(), "fr");
  EXPECT_EQ(form->Language(), "fr");
  Fill("UIRegister/Box/Name", "Gil");
  Fill("UIRegister/Box/Password", "pa55-word-gil");
  Picture(*form);
  Click("UIRegister/Box/Buttons/Register");
  EXPECT_EQ(Shown(), "Register / Success");
  EXPECT_FALSE(form->IsShown());
  // The login form closes in a later frame than the registration form, so a few frames are run
  // before looking.
  RunSeconds(0.05);
  EXPECT_FALSE(UILogin::Instance()->IsShown()) << "the login form closes behind the registration";
  EXPECT_EQ(UIUser::Instance()->GreetingText(), "Hi Gil");
  CloseMessage();
  PictureAs("UIUserLoggedIn");
  const auto account = service.Find("gil@example.test");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->country, "fr");

  // A new start of the program: the stored token logs in without a form.
  StartProgram();
  ASSERT_TRUE(OpenMenu());
  ASSERT_TRUE(Waited(*this, [] { return UIUser::Instance() && UIUser::Instance()->GreetingText() == "Hi Gil"; }));
  // The last request names the account's id and token in its path, which shows that the token and
  // not a password made this login.
  EXPECT_EQ(service.Requests().back().path,
            "/api/v1/user/token/" + std::to_string(account->id) + "/" + account->token);
  EXPECT_EQ(Find("UILogin/Box/Email").GetComponent<Ui::InputField>()->GetText(), "gil@example.test");

  // logLines covers both starts of the program, so the registration and the token login are both
  // searched.
  for (const std::string& line : logLines) {
    EXPECT_EQ(line.find("pa55-word-gil"), std::string::npos) << line;
    EXPECT_EQ(line.find(account->token), std::string::npos) << line;
  }
  EXPECT_EQ(LogFile().find(account->token), std::string::npos);
}

TEST_F(AccountFixture, RefusedLoginsAndTheirMessages) {
  service.AddAccount("Hal", "hal@example.test", "right-pw");
  ASSERT_TRUE(OpenMenu());
  ASSERT_TRUE(Waited(*this, [this] { return LoginButtonOn(); }));
  Click("UIMainMenu/User/Buttons/Login");

  // An empty password sends nothing.
  const std::size_t before = service.Requests().size();
  // Only the address is filled in; an unchanged request count shows that the click stopped at the
  // form.
  Fill("UILogin/Box/Email", "hal@example.test");
  Click("UILogin/Box/Buttons/Login");
  EXPECT_EQ(service.Requests().size(), before);

  LogIn("hal@example.test", "wrong-pw");
  EXPECT_EQ(Shown(), "Login / Error: Error");
  EXPECT_TRUE(UILogin::Instance()->IsShown()) << "the form stays open as typed";
  EXPECT_EQ(Find("UILogin/Box/Email").GetComponent<Ui::InputField>()->GetText(), "hal@example.test");
  Picture(*UIMessageBox::Instance());
  CloseMessage();

  // A slow service: the call gives up at its time-out and says so.
  VDNAPI::timeOutMs = 300;
  service.SetDelay(5s);
  const auto start = std::chrono::steady_clock::now();
  LogIn("hal@example.test", "right-pw");
  // The limit lies between the 0.3 s time-out and the 5 s delay, so passing means the client gave
  // up by itself and did not sit out the slow answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_EQ(Shown(), "Login / Error: Error");
  CloseMessage();
  // Both values go back before the next login; with either left as it was, the time-out or the
  // delay would still be in force for the right password.
  service.SetDelay(0ms);
  VDNAPI::timeOutMs = 15000;

  LogIn("hal@example.test", "right-pw");
  EXPECT_EQ(Shown(), "Login / Connected");
  EXPECT_FALSE(UILogin::Instance()->IsShown());
  EXPECT_EQ(UIUser::Instance()->GreetingText(), "Hi Hal");
  for (const std::string& line : logLines) EXPECT_EQ(line.find("right-pw"), std::string::npos) << line;
}

// The chat room connects as the user logs in, not when it is first opened, and a login
// that fails drops the session and the chat with it.
TEST_F(AccountFixture, TheChatConnectsAtLoginAndClosesWhenTheSessionDrops) {
  Net::Testing::ChatServiceStandIn chatService;
  const int id = service.AddAccount("Hal", "hal@example.test", "right-pw");
  UIMainMenu* menu = OpenMenu();
  ASSERT_TRUE(menu);
  UIChatMessage* chat = menu->uiChatMessage.Get();
  ASSERT_TRUE(chat);
  // Must be set before the login, since the login itself makes the chat connect.
  chat->address = "127.0.0.1";
  chat->port = chatService.Port();
  ASSERT_TRUE(Waited(*this, [this] { return LoginButtonOn(); }));
  EXPECT_FALSE(chat->Chat().IsConnected()) << "nobody logged in yet";

  Click("UIMainMenu/User/Buttons/Login");
  LogIn("hal@example.test", "right-pw");
  ASSERT_EQ(Shown(), "Login / Connected");
  EXPECT_TRUE(chat->Chat().IsConnected());
  EXPECT_FALSE(chat->IsShown()) << "connected, not opened";
  // The introduction carries the id the service gave the account, with its name, country and
  // language. Taking it here also empties the way for the check below that opening the chat sends
  // no second one.
  EXPECT_EQ(chatService.received.Take(),
            "{'cmd':'C01','id':" + std::to_string(id) + ",'name':'Hal','country':'us','language':'en'}");
  CloseMessage();
  Click("UIMainMenu/User/Buttons/Chat");
  EXPECT_TRUE(chat->IsShown());
  EXPECT_EQ(chatService.received.Take(std::chrono::milliseconds(200)), std::nullopt) << "opening does not introduce again";
  chat->Hide();

  // Hal is still logged in here. The refused attempt must end that session too, not merely fail to
  // start a new one.
  Click("UIMainMenu/User/Buttons/Login");
  LogIn("hal@example.test", "wrong-pw");
  EXPECT_EQ(Shown(), "Login / Error: Error");
  EXPECT_FALSE(VDNAPI::IsConnected());
  EXPECT_FALSE(chat->Chat().IsConnected()) << "the dropped session closed the chat";
  // The chat service notices the closed connection a little later than the client, so its count is
  // waited for.
  ASSERT_TRUE(Waited(*this, [&] { return chatService.Present() == 0; }));
}

TEST_F(AccountFixture, AnExpiredTokenOrAServiceThatIsDownLeavesTheMenuWorking) {
  const int id = service.AddAccount("Ida", "ida@example.test", "pw-ida");
  Net::User ida;
  ida.email = "ida@example.test";
  ida.password = "pw-ida";
  // Logs in through the API without a form, only to have a token from before the expiry; no value
  // returned means no error.
  ASSERT_EQ(VDNAPI::ConnectWithCredential(ida), std::nullopt);
  // Copied now because StartProgram resets the session, and the log is searched for this token at
  // the end.
  const std::string token = VDNAPI::tokenId.token;
  service.ExpireTokens();
  StartProgram();
  ASSERT_TRUE(OpenMenu());
  ASSERT_TRUE(Waited(*this, [this] { return LoginButtonOn(); }));
  // An enabled login button does not prove that the token login has ended, so some more time
  // passes before checking that nobody was logged in.
  RunSeconds(0.1);
  EXPECT_EQ(UIUser::Instance()->GreetingText(), "");
  EXPECT_FALSE(VDNAPI::IsConnected());
  // The refusal ends the connection but keeps the account's id.
  EXPECT_EQ(VDNAPI::tokenId.id, id);

  // Down: no login offered, and the rest of the menu goes on.
  service.Stop();
  StartProgram();
  UIMainMenu* menu = OpenMenu();
  ASSERT_TRUE(menu);
  // A fixed time rather than Waited: the test expects the button to stay off, and there is no
  // event to wait for.
  RunSeconds(0.5);
  EXPECT_FALSE(LoginButtonOn());
  Click("UIMainMenu/Buttons/Settings");
  EXPECT_NE(stack->Top(), menu) << "the settings open as ever";
  for (const std::string& line : logLines) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(AccountFixture, APasswordIsResetWithTheMailedCode) {
  service.AddAccount("Jo", "jo@example.test", "old-pw");
  ASSERT_TRUE(OpenMenu());
  ASSERT_TRUE(Waited(*this, [this] { return LoginButtonOn(); }));
  Click("UIMainMenu/User/Buttons/Login");
  Fill("UILogin/Box/Email", "jo@example.test");
  Click("UILogin/Box/Links/Recover");
  ASSERT_TRUE(UIRecoverPassword::Instance()->IsShown());
  EXPECT_EQ(Find("UIRecoverPassword/Box/Email").GetComponent<Ui::InputField>()->GetText(), "jo@example.test");
  Click("UIRecoverPassword/Box/Ask/GetCode");
  EXPECT_EQ(Shown(), " / A code has been sent to your email");
  CloseMessage();
  const std::string code = service.lastResetCode();
  ASSERT_FALSE(code.empty());

  // A code with a letter is ignored; leading zeros are dropped from the number.
  const std::size_t before = service.Requests().size();
  // The added letter makes the code unreadable as a number, so the click on Change sends no
  // request.
  Fill("UIRecoverPassword/Box/Code", code + "x");
  Fill("UIRecoverPassword/Box/Password", "new-pw-jo");
  Click("UIRecoverPassword/Box/Buttons/Change");
  EXPECT_EQ(service.Requests().size(), before);
  // The code is sent as a number: just as "0042" reads as 42, the two zeros added here are missing
  // from the path checked below.
  Fill("UIRecoverPassword/Box/Code", "00" + code);
  Picture(*UIRecoverPassword::Instance());
  Click("UIRecoverPassword/Box/Buttons/Change");
  EXPECT_EQ(service.Requests().back().path, "/api/v1/user/resetpassword/" + code);
  EXPECT_EQ(Shown(), " / Password changed");
  EXPECT_FALSE(UIRecoverPassword::Instance()->IsShown());
  CloseMessage();

  // The login form stayed open behind the recovery form, so it is filled in again without a click
  // on the menu.
  LogIn("jo@example.test", "new-pw-jo");
  EXPECT_EQ(Shown(), "Login / Connected");
  for (const std::string& line : logLines) {
    EXPECT_EQ(line.find(code), std::string::npos) << line;
    EXPECT_EQ(line.find("new-pw-jo"), std::string::npos) << line;
  }
}

TEST_F(AccountFixture, TheServerChooserAsksForALoginAndListsTheStates) {
  service.AddAccount("Kit", "kit@example.test", "pw-kit");
  // Rows are numbered from 0 in the order the servers are added, so North, with id 1, is Server0.
  // The three states follow: 0 is down, 1 open and 2 busy.
  service.AddServer("{\"id\":1,\"name\":\"North\",\"ipV4\":\"127.0.0.1\",\"status\":0,\"message\":\"Down for repairs\"}");
  service.AddServer("{\"id\":2,\"name\":\"South\",\"ipV4\":\"127.0.0.1\",\"status\":1,\"message\":\"Open\"}");
  service.AddServer("{\"id\":3,\"name\":\"East\",\"ipV4\":\"127.0.0.1\",\"status\":2,\"message\":\"Full\"}");
  // A server with a picture of its own: a 2 by 2 orange square.
  const std::vector<std::uint8_t> orange = {255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255};
  // The icon travels inside the JSON as a PNG in base64. The 16 bytes above are four pixels of
  // four channels each.
  service.AddServer("{\"id\":4,\"name\":\"West\",\"ipV4\":\"127.0.0.1\",\"status\":1,\"message\":\"Open\",\"icon\":\"" +
                    Codec::EncodeBase64(Engine::EncodePng(orange, 2, 2)) + "\"}");
  UIMainMenu* menu = OpenMenu();
  ASSERT_TRUE(Waited(*this, [this] { return LoginButtonOn(); }));

  UIServers* chooser = UIServers::Instance();
  chooser->Show(&menu->GetObject());
  RunSeconds(0.05);
  ASSERT_TRUE(UILogin::Instance()->IsShown()) << "logged out: the chooser asks for the login";
  EXPECT_EQ(chooser->RowCount(), 0);
  LogIn("kit@example.test", "pw-kit");
  CloseMessage();
  // The chooser fills its list by itself once the login succeeds; Show is not called again, only
  // some frames are run.
  RunSeconds(0.05);
  ASSERT_EQ(chooser->RowCount(), 4);
  EXPECT_FALSE(Find("UIServers/Box/List/Server0/Icon").ActiveSelf()) << "no picture: no blank square either";
  ASSERT_TRUE(Find("UIServers/Box/List/Server3/Icon").ActiveSelf());
  EXPECT_TRUE(Find("UIServers/Box/List/Server3/Icon").GetComponent<Ui::Image>()->GetSprite().texture);
  EXPECT_EQ(TextAt("UIServers/Box/List/Server0/Name"), "North");
  EXPECT_EQ(TextAt("UIServers/Box/List/Server2/Message"), "Full");
  auto colour = [this](const std::string& path) { return Find(path).GetComponent<Ui::Image>()->GetColor(); };
  EXPECT_EQ(colour("UIServers/Box/List/Server0/Status").r, 1.f);
  EXPECT_EQ(colour("UIServers/Box/List/Server1/Status").g, 1.f);

  // Down and busy servers can be chosen but not confirmed.
  for (int row : {0, 2}) {
    // Row 0 has status 0 and row 2 has status 2. Validate must leave the chooser open with nothing
    // chosen for both.
    Click("UIServers/Box/List/Server" + std::to_string(row));
    Click("UIServers/Box/Buttons/Validate");
    EXPECT_TRUE(chooser->IsShown());
    EXPECT_FALSE(chooser->Chosen());
  }
  Click("UIServers/Box/List/Server1");
  EXPECT_EQ(colour("UIServers/Box/List/Server1").g, 1.f);
  EXPECT_EQ(colour("UIServers/Box/List/Server1").r, 0.f);
  // Row 2 was the last one clicked in the loop above, so it is the row that has to lose its green.
  EXPECT_EQ(colour("UIServers/Box/List/Server2").r, 1.f) << "the previous row turns white again";
  EXPECT_EQ(colour("UIServers/Box/List/Server2").b, 1.f);
  if (offscreen) {
    // A green light on the green row of the choice must still be seen: what rings it is dark.
    engine->Frame();
    // The frame run just before draws the new row colour; without it the picture could still show
    // the earlier choice. The bytes come four to a pixel, row after row, hence (y * width + x) * 4
    // below.
    const std::vector<std::uint8_t> frame = offscreen->ReadFrame();
    const Engine::Vec2 light = Centre("UIServers/Box/List/Server1/Status");
    // A point 10.5 to the right of the light's centre, meant to fall on the ring and not on the
    // light or the row.
    const int x = static_cast<int>(light.x + 10.5f), y = static_cast<int>(light.y);
    ASSERT_TRUE(x >= 0 && x < Testing::kWidth && y >= 0 && y < Testing::kHeight);
    const std::uint8_t* ring = &frame[(static_cast<std::size_t>(y) * Testing::kWidth + x) * 4];
    // Index 1 is the green channel. The chosen row has it at full strength, so a value under 100
    // means something dark lies between light and row.
    EXPECT_LT(ring[1], 100) << "beside the light: " << int(ring[0]) << "," << int(ring[1]) << "," << int(ring[2]);
  }
  Picture(*chooser);
  Click("UIServers/Box/Buttons/Validate");
  EXPECT_FALSE(chooser->IsShown());
  ASSERT_TRUE(chooser->Chosen());
  EXPECT_EQ(chooser->Chosen()->name, "South");

  // Closing after a choice gives none.
  chooser->Show(&menu->GetObject());
  RunSeconds(0.05);
  Click("UIServers/Box/List/Server1");
  Click("UIServers/Box/Buttons/Close");
  // The earlier choice of South must be gone as well, not only the row just clicked.
  EXPECT_FALSE(chooser->Chosen());

  // A refused list says why and leaves the chooser open and empty.
  service.ForceStatus(500, "maintenance");
  chooser->Show(&menu->GetObject());
  RunSeconds(0.05);
  // The four rows of the last successful list are cleared, not left standing beside the error.
  EXPECT_EQ(chooser->RowCount(), 0);
  EXPECT_NE(Shown().find("Get Servers / Error: "), std::string::npos);
  EXPECT_NE(Shown().find("maintenance"), std::string::npos);
}

TEST(AccountTexts, ChoicesAndCodes) {
  struct Case {
    const char* language;
    const char* country;
    const char* chosen;
  };
  // Korean, Chinese and Japanese have country codes unlike their language codes (ko and kr, zh and
  // cn, ja and jp), so copying the language into the country would fail here.
  for (const Case& c : {Case{"en", "us", "en"}, Case{"ko", "kr", "ko"}, Case{"zh", "cn", "zh"}, Case{"ja", "jp", "ja"},
                        Case{"fr", "fr", "fr"}, Case{"nl", "nl", "nl"}}) {
    SCOPED_TRACE(c.language);
    auto choice = RegisterChoiceFor(c.language);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->country, c.country);
    EXPECT_EQ(choice->language, c.chosen);
  }
  EXPECT_FALSE(RegisterChoiceFor("sv"));
  EXPECT_EQ(OptionIndex({"us", "fr"}, "fr"), 1);
  // An unknown option falls back to the first one, so 0 can mean either "us" or not found.
  EXPECT_EQ(OptionIndex({"us", "fr"}, "xx"), 0);
  EXPECT_EQ(ReadResetCode("0042"), 42);
  EXPECT_EQ(ReadResetCode("42a"), std::nullopt);
  EXPECT_EQ(ReadResetCode(""), std::nullopt);
  // A number too large is refused like a malformed one, not cut down to the largest value.
  EXPECT_EQ(ReadResetCode("99999999999"), std::nullopt);
  Net::User u;
  u.name = "Lu";
  EXPECT_EQ(Greeting(true, u), "Hi Lu");
  // Without a session the greeting is empty even though the user has a name.
  EXPECT_EQ(Greeting(false, u), "");
}

}  // namespace
}  // namespace Kelvarin::UI
