/*
 * Turns chat calls into records for the service and the service's messages into events. A received
 * text runs on the connection's read thread through OnDataReceived and Handle to one event; an
 * exception on the way, a subscriber's included, ends in Disconnect. Closing raises
 * ClientDisconnected and then clears the subscriptions, so a client that connects again has to be
 * subscribed to again first. Live clients also stand in one process-wide list under LiveLock,
 * which DisconnectAll walks.
 */
#include "net/VDNChat.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

#include "codec/Base64.h"
#include "codec/Deflate.h"
#include "net/Transport.h"

namespace Kelvarin::Net {

using Codec::JsonError;
using Codec::JsonValue;

namespace {

// The service's messages are small: a list of users present is the largest.
const Codec::JsonLimits kChatLimits{1024u * 1024u, 16};

// The limit counts bytes and is inclusive: with 256, a text of 256 bytes passes and one of 257
// throws. The reference points into `value`, so it must not outlive the parsed message.
const std::string& TextOf(const JsonValue& value, std::size_t maxBytes) {
  const std::string& text = value.AsString();
  if (text.size() > maxBytes) throw JsonError("chat: text too long", JsonError::npos);
  return text;
}

// The chat clients alive in this process, for the application's quit step. Clients are
// made and destroyed on the main thread; the lock only keeps the list whole. It is
// recursive because a disconnection raises ClientDisconnected on the caller's thread.
std::recursive_mutex& LiveLock() {
  static std::recursive_mutex lock;
  return lock;
}
std::vector<VDNChat*>& Live() {
  // Plain pointers that own nothing: the constructor adds one and the destructor takes it out, so
  // each entry is a living client.
  static std::vector<VDNChat*> live;
  return live;
}

}  // namespace

ChatUser ChatUser::FromJson(const JsonValue& value) {
  if (!value.IsObject()) throw JsonError("chat: user object expected", JsonError::npos);
  ChatUser user;
  for (std::size_t i = 0; i < value.Size(); ++i) {
    const std::string& key = value.KeyAt(i);
    const JsonValue& v = value.At(i);
    if (key == "id") {
      if (!v.IsInteger()) throw JsonError("chat: user id expected", JsonError::npos);
      user.id = v.AsInt();
    } else if (key == "name") {
      user.name = TextOf(v, kMaxField);
    } else if (key == "country") {
      user.country = TextOf(v, kMaxField);
    } else if (key == "language") {
      user.language = TextOf(v, kMaxField);
    }
  }
  return user;
}

VDNChat::VDNChat() {
  std::lock_guard g(LiveLock());
  Live().push_back(this);
}

VDNChat::~VDNChat() {
  {
    // Leaving the list comes first, so DisconnectAll can no longer find a client that is being
    // taken apart.
    std::lock_guard g(LiveLock());
    std::erase(Live(), this);
  }
  // Cleared before the connection goes, so that a last call of OnConnectionClosed finds no
  // subscribers.
  ResetEvents();
  client_.reset();  // closes the connection and waits for its read thread
}

// Base64 has to come last: deflated bytes may hold a zero, which would end the frame early.
std::string VDNChat::EncodeText(std::string_view text) { return Codec::EncodeBase64(Codec::DeflateRaw(text)); }

std::string VDNChat::DecodeText(std::string_view encoded) {
  // Base64 holds three bytes in four characters, and Deflate can shrink a text far, so
  // only the inflated size bounds the work.
  const Codec::Bytes compressed = Codec::DecodeBase64(encoded);
  return Codec::InflateRawText(compressed, kMaxMessageBytes);
}

bool VDNChat::Connect(std::string_view ipV4, int port) {
  const std::optional<Utils::IPv4Address> address = Utils::IPv4Address::Parse(ipV4);
  if (!address) return false;
  return Connect(*address, port);
}

bool VDNChat::Connect(const Utils::IPv4Address& address, int port) {
  // Checked before ConnectClient, so a bad port leaves client_ as it was.
  if (port <= 0 || port > 65535) return false;
  // The callbacks keep a bare `this`; that holds because the destructor waits for the read thread.
  // Init is not called here and remains a separate step after connecting.
  return ConnectClient(client_, address, port,
                       {[this] { OnConnectionClosed(); }, [this](const std::string& m) { OnDataReceived(m); },
                        [this] { ClientConnected.Raise(); }});
}

bool VDNChat::IsConnected() const { return client_ && client_->IsConnected(); }

void VDNChat::Init() {
  // An unset connectedUser counts as nobody logged in.
  const std::optional<ChatUser> user = connectedUser ? connectedUser() : std::nullopt;
  if (!user) {
    Disconnect();
    return;
  }
  Codec::RecordWriter w;
  w.BeginObject();
  // The code must be the first field, since readers take it by position.
  w.Field("cmd", ChatCodes::fc_Init);
  w.Field("id", user->id);
  w.Field("name", user->name);
  w.Field("country", user->country);
  w.Field("language", user->language);
  w.EndObject();
  if (client_) client_->SendData(w.str());
}

void VDNChat::SendMessage(std::string_view message) {
  const std::optional<ChatUser> user = connectedUser ? connectedUser() : std::nullopt;
  // The size is that of the text before encoding, the same bound DecodeText puts on the inflated
  // text.
  if (!user || !client_ || message.size() > kMaxMessageBytes) return;
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("cmd", ChatCodes::fc_SendMessage);
  w.Field("player", user->name);
  w.Field("message", EncodeText(message));
  w.EndObject();
  client_->SendData(w.str());
}

void VDNChat::Disconnect() {
  if (client_) {
    client_->Disconnect();
  } else {
    // Without a client_ no closing callback will come, so the subscriptions are dropped directly
    // and ClientDisconnected is not raised.
    ResetEvents();
  }
}

void VDNChat::DisconnectAll() {
  std::lock_guard g(LiveLock());
  // A copy: a subscriber may make or drop a client while it hears of the disconnection.
  const std::vector<VDNChat*> live = Live();
  // An earlier client's subscriber may have destroyed this one, so the pointer is only compared
  // until the current list confirms it.
  for (VDNChat* chat : live)
    if (std::find(Live().begin(), Live().end(), chat) != Live().end()) chat->Disconnect();
}

void VDNChat::OnConnectionClosed() {
  // Raised before the reset, which would otherwise remove the very subscribers to be told.
  ClientDisconnected.Raise();
  ResetEvents();
}

void VDNChat::ResetEvents() {
  ClientConnected.Reset();
  ClientDisconnected.Reset();
  ClientInitialized.Reset();
  ErrorReceived.Reset();
  NewUserConnected.Reset();
  UserDisconnected.Reset();
  MessageReceived.Reset();
}

void VDNChat::OnDataReceived(const std::string& text) {
  try {
    const JsonValue message = Codec::ParseJson(text, kChatLimits);
    if (!message.IsObject() || message.Size() == 0) throw JsonError("chat: not a message", 0);
    const JsonValue& first = message.At(0);
    if (!first.IsString()) return;  // no code we know
    Handle(first.AsString(), message);
  } catch (const std::exception&) {
    // A service that sends what cannot be read is left, as is a subscriber that failed.
    Disconnect();
  }
}

void VDNChat::Handle(const std::string& code, const JsonValue& message) {
  if (code == ChatCodes::fc_Init) {
    // This reply is read by position: "OK" and the user list, or another status, the error and
    // perhaps a further text.
    if (TextOf(message.At(1), ChatUser::kMaxField) != "OK") {
      // With nobody listening the error texts are not even read, so an overlong one does not close
      // the connection.
      if (!ErrorReceived.HasSubscribers()) return;
      const std::string function = TextOf(message.At(0), ChatUser::kMaxField);
      const std::string error = TextOf(message.At(2), kMaxMessageBytes);
      const std::string more = message.Size() > 3 ? TextOf(message.At(3), kMaxMessageBytes) : std::string();
      ErrorReceived.Raise(function, error, more);
      return;
    }
    const JsonValue& list = message.At(2);
    if (!list.IsArray()) throw JsonError("chat: user list expected", JsonError::npos);
    // Tested before the reserve, so the list's length cannot force a large allocation.
    if (list.Size() > kMaxUsers) throw JsonError("chat: too many users", JsonError::npos);
    std::vector<ChatUser> users;
    users.reserve(list.Size());
    for (std::size_t i = 0; i < list.Size(); ++i) users.push_back(ChatUser::FromJson(list.At(i)));
    ClientInitialized.Raise(users);
  } else if (code == ChatCodes::fc_SendMessage) {
    std::string player;
    // Points into `message` and is decoded only after the loop, so 'player' and 'message' may come
    // in either order.
    const std::string* encoded = nullptr;
    for (std::size_t i = 1; i < message.Size(); ++i) {
      if (message.KeyAt(i) == "player") player = TextOf(message.At(i), ChatUser::kMaxField);
      if (message.KeyAt(i) == "message") encoded = &message.At(i).AsString();
    }
    if (!encoded) throw JsonError("chat: message without text", JsonError::npos);
    const std::string decoded = DecodeText(*encoded);
    MessageReceived.Raise(player, decoded);
  } else if (code == ChatCodes::fs_NewUser) {
    std::optional<ChatUser> user;
    for (std::size_t i = 1; i < message.Size(); ++i)
      if (message.KeyAt(i) == "player") user = ChatUser::FromJson(message.At(i));
    if (user) NewUserConnected.Raise(*user);
  } else if (code == ChatCodes::fs_UserDisconnected) {
    // Zero stands for no id: a missing 'playerId' or one of 0 raises nothing.
    int id = 0;
    for (std::size_t i = 1; i < message.Size(); ++i) {
      if (message.KeyAt(i) != "playerId") continue;
      if (!message.At(i).IsInteger()) throw JsonError("chat: user id expected", JsonError::npos);
      id = message.At(i).AsInt();
    }
    if (id != 0) UserDisconnected.Raise(id);
  }
}

}  // namespace Kelvarin::Net
