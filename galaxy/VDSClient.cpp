/*
 * Talks to the space-layer service with short quoted-text requests and turns its replies into
 * events. The first Connect creates the transport and ties its three events to private handlers.
 * Incoming text goes through Client_DataReceived, which picks a handler by the code at position 0;
 * that handler expects "OK" at position 1 and passes anything else to SendError. The clock values
 * are written by the reply handler and read by other threads, so both sides take timeLock_.
 */
#include "galaxy/VDSClient.h"

#include "codec/Text.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "net/Transport.h"

namespace Kelvarin::Net {

namespace {

using Codec::JsonValue;

// The text of a reply's value by position; anything but a plain value cannot be read.
std::string TextAt(const JsonValue& reply, std::size_t i) {
  const JsonValue& v = reply.At(i);
  switch (v.kind()) {
    case JsonValue::Kind::String: return v.AsString();
    case JsonValue::Kind::Integer: return std::to_string(v.AsInt64());
    case JsonValue::Kind::Bool: return v.AsBool() ? "True" : "False";
    case JsonValue::Kind::Null: return {};
    default: throw Codec::JsonError("space layer: property " + std::to_string(i) + " holds no text", Codec::JsonError::npos);
  }
}

}  // namespace

VDSClient::VDSClient() = default;

VDSClient::~VDSClient() {
  // The read thread may still raise into the events; it is gone once the client is.
  client_.reset();
}

VDSClient& VDSClient::Instance() {
  static VDSClient instance;
  return instance;
}

bool VDSClient::Connect(std::string_view ipV4, int port) {
  const std::optional<Utils::IPv4Address> address = Utils::IPv4Address::Parse(ipV4);
  if (!address) return false;
  return Connect(*address, port);
}

bool VDSClient::Connect(const Utils::IPv4Address& address, int port) {
  // The transport is made and wired once and reused by later calls. Subscribing again on a
  // reconnect would raise every event twice.
  if (!client_) {
    client_ = std::make_unique<Client>();
    client_->ConnectionClosed.Subscribe([this] { Client_ConnectionClosed(); });
    client_->DataReceived.Subscribe([this](const std::string& m) { Client_DataReceived(m); });
    client_->ServerConnected.Subscribe([this] { Client_ServerConnected(); });
  }
  if (client_->IsConnected()) return true;
  return client_->Connect(address, port);
}

bool VDSClient::IsConnected() const { return client_ && client_->IsConnected(); }

void VDSClient::Disconnect() {
  if (client_)
    client_->Disconnect();
  else
    ResetEvents();
}

void VDSClient::ResetEvents() {
  ClientConnected.Reset();
  ClientDisconnected.Reset();
  ClientInitialized.Reset();
  GetObjectsReceived.Reset();
  ErrorReceived.Reset();
}

// For id 7 and name Ann the text starts {'cmd':'C01','id':7,'name':'Ann'. The name is free text,
// so it is the one part that goes through the escaping.
std::string VDSClient::InitPlayerText(int id, std::string_view name) {
  return "{'cmd':'" + fc_InitPlayer + "','id':" + std::to_string(id) + ",'name':'" + Codec::EscapeRecordText(name) +
         "','version':'" + Game::Global::vdsServerVersion + "'}";
}

void VDSClient::InitPlayer(const Game::Player& player) { InitPlayer(player.id, player.name); }

void VDSClient::InitPlayer(int id, std::string_view name) {
  if (client_) client_->SendData(InitPlayerText(id, name));
}

void VDSClient::GetObjects() {
  if (client_) client_->SendData("{'cmd':'" + fc_GetObjects + "'}");
}

std::optional<VDSClient::Clock::time_point> VDSClient::SrvTime() const {
  std::lock_guard g(timeLock_);
  return srvTime_;
}

double VDSClient::SrvDiffTime() const {
  std::lock_guard g(timeLock_);
  return srvDiffTime_;
}

void VDSClient::Client_ServerConnected() {
  if (ClientConnected.HasSubscribers()) ClientConnected.Raise();
}

void VDSClient::Client_ConnectionClosed() {
  // Raised before the reset, otherwise no subscriber would be left to hear it.
  if (ClientDisconnected.HasSubscribers()) ClientDisconnected.Raise();
  ResetEvents();
}

void VDSClient::Client_DataReceived(const std::string& message) {
  try {
    const JsonValue reply = Codec::ParseJson(message);
    if (!reply.IsObject()) throw Codec::JsonError("space layer: a reply must be an object", Codec::JsonError::npos);
    const std::string code = TextAt(reply, 0);
    // A code that is neither of the two is ignored, and the connection stays open.
    if (code == fc_InitPlayer)
      FC_InitPlayer(reply);
    else if (code == fc_GetObjects)
      FC_GetObjects(reply);
  } catch (const std::exception&) {
    // A reply this client cannot read leaves it no way to know the service's state.
    Disconnect();
  }
}

void VDSClient::FC_InitPlayer(const JsonValue& reply) {
  if (TextAt(reply, 1) != "OK") {
    SendError(reply);
    return;
  }
  // Both values are worked out before the lock and stored together, so a reader never meets half
  // an update. With this device at 12:00:05 and the service at 12:00:02, diff is 3.
  const Clock::time_point srv = Codec::ParseUtcTime(TextAt(reply, 2));
  const double diff = std::chrono::duration<double>(now() - srv).count();
  {
    std::lock_guard g(timeLock_);
    srvTime_ = srv;
    srvDiffTime_ = diff;
  }
  // Raised after the lock is released: a subscriber may call SrvTime or SrvDiffTime, which take
  // the same non-recursive mutex.
  if (ClientInitialized.HasSubscribers()) ClientInitialized.Raise();
}

void VDSClient::FC_GetObjects(const JsonValue& reply) {
  if (TextAt(reply, 1) != "OK") {
    SendError(reply);
    return;
  }
  // The objects are looked for and, for now, left unread.
  for (std::size_t i = 0; i < reply.Size(); ++i)
    if (reply.KeyAt(i) == "places") break;
}

void VDSClient::SendError(const JsonValue& reply) {
  // With nobody listening the rest of the reply is not read, so its contents cannot close the
  // connection here.
  if (!ErrorReceived.HasSubscribers()) return;
  const std::string function = TextAt(reply, 0);
  const std::string error = TextAt(reply, 2);
  const std::string message = reply.Size() > 3 ? TextAt(reply, 3) : std::string();
  ErrorReceived.Raise(function, error, message);
}

}  // namespace Kelvarin::Net
