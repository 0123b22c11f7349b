// The application's quit step closes the chat room's connection with the rest of the
// network of this device.
#include <gtest/gtest.h>

#include <optional>

#include "engine/Engine.h"
#include "model/services/MainThreadDispatcher.h"
#include "net/NetworkSession.h"
#include "net/VDNChat.h"
#include "net/VDNClient.h"
#include "tests/net/ChatServiceStandIn.h"
#include "tests/net/NetTestSupport.h"

namespace Kelvarin::Net {
namespace {

using Testing::ChatServiceStandIn;
using Testing::Inbox;

// A chat client of one logged-in user, told when its connection closes.
struct ChatMember {
  explicit ChatMember(int id) : user{id, "User" + std::to_string(id), "fr", "French"} {
    chat.connectedUser = [this]() -> std::optional<ChatUser> { return user; };
    chat.ClientConnected.Subscribe([this] { chat.Init(); });
    chat.ClientInitialized.Subscribe([this](const std::vector<ChatUser>&) { introduced.Put(true); });
    chat.ClientDisconnected.Subscribe([this] { closed.Put(true); });
  }
  ChatUser user;
  VDNChat chat;
  Inbox<bool> introduced, closed;
};

TEST(NetworkSessionChat, QuittingTheApplicationClosesEveryChatConnection) {
  ChatServiceStandIn service;
  Engine::Engine engine;
  Utils::MainThreadDispatcher& dispatcher =
      engine.CreateObject("Dispatcher").AddComponent<Utils::MainThreadDispatcher>();
  VDNClient client;
  NetworkSession session(client);
  ChatMember room(7);
  ASSERT_TRUE(room.chat.Connect("127.0.0.1", service.Port()));
  ASSERT_EQ(room.introduced.Take(), true);
  {
    // A client that came and went before the quit is not asked again.
    ChatMember gone(8);
    ASSERT_TRUE(gone.chat.Connect("127.0.0.1", service.Port()));
    ASSERT_EQ(gone.introduced.Take(), true);
  }

  dispatcher.OnApplicationQuit();
  EXPECT_EQ(room.closed.Take(), true);
  EXPECT_FALSE(room.chat.IsConnected());
}

}  // namespace
}  // namespace Kelvarin::Net
