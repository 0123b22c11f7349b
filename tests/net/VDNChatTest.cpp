// The chat client against a chat service on 127.0.0.1: what it sends, what it makes of
// what the service sends, and that anything malformed or oversized closes the
// connection instead of reaching the chat room.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "codec/Base64.h"
#include "codec/Deflate.h"
#include "net/VDNChat.h"
#include "tests/net/ChatServiceStandIn.h"
#include "tests/net/NetTestSupport.h"

namespace Kelvarin::Net {
namespace {

using Testing::ChatServiceStandIn;
using Testing::Inbox;
using Testing::Loopback;

// A chat client of one logged-in user, with what each event brought.
struct Member {
  // The client asks for its user through this callback instead of holding a copy, so a test can
  // change or clear user after construction and the next query sees it. The lambdas capture this,
  // so a Member has to stay where it was built.
  explicit Member(ChatUser u) : user(std::move(u)) {
    chat.connectedUser = [this]() -> std::optional<ChatUser> { return user; };
    Subscribe();
  }
  // The first handler makes the introduction: Init sends the C01 text, and without this
  // subscription the service would learn nothing of the user. The others only store their
  // arguments. They run while the client reads, so the test thread collects the results by taking
  // from the inboxes.
  void Subscribe() {
    chat.ClientConnected.Subscribe([this] { chat.Init(); });
    chat.ClientInitialized.Subscribe([this](const std::vector<ChatUser>& u) { present.Put(u); });
    chat.NewUserConnected.Subscribe([this](const ChatUser& u) { arrived.Put(u); });
    chat.UserDisconnected.Subscribe([this](int id) { left.Put(id); });
    chat.MessageReceived.Subscribe([this](const std::string& p, const std::string& m) { messages.Put(p + ": " + m); });
    chat.ClientDisconnected.Subscribe([this] { closed.Put(true); });
  }
  // Optional so that a test can empty it and let the client find nobody logged in.
  std::optional<ChatUser> user;
  VDNChat chat;
  Inbox<std::vector<ChatUser>> present;
  Inbox<ChatUser> arrived;
  Inbox<int> left;
  Inbox<std::string> messages;
  Inbox<bool> closed;
};

TEST(VDNChat, MembersMeetExchangeTextsAndLeaveThroughTheService) {
  // Declared before the members, so it is destroyed after them and still exists while their
  // connections go down.
  ChatServiceStandIn service;
  // Bob's name holds apostrophes, which also delimit strings in the wire text, and angle brackets,
  // which must pass through unescaped.
  Member ann({7, "Ann", "fr", "French"}), bob({9, "Bob 'the' <b>", "de", "Deutsch"});
  ASSERT_TRUE(ann.chat.Connect("127.0.0.1", service.Port()));
  EXPECT_EQ(service.received.Take(), "{'cmd':'C01','id':7,'name':'Ann','country':'fr','language':'French'}");
  // An empty list is a value and differs from a timeout, which yields nullopt. Waiting for it also
  // fixes the order: Ann is registered before Bob connects, so his list must name her.
  ASSERT_EQ(ann.present.Take(), std::vector<ChatUser>{});

  ASSERT_TRUE(bob.chat.Connect("127.0.0.1", service.Port()));
  EXPECT_EQ(service.received.Take(),
            "{'cmd':'C01','id':9,'name':'Bob \\'the\\' <b>','country':'de','language':'Deutsch'}");
  // The added parentheses keep the commas inside the braces from splitting the macro's arguments.
  // Bob's list holds those already present and leaves himself out, just as Ann's was empty.
  EXPECT_EQ(bob.present.Take(), (std::vector<ChatUser>{{7, "Ann", "fr", "French"}}));
  EXPECT_EQ(ann.arrived.Take(), (ChatUser{9, "Bob 'the' <b>", "de", "Deutsch"}));

  // The text travels as Base64 of its raw-deflated UTF-8 bytes.
  bob.chat.SendMessage("abc");
  // Kept as an optional and asserted before it is dereferenced, because a timeout would leave
  // nothing to parse.
  const std::optional<std::string> sent = service.received.Take();
  ASSERT_TRUE(sent);
  const Codec::JsonValue wire = Codec::ParseJson(*sent);
  // The first two fields are checked by position as well as by value, so swapping cmd and player
  // would fail. The message is looked up by key.
  EXPECT_EQ(wire.At(0).AsString(), "C02");
  EXPECT_EQ(wire.KeyAt(1), "player");
  EXPECT_EQ(wire.At(1).AsString(), "Bob 'the' <b>");
  EXPECT_EQ(Codec::InflateRawText(Codec::DecodeBase64(wire.Find("message")->AsString()), 100), "abc");
  EXPECT_EQ(ann.messages.Take(), "Bob 'the' <b>: abc");
  // A two-byte letter, markup and both kinds of quote have to come back unchanged. Base64 uses
  // none of these characters, so the message needs no escaping on the wire; only the player name
  // does.
  bob.chat.SendMessage("é <color=red>x</color> \"q\" 'q'");
  EXPECT_EQ(ann.messages.Take(), "Bob 'the' <b>: é <color=red>x</color> \"q\" 'q'");

  bob.chat.Disconnect();
  EXPECT_EQ(bob.closed.Take(), true);
  // The service reports the departure by the id Bob gave when he introduced himself.
  EXPECT_EQ(ann.left.Take(), 9);
  EXPECT_TRUE(ann.chat.IsConnected());
}

TEST(VDNChat, ConnectingAgainKeepsTheOneConnectionAndAClosedOneDropsItsSubscribers) {
  ChatServiceStandIn service;
  Member ann({7, "Ann", "fr", "French"});
  ASSERT_TRUE(ann.chat.Connect("127.0.0.1", service.Port()));
  // An empty list passes here, since the check is only that an answer came. Taking it and the
  // introduction below leaves both inboxes empty, so the later wait for silence cannot pick up old
  // entries.
  ASSERT_TRUE(ann.present.Take());
  ASSERT_TRUE(service.received.Take());
  EXPECT_TRUE(ann.chat.Connect(Loopback(2), 1)) << "already connected, whatever the address";
  // Silence can only be shown by waiting, so the timeout is kept short; the test spends this time
  // whenever it passes.
  EXPECT_EQ(service.received.Take(std::chrono::milliseconds(200)), std::nullopt) << "no second introduction";
  // This fails although a connection is open, so an unreadable address is refused even where a
  // readable one would simply report the existing connection.
  EXPECT_FALSE(ann.chat.Connect("not an address", service.Port()));

  // A malformed text from the service closes the connection and every subscription.
  service.Push("{'cmd':'C02','player':'x','message':'not base64!'}");
  // ClientDisconnected has to be raised before the subscriptions are dropped, or this handler
  // would never hear of the close.
  EXPECT_EQ(ann.closed.Take(), true);
  // The subscriptions go on the read thread just after the close is told.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // No event tells when the dropping is done, so the test polls. The deadline keeps a failure from
  // hanging the run, and the check after the loop tells the two ways out apart.
  while (ann.chat.MessageReceived.HasSubscribers() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(ann.chat.MessageReceived.HasSubscribers());

  // The next connection reaches only who subscribed after the close.
  Inbox<std::string> late;
  // Subscribing any earlier could lose these handlers to the drop still running on the read
  // thread. The Init handler went with the others, so it is added again below; otherwise the
  // second connection would introduce nobody.
  ann.chat.MessageReceived.Subscribe([&](const std::string& p, const std::string& m) { late.Put(p + m); });
  ann.chat.ClientConnected.Subscribe([&] { ann.chat.Init(); });
  ASSERT_TRUE(ann.chat.Connect("127.0.0.1", service.Port()));
  EXPECT_TRUE(service.received.Take());
  service.Push("{'cmd':'C02','player':'Zed','message':'" + VDNChat::EncodeText("hi") + "'}");
  EXPECT_EQ(late.Take(), "Zedhi");
  // Taking from late first proves that the message was delivered, so an empty old inbox means its
  // handler is really gone and not merely slow.
  EXPECT_EQ(ann.messages.Size(), 0u);
}

TEST(VDNChat, IntroducingNobodyClosesTheConnection) {
  ChatServiceStandIn service;
  Member nobody({});
  // Connecting still succeeds below, because the user is only asked for when ClientConnected runs
  // Init. Finding none there, the client closes instead of sending an introduction.
  nobody.user.reset();
  ASSERT_TRUE(nobody.chat.Connect("127.0.0.1", service.Port()));
  EXPECT_EQ(nobody.closed.Take(), true);
  // Sending after the close does nothing and does not throw. The silence checked next covers both
  // this text and the introduction.
  nobody.chat.SendMessage("lost");
  EXPECT_EQ(service.received.Take(std::chrono::milliseconds(200)), std::nullopt);
}

// What each received text raises, fed without a socket; "closed" means the client gave
// the connection up (its subscriptions are gone).
TEST(VDNChat, EachReceivedTextRaisesWhatItCarriesOrClosesTheConnection) {
  // A long run of one letter deflates to very little, so this row tests the limit on the inflated
  // text, one byte above it, rather than the length of what arrives.
  const std::string big = VDNChat::EncodeText(std::string(VDNChat::kMaxMessageBytes + 1, 'a'));
  const std::string longName(ChatUser::kMaxField + 1, 'n');
  // An empty raised means that no event came, which is not always a close: an unknown cmd or an
  // S02 with id 0 is ignored. Among the rows, a repeated key takes its last value, the user array
  // is accepted under users or list, and 4294967296 and -2147483649 lie outside a 32-bit int.
  struct Case {
    std::string text, raised;
    bool closed;
  } const cases[] = {
      {"{'cmd':'C02','player':'Ann','message':'" + VDNChat::EncodeText("abc") + "'}", "message Ann: abc", false},
      {"{'cmd':'C02','message':'" + VDNChat::EncodeText("x") + "'}", "message : x", false},
      {"{'cmd':'C02','message':'" + VDNChat::EncodeText("a") + "','message':'" + VDNChat::EncodeText("b") + "'}",
       "message : b", false},
      {"{'cmd':'C02','player':'Ann'}", "", true},
      {"{'cmd':'C02','message':'YWJj'}", "", true},  // Base64, but not Deflate
      {"{'cmd':'C02','message':'" + big + "'}", "", true},
      {"{'cmd':'C02','message':5}", "", true},
      {"{'cmd':'C01','status':'ERR','error':'x'}", "error C01/x/", false},
      {"{'cmd':'C01','status':'ERR','error':'x','message':'y'}", "error C01/x/y", false},
      {"{'cmd':'C01','status':'OK','users':[]}", "users 0", false},
      {"{'cmd':'C01','status':'OK','list':[{'id':3,'name':'A','extra':1},{'id':4}]}", "users 2", false},
      {"{'cmd':'C01','status':'OK'}", "", true},
      {"{'cmd':'C01','status':'OK','users':{}}", "", true},
      {"{'cmd':'C01','status':'OK','users':[{'id':'3'}]}", "", true},
      {"{'cmd':'C01','status':'OK','users':[{'id':4294967296}]}", "", true},
      {"{'cmd':'C01','status':'OK','users':[{'name':'" + longName + "'}]}", "", true},
      {"{'cmd':'S01','player':{'id':5,'name':'Eve','country':'gb','language':'English'}}", "arrived 5 Eve", false},
      {"{'cmd':'S01'}", "", false},
      {"{'cmd':'S01','player':'Eve'}", "", true},
      {"{'cmd':'S02','playerId':5}", "left 5", false},
      {"{'cmd':'S02','playerId':0}", "", false},
      {"{'cmd':'S02'}", "", false},
      {"{'cmd':'S02','playerId':'5'}", "", true},
      {"{'cmd':'S02','playerId':-2147483649}", "", true},
      {"{'cmd':'X99'}", "", false},
      {"{'cmd':7}", "", false},
      {"[1,2]", "", true},
      {"{", "", true},
      {"{}", "", true},
  };
  // Each row gets a new client, because a row that closes drops the subscriptions and would
  // silence the rows after it.
  for (const Case& c : cases) {
    // Cut short because some rows embed very long names or texts that would flood a failure
    // report.
    SCOPED_TRACE(c.text.substr(0, 120));
    VDNChat chat;
    std::string raised;
    chat.MessageReceived.Subscribe([&](const std::string& p, const std::string& m) { raised = "message " + p + ": " + m; });
    chat.ErrorReceived.Subscribe([&](const std::string& f, const std::string& e, const std::string& m) {
      raised = "error " + f + "/" + e + "/" + m;
    });
    chat.ClientInitialized.Subscribe([&](const std::vector<ChatUser>& u) { raised = "users " + std::to_string(u.size()); });
    chat.NewUserConnected.Subscribe([&](const ChatUser& u) { raised = "arrived " + std::to_string(u.id) + " " + u.name; });
    chat.UserDisconnected.Subscribe([&](int id) { raised = "left " + std::to_string(id); });
    // The handlers run inside this call on the test thread, so raised can be read right after it
    // without an inbox or a wait.
    chat.OnDataReceived(c.text);
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(!chat.MessageReceived.HasSubscribers(), c.closed);
  }
}

TEST(VDNChat, ASubscriberThatFailsClosesTheConnection) {
  VDNChat chat;
  chat.MessageReceived.Subscribe([](const std::string&, const std::string&) { throw std::runtime_error("x"); });
  // The message itself is well formed, so only the throwing handler can cause the close. The
  // exception must not leave OnDataReceived, or it would end this test as a failure.
  chat.OnDataReceived("{'cmd':'C02','message':'" + VDNChat::EncodeText("x") + "'}");
  EXPECT_FALSE(chat.MessageReceived.HasSubscribers());
}

}  // namespace
}  // namespace Kelvarin::Net
