#pragma once
// The game protocol client. Until the connection and its read thread exist, the client
// records each command it would send, with its code and its exact JSON text, so that the
// model's calls can be seen and checked; no command is sent anywhere and none fails.
// Each command is one JSON text (followed on the wire by a NUL byte); the command code
// comes first.
#include <string>
#include <vector>

#include "ai/CombatSceneHooks.h"
#include "model/cities/CityServices.h"
#include "model/party/MapProtocolHooks.h"
#include "model/combat/CombatHooks.h"
#include "model/units/UnitServices.h"
#include "world/TurnProtocolHooks.h"

namespace Kelvarin::Net {

struct SentCommand {
  std::string code;
  std::string json;
};

class VDNClient : public Game::UnitProtocolHooks,
                  public Game::CityProtocolHooks,
                  public Game::MapProtocolHooks,
                  public Game::CombatProtocolHooks,
                  public Game::EmbarkProtocolHooks,
                  public Game::TurnProtocolHooks {
 public:
  // Registers itself as the model's protocol client for its lifetime.
  VDNClient();
  ~VDNClient() override;
  VDNClient(const VDNClient&) = delete;
  VDNClient& operator=(const VDNClient&) = delete;

  // No connection is ever made yet.
  bool IsConnected() const { return false; }

  void MoveUnit(const Game::Unit& unit, const std::vector<Hex::HexCell*>& path) override;
  void CreateUnit(const Game::Unit& unit) override;
  void UpdateUnit(const Game::Unit& unit) override;
  void DestroyUnit(const Game::Unit& unit) override;
  void UpgradeUnit(const Game::Unit& unit) override;
  void EliminateCivilization(const Game::Player* fromPlayer,
                             const Game::Player& eliminatedPlayer) override;
  void MeetCivilization(const Game::Player& fromPlayer, const Game::Player& withPlayer) override;

  void CreateCity(const Game::City& city) override;
  void UpdateCity(const Game::City& city) override;
  void DeleteCity(const Game::City& city) override;
  void SetCityOwner(const Game::City& city, const Game::Player& newOwner) override;
  void MoveCity(const Game::City& city, const Hex::HexCell& cell) override;

  void CreateSpy(const Game::Spy& spy) override;
  void DeleteSpy(const Game::Spy& spy) override;
  void EndActionSpy(const Game::Spy& spy, int value, bool discovered) override;
  void UpdateCell(const Hex::HexCell& cell) override;
  void UpdatePlayer(const Game::Player& player) override;
  void SendNotification(Game::NotificationTypeEnum type, const Hex::HexCell* cell,
                        const Game::Player* player1, const Game::Player* player2,
                        Game::BuildingTypeEnum building, Game::TechnologyTypeEnum technology,
                        Game::UnitTypeEnum unitType) override;
  void Combat(const Game::Unit& attacker, const Game::Unit* targetUnit, const Game::City* targetCity,
              const Game::CombatInfo& info) override;
  void SpaceCombat(const Game::SpaceCombatInfo& info) override;
  void EmbarkUnit(const Game::Unit& unit, const Game::Unit& carrier) override;
  void DisembarkUnit(const Game::Unit& unit, const Hex::HexCell& destination) override;
  void EndOfTurn(const std::optional<std::string>& savedGame,
                 const std::optional<std::string>& partyInfo) override;
  void SendSavedParty(const std::string& base64) override;
  void SetAI() override;
  void SetStatus(Game::PlayerStatusEnum status) override;
  void SaveOnlinePartyInfo() override;

  // What would have been sent, oldest first.
  std::vector<SentCommand> sent;

 private:
  void Send(std::string code, std::string json);
  // {'cmd':code,'key':record}: the commands that carry a whole unit or city.
  void SendRecord(const char* code, const char* key, const std::string& record);
};

}  // namespace Kelvarin::Net
