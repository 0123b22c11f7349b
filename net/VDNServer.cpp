#include "net/VDNServer.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>

#include <sys/random.h>

#include "model/RecordRead.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "net/FrameDecoder.h"
#include "net/Protocol.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Net {

using Codec::JsonValue;
using Codec::RecordWriter;
using Game::PartyModeEnum;
using Game::PartyStatusEnum;
using Game::PlayerControlEnum;
using Game::PlayerStatusEnum;

// The outgoing side of one connection and the host's state of its player. Its lock is
// the innermost of all: nothing else is taken while it is held.
struct VDNServer::Peer {
  struct Item {
    std::shared_ptr<const std::string> text;  // null: close once what came before is out
  };
  std::weak_ptr<ClientData> conn;
  std::mutex lock;
  std::condition_variable ready;
  std::deque<Item> queue;
  std::size_t queued = 0;
  bool open = true;      // false: the writer drops the rest and closes
  bool closing = false;  // a close is queued; nothing more is accepted or handled
  bool ended = false;    // the end of the connection was handled
  bool registered = false;
  std::weak_ptr<HostParty> party;
};

// One party as the host keeps it, with the saved-game requests it sent out (S03) and
// not yet seen answered; both are guarded by the party's lockObject.
struct VDNServer::HostParty {
  std::shared_ptr<Game::Party> party;
  struct Pending {
    std::weak_ptr<Peer> asked;
    int id = 0;
    std::string deviceId;
  };
  std::vector<Pending> pending;
};

namespace {

using PeerPtr = std::shared_ptr<VDNServer::Peer>;

std::string TextOf(const JsonValue& v) {
  if (v.IsString()) return v.AsString();
  if (v.IsNull()) return {};
  if (v.IsArray() || v.IsObject()) throw Codec::JsonError("JSON: text expected", Codec::JsonError::npos);
  return Codec::WriteJson(v);
}

const JsonValue& Property(const JsonValue& request, std::size_t index) {
  if (request.Size() <= index) throw std::runtime_error("property " + std::to_string(index) + " is missing");
  return request.At(index);
}

std::shared_ptr<Game::Player> PlayerOf(const std::shared_ptr<ClientData>& c) {
  return std::static_pointer_cast<Game::Player>(c->player);
}

PeerPtr PeerOf(const Game::Player& p) { return std::static_pointer_cast<VDNServer::Peer>(p.cData); }

bool IsOpen(const Game::Player& p) {
  const PeerPtr peer = PeerOf(p);
  if (!peer) return false;
  std::lock_guard g(peer->lock);
  return peer->open && !peer->closing;
}

bool Enqueue(VDNServer::Peer& peer, const std::shared_ptr<const std::string>& text, std::size_t cap) {
  std::lock_guard g(peer.lock);
  if (!peer.open || peer.closing) return false;
  if (text && peer.queued + text->size() > cap) {
    // A peer that lets this much pile up has stopped reading: let its writer close it.
    peer.open = false;
    peer.queue.clear();
    peer.ready.notify_all();
    return false;
  }
  if (text) {
    peer.queued += text->size();
  } else {
    peer.closing = true;
  }
  peer.queue.push_back({text});
  peer.ready.notify_all();
  return true;
}

void CloseAfterQueue(VDNServer::Peer& peer) { Enqueue(peer, nullptr, 0); }

std::shared_ptr<const std::string> Shared(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

RecordWriter Begin(const std::string& code) {
  RecordWriter w;
  w.BeginObject();
  w.Field("cmd", code);
  return w;
}

std::string Done(RecordWriter& w) {
  w.EndObject();
  return w.Take();
}

std::string Error(const std::string& code, const std::string& message) {
  RecordWriter w = Begin(code);
  w.Field("status", "ERR");
  w.Field("message", message);
  return Done(w);
}

std::string PlayerMessage(const char* code, const Game::Player& p) {
  RecordWriter w = Begin(code);
  if (std::string_view(code) == Codes::fc_EndOfTurn) w.Field("status", "OK");
  w.Field("playerId", p.id);
  w.Field("playerDeviceId", p.deviceId);
  return Done(w);
}

// A party's members name their seats by device id in a LAN game and by account id in
// any other.
bool SameSeat(bool byDevice, const Game::Player& a, int id, const std::string& deviceId) {
  return byDevice ? a.deviceId == deviceId : a.id == id;
}

bool HasComputerPlayers(const Game::Party& party) {
  return std::any_of(party.players.begin(), party.players.end(),
                     [](const auto& p) { return p->control != PlayerControlEnum::Human; });
}

// No human member is connected: a party that ended, or one whose players all left.
bool NobodyPlays(const Game::Party& party) {
  return std::none_of(party.players.begin(), party.players.end(), [](const auto& m) {
    return m->control == PlayerControlEnum::Human && IsOpen(*m);
  });
}

// Names and texts are cut to what the lobby's lists can show; identities that long are
// not cut but refused, as a cut one would name someone else.
constexpr std::size_t kMaxNameCharacters = 50;
constexpr std::size_t kMaxDeviceIdBytes = 128;
// The largest request a connection may send but the three that carry a saved game.
// Lobby requests and in-game changes are records of a few kilobytes at most.
constexpr std::size_t kMaxRecordRequest = 256u * 1024u;

// The text cut to its first `max` characters (UTF-8 sequences stay whole).
std::string Cut(std::string text, std::size_t max) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) continue;
    if (characters++ == max) {
      text.resize(i);
      break;
    }
  }
  return text;
}

void CheckDeviceId(const std::string& deviceId) {
  if (deviceId.size() > kMaxDeviceIdBytes) throw std::runtime_error("deviceId is too long");
}

// The messages whose whole text is a saved game, and so may take a full frame.
bool CarriesSavedGame(std::string_view code) {
  return code == Codes::fc_SendSavedParty || code == Codes::fc_EndOfTurn || code == Codes::fc_SendRequestParty;
}

// The code of a request read from its first few bytes, when it starts as every request
// does: an object whose first value is a short text.
std::optional<std::string> PeekCode(std::string_view text) {
  std::size_t i = 0;
  auto blank = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  };
  auto quoted = [&]() -> std::optional<std::string> {
    if (i >= text.size() || (text[i] != '\'' && text[i] != '"')) return std::nullopt;
    const char quote = text[i++];
    std::string out;
    while (i < text.size() && text[i] != quote && out.size() < 64) {
      if (text[i] == '\\') return std::nullopt;
      out += text[i++];
    }
    if (i >= text.size() || text[i] != quote) return std::nullopt;
    ++i;
    return out;
  };
  blank();
  if (i >= text.size() || text[i++] != '{') return std::nullopt;
  blank();
  if (!quoted()) return std::nullopt;
  blank();
  if (i >= text.size() || text[i++] != ':') return std::nullopt;
  blank();
  return quoted();
}

// A line for the log that shows every byte of what peers sent but cannot break the line:
// control characters and backslashes are written as escapes.
std::string Printable(std::string_view line) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(line.size());
  for (const char ch : line) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\\') {
      out += "\\\\";
    } else if (b < 0x20 || b == 0x7f) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string Describe(const Game::Player& p) {
  return "'" + p.name + "' (id " + std::to_string(p.id) + ", device " + p.deviceId + ")";
}

// In-game commands passed on as received, and whether their sender gets them back.
struct RelayRule {
  const char* code;
  bool toSender;
};
constexpr RelayRule kRelays[] = {
    {Codes::fc_NewCity, true},           {Codes::fc_DeleteUnit, true},
    {Codes::fc_NewUnit, true},           {Codes::fc_DeleteCity, true},
    {Codes::fc_UpdateUnit, true},        {Codes::fc_UpdateCity, true},
    {Codes::fc_UpdatePlayer, true},      {Codes::fc_UpdateCell, false},
    {Codes::fc_Combat, false},           {Codes::fc_SetCityOwner, false},
    {Codes::fc_SendDiplomacyOffer, true}, {Codes::fc_SendDiplomacyResult, true},
    {Codes::fc_SendDiplomacyEnd, true},  {Codes::fc_SendNotification, true},
    {Codes::fc_UpgradeUnit, false},      {Codes::fc_SendTradeOffer, true},
    {Codes::fc_SendTradeResult, true},   {Codes::fc_MoveCity, false},
    {Codes::fc_CivilizationMet, false},  {Codes::fc_CreateSpy, false},
    {Codes::fc_UpdateSpy, false},        {Codes::fc_DeleteSpy, false},
    {Codes::fc_EndActionSpy, false},     {Codes::fc_EmbarkUnit, false},
    {Codes::fc_DisembarkUnit, false},    {Codes::fc_SpaceCombat, false},
};

// A party id in the GUID text form (random, version 4). Taken straight from the kernel:
// the host makes ids on short-lived read threads, where a library's per-thread random
// state would outlive nothing but still be left behind when the program ends.
std::string NewPartyId() {
  unsigned char b[16];
  std::size_t got = 0;
  while (got < sizeof b) {
    const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random source for a party id");
    }
    got += static_cast<std::size_t>(n);
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0f];
  }
  return out;
}

// The value a receiver reads for `key`: receivers walk a record's properties in order,
// so of a key given twice the last one counts.
const JsonValue* Last(const JsonValue* record, std::string_view key) {
  if (!record || !record->IsObject()) return nullptr;
  const JsonValue* found = nullptr;
  for (std::size_t i = 0; i < record->Size(); ++i)
    if (record->KeyAt(i) == key) found = &record->At(i);
  return found;
}

// A player reference of a record (id and device id under the two keys), as a receiver
// reads it; an absent part is 0 or empty.
struct Named {
  int id = 0;
  std::string deviceId;
};
Named NamedIn(const JsonValue* record, std::string_view idKey, std::string_view deviceKey) {
  Named n;
  if (const JsonValue* v = Last(record, idKey); v && !v->IsNull()) n.id = Game::detail::IdIn(*v, idKey);
  if (const JsonValue* v = Last(record, deviceKey)) n.deviceId = TextOf(*v);
  return n;
}

// Who may send an in-game command about a player. The host keeps no game, but it knows
// which seat each connection plays: a device plays its own seat and, on the creator's
// device, the computer players (with any player the host does not list). Changes to
// others' units and cities that follow from the acting player's own moves (a defender
// killed, a city struck or taken, the carriers of its routes lost, the spies of a
// destroyed city sent home, a player eliminated, an orbital strike) come from the
// device of the player in turn.
class Senders {
 public:
  Senders(const Game::Party& party, const Game::Player& me) : party_(party), me_(me) {}

  bool Plays(const Named& who) const {
    const bool byDevice = party_.mode == PartyModeEnum::Lan;
    for (const auto& m : party_.players) {
      if (!SameSeat(byDevice, *m, who.id, who.deviceId)) continue;
      return m.get() == &me_ || (m->control != PlayerControlEnum::Human && IsCreator());
    }
    return IsCreator();
  }
  bool InTurn() const {
    const Game::Player* turn = party_.playerTurn.get();
    return turn && (turn == &me_ || (turn->control != PlayerControlEnum::Human && IsCreator()));
  }
  // Whether the command may go out.
  bool May(std::string_view code, const JsonValue& request) const {
    namespace C = Codes;
    auto in = [&](const JsonValue* r, const char* id = "playerId", const char* device = "playerDeviceId") {
      return Plays(NamedIn(r, id, device));
    };
    auto field = [&](const char* key) { return Last(&request, key); };
    const JsonValue* top = &request;
    if (code == C::fc_NewCity) return in(field("city"));
    if (code == C::fc_NewUnit) return in(field("unit"));
    if (code == C::fc_UpdatePlayer) return in(field("player"), "id", "deviceId");
    if (code == C::fc_Combat) return in(top, "fromPlayerId", "fromPlayerDeviceId");
    if (code == C::fc_SendDiplomacyOffer) return in(field("offer"), "fromPlayerId", "fromPlayerDeviceId");
    // The answer comes from the addressee's device.
    if (code == C::fc_SendDiplomacyResult) return in(field("offer"), "toPlayerId", "toPlayerDeviceId");
    if (code == C::fc_SendTradeOffer) return in(field("tradeRoute"));
    // The answer comes from the device of the target city's owner.
    if (code == C::fc_SendTradeResult) return in(Last(field("tradeRoute"), "withCity"));
    if (code == C::fc_UpgradeUnit || code == C::fc_MoveCity || code == C::fc_EmbarkUnit ||
        code == C::fc_DisembarkUnit)
      return in(top);
    if (code == C::fc_CreateSpy || code == C::fc_EndActionSpy) return in(field("spy"));
    if (code == C::fc_DeleteUnit || code == C::fc_DeleteCity || code == C::fc_DeleteSpy) return in(top) || InTurn();
    if (code == C::fc_UpdateUnit) return in(field("unit")) || InTurn();
    if (code == C::fc_UpdateCity) return in(field("city")) || InTurn();
    if (code == C::fc_UpdateSpy) return in(field("spy")) || InTurn();
    // A city taken goes to the taker's player, from the one who held it.
    if (code == C::fc_SetCityOwner)
      return in(top, "newOwnerId", "newOwnerDeviceId") && (in(top) || InTurn());
    if (code == C::fc_CivilizationMet)
      return in(top, "fromPlayerId", "fromPlayerDeviceId") || in(top, "withPlayerId", "withPlayerDeviceId") ||
             InTurn();
    if (code == C::fc_SpaceCombat || code == C::fc_CivilizationEliminated) return InTurn();
    // Cells, notifications and the end of a negotiation name no player's belongings.
    return true;
  }

 private:
  bool IsCreator() const { return party_.creator.get() == &me_; }
  const Game::Party& party_;
  const Game::Player& me_;
};

}  // namespace

VDNServer::VDNServer(Server::InterfaceSource interfaces) : interfaces_(std::move(interfaces)) {}

VDNServer::~VDNServer() {
  Stop();
  ResetEvents();
}

bool VDNServer::Start(int port) {
  if (!server_) {
    server_ = std::make_unique<Server>(interfaces_);
    server_->ServerStarted.Subscribe([this] {
      if (ServerStarted.HasSubscribers()) ServerStarted.Raise();
    });
    server_->ServerStopped.Subscribe([this] {
      if (ServerStopped.HasSubscribers()) ServerStopped.Raise();
      ResetEvents();
    });
    server_->DataReceived.Subscribe([this](const std::string& text, const Connection& c) { OnData(text, c); });
    server_->ClientConnected.Subscribe([this](const Connection& c) { OnConnected(c); });
    server_->ClientDisconnected.Subscribe([this](const Connection& c) { OnDisconnected(c); });
  } else {
    Stop();
  }
  lanParty_ = Game::Global::party && Game::Global::party->mode == PartyModeEnum::Lan;
  server_->sendTimeout = sendTimeout;
  server_->userTimeout = userTimeout;
  server_->maxConnections = maxConnections;
  server_->admitTimeout = registerTimeout;
  server_->maxHeldBytes = maxHeldBytes;
  server_->refusal = "{'cmd':'C01','status':'ERR','error':'Server Full'}";
  server_->log = [this](const std::string& line) { Log(line); };
  const bool up = server_->Start(port);
  if (up) Log("listening on port " + std::to_string(server_->Port()));
  return up;
}

void VDNServer::Stop() {
  if (!server_) return;
  server_->Stop();
  StopPeers();
  writers_.WaitForNone();
  std::vector<PlayerPtr> players;
  std::vector<PartyPtr> parties;
  {
    std::lock_guard g(registryLock_);
    players.swap(players_);
  }
  {
    std::lock_guard g(partiesLock_);
    parties.swap(parties_);
  }
}

void VDNServer::StopPeers() {
  std::vector<std::weak_ptr<Peer>> peers;
  {
    std::lock_guard g(peersLock_);
    peers.swap(peers_);
  }
  for (const auto& weak : peers) {
    if (const PeerPtr p = weak.lock()) {
      std::lock_guard g(p->lock);
      p->open = false;
      p->queue.clear();
      p->ready.notify_all();
    }
  }
}

bool VDNServer::IsStarted() const { return server_ && server_->IsUp(); }
int VDNServer::Port() const { return server_ ? server_->Port() : 0; }
Utils::InterfaceInfo VDNServer::InterfaceConnected() const {
  return server_ ? server_->InterfaceConnected() : Utils::InterfaceInfo{};
}

void VDNServer::ResetEvents() {
  ServerStarted.Reset();
  ServerStopped.Reset();
}

std::size_t VDNServer::RegisteredCount() const {
  std::lock_guard g(registryLock_);
  return players_.size();
}

std::size_t VDNServer::PartyCount() const {
  std::lock_guard g(partiesLock_);
  return parties_.size();
}

std::string VDNServer::PartyJson(std::string_view partyId) const {
  std::lock_guard g(partiesLock_);
  // The latest of that id: the one a join goes to.
  for (auto it = parties_.rbegin(); it != parties_.rend(); ++it) {
    std::lock_guard p((*it)->party->lockObject);
    if ((*it)->party->id == partyId) return (*it)->party->ToJson();
  }
  return {};
}

void VDNServer::Log(const std::string& line) const {
  if (log) log(Printable(line));
}

std::string VDNServer::LastError() const { return server_ ? server_->LastError() : std::string(); }

void VDNServer::SetPartyOf(Peer& peer, const PartyPtr& party) {
  Connection conn;
  {
    std::lock_guard g(peer.lock);
    peer.party = party;
    conn = peer.conn.lock();
  }
  if (conn) conn->LimitFrames(party ? kMaxFrameBytes : kMaxRecordRequest + 1);
}

void VDNServer::DropIfEmpty(const PartyPtr& hp) {
  std::lock_guard g(partiesLock_);
  const Game::Party& party = *hp->party;
  std::lock_guard p(party.lockObject);
  // A party under way keeps its seats for those who come back; one still gathering
  // needs a connected human, and a saved one is created again by its creator's device.
  if (party.status != PartyStatusEnum::WaitingOnPlayers) return;
  if (std::any_of(party.players.begin(), party.players.end(),
                  [](const PlayerPtr& m) { return m->control == PlayerControlEnum::Human && IsOpen(*m); }))
    return;
  if (std::erase(parties_, hp) > 0) Log("party " + party.id + " closed: nobody is left in it");
}

// ---- Connections ----

void VDNServer::OnConnected(const Connection& c) {
  auto player = std::make_shared<Game::Player>();
  auto peer = std::make_shared<Peer>();
  peer->conn = c;
  player->control = PlayerControlEnum::Human;
  player->cData = peer;
  c->player = player;
  // Until it is in a party a connection has nothing large to send.
  c->LimitFrames(kMaxRecordRequest + 1);
  {
    std::lock_guard g(peersLock_);
    std::erase_if(peers_, [](const std::weak_ptr<Peer>& w) { return w.expired(); });
    peers_.push_back(peer);
  }
  Log("connection from " + c->peer);
  writers_.Started();
  try {
    std::thread([this, peer] {
      // Whatever has piled up is written with one call: under load a member gets many
      // frames at a time.
      constexpr std::size_t kBatchFrames = 256, kBatchBytes = 1024u * 1024u;
      std::vector<std::shared_ptr<const std::string>> batch;
      std::vector<std::string_view> views;
      for (bool closeAfter = false; !closeAfter;) {
        batch.clear();
        views.clear();
        {
          std::unique_lock g(peer->lock);
          peer->ready.wait(g, [&] { return !peer->queue.empty() || !peer->open; });
          if (!peer->open) break;
          std::size_t bytes = 0;
          while (!peer->queue.empty() && batch.size() < kBatchFrames && bytes < kBatchBytes) {
            std::shared_ptr<const std::string> text = std::move(peer->queue.front().text);
            peer->queue.pop_front();
            if (!text) {
              closeAfter = true;
              break;
            }
            peer->queued -= text->size();
            bytes += text->size();
            batch.push_back(std::move(text));
          }
        }
        for (const auto& text : batch) views.emplace_back(*text);
        if (views.empty()) continue;
        const Connection conn = peer->conn.lock();
        // A send that failed or timed out may have left half a frame behind: the
        // connection can carry nothing more.
        if (!conn || !server_->SendData(std::span<const std::string_view>(views), *conn)) break;
      }
      {
        std::lock_guard g(peer->lock);
        peer->open = false;
        peer->queue.clear();
        peer->queued = 0;
      }
      if (const Connection conn = peer->conn.lock()) server_->CloseSession(conn);
      writers_.Ended();
    }).detach();
  } catch (...) {
    writers_.Ended();
    server_->CloseSession(c);
  }
}

void VDNServer::OnDisconnected(const Connection& c) {
  const PlayerPtr me = PlayerOf(c);
  if (!me) return;
  const PeerPtr peer = PeerOf(*me);
  {
    std::lock_guard g(peer->lock);
    if (peer->ended) return;
    peer->ended = true;
    peer->open = false;
    peer->queue.clear();
    peer->ready.notify_all();
  }
  Log("connection closed: " + c->peer + " " + Describe(*me));
  std::lock_guard registry(registryLock_);
  std::erase(players_, me);
  const PartyPtr hp = PartyOf(me);
  if (!hp) return;
  Game::Party& party = *hp->party;
  {
    std::lock_guard g(party.lockObject);
    if (party.status == PartyStatusEnum::WaitingOnPlayers) {
      std::erase(party.players, me);
      PartyInfoToMembers(*hp, nullptr);
    } else {
      // The seat waits for him: he may come back and take it again.
      me->status = PlayerStatusEnum::None;
      PartyInfoToMembers(*hp, me.get());
    }
  }
  DropIfEmpty(hp);
}

VDNServer::PartyPtr VDNServer::PartyOf(const PlayerPtr& player) const {
  const PeerPtr peer = PeerOf(*player);
  if (!peer) return nullptr;
  std::lock_guard g(peer->lock);
  return peer->party.lock();
}

// ---- Dispatch ----

void VDNServer::OnData(const std::string& text, const Connection& c) {
  const PlayerPtr me = PlayerOf(c);
  if (!me) return;
  {
    const PeerPtr peer = PeerOf(*me);
    std::lock_guard g(peer->lock);
    if (!peer->open || peer->closing) return;
  }
  if (text.size() > kMaxRecordRequest) {
    // Parsing costs many times the text's size: a large request is looked at by its
    // code first, and only a saved game from a member of a party is read whole.
    const std::optional<std::string> peeked = PeekCode(text);
    if (!peeked) {
      Log("unreadable message from " + c->peer + ": connection closed");
      server_->CloseSession(c);
      return;
    }
    if (!CarriesSavedGame(*peeked)) {
      SyntaxError(c, *peeked, "message too long");
      return;
    }
    if (!CheckInParty(c, *peeked)) return;
  }
  JsonValue request;
  std::string code;
  try {
    request = Codec::ParseJson(text, {.maxBytes = kMaxFrameBytes});
    if (!request.IsObject() || request.Size() == 0) throw std::runtime_error("not a message");
    code = TextOf(request.At(0));
  } catch (const std::exception&) {
    Log("unreadable message from " + c->peer + ": connection closed");
    server_->CloseSession(c);
    return;
  }
  try {
    Dispatch(code, request, c);
  } catch (const std::exception& e) {
    SyntaxError(c, code, e.what());
  }
}

void VDNServer::Dispatch(const std::string& code, const JsonValue& request, const Connection& c) {
  namespace C = Codes;
  if (code == C::fc_InitPlayer) return InitPlayer(request, c);
  if (code == C::fc_CreateParty) return CreateParty(request, c);
  if (code == C::fc_GetParties) return GetParties(c);
  if (code == C::fc_JoinParty) return JoinParty(request, c);
  if (code == C::fc_SetPlayerCivilization) return SetPlayerCivilization(request, c);
  if (code == C::fc_QuitParty) return QuitParty(c);
  if (code == C::fc_StartParty) return StartParty(c);
  if (code == C::fc_SendSavedParty) return SendSavedParty(request, c);
  if (code == C::fc_SetStatus) return SetStatus(request, c);
  if (code == C::fc_EndOfTurn) return EndOfTurn(c);
  if (code == C::fc_SetAI) return SetAI(request, c);
  if (code == C::fc_SendRequestParty) return SendRequestParty(request, c);
  if (code == C::fc_CivilizationEliminated) return CivilizationEliminated(request, c);
  if (code == C::fc_MoveUnit) return MoveUnit(request, c);
  if (code == C::fc_OnlinePartyInfo) {
    CheckInParty(c, code);
    return;
  }
  for (const RelayRule& r : kRelays)
    if (code == r.code) return Relay(code, request, c, r.toSender);
}

VDNServer::PartyPtr VDNServer::CheckInParty(const Connection& c, const std::string& code) {
  PartyPtr hp = PartyOf(PlayerOf(c));
  if (!hp) Reply(c, Error(code, "Not in Party"));
  return hp;
}

void VDNServer::Reply(const Connection& c, std::string text) {
  if (const PlayerPtr me = PlayerOf(c)) Enqueue(*PeerOf(*me), Shared(std::move(text)), maxQueuedBytes);
}

void VDNServer::SyntaxError(const Connection& c, const std::string& code, const std::string& message) {
  Log("syntax error in " + code + " from " + c->peer + ": " + message);
  RecordWriter w = Begin(code);
  w.Field("status", "ERR");
  w.Field("error", "Syntax error");
  w.Field("message", message);
  Reply(c, Done(w));
  if (const PlayerPtr me = PlayerOf(c)) CloseAfterQueue(*PeerOf(*me));
}

void VDNServer::ToMembers(const HostParty& hp, const std::shared_ptr<const std::string>& text,
                          const Game::Player* except) {
  if (text->size() + 1 > kMaxFrameBytes) throw std::runtime_error("message too long to pass on");
  for (const auto& member : hp.party->players) {
    if (member->control != PlayerControlEnum::Human || member.get() == except) continue;
    // A member whose connection is gone is skipped; the others still get it.
    if (const PeerPtr peer = PeerOf(*member)) Enqueue(*peer, text, maxQueuedBytes);
  }
}

void VDNServer::PartyInfoToMembers(const HostParty& hp, const Game::Player* except) {
  RecordWriter w = Begin(Codes::fs_PartyInfo);
  w.RawField("party", hp.party->ToJson());
  ToMembers(hp, Shared(Done(w)), except);
}

// ---- Lobby ----

void VDNServer::InitPlayer(const JsonValue& request, const Connection& c) {
  int id = 0;
  std::string name, deviceId;
  Game::detail::ForEachProperty(request, [&](const std::string& key, const JsonValue& v) {
    if (key == "id") {
      id = Game::detail::IdIn(v, key);
    } else if (key == "name") {
      name = TextOf(v);
    } else if (key == "deviceId") {
      deviceId = TextOf(v);
    }
  });
  if (name.empty()) throw std::runtime_error("name is empty");
  if (id == 0 && deviceId.empty()) throw std::runtime_error("id and deviceId = 0");
  CheckDeviceId(deviceId);
  name = Cut(std::move(name), kMaxNameCharacters);
  const PlayerPtr me = PlayerOf(c);
  const PeerPtr peer = PeerOf(*me);
  {
    std::lock_guard g(registryLock_);
    const bool taken = std::any_of(players_.begin(), players_.end(), [&](const PlayerPtr& p) {
      return id != 0 ? p->id == id : p->deviceId == deviceId;
    });
    bool again;
    {
      std::lock_guard p(peer->lock);
      again = peer->registered || peer->party.lock() != nullptr;
    }
    // A connection keeps the identity it registered or took a seat with: its seat and
    // the registry entry would otherwise name someone else, and other threads read a
    // member's identity while they write the party out.
    if (taken || again) {
      Reply(c, "{'cmd':'C01','status':'ERR','error':'Already connected'}");
      return;
    }
    me->Reset();
    me->control = PlayerControlEnum::Human;
    me->id = id;
    me->deviceId = deviceId;
    me->name = name;
    {
      std::lock_guard p(peer->lock);
      peer->registered = true;
    }
    players_.push_back(me);
    c->Admit();
  }
  Log("registered " + Describe(*me) + " from " + c->peer);
  Reply(c, "{'cmd':'C01','status':'OK'}");
}

void VDNServer::LeaveParty(const PlayerPtr& me) {
  const PartyPtr hp = PartyOf(me);
  if (!hp) return;
  const PeerPtr peer = PeerOf(*me);
  Game::Party& party = *hp->party;
  {
    std::lock_guard g(party.lockObject);
    if (HasComputerPlayers(party)) {
      // A saved game holds his seat: keep it for him, without a connection.
      auto placeholder = std::make_shared<Game::Player>();
      placeholder->control = PlayerControlEnum::Human;
      placeholder->id = me->id;
      placeholder->deviceId = me->deviceId;
      placeholder->status = PlayerStatusEnum::None;
      placeholder->civilization = me->civilization;
      std::replace(party.players.begin(), party.players.end(), me, placeholder);
      if (party.creator == me) party.creator = placeholder;
      if (party.playerTurn == me) party.playerTurn = placeholder;
    } else {
      std::erase(party.players, me);
    }
    SetPartyOf(*peer, nullptr);
    PartyInfoToMembers(*hp, nullptr);
  }
  Log(Describe(*me) + " left party " + party.id);
  DropIfEmpty(hp);
}

void VDNServer::CreateParty(const JsonValue& request, const Connection& c) {
  const JsonValue* record = request.Find("party");
  if (!record) throw std::runtime_error("party is missing");
  std::shared_ptr<Game::Party> party = Game::Party::FromJson(*record);
  party->name = Cut(std::move(party->name), kMaxNameCharacters);
  party->version = Cut(std::move(party->version), kMaxNameCharacters);
  for (const PlayerPtr& p : party->players) {
    CheckDeviceId(p->deviceId);
    p->name = Cut(std::move(p->name), kMaxNameCharacters);
  }
  const PlayerPtr me = PlayerOf(c);
  // One connection, one party: a creator still listed elsewhere would get both
  // parties' traffic and hold a seat he no longer plays.
  LeaveParty(me);
  if (party->players.size() == 1) {
    const PlayerPtr model = party->players.front();
    me->civilization = model->civilization;
    me->abilities = model->abilities;
    party->players.front() = me;
    party->creator = me;
    party->playerTurn = me;
    party->id = NewPartyId();
  } else {
    const bool byDevice = lanParty_;
    auto seat = std::find_if(party->players.begin(), party->players.end(), [&](const PlayerPtr& p) {
      return SameSeat(byDevice, *p, me->id, me->deviceId);
    });
    if (seat == party->players.end()) throw std::runtime_error("Player not existing in party");
    party->creator = me;
    if (party->playerTurn == *seat) party->playerTurn = me;
    me->civilization = (*seat)->civilization;
    *seat = me;
    for (const PlayerPtr& p : party->players)
      if (p->control != PlayerControlEnum::Human) p->status = PlayerStatusEnum::Ready;
  }
  party->status = PartyStatusEnum::WaitingOnPlayers;
  me->status = PlayerStatusEnum::Ready;
  auto hp = std::make_shared<HostParty>();
  hp->party = party;
  SetPartyOf(*PeerOf(*me), hp);
  {
    // The reply is queued before anyone can see the party, so no S01 of a joiner
    // overtakes it.
    std::lock_guard g(partiesLock_);
    // A saved game resumed keeps its id, while the host may still hold the party it was
    // saved from: one that nobody plays any more gives way, or its seats would catch
    // the joiners of the resumed one.
    std::erase_if(parties_, [&](const PartyPtr& old) {
      std::lock_guard o(old->party->lockObject);
      if (old->party->id != party->id || !NobodyPlays(*old->party)) return false;
      Log("party " + party->id + " resumed: the party it was saved from is closed");
      return true;
    });
    std::lock_guard p(party->lockObject);
    RecordWriter w = Begin(Codes::fc_CreateParty);
    w.Field("status", "OK");
    w.RawField("party", party->ToJson());
    Reply(c, Done(w));
    parties_.push_back(hp);
  }
  Log(Describe(*me) + " created party " + party->id);
}

void VDNServer::GetParties(const Connection& c) {
  const PlayerPtr me = PlayerOf(c);
  RecordWriter w = Begin(Codes::fc_GetParties);
  w.Field("status", "OK");
  w.BeginArray("parties");
  constexpr std::size_t kEnvelope = 256;  // the reply around its list
  std::size_t size = 0, left = 0;
  {
    std::lock_guard g(partiesLock_);
    for (std::size_t i = 0; i < parties_.size(); ++i) {
      const PartyPtr& hp = parties_[i];
      const Game::Party& party = *hp->party;
      // One row per id: of two parties with one id the later, a resumed one, is shown.
      if (std::any_of(parties_.begin() + static_cast<std::ptrdiff_t>(i) + 1, parties_.end(),
                      [&](const PartyPtr& later) { return later->party->id == party.id; }))
        continue;
      std::lock_guard p(party.lockObject);
      bool listed = false;
      if (party.status == PartyStatusEnum::WaitingOnPlayers) {
        listed = !HasComputerPlayers(party) ||
                 std::any_of(party.players.begin(), party.players.end(), [&](const PlayerPtr& s) {
                   return SameSeat(party.mode == PartyModeEnum::Lan, *s, me->id, me->deviceId);
                 });
      } else if (party.status == PartyStatusEnum::Playing) {
        listed = std::any_of(party.players.begin(), party.players.end(), [&](const PlayerPtr& s) {
          return SameSeat(party.mode != PartyModeEnum::Online, *s, me->id, me->deviceId) && s->cData &&
                 s->status == PlayerStatusEnum::None;
        });
      }
      if (!listed) continue;
      std::string json = party.ToJson();
      // A listing longer than a frame would reach nobody: it is cut to what fits.
      if (size + json.size() + 1 + kEnvelope > std::min(maxListingBytes, kMaxFrameBytes)) {
        ++left;
        continue;
      }
      size += json.size() + 1;
      w.RawValue(json);
    }
  }
  w.EndArray();
  if (left > 0) Log("the listing for " + c->peer + " left out " + std::to_string(left) + " parties that did not fit");
  Reply(c, Done(w));
}

void VDNServer::JoinParty(const JsonValue& request, const Connection& c) {
  const PlayerPtr me = PlayerOf(c);
  if (PartyOf(me)) {
    Reply(c, Error(Codes::fc_JoinParty, "Already in Party"));
    return;
  }
  const std::string partyId = TextOf(Property(request, 1));
  auto answer = [&](bool joined, const char* error) {
    RecordWriter w = Begin(Codes::fc_JoinParty);
    w.Field("status", "OK");
    w.Field("party", partyId);
    w.Field("joined", joined ? "True" : "False");
    if (error) w.Field("error", error);
    Reply(c, Done(w));
  };
  std::lock_guard g(partiesLock_);
  // Two parties may share an id (a saved game resumed while the party it was saved from
  // is still played): a join goes to the one waiting for its players.
  auto found = parties_.end();
  for (auto it = parties_.begin(); it != parties_.end(); ++it) {
    if ((*it)->party->id != partyId) continue;
    std::lock_guard p((*it)->party->lockObject);
    if (found == parties_.end() || (*it)->party->status == PartyStatusEnum::WaitingOnPlayers) found = it;
  }
  if (found == parties_.end()) return answer(false, "Party Unknown");
  const PartyPtr hp = *found;
  Game::Party& party = *hp->party;
  std::lock_guard p(party.lockObject);
  const bool byDevice = party.mode == PartyModeEnum::Lan;
  auto seat = std::find_if(party.players.begin(), party.players.end(), [&](const PlayerPtr& s) {
    return SameSeat(byDevice, *s, me->id, me->deviceId);
  });
  auto joinAs = [&] { SetPartyOf(*PeerOf(*me), hp); };
  if (seat != party.players.end()) {
    const PlayerPtr old = *seat;
    // Someone still playing that seat keeps it: a second device claiming the same
    // identity must not take it over.
    if (old != me && IsOpen(*old)) return answer(false, "Already connected");
    if (party.playerTurn && SameSeat(byDevice, *party.playerTurn, old->id, old->deviceId)) party.playerTurn = me;
    // The creator's device plays the computer players and may start and end turns for
    // them: a creator who comes back is the creator again.
    if (party.creator && SameSeat(byDevice, *party.creator, old->id, old->deviceId)) party.creator = me;
    me->civilization = old->civilization;
    me->status = PlayerStatusEnum::Ready;
    *seat = me;
    joinAs();
    answer(true, nullptr);
    Log(Describe(*me) + " took his seat again in party " + party.id);
    if (party.status == PartyStatusEnum::WaitingOnPlayers) {
      PartyInfoToMembers(*hp, nullptr);
    } else {
      RequestSavedParty(*hp, me);
    }
    return;
  }
  // Full when every human seat is taken, or the party holds as many players as a party
  // can; a party read from a saved game may already hold more members than humans.
  const auto humans = std::count_if(party.players.begin(), party.players.end(),
                                    [](const PlayerPtr& p) { return p->control == PlayerControlEnum::Human; });
  if (humans >= party.numHumans || party.players.size() >= static_cast<std::size_t>(Game::detail::kMaxPlayers))
    return answer(false, "Party Full");
  party.players.push_back(me);
  joinAs();
  answer(true, nullptr);
  Log(Describe(*me) + " joined party " + party.id);
  PartyInfoToMembers(*hp, nullptr);
}

void VDNServer::SetPlayerCivilization(const JsonValue& request, const Connection& c) {
  const PartyPtr hp = CheckInParty(c, Codes::fc_SetPlayerCivilization);
  if (!hp) return;
  const PlayerPtr me = PlayerOf(c);
  auto civ = Game::CivilizationEnum::None;
  std::vector<std::shared_ptr<Game::CivilizationAbility>> abilities;
  Game::detail::ForEachProperty(request, [&](const std::string& key, const JsonValue& v) {
    if (key == "civilization") {
      civ = Game::detail::KnownEnum<Game::CivilizationEnum>(v, key);
    } else if (key == "abilities") {
      if (!v.IsArray()) throw Codec::JsonError("JSON: abilities must be an array", Codec::JsonError::npos);
      for (std::size_t i = 0; i < v.Size(); ++i) abilities.push_back(Game::CivilizationAbility::FromJson(v.At(i)));
    }
  });
  const Game::GameData* rules = Game::GameData::instance.get();
  const Game::Civilization* record = rules ? rules->GetCivilization(civ) : nullptr;
  if (civ != Game::CivilizationEnum::None && !record) throw std::runtime_error("no such civilization in the rules");
  Game::Party& party = *hp->party;
  std::lock_guard g(party.lockObject);
  // The abilities are the request's even when the civilization is refused.
  me->abilities = std::move(abilities);
  if (civ != Game::CivilizationEnum::None) {
    const bool taken = std::any_of(party.players.begin(), party.players.end(), [&](const PlayerPtr& p) {
      return p->civilization && p->civilization->type == civ;
    });
    if (taken) {
      // Told with status OK: the lobby reads the refusal from the error of a good reply.
      Reply(c, "{'cmd':'C05','status':'OK','error':'Already choosen'}");
      return;
    }
  }
  me->civilization = record;
  me->status = PlayerStatusEnum::Ready;
  Reply(c, "{'cmd':'C05','status':'OK'}");
  PartyInfoToMembers(*hp, nullptr);
}

void VDNServer::QuitParty(const Connection& c) {
  if (!CheckInParty(c, Codes::fc_QuitParty)) return;
  LeaveParty(PlayerOf(c));
}

void VDNServer::StartParty(const Connection& c) {
  const PartyPtr hp = CheckInParty(c, Codes::fc_StartParty);
  if (!hp) return;
  const PlayerPtr me = PlayerOf(c);
  Game::Party& party = *hp->party;
  std::lock_guard g(party.lockObject);
  if (party.creator != me) return Reply(c, "{'cmd':'C07','status':'ERR','error':'Not allowed','message':''}");
  party.status = PartyStatusEnum::Starting;
  Reply(c, "{'cmd':'C07','status':'OK'}");
  PartyInfoToMembers(*hp, me.get());
  Log("party " + party.id + " starting");
}

void VDNServer::SendSavedParty(const JsonValue& request, const Connection& c) {
  const PartyPtr hp = CheckInParty(c, Codes::fc_SendSavedParty);
  if (!hp) return;
  const PlayerPtr me = PlayerOf(c);
  const std::string saved = TextOf(Property(request, 1));
  Game::Party& party = *hp->party;
  std::lock_guard g(party.lockObject);
  if (party.creator != me) return Reply(c, "{'cmd':'C08','status':'ERR','error':'Not allowed','message':''}");
  RecordWriter w = Begin(Codes::fs_SavedParty);
  w.Field("party", saved);
  ToMembers(*hp, Shared(Done(w)), me.get());
  party.status = PartyStatusEnum::Playing;
  Log("party " + party.id + " playing");
}

void VDNServer::SetStatus(const JsonValue& request, const Connection& c) {
  const PlayerPtr me = PlayerOf(c);
  const auto status = Game::detail::KnownEnum<PlayerStatusEnum>(Property(request, 1), "status");
  const PartyPtr hp = PartyOf(me);
  if (!hp) {
    me->status = status;
    return;
  }
  std::lock_guard g(hp->party->lockObject);
  me->status = status;
  PartyInfoToMembers(*hp, nullptr);
}

void VDNServer::SetAI(const JsonValue& request, const Connection& c) {
  const PartyPtr hp = CheckInParty(c, Codes::fc_SetAI);
  if (!hp) return;
  const PlayerPtr me = PlayerOf(c);
  std::vector<PlayerPtr> computers;
  Game::detail::ForEachProperty(request, [&](const std::string& key, const JsonValue& v) {
    if (key != "players") return;
    if (!v.IsArray()) throw Codec::JsonError("JSON: players must be an array", Codec::JsonError::npos);
    for (std::size_t i = 0; i < v.Size(); ++i) {
      computers.push_back(Game::Player::FromJson(v.At(i)));
      CheckDeviceId(computers.back()->deviceId);
      computers.back()->name = Cut(std::move(computers.back()->name), kMaxNameCharacters);
    }
  });
  Game::Party& party = *hp->party;
  std::lock_guard g(party.lockObject);
  if (party.creator != me) return Reply(c, "{'cmd':'C11','status':'ERR','error':'Not allowed','message':''}");
  if (party.players.size() + computers.size() > static_cast<std::size_t>(Game::detail::kMaxPlayers))
    throw std::runtime_error("more players than a party holds");
  for (PlayerPtr& p : computers) party.players.push_back(std::move(p));
}

// ---- In play ----

void VDNServer::EndOfTurn(const Connection& c) {
  const PartyPtr hp = CheckInParty(c, Codes::fc_EndOfTurn);
  if (!hp) return;
  const PlayerPtr me = PlayerOf(c);
  Game::Party& party = *hp->party;
  // Check and move in one hold: the player in turn and the creator ending the same
  // turn at once must not move it on twice.
  std::lock_guard g(party.lockObject);
  if (party.playerTurn != me && party.creator != me)
    return Reply(c, "{'cmd':'C10','status':'ERR','error':'Not allowed','message':''}");
  if (party.players.empty()) throw std::runtime_error("the party has no players");
  auto at = std::find(party.players.begin(), party.players.end(), party.playerTurn);
  const std::size_t next =
      at == party.players.end() ? 0 : (static_cast<std::size_t>(at - party.players.begin()) + 1) % party.players.size();
  party.playerTurn = party.players[next];
  ToMembers(*hp, Shared(PlayerMessage(Codes::fc_EndOfTurn, *party.playerTurn)), nullptr);
}

void VDNServer::RequestSavedParty(HostParty& hp, const PlayerPtr& returning) {
  Game::Party& party = *hp.party;
  const auto text = Shared(PlayerMessage(Codes::fs_RequestSavedParty, *returning));
  auto ask = [&](const PlayerPtr& p) {
    const PeerPtr peer = PeerOf(*p);
    if (!peer || !Enqueue(*peer, text, maxQueuedBytes)) return false;
    hp.pending.push_back({peer, returning->id, returning->deviceId});
    return true;
  };
  if (party.creator && party.creator != returning && ask(party.creator)) return;
  for (const PlayerPtr& p : party.players) {
    if (p == party.creator || p == returning || p->control != PlayerControlEnum::Human) continue;
    if (ask(p)) return;
  }
  // Nobody can send him the game: he cannot play, and his seat waits for a later try.
  Log("nobody to send the game to " + Describe(*returning));
  CloseAfterQueue(*PeerOf(*returning));
}

void VDNServer::SendRequestParty(const JsonValue& request, const Connection& c) {
  const PartyPtr hp = CheckInParty(c, Codes::fc_SendRequestParty);
  if (!hp) return;
  const PeerPtr mine = PeerOf(*PlayerOf(c));
  const std::string saved = TextOf(Property(request, 1));
  const int id = Game::detail::IdIn(Property(request, 2), "playerId");
  const std::string deviceId = TextOf(Property(request, 3));
  Game::Party& party = *hp->party;
  std::lock_guard g(party.lockObject);
  // Only a device the host asked may hand out a game, and only to the one it was asked for.
  auto asked = std::find_if(hp->pending.begin(), hp->pending.end(), [&](const HostParty::Pending& p) {
    return p.asked.lock() == mine && p.id == id && p.deviceId == deviceId;
  });
  if (asked == hp->pending.end()) {
    Log("unasked saved game from " + c->peer + " ignored");
    return;
  }
  hp->pending.erase(asked);
  for (const PlayerPtr& p : party.players) {
    if (p->id != id || p->deviceId != deviceId) continue;
    if (const PeerPtr peer = PeerOf(*p)) {
      RecordWriter w = Begin(Codes::fs_SavedParty);
      w.Field("party", saved);
      const auto text = Shared(Done(w));
      if (text->size() + 1 > kMaxFrameBytes) throw std::runtime_error("message too long to pass on");
      Enqueue(*peer, text, maxQueuedBytes);
    }
    return;
  }
}

void VDNServer::CivilizationEliminated(const JsonValue& request, const Connection& c) {
  const PartyPtr hp = CheckInParty(c, Codes::fc_CivilizationEliminated);
  if (!hp) return;
  std::string eliminated;
  Game::detail::ForEachProperty(request, [&](const std::string& key, const JsonValue& v) {
    if (key == "eliminatedPlayerDeviceId") eliminated = TextOf(v);
  });
  const auto text = Shared(Codec::WriteJson(request));
  Game::Party& party = *hp->party;
  std::lock_guard g(party.lockObject);
  // Only the device in turn eliminates: a player falls to the acting player's moves.
  if (!Senders(party, *PlayerOf(c)).May(Codes::fc_CivilizationEliminated, request))
    return Refuse(c, Codes::fc_CivilizationEliminated);
  ToMembers(*hp, text, nullptr);
  auto gone = std::find_if(party.players.begin(), party.players.end(),
                           [&](const PlayerPtr& p) { return p->deviceId == eliminated; });
  if (gone == party.players.end()) return;
  const PlayerPtr player = *gone;
  party.players.erase(gone);
  Log(Describe(*player) + " eliminated from party " + party.id);
  // He gets the news first; his connection's end then tells the others.
  if (const PeerPtr peer = PeerOf(*player)) CloseAfterQueue(*peer);
}

void VDNServer::MoveUnit(const JsonValue& request, const Connection& c) {
  const PartyPtr hp = CheckInParty(c, Codes::fc_MoveUnit);
  if (!hp) return;
  int playerId = 0, unitId = 0;
  std::string deviceId, path;
  Game::detail::ForEachProperty(request, [&](const std::string& key, const JsonValue& v) {
    if (key == "playerId") {
      playerId = Game::detail::IdIn(v, key);
    } else if (key == "playerDeviceId") {
      deviceId = TextOf(v);
    } else if (key == "unitId") {
      unitId = Game::detail::IdIn(v, key);
    } else if (key == "path") {
      path = TextOf(v);
    }
  });
  if (unitId == 0 || (playerId == 0 && deviceId.empty()) || path.empty())
    return Reply(c, Error(Codes::fc_MoveUnit, "Missing data"));
  RecordWriter w = Begin(Codes::fc_MoveUnit);
  w.Field("status", "OK");
  w.Field("playerId", playerId);
  w.Field("playerDeviceId", deviceId);
  w.Field("unitId", unitId);
  w.Field("path", path);
  const auto text = Shared(Done(w));
  std::lock_guard g(hp->party->lockObject);
  if (!Senders(*hp->party, *PlayerOf(c)).Plays({playerId, deviceId})) return Refuse(c, Codes::fc_MoveUnit);
  ToMembers(*hp, text, nullptr);
}

void VDNServer::Relay(const std::string& code, const JsonValue& request, const Connection& c, bool toSender) {
  const PartyPtr hp = CheckInParty(c, code);
  if (!hp) return;
  const PlayerPtr me = PlayerOf(c);
  const auto text = Shared(Codec::WriteJson(request));
  std::lock_guard g(hp->party->lockObject);
  if (!Senders(*hp->party, *me).May(code, request)) return Refuse(c, code);
  ToMembers(*hp, text, toSender ? nullptr : me.get());
}

void VDNServer::Refuse(const Connection& c, const std::string& code) {
  // Not answered: a device's replay of a fight sends its outcome again, which every
  // device has already played; an error there would only alarm its player.
  Log("refused " + code + " from " + c->peer + " " + Describe(*PlayerOf(c)) +
      ": it is about a player that device does not play");
}

}  // namespace Kelvarin::Net
