#pragma once
// The chat room of the main menu: who else is on the chat service (name, flag and
// language) and the texts exchanged with them. It connects the chat after each login,
// introduces the user once the connection is up, and keeps listening while hidden.
// What the chat's read thread brings is posted to the main thread; nothing else here
// runs off it. Received names and texts are shown exactly as typed: their markup is
// escaped before they go into the row's rich text.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "net/Event.h"
#include "net/VDNChat.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class InputField;
class RectTransform;
class ScrollRect;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

// The text with every "<" followed by a word joiner (U+2060, drawn as nothing), so that
// no part of it reads as a colour tag.
std::string EscapeRichText(std::string_view text);
// One row's rich text: the name and colon in cyan, then the message.
std::string ChatLine(std::string_view playerName, std::string_view message);
// What the input holds, without white space at either end.
std::string TrimmedChat(std::string_view input);
// The message rows kept while the window shows.
inline constexpr std::size_t kChatRowsKept = 100;

class UIChatMessage : public UIScreen {
 public:
  UIChatMessage();
  ~UIChatMessage() override;

  // Where the chat service is: the account host's address and the chat port.
  std::string address;
  int port = Net::kChatServicePort;
  // The logged-in account user; none while nobody is logged in. Read on the main thread
  // only: each Connect hands the chat's read thread a copy.
  std::function<std::optional<Net::ChatUser>()> connectedUser;
  // How the read thread's work reaches the main thread (the dispatcher's queue).
  std::function<void(std::function<void()>)> post;

  Net::VDNChat& Chat() { return *chat_; }

  void Show() { UIScreen::Show(nullptr); }
  // (Re)connects the chat for the logged-in user; after each successful login.
  void Connect();
  // Drops the window's subscriptions, before a game scene loads.
  void ResetNetEvents();
  // The send control: the typed text, trimmed, shown at once and sent.
  void SendMessageToUsers();
  void AddMessage(const std::string& playerName, const std::string& message);
  void AddUser(const Net::ChatUser& user);
  void RemoveUser(int userId);
  void ClearUsers();

  // The names in the user list and the rows' texts, oldest first.
  std::vector<std::string> UserNames() const;
  std::vector<std::string> MessageRows() const;

  void Bind(Bindings& b) override;

 protected:
  void OnUpdate() override;

 private:
  struct UserRow {
    Net::ChatUser user;
    Engine::ObjectHandle row;
  };
  Engine::Routine ScrollDown();

  // The user as Connect saw it, for the chat's read thread (which introduces the user).
  struct UserCopy {
    std::mutex lock;
    std::optional<Net::ChatUser> user;
  };
  std::shared_ptr<UserCopy> userCopy_ = std::make_shared<UserCopy>();
  std::unique_ptr<Net::VDNChat> chat_;
  std::vector<Net::Event<>::Token> tokens_;  // the six subscriptions, in subscribe order
  std::vector<UserRow> users_;
  Engine::Handle<Engine::Ui::RectTransform> usersList_, messagesList_;
  Engine::Handle<Engine::Ui::InputField> input_;
  Engine::Handle<Engine::Ui::ScrollRect> scroll_;
};

}  // namespace Kelvarin::UI
