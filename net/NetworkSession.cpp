/*
 * Connects the client's events to the game. InitNetwork subscribes handlers that copy what arrived
 * and queue it for the main thread, where the Replay functions apply it. The undo steps collected
 * in unsubscribe_ end both the subscriptions and the queued commands that depend on them.
 * CloseNetwork silences the events before it closes the connection, the server and discovery,
 * while the smaller calls at the end pass single requests on to the client, server, discovery or
 * chat.
 */
#include "net/NetworkSession.h"

#include <memory>
#include <optional>
#include <utility>

#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "net/VDNChat.h"
#include "net/VDNClient.h"
#include "net/VDNNetworkDiscovery.h"
#include "net/VDNServer.h"
#include "world/NetReplay.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Net {

namespace {

namespace Replay = Game::NetReplay;
using Utils::MainThreadDispatcher;

// Also false while there is no party at all.
bool IsNetworkParty() {
  const Game::Party* party = Game::Global::party.get();
  return party && (party->mode == Game::PartyModeEnum::Lan || party->mode == Game::PartyModeEnum::Online);
}

}  // namespace

NetworkSession::NetworkSession(VDNClient& client, VDNServer* server, VDNNetworkDiscovery* discovery)
    : client_(client), server_(server), discovery_(discovery) {
  // One object serves two interfaces, and both registrations are kept so that the destructor can
  // drop them together.
  registrations_.push_back(NetworkSlot::Register(*this));
  registrations_.push_back(SceneNetworkSlot::Register(*this));
}

NetworkSession::~NetworkSession() {
  // The registrations go first, so the session is no longer offered through its slots while its
  // subscriptions are taken down.
  registrations_.clear();
  ClearNetEvents();
}

// Subscribes and stores the matching undo step. That step holds the event by reference, so the
// event must outlive the entry in unsubscribe_.
template <class E, class H>
void NetworkSession::On(E& event, H&& handler) {
  const auto token = event.Subscribe(std::forward<H>(handler));
  unsubscribe_.push_back([&event, token] { event.Unsubscribe(token); });
}

void NetworkSession::ClearNetEvents() {
  // Runs in the order of insertion, so the flag set up by InitNetwork falls before the first
  // handler is removed. A second call finds an empty list and does nothing.
  for (const auto& u : unsubscribe_) u();
  unsubscribe_.clear();
}

void NetworkSession::CloseNetwork() {
  ClearNetEvents();
  // The subscribers go first: nobody is told of a close the user asked for.
  client_.ResetEvents();
  if (server_) server_->ResetEvents();
  // With the events already reset, a disconnect raised by this call finds no handler and is not
  // replayed as a lost connection.
  if (client_.IsConnected()) client_.Disconnect();
  if (server_ && server_->IsStarted()) server_->Stop();
  // Other devices would go on finding a host that is gone.
  if (discovery_ && discovery_->IsRunning()) discovery_->Stop();
}

void NetworkSession::InitNetwork(bool loadingSavedGame) {
  // Makes a repeated call replace the earlier subscriptions; otherwise each command would be
  // applied twice.
  ClearNetEvents();
  client_.ResetEvents();
  if (server_) server_->ResetEvents();

  VDNClient* client = &client_;
  // A record the main thread cannot read closes the connection that carried it. The
  // client outlives every session made over it; the queued work may outlive the session.
  const std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  // Event::Unsubscribe does not stop a raise already under way, as that runs on its own snapshot.
  // A handler may therefore still queue a command after being removed, and the cleared flag gets
  // it dropped.
  unsubscribe_.push_back([alive] { *alive = false; });
  // Once the subscription is cleared this does nothing, so a bad record left over from an earlier
  // game cannot close a newer connection.
  auto malformed = [client, weak = std::weak_ptr<bool>(alive)] {
    if (const auto a = weak.lock(); a && *a) client->Disconnect();
  };
  // What arrived for this subscription is dropped once it is cleared (the game left).
  auto wanted = [weak = std::weak_ptr<bool>(alive)] {
    // The lasting owner of the flag is the undo step in unsubscribe_. Clearing that list frees it
    // and the lock fails, which counts as not wanted, just like a false flag.
    const auto a = weak.lock();
    return a && *a;
  };
  // One queued step per received command, built on the main thread when its turn comes.
  auto queue = [malformed, wanted](std::function<Engine::Routine()> make) {
    // The handlers below run on whichever thread raises the event, so they only pack their
    // arguments; make is called later. Whatever it captures must be held by value, because the
    // event's arguments are gone by then.
    MainThreadDispatcher::Enqueue([make = std::move(make), malformed, wanted]() -> Engine::Routine {
      return Replay::Replay(make, malformed, wanted);
    });
  };
  // Fits a plain function into the queue of routines: apply does its work when the routine is
  // made, and the routine itself then only waits for one frame.
  auto action = [queue](std::function<void()> apply) {
    queue([apply = std::move(apply)]() -> Engine::Routine {
      apply();
      // This coroutine's lambda must capture nothing: the lambda object is destroyed at the end of
      // the statement, before the coroutine resumes.
      return [] () -> Engine::Routine { co_await Engine::NextFrame(); }();
    });
  };

  // Goes to the dispatcher directly instead of through queue, so the flag is not consulted and an
  // error is shown even after the subscriptions were cleared.
  On(client_.ErrorReceived, [](const std::string& f, const std::string& e, const std::string& m) {
    MainThreadDispatcher::Enqueue(std::function<void()>([f, e, m] { Replay::ErrorReceived(f, e, m); }));
  });
  // The strings arrive as references, and [=] copies them into the queued step. Commands whose
  // Replay function returns a routine use queue, the others use action.
  On(client_.UnitMoved, [queue](int playerId, const std::string& device, int unitId, const std::string& path) {
    queue([=] { return Replay::UnitMoved(playerId, device, unitId, path); });
  });
  On(client_.EndOfTurnReceived, [queue](int playerId, const std::string& device) {
    queue([=] { return Replay::EndOfTurn(playerId, device); });
  });
  // Capturing r by value keeps a handle of its own to the record until the main thread reads it.
  On(client_.CityCreated, [action](const Record& r) { action([r] { Replay::CityCreated(*r); }); });
  On(client_.UnitDeleted, [queue](int unitId, int playerId, const std::string& device) {
    queue([=] { return Replay::UnitDeleted(unitId, playerId, device); });
  });
  On(client_.UnitCreated, [action](const Record& r) { action([r] { Replay::UnitCreated(*r); }); });
  On(client_.CityDeleted, [queue](int cityId, int playerId, const std::string& device) {
    queue([=] { return Replay::CityDeleted(cityId, playerId, device); });
  });
  On(client_.UnitUpdated, [action](const Record& r) { action([r] { Replay::UnitUpdated(*r); }); });
  On(client_.CityUpdated, [action](const Record& r) { action([r] { Replay::CityUpdated(*r); }); });
  On(client_.PlayerUpdated, [action](const Record& r) { action([r] { Replay::PlayerUpdated(*r); }); });
  On(client_.CellUpdated, [action](CellRef c, Game::TerrainImprovementTypeEnum tt, Game::UrbanImprovementTypeEnum ut,
                                   Hex::HexBiomeEnum biome, Game::ResourceTypeEnum res) {
    action([=] { Replay::CellUpdated(c.x, c.z, tt, ut, biome, res); });
  });
  // The record is dereferenced only inside the queued step, on the main thread, like those passed
  // through action.
  On(client_.CombatEngaged, [queue](int fromUnit, const PlayerRef& from, int toUnit, int toCity, const PlayerRef& to,
                                    const Record& info) {
    queue([=] {
      return Replay::CombatEngaged(fromUnit, from.id, from.deviceId, toUnit, toCity, to.id, to.deviceId, *info);
    });
  });
  On(client_.CityOwnerChanged, [queue](int cityId, const PlayerRef& owner, const PlayerRef& newOwner) {
    queue([=] { return Replay::CityOwnerChanged(cityId, owner.id, owner.deviceId, newOwner.id, newOwner.deviceId); });
  });
  On(client_.DiplomacyOfferReceived, [action](const Record& r) { action([r] { Replay::DiplomacyOfferReceived(*r); }); });
  On(client_.DiplomacyResultReceived,
     [action](const Record& r) { action([r] { Replay::DiplomacyResultReceived(*r); }); });
  On(client_.DiplomacyEndReceived, [action] { action([] { Replay::DiplomacyEndReceived(); }); });
  On(client_.NotificationReceived,
     [action](Game::NotificationTypeEnum type, const std::optional<CellRef>& cell, const PlayerRef& p1,
              const std::optional<PlayerRef>& p2, Game::BuildingTypeEnum b, Game::TechnologyTypeEnum t,
              Game::UnitTypeEnum u) {
       // An absent cell or second player stays absent rather than turning into cell 0, 0 or player
       // 0. The references are unpacked into the types that Replay takes.
       std::optional<std::pair<int, int>> at;
       if (cell) at.emplace(cell->x, cell->z);
       std::optional<Replay::NotificationPlayer> second;
       if (p2) second = Replay::NotificationPlayer{p2->id, p2->deviceId};
       const Replay::NotificationPlayer first{p1.id, p1.deviceId};
       action([=] { Replay::NotificationReceived(type, at, first, second, b, t, u); });
     });
  On(client_.UnitUpgraded, [queue](const PlayerRef& owner, int unitId, Game::UnitTypeEnum type) {
    queue([=] { return Replay::UnitUpgraded(owner.id, owner.deviceId, unitId, type); });
  });
  On(client_.TradeOfferReceived, [action](const Record& r) { action([r] { Replay::TradeOfferReceived(*r); }); });
  On(client_.TradeResultReceived,
     [action](const Record& r, bool accepted) { action([r, accepted] { Replay::TradeResultReceived(*r, accepted); }); });
  On(client_.CityMoved, [queue](int playerId, const std::string& device, int cityId, CellRef c) {
    queue([=] { return Replay::CityMoved(playerId, device, cityId, c.x, c.z); });
  });
  // Like errors, this skips the flag. CloseNetwork keeps its own disconnect quiet by removing this
  // handler beforehand.
  On(client_.ClientDisconnected, [] {
    MainThreadDispatcher::Enqueue(std::function<void()>([] { Replay::Disconnected(); }));
  });
  On(client_.CivilizationMet, [action](int fromId, const std::string& fromDevice, int withId,
                                       const std::string& withDevice) {
    action([=] { Replay::CivilizationMet(fromId, fromDevice, withId, withDevice); });
  });
  On(client_.CivilizationEliminated, [action](const PlayerRef& from, const PlayerRef& eliminated) {
    action([=] { Replay::CivilizationEliminated(from.id, from.deviceId, eliminated.id, eliminated.deviceId); });
  });
  // Spy records are handed over as pointers, where most other records are passed by reference.
  On(client_.SpyCreated, [action](const Record& r) { action([r] { Replay::SpyCreated(r.get()); }); });
  On(client_.SpyUpdated, [action](const Record& r) { action([r] { Replay::SpyUpdated(r.get()); }); });
  On(client_.SpyDeleted, [action](int spyId, int playerId, const std::string& device) {
    action([=] { Replay::SpyDeleted(spyId, playerId, device); });
  });
  On(client_.EndActionSpyReceived, [action](const Record& r, int value, bool discovered) {
    action([=] { Replay::EndActionSpyReceived(r.get(), value, discovered); });
  });
  On(client_.UnitEmbarked, [queue](const PlayerRef& owner, int unitId, int carrierId) {
    queue([=] { return Replay::UnitEmbarked(owner.id, owner.deviceId, unitId, carrierId); });
  });
  On(client_.UnitDisembarked, [queue](const PlayerRef& owner, int unitId, CellRef c) {
    queue([=] { return Replay::UnitDisembarked(owner.id, owner.deviceId, unitId, c.x, c.z); });
  });
  On(client_.SpaceCombatEngaged, [queue](const Record& r) { queue([r] { return Replay::SpaceCombatEngaged(*r); }); });
  // The party's statuses and the requests for the saved game wait, like every command,
  // until the world is built.
  On(client_.PartyInfoReceived, [action](const Record& r) { action([r] { Replay::PartyInfoReceived(r.get()); }); });
  // Replay gets a callback that sends the saved game to the player and device that asked. It
  // captures the client and not the session, since the routine may still be running when the
  // session is gone.
  On(client_.RequestSavedPartyReceived, [queue, client](int playerId, const std::string& device) {
    queue([=] {
      return Replay::RequestSavedPartyReceived(
          [client, playerId, device](const std::string& data) { client->SendRequestParty(data, playerId, device); });
    });
  });

  // Comes last, so the handlers are in place before the status goes out and draws any answer.
  if (loadingSavedGame && IsNetworkParty()) client_.SetStatus(Game::PlayerStatusEnum::Loading);
}

bool NetworkSession::IsConnected() const { return client_.IsConnected(); }

// None stands for both a missing party and a party without a user player.
Game::PlayerStatusEnum NetworkSession::UserPlayerStatus() const {
  const Game::Party* party = Game::Global::party.get();
  return party && party->userPlayer ? party->userPlayer->status : Game::PlayerStatusEnum::None;
}

void NetworkSession::SetStatus(Game::PlayerStatusEnum status) { client_.SetStatus(status); }

void NetworkSession::DisconnectChat() { VDNChat::DisconnectAll(); }

// Unlike CloseNetwork this leaves the subscriptions in place, so a disconnect event that follows
// is still replayed.
void NetworkSession::DisconnectClient() { client_.Disconnect(); }

// A session without a server has nothing to stop, and the same goes for discovery below.
void NetworkSession::StopServer() {
  if (server_) server_->Stop();
}

void NetworkSession::StopDiscovery() {
  if (discovery_) discovery_->Stop();
}

}  // namespace Kelvarin::Net
