#pragma once
// The chat service's client: one connection (the game's zero-byte framing), the
// logged-in account user introduced once the connection is up, short texts sent to
// everyone present, and what the service sends turned into events.
//
// Messages are single-quoted JSON with the code first under 'cmd'. A chat text travels
// as its UTF-8 bytes, raw-deflated, in standard Base64. Every value read from the service
// is checked for its kind and its size; a message that does not pass closes the
// connection (which raises ClientDisconnected and then drops every subscription).
//
// Events are raised on the connection's read thread (ClientDisconnected also on the
// thread that disconnects); subscribers post their work to the main-thread dispatcher.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/Json.h"
#include "model/services/Utils.h"
#include "net/Event.h"

namespace Kelvarin::Net {

class Client;

namespace ChatCodes {
inline constexpr const char* fc_Init = "C01";
inline constexpr const char* fc_SendMessage = "C02";
inline constexpr const char* fs_NewUser = "S01";
inline constexpr const char* fs_UserDisconnected = "S02";
}  // namespace ChatCodes

// The port the chat service listens on beside the account service.
inline constexpr int kChatServicePort = 42485;

// What the chat knows of an account user.
struct ChatUser {
  int id = 0;
  std::string name, country, language;
  bool operator==(const ChatUser&) const = default;

  // The keys "id", "name", "country" and "language" of an object (others ignored; a
  // missing one keeps its default). Throws Codec::JsonError for a value of the wrong
  // kind, an id outside 32 bits or a text longer than kMaxField.
  static ChatUser FromJson(const Codec::JsonValue& value);
  static constexpr std::size_t kMaxField = 256;
};

class VDNChat {
 public:
  VDNChat();
  ~VDNChat();
  VDNChat(const VDNChat&) = delete;
  VDNChat& operator=(const VDNChat&) = delete;

  // Bounds on what the service may send: the decoded text of one message, and the users
  // of one list.
  static constexpr std::size_t kMaxMessageBytes = 4096;
  static constexpr std::size_t kMaxUsers = 5000;

  // False for a text that is not a dotted IPv4 address.
  bool Connect(std::string_view ipV4, int port);
  // True at once when already connected (to whatever address). Blocks while connecting.
  bool Connect(const Utils::IPv4Address& address, int port);
  bool IsConnected() const;
  // Introduces the logged-in user ("C01"); with nobody logged in, disconnects instead.
  void Init();
  // Sends one text to everyone present ("C02"); nothing without a logged-in user or a
  // connection, or for a text longer than kMaxMessageBytes.
  void SendMessage(std::string_view message);
  void Disconnect();
  void ResetEvents();
  // Every chat client of this process disconnects (the application's quit step); main
  // thread.
  static void DisconnectAll();

  // The account user logged in now, if any; the account client provides it. Read on the
  // caller's thread and on the read thread, so it must be safe to call from both.
  std::function<std::optional<ChatUser>()> connectedUser;

  Event<> ClientConnected;
  Event<> ClientDisconnected;
  Event<const std::vector<ChatUser>&> ClientInitialized;
  Event<const std::string&, const std::string&, const std::string&> ErrorReceived;  // function, error, message
  Event<const ChatUser&> NewUserConnected;
  Event<int> UserDisconnected;
  Event<const std::string&, const std::string&> MessageReceived;  // player name, text

  // The receive side of one message, as the read thread runs it. Public for the fuzz
  // target and tests that feed texts without a socket.
  void OnDataReceived(const std::string& message);

  // The wire forms, for tests and the stand-in service.
  static std::string EncodeText(std::string_view text);
  // Throws Codec::CodecError for text that is not Base64 of raw Deflate, or that inflates
  // to more than kMaxMessageBytes.
  static std::string DecodeText(std::string_view encoded);

 private:
  void OnConnectionClosed();
  void Handle(const std::string& code, const Codec::JsonValue& message);

  std::unique_ptr<Client> client_;
};

}  // namespace Kelvarin::Net
