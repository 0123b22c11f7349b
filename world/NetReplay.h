#pragma once
// What the game scene does on the main thread with a command another device sent: it
// finds the local objects the command names, leaves out the echoes of this device's own
// changes, waits for a fight on screen to end, and applies the change through the same
// map and model operations local play uses, with fromNet set so that nothing goes out
// again. Nothing random is drawn here: fights, answers and spy outcomes come decided.
//
// The protocol client hands over ids, coordinates and the received records as parsed
// text; they are read here, against the live game. A record that does not read (a value
// out of range, a number no enumeration or catalogue entry has) throws Codec::CodecError
// before anything changes, and the caller closes the connection that sent it. A player,
// unit, city or spy this device does not have is not an error: the command changes
// nothing (the host sends some commands back to their sender, who no longer has what a
// deletion named).
//
// Each command is one step of the main-thread queue: `Replay` waits until the scene is
// ready (a command that arrives while the world is loading or generating waits; it does
// not close the connection), then runs the command to its end, so that the next one
// starts only after a replayed walk or fight is over.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "codec/Json.h"
#include "engine/Routine.h"
#include "engine/Slot.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game {

class Player;

// The network panels of the game window: the connected-players strip and the box that
// tells of a lost connection. The window registers them; headless, the world's message
// list alone shows the loss.
class NetworkPanelsSlot : public Engine::Upward<NetworkPanelsSlot, "NetworkPanelsSlot"> {
 public:
  virtual ~NetworkPanelsSlot() = default;
  // The strip reads the players' statuses again (and pauses or restarts the turn timer).
  virtual void RefreshStatus() = 0;
  // The disconnection box; `closed` runs when it closes (the game is then left).
  virtual void ShowDisconnection(const std::string& text, std::function<void()> closed) = 0;
};

// The network layer's side of the game scene: its start-up subscribes the scene to the
// protocol client's events (loading a saved game tells the others this device is still
// loading) and leaving the game takes them away. Nothing registered in a game without
// network.
class SceneNetworkSlot : public Engine::Upward<SceneNetworkSlot, "SceneNetworkSlot"> {
 public:
  virtual ~SceneNetworkSlot() = default;
  virtual void InitNetwork(bool loadingSavedGame) = 0;
  virtual void ClearNetEvents() = 0;
  // Leaving the game: every subscriber of the client and of a host on this device goes,
  // the connection closes and that host stops, so the menus' next join or party starts
  // from a closed client.
  virtual void CloseNetwork() = 0;
};

namespace NetReplay {

// A player as commands name one: by device id in a Lan party, by id otherwise.
Player* FindPlayer(int id, std::string_view deviceId);
// The command is this device's own echo: the user's player, or, on the creator's
// device, a computer player or the barbarians.
bool OriginatedHere(const Player* player);

// One queued step. `make` runs once the scene is ready and builds the replay (reading
// its records); a malformed record calls `malformed` and changes nothing. The replay
// runs as the world's own routine and ends with it. While `wanted` is given and says
// no (the game that received the command was left), the step ends without waiting.
Engine::Routine Replay(std::function<Engine::Routine()> make, std::function<void()> malformed,
                       std::function<bool()> wanted = {});
// The scene can take commands: its controller, grid and combat system exist and the
// world is neither being built nor loaded.
bool SceneReady();

// ---- one per command; those returning a routine wait as their command requires ----
Engine::Routine UnitMoved(int playerId, std::string deviceId, int unitId, std::string path);
Engine::Routine EndOfTurn(int playerId, std::string deviceId);
void CityCreated(const Codec::JsonValue& record);
void UnitCreated(const Codec::JsonValue& record);
Engine::Routine UnitDeleted(int unitId, int playerId, std::string deviceId);
Engine::Routine CityDeleted(int cityId, int playerId, std::string deviceId);
void UnitUpdated(const Codec::JsonValue& record);
void CityUpdated(const Codec::JsonValue& record);
void PlayerUpdated(const Codec::JsonValue& record);
void CellUpdated(int x, int z, TerrainImprovementTypeEnum improvement, UrbanImprovementTypeEnum urban,
                 Hex::HexBiomeEnum biome, ResourceTypeEnum resource);
// A unit attacked when toUnitId is not 0, else the city toCityId.
Engine::Routine CombatEngaged(int fromUnitId, int fromPlayerId, std::string fromDeviceId, int toUnitId,
                              int toCityId, int toPlayerId, std::string toDeviceId, const Codec::JsonValue& info);
Engine::Routine CityOwnerChanged(int cityId, int ownerId, std::string ownerDeviceId, int newOwnerId,
                                 std::string newOwnerDeviceId);
void DiplomacyOfferReceived(const Codec::JsonValue& record);
void DiplomacyResultReceived(const Codec::JsonValue& record);
void DiplomacyEndReceived();
struct NotificationPlayer {
  int id = 0;
  std::string deviceId;
};
void NotificationReceived(NotificationTypeEnum type, std::optional<std::pair<int, int>> cell,
                          NotificationPlayer player1, std::optional<NotificationPlayer> player2,
                          BuildingTypeEnum building, TechnologyTypeEnum technology, UnitTypeEnum unitType);
Engine::Routine UnitUpgraded(int playerId, std::string deviceId, int unitId, UnitTypeEnum type);
void TradeOfferReceived(const Codec::JsonValue& record);
void TradeResultReceived(const Codec::JsonValue& record, bool accepted);
Engine::Routine CityMoved(int playerId, std::string deviceId, int cityId, int x, int z);
void CivilizationMet(int fromId, std::string fromDeviceId, int withId, std::string withDeviceId);
void CivilizationEliminated(int fromId, std::string fromDeviceId, int eliminatedId,
                            std::string eliminatedDeviceId);
// Spy records may be absent (null): nothing happens then.
void SpyCreated(const Codec::JsonValue* record);
void SpyUpdated(const Codec::JsonValue* record);
void SpyDeleted(int spyId, int playerId, std::string deviceId);
void EndActionSpyReceived(const Codec::JsonValue* record, int value, bool discovered);
Engine::Routine UnitEmbarked(int playerId, std::string deviceId, int unitId, int carrierId);
Engine::Routine UnitDisembarked(int playerId, std::string deviceId, int unitId, int x, int z);
Engine::Routine SpaceCombatEngaged(const Codec::JsonValue& record);

// ---- the connection ----
// The connection is gone: every player's status becomes None and the loss is shown.
void Disconnected();
// A refusal of the host: shown, and the game goes on.
void ErrorReceived(const std::string& function, const std::string& error, const std::string& message);
// "S01": the statuses and the creator from the host's copy of the party (null: none). A
// copy that does not read is dropped, never closing the connection.
void PartyInfoReceived(const Codec::JsonValue* party);
// "S03": once no fight and no end of turn of this device runs, the game is saved and
// its bytes, in Base64, given to `send` for the returning player.
Engine::Routine RequestSavedPartyReceived(std::function<void(const std::string& base64)> send);

}  // namespace NetReplay

}  // namespace Kelvarin::Game
