#pragma once
// The game protocol client: one connection to the LAN host or an online world server,
// one request operation per command, one event per kind of received message.
//
// Requests are built as single-quoted JSON, command code first, and sent on the
// caller's thread. Without an open connection nothing is sent; while `recording` is set
// (the default, for tests and headless runs) the request is kept in `sent` instead, so
// the model's calls can be seen.
//
// Events are raised on the connection's read thread (PartyCreated excepted: see there)
// and carry ids and parsed records only; subscribers that touch the game or a screen
// post their work to the main-thread dispatcher. Every close of the connection raises
// ClientDisconnected and then drops every subscription.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Slot.h"
#include "model/EnumTypes.h"
#include "ai/CombatSceneSlots.h"
#include "model/cities/CitySlots.h"
#include "model/combat/CombatSlots.h"
#include "model/party/MapProtocolSlots.h"
#include "model/services/Utils.h"
#include "model/units/UnitSlots.h"
#include "net/Event.h"
#include "net/Protocol.h"
#include "world/TurnProtocolSlots.h"

namespace Kelvarin::Game {
class DiplomacyProposition;
class TradeRoute;
}  // namespace Kelvarin::Game

namespace Kelvarin::Net {

class Client;

struct SentCommand {
  std::string code;
  std::string json;
};

class VDNClient : public Game::UnitProtocolSlot,
                  public Game::CityProtocolSlot,
                  public Game::MapProtocolSlot,
                  public Game::CombatProtocolSlot,
                  public Game::EmbarkProtocolSlot,
                  public Game::TurnProtocolSlot {
 public:
  // Registers itself as the model's protocol client for its lifetime.
  VDNClient();
  ~VDNClient() override;
  VDNClient(const VDNClient&) = delete;
  VDNClient& operator=(const VDNClient&) = delete;

  // ---- Connection ----
  bool Connect(std::string_view ipV4, int port);
  // True at once when already connected, whatever the address. Blocks while connecting.
  bool Connect(const Utils::IPv4Address& address, int port);
  bool IsConnected() const override;
  void Disconnect();
  void ResetEvents();
  // How work reaches the main thread; the dispatcher's queue unless a test sets another.
  void SetMainThreadPost(std::function<void(std::function<void()>)> post);

  // ---- Requests: lobby and session ----
  void InitPlayer(const Game::Player& player);
  void CreateParty();
  void GetParties();
  void JoinParty(std::string_view partyId);
  void SetPlayerCivilization(const Game::Player& player);
  void QuitParty();
  void StartParty();
  void SendSavedParty(std::string_view savedGame) override;
  void SetStatus(Game::PlayerStatusEnum status) override;
  // Both texts, or neither (a computer player's end of turn sends a bare command).
  void EndOfTurn(std::string_view savedGame = {}, std::string_view partyInfo = {}) override;
  void SetAI() override;
  void SendRequestParty(std::string_view savedGame, int playerId, std::string_view playerDeviceId);
  void EliminateCivilization(const Game::Player* fromPlayer,
                             const Game::Player& eliminatedPlayer) override;

  // ---- Requests: in play ----
  void MoveUnit(const Game::Unit& unit, const std::vector<Hex::HexCell*>& path) override;
  void CreateCity(const Game::City& city) override;
  void DestroyUnit(const Game::Unit& unit) override;
  void CreateUnit(const Game::Unit& unit) override;
  void DeleteCity(const Game::City& city) override;  // "C24"
  void UpdateUnit(const Game::Unit& unit) override;
  void UpdateCity(const Game::City& city) override;
  void UpdatePlayer(const Game::Player& player) override;
  void UpdateCell(const Hex::HexCell& cell) override;
  // Against a unit or a city; `info` is the combat result's record text.
  void Combat(const Game::Unit& fromUnit, const Game::Unit* toUnit, const Game::City* toCity,
              std::string_view info);
  void Combat(const Game::Unit& attacker, const Game::Unit* targetUnit, const Game::City* targetCity,
              const Game::CombatInfo& info) override;
  void SetCityOwner(const Game::City& city, const Game::Player& newOwner) override;
  void SendDiplomacyOffer(const Game::DiplomacyProposition& proposition) override;
  void SendDiplomacyResult(const Game::DiplomacyProposition& proposition) override;
  void SendDiplomacyEnd() override;
  void SendNotification(Game::NotificationTypeEnum type, const Hex::HexCell* cell,
                        const Game::Player* player1, const Game::Player* player2,
                        Game::BuildingTypeEnum buildingType,
                        Game::TechnologyTypeEnum technologyType, Game::UnitTypeEnum unitType) override;
  void UpgradeUnit(const Game::Unit& unit) override;
  void SendTradeOffer(const Game::TradeRoute& route) override;
  void SendTradeResult(const Game::TradeRoute& route, bool result) override;
  void MoveCity(const Game::City& city, const Hex::HexCell& cell) override;
  void MeetCivilization(const Game::Player& fromPlayer, const Game::Player& withPlayer) override;
  // Spies are given as their record text and owner until their records exist.
  void CreateSpy(std::string_view spy);
  void UpdateSpy(std::string_view spy);
  void DeleteSpy(int spyId, const Game::Player& owner);
  void EndActionSpy(std::string_view spy, int value, bool discovered);
  void CreateSpy(const Game::Spy& spy) override;
  void UpdateSpy(const Game::Spy& spy) override;
  void DeleteSpy(const Game::Spy& spy) override;
  void EndActionSpy(const Game::Spy& spy, int value, bool discovered) override;
  void EmbarkUnit(const Game::Unit& unit, const Game::Unit& targetUnit) override;
  void DisembarkUnit(const Game::Unit& unit, const Hex::HexCell& destination) override;
  void SpaceCombat(std::string_view info);
  void SpaceCombat(const Game::SpaceCombatInfo& info) override;

  // ---- Requests: online world servers only ----
  void SaveOnlinePartyInfo() override;
  void GetSavedParties();
  void GetPartyData(std::string_view partyId);

  // A diplomacy offer of this device is under way / the last negotiation has ended.
  // Main thread only.
  bool diplomacySent = false;
  bool diplomacyEnded = false;
  bool IsDiplomacyEnded() const override { return diplomacyEnded; }
  bool IsDiplomacySent() const override { return diplomacySent; }
  void SetDiplomacySent(bool sent) override { diplomacySent = sent; }
  void SetDiplomacyEnded(bool ended) override { diplomacyEnded = ended; }

  // ---- Events, in the protocol's order ----
  Event<> ClientConnected;
  Event<> ClientDisconnected;
  Event<> ClientInitialized;
  // Raised on the main thread, after the host's id for the party was written into the
  // current party there.
  Event<> PartyCreated;
  Event<const Records&> GetPartiesReceived;
  Event<const std::string&, bool, const std::string&> PartyJoined;  // partyId, joined, error
  Event<const Record&> PartyInfoReceived;                           // null when absent
  Event<> PartyStarted;
  Event<const std::string&> SavedPartyReceived;
  Event<const std::string&> CivilizationSet;  // error
  Event<int, const std::string&> EndOfTurnReceived;
  Event<int, const std::string&, int, const std::string&> UnitMoved;  // player, unit, path
  Event<const Record&> CityCreated;
  Event<int, int, const std::string&> UnitDeleted;  // unitId, playerId, playerDeviceId
  Event<const Record&> UnitCreated;
  Event<int, int, const std::string&> CityDeleted;  // cityId, playerId, playerDeviceId
  Event<const Record&> UnitUpdated;
  Event<const Record&> CityUpdated;
  Event<const Record&> PlayerUpdated;
  Event<CellRef, Game::TerrainImprovementTypeEnum, Game::UrbanImprovementTypeEnum, Hex::HexBiomeEnum,
        Game::ResourceTypeEnum>
      CellUpdated;
  // Attacker's unit and owner; attacked unit id (0 for a city), city id (0 for a unit) and
  // owner; the combat result.
  Event<int, const PlayerRef&, int, int, const PlayerRef&, const Record&> CombatEngaged;
  Event<int, const PlayerRef&, const PlayerRef&> CityOwnerChanged;  // city, owner, new owner
  Event<const Record&> DiplomacyOfferReceived;
  Event<const Record&> DiplomacyResultReceived;
  Event<> DiplomacyEndReceived;
  Event<Game::NotificationTypeEnum, const std::optional<CellRef>&, const PlayerRef&,
        const std::optional<PlayerRef>&, Game::BuildingTypeEnum, Game::TechnologyTypeEnum,
        Game::UnitTypeEnum>
      NotificationReceived;
  Event<const PlayerRef&, int, Game::UnitTypeEnum> UnitUpgraded;  // owner, unit, new type
  Event<const Record&> TradeOfferReceived;
  Event<const Record&, bool> TradeResultReceived;
  Event<int, const std::string&, int, CellRef> CityMoved;
  Event<int, const std::string&> RequestSavedPartyReceived;
  Event<int, const std::string&, int, const std::string&> CivilizationMet;
  Event<const Records&> SavedPartiesReceived;
  Event<const std::optional<std::string>&> PartyDataReceived;
  Event<const PlayerRef&, const PlayerRef&> CivilizationEliminated;
  Event<const Record&> SpyCreated;
  Event<const Record&> SpyUpdated;
  Event<int, int, const std::string&> SpyDeleted;  // spyId, playerId, playerDeviceId
  Event<const Record&, int, bool> EndActionSpyReceived;
  Event<const std::string&> PartyDeleted;
  Event<const PlayerRef&, int, int> UnitEmbarked;         // owner, unit, carrier
  Event<const PlayerRef&, int, CellRef> UnitDisembarked;  // owner, unit, landing cell
  Event<const Record&> SpaceCombatEngaged;
  Event<const std::string&, const std::string&, const std::string&> ErrorReceived;

  // What was asked while no connection was open, oldest first (while `recording`).
  bool recording = true;
  std::vector<SentCommand> sent;

  // The receive side of one message, as the read thread runs it. Public for the fuzz
  // target and tests that feed texts without a socket.
  void OnDataReceived(const std::string& message);

 private:
  void Send(std::string code, std::string json);
  // {'cmd':code,'key':record}: the commands that carry one whole record.
  void SendRecord(const char* code, const char* key, std::string_view record);
  void SendBare(const char* code);
  void SendError(const Codec::JsonValue& message);
  void OnConnectionClosed();
  void ReadInGame(const std::string& code, const Codec::JsonValue& message);

  std::unique_ptr<Client> client_;
  std::function<void(std::function<void()>)> post_;
  // Work posted to the main thread checks this first: the client may be gone by then.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // The client as the model's protocol slots, ended first thing in the destructor.
  std::vector<Engine::Registration> registrations_;
};

}  // namespace Kelvarin::Net
