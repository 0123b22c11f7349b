// The chat room against a chat service on 127.0.0.1: connected for the logged-in user,
// it lists who is present, shows what others send exactly as they typed it (markup and
// quotes included), sends what the user types, and keeps the newest rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "model/rules/GameData.h"
#include "model/services/MainThreadDispatcher.h"
#include "tests/net/ChatServiceStandIn.h"
#include "tests/ui/common/ScreenFixture.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/menus/UIChatMessage.h"

namespace Kelvarin::UI {
namespace {

using Net::ChatUser;
using Net::Testing::ChatServiceStandIn;
using Net::Testing::Inbox;

// What a row shows once its markup is taken out, the word joiners of the escape dropped.
std::string Shown(const std::string& rich) {
  std::string plain = Engine::Ui::ParseRichText(rich).plain;
  // The joiner takes three bytes in UTF-8, so three are erased for each one found, until a search
  // finds none.
  for (std::size_t at; (at = plain.find("\xE2\x81\xA0")) != std::string::npos;) plain.erase(at, 3);
  return plain;
}

TEST(ChatRoomText, NamesAndTextsAreShownAsTypedWithOnlyTheNameColoured) {
  const char* const typed[] = {
      "plain", "<color=red>red</color>", "</color> after", "a < b > c", "<<color=#ff0000>>", "\"quoted\" 'single'",
      "<color=cyan>", "é ü 漢字",
  };
  for (const char* text : typed) {
    SCOPED_TRACE(text);
    // The name holds a tag of its own, so the name has to be escaped as well as the text.
    const std::string line = ChatLine("Ann <color=red>", text);
    EXPECT_EQ(Shown(line), std::string("Ann <color=red>: ") + text);
    const Engine::Ui::RichText rich = Engine::Ui::ParseRichText(line);
    ASSERT_EQ(rich.spans.size(), 1u) << "only the name and colon are coloured";
    EXPECT_EQ(rich.spans[0].begin, 0u);
    // The span's end counts the joiners that escaping put in, so the coloured part is compared
    // with the escaped name and colon and not with the typed ones.
    EXPECT_EQ(rich.plain.substr(0, rich.spans[0].end), EscapeRichText("Ann <color=red>: "));
  }
  EXPECT_EQ(TrimmedChat("  \t hello there \n"), "hello there");
  EXPECT_EQ(TrimmedChat(" \t\n"), "");
}

struct ChatRoom : Testing::ScreenFixture {
  ChatServiceStandIn service;
  UIChatMessage* window = nullptr;
  // The window asks for this through a callback that reads the field at each call, so a test can
  // log the user out by resetting it before Connect.
  std::optional<ChatUser> user = ChatUser{7, "Ann", "FR", "French"};

  ChatRoom() {
    Game::GameData::Install(Testing::ShippedRules());
    engine->CreateObject("Dispatcher").AddComponent<Utils::MainThreadDispatcher>();
    window = stack->Open<UIChatMessage>("menus/ChatMessage");
    // Thrown because a fatal gtest assertion returns from its function, which a constructor does
    // not allow.
    if (!window) throw std::runtime_error("the chat room's layout did not build");
    window->address = "127.0.0.1";
    window->port = service.Port();
    window->connectedUser = [this] { return user; };
  }
  // Frames until `done`, for at most five seconds of wall time.
  template <class Pred>
  bool FramesUntil(Pred done) {
    // The limit is in real time and not in frames, since answers come over a network connection at
    // their own pace. A condition that already holds returns true without running a frame.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine->Frame();
    }
    return true;
  }
  std::vector<std::string> ShownRows() {
    std::vector<std::string> out;
    for (const std::string& r : window->MessageRows()) out.push_back(Shown(r));
    return out;
  }
};

// Another user of the service, on a client of its own.
struct Other {
  // Returns only once the service has answered with its list of users, so a test can count on this
  // user being present. The handlers are subscribed before Connect so that no early event is
  // missed. They capture this, so the object must stay where it was made.
  explicit Other(const ChatServiceStandIn& service, ChatUser u) : user(std::move(u)) {
    chat.connectedUser = [this]() -> std::optional<ChatUser> { return user; };
    chat.ClientConnected.Subscribe([this] { chat.Init(); });
    chat.ClientInitialized.Subscribe([this](const std::vector<ChatUser>&) { ready.Put(true); });
    chat.MessageReceived.Subscribe([this](const std::string& p, const std::string& m) { heard.Put(p + ": " + m); });
    if (!chat.Connect("127.0.0.1", service.Port()) || !ready.Take()) throw std::runtime_error("no chat service");
  }
  ChatUser user;
  Net::VDNChat chat;
  Inbox<bool> ready;
  Inbox<std::string> heard;
};

TEST_F(ChatRoom, ItListsThePresentShowsWhatTheySendAndSendsWhatTheUserTypes) {
  Other bob(service, {9, "Bob", "de", "Deutsch"});
  window->Show();
  window->Connect();
  ASSERT_TRUE(FramesUntil([&] { return window->UserNames() == std::vector<std::string>{"Bob"}; }));
  // The list showing Bob does not prove that the service has counted Ann too. Waiting for two
  // makes sure that Eve arrives after both.
  ASSERT_TRUE(FramesUntil([&] { return service.Present() == 2; }));

  Other eve(service, {5, "Eve <b>", "xx", "English"});
  ASSERT_TRUE(FramesUntil([&] { return window->UserNames().size() == 2; }));
  // Ann is absent from her own list, and Eve's name keeps its tag as plain text.
  EXPECT_EQ(window->UserNames(), (std::vector<std::string>{"Bob", "Eve <b>"}));
  EXPECT_EQ(Find("UIChatMessage/Box/Users/Viewport/Content").Children().size(), 2u);
  // A country of the rules shows its flag (the shipped placeholder); an unknown one keeps
  // the plain square.
  const auto flagShown = [&](std::size_t row) {
    const Engine::Object* r = Find("UIChatMessage/Box/Users/Viewport/Content").Child(row);
    const Engine::Object* flag = r ? r->FindChild("Flag") : nullptr;
    const Engine::Ui::Image* image = flag ? flag->GetComponent<Engine::Ui::Image>() : nullptr;
    return image && image->GetSprite().texture != nullptr;
  };
  EXPECT_TRUE(flagShown(0)) << "de";
  EXPECT_FALSE(flagShown(1)) << "xx";

  const std::string markup = "<color=red>red</color> \"quoted\" and 'single'";
  bob.chat.SendMessage(markup);
  ASSERT_TRUE(FramesUntil([&] { return window->MessageRows().size() == 1; }));
  EXPECT_EQ(ShownRows(), std::vector<std::string>{"Bob: " + markup});

  // Typed through the event system; white space at the ends goes, an empty text is not sent.
  Click("UIChatMessage/Box/Input");
  Type("   ");
  Click("UIChatMessage/Box/Send");
  EXPECT_EQ(window->MessageRows().size(), 1u);
  // The refused spaces are cleared by hand, so that the next text is typed into an empty field.
  Find("UIChatMessage/Box/Input").GetComponent<Engine::Ui::InputField>()->SetText("");
  Click("UIChatMessage/Box/Input");
  Type("  hello <i>all</i>  ");
  Click("UIChatMessage/Box/Send");
  // The user's own row is expected right after the click, without waiting for the service. Only
  // the outer spaces are gone, and the tags inside the text remain.
  EXPECT_EQ(ShownRows(), (std::vector<std::string>{"Bob: " + markup, "Ann: hello <i>all</i>"}));
  EXPECT_EQ(Find("UIChatMessage/Box/Input").GetComponent<Engine::Ui::InputField>()->GetText(), "");
  // Take waits for the message to arrive, which shows that the trimmed text really went through
  // the service.
  EXPECT_EQ(bob.heard.Take(), "Ann: hello <i>all</i>");
  engine->Frame();
  PictureAs("ChatRoom");

  eve.chat.Disconnect();
  ASSERT_TRUE(FramesUntil([&] { return window->UserNames() == std::vector<std::string>{"Bob"}; }));

  // Before a game scene loads the window stops listening; the connection stays.
  window->ResetNetEvents();
  Inbox<std::string> arrived;
  // A fresh handler on the same connection tells when the message has arrived. Without it, an
  // unchanged row count could just mean that the message was still on its way.
  window->Chat().MessageReceived.Subscribe([&](const std::string&, const std::string& m) { arrived.Put(m); });
  bob.chat.SendMessage("unheard");
  EXPECT_EQ(arrived.Take(), "unheard");
  // These frames give a window that was still listening the chance to add a row; the count stays
  // at the two rows from before.
  for (int i = 0; i < 10; ++i) engine->Frame();
  EXPECT_EQ(window->MessageRows().size(), 2u);
  EXPECT_TRUE(window->Chat().IsConnected());
}

TEST_F(ChatRoom, WithNobodyLoggedInNothingConnectsAndTextsStayLocal) {
  // Reset before Connect, because the user is asked for when the connection is made.
  user.reset();
  window->Connect();
  EXPECT_FALSE(window->Chat().IsConnected());
  window->Show();
  Click("UIChatMessage/Box/Input");
  Type("hello");
  Click("UIChatMessage/Box/Send");
  EXPECT_TRUE(window->MessageRows().empty()) << "no user name to show it under";
  // Waits 200 milliseconds for a message and expects none, since a check without a wait could pass
  // before a late one came in.
  EXPECT_EQ(service.received.Take(std::chrono::milliseconds(200)), std::nullopt);
}

TEST_F(ChatRoom, TheNewestHundredRowsStayWhileTheWindowShows) {
  for (int i = 0; i < 105; ++i) window->AddMessage("P", std::to_string(i));
  engine->Frame();
  EXPECT_EQ(window->MessageRows().size(), 105u) << "a hidden window keeps what arrives";
  // Showing the window starts the trimming: of the rows 0 to 104 the oldest five go, so the
  // hundred left run from "P: 5" to "P: 104".
  window->Show();
  engine->Frame();
  const std::vector<std::string> rows = ShownRows();
  ASSERT_EQ(rows.size(), kChatRowsKept);
  EXPECT_EQ(rows.front(), "P: 5");
  EXPECT_EQ(rows.back(), "P: 104");
}

}  // namespace
}  // namespace Kelvarin::UI
