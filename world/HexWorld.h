#pragma once
// The controller of the game scene. Its map-object operations are the only makers and
// removers of units (and, in their own file, of cities), and keep every list that refers
// to one in step: the owner's, the cell's, the home city's, the transport's. This is its
// model side, headless; the scene's visuals and panels attach to the same class later.
//
// Operations that other players must see take a fromNet flag: called locally in a Lan or
// Online party they also send the matching command; replayed from a received one (or
// while the world is generating) they send nothing.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "generator/SavedGameSlots.h"
#include "model/EnumTypes.h"
#include "model/combat/CombatSlots.h"
#include "model/cities/SpySlots.h"
#include "model/hex/SceneControllerSlots.h"
#include "model/party/SceneSlots.h"
#include "model/units/UnitSlots.h"
#include "ai/AutomationSlots.h"
#include "ai/CombatSceneSlots.h"
#include "ai/ComputerPlayer.h"
#include "ai/StrategySlots.h"
#include "world/HexWorldCities.h"
#include "world/HexWorldCombat.h"
#include "world/CameraRequests.h"
#include "world/LoadingProgress.h"
#include "world/WorldBoxes.h"

namespace Kelvarin::Hex {
class HexCell;
class HexWorldGenerator;
}

namespace Kelvarin::Game {

class City;
class CombatSystem;
class DiplomacyProposition;
class Party;
class UIEndOfTurn;
class Player;
class Spy;
class TradeRoute;
class Unit;
struct BuildingType;
struct CivilizationAbility;
struct TechnologyType;
struct TerrainImprovementType;
struct UnitType;
struct UrbanImprovementType;

// A flat card floating over a unit (its symbol, its army badge) and the material it
// shows; the renderer draws it once it exists.
class MapCard : public Engine::Component {
 public:
  std::string material;
};

class HexWorld : public Engine::Component,
                 public Hex::HexWorldSlot,
                 public UnitWorldSlot,
                 public SpyWorldSlot,
                 public HexWorldCities,
                 public CombatWorldSlot,
                 public AI::AutomationSlot,
                 public CombatSceneSlot,
                 public AI::StrategySlot,
                 public ResourceExtractorSlot,
                 public Hex::SavedGameWorldSlot {
 public:
  // The one controller of the game scene; empty outside it.
  static HexWorld* Instance() { return instance_.Get(); }

  bool isGenerating = false;
  // The input lock: set for the whole of an end of turn, cleared by the user's own
  // end of turn (or, in a network party, by ObserveNetworkPlayers).
  bool isEndOfTurn = false;
  // End-of-turn routines of this device under way (a save for a returning player waits
  // for none to run).
  int turnWorkRunning = 0;
  // The input lock of a network party, from what the connected-players strip sees: it
  // lifts only when every player plays, the turn is the user's and this device's own end
  // of turn is over (that end lifts it itself). Before the start-up is done the start-up
  // keeps the lock.
  static bool NetworkLockHolds(bool allPlaying, bool usersTurn, bool ownTurnRunning);
  void ObserveNetworkPlayers(bool allPlaying, bool usersTurn);
  // The parent of every unit's main object.
  Engine::ObjectHandle allUnits;
  // The scene's parts; the start-up finds them among the scene's objects when unset.
  Engine::Handle<Hex::HexWorldGenerator> worldGenerator;
  Engine::Handle<CombatSystem> combatSystem;
  Engine::Handle<UIEndOfTurn> uiEndOfTurn;
  // Seconds left before a party of computer players ends its next turn by itself.
  float timeToWait = 4.0f;
  bool gameIsFinished = false;
  // Where the map camera was asked to go; the drawn map camera follows each request.
  CameraRequests& Camera() { return camera_; }
  const CameraRequests& Camera() const { return camera_; }
  // The message box and the OK/Cancel box, and the latest of what they were asked to show.
  WorldBoxes& Boxes() { return boxes_; }
  const WorldBoxes& Boxes() const { return boxes_; }
  // Writes the current game to a file in place of `SaveParty` (tests make saves fail
  // with it). Returns an error text, empty on success.
  std::function<std::string(const std::string& fileName)> saveParty;
  // The outcome of the last save the turn cycle asked for: empty when it succeeded.
  std::string lastSaveError;
  // Told of every unit this device creates (built, bought, given), not of those received
  // or loaded: the autoplay statistics count units that are used up within their turn.
  std::function<void(const Unit& unit)> unitCreated;

  bool IsGenerating() const override { return isGenerating; }

  // Where the map camera stands; the camera object reads and sets it once it exists.
  Engine::Vec3 mapCameraPosition{};

  // ---- saved games (HexWorldSaves.cpp) ----
  // Writes the party and the map; the previous file stays whole when this throws
  // (Hex::SavedGameError) and the caller shows the failure.
  void SaveParty(const std::string& fileName);
  void SetGenerating(bool generating) override { isGenerating = generating; }
  City* LoadCity(Player& owner, int size, const std::string& name, int column, int row, int id,
                 const std::vector<Hex::HexCell*>& territory, const std::vector<Hex::HexCell*>& workedCells,
                 CityManageEnum manage) override;
  City* LoadFloatingCity(Player& owner, int size, const std::string& name, int column, int row, int id) override;
  Unit* LoadUnit(const UnitType& type, int column, int row, Player& owner, int id) override;
  Spy* LoadSpy(City& city, Player& owner, int id) override;
  void LoadImprovement(Hex::HexCell& cell, const TerrainImprovementType& improvement) override;
  void LoadUrban(Hex::HexCell& cell, const UrbanImprovementType& urban) override;
  void LoadTradeRoute(const std::shared_ptr<TradeRoute>& route) override;
  void LoadResourcesExtractor(Hex::HexCell& cell) override;
  void ShowUnit(Unit& unit, bool shown) override { SetUnitShown(unit, shown); }
  void ShowMoonBuilding(const BuildingType& building, int slot) override { AddMoonBuilding(building, slot); }
  Engine::Vec3 MapCameraPosition() const override { return mapCameraPosition; }
  void MoveMapCamera(Engine::Vec3 position) override { mapCameraPosition = position; }

  // ---- units ----
  // Null when the cell does not exist. Without an id the unit is new: it takes the
  // owner's next unit id, the city on the cell as home and the owner's bonuses.
  Unit* PlaceUnit(const UnitType& type, int column, int row, Player& owner, std::optional<int> id,
                  bool fromNet) override;
  void DestroyUnit(Unit& unit, bool fromNet) override;
  // In place: same id, cell, home city and carrier; the numbers (transport room too)
  // keep their bonuses over the new type's base; experience, rank and army size start
  // again. Passengers beyond the new room, or of a kind it does not take, go ashore.
  void UpgradeUnit(Unit& unit, const UnitType& toType, bool fromNet) override;
  void ApplyBonus(const CivilizationAbility& ability, Unit& unit);
  // Merges unit2 into unit1 (numbers, promotions, room and passengers) and destroys it.
  void CreateArmy(Unit& unit1, Unit& unit2);
  void UpdateArmySymbol(Unit& unit) override;  // also the saved-game reader's
  void TransformLandUnitInBoat(Unit& unit) override;
  void RevertLandUnitFromBoat(Unit& unit) override;

  // ---- players ----
  // Only with fog of war: the player's flags of the cells; the user's fog follows.
  void SetVisibility(const std::vector<Hex::HexCell*>& cells, Player& player, bool visible) override;
  void SetVisibility(Hex::HexCell* cell, Player& player, bool visible);
  // A player with neither unit nor city leaves the party; in a network party the
  // elimination is sent and the relayed message removes the player everywhere.
  void CheckIfPlayerIsEliminated(Player& player) override;
  // Out of the party on this device; the party keeps the player for whatever still
  // names it. A second call changes nothing.
  void RemovePlayer(Player& player);
  // In a network party the protocol client carries it to the others; otherwise the
  // user's row shows it, attacks and losses only when they concern the user.
  void SendNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* player1,
                        Player* player2, BuildingTypeEnum building, TechnologyTypeEnum technology,
                        UnitTypeEnum unitType) override;
  // What the notification row would show, oldest first.
  std::vector<WorldNotification> notifications;

  // ---- cells ----
  void PlaceUrban(Hex::HexCell& cell, const UrbanImprovementType* road, bool fromNet);
  void PlaceImprovement(Hex::HexCell& cell, const TerrainImprovementType& improvement, bool fromNet) override;
  // Sends nothing: callers that need it send the cell themselves.
  void RemoveImprovement(Hex::HexCell& cell);
  // Land units that are not carried take to a boat or leave it with the cell.
  void TerraformCell(Hex::HexCell& cell, Hex::HexBiomeEnum biome, bool fromNet) override;
  // The extractors travel with their player's record: neither sends anything.
  void PlaceResourcesExtractor(Hex::HexCell& centre) override;
  void RemoveResourcesExtractor(Hex::HexCell& centre) override;
  std::map<const Hex::HexCell*, Engine::ObjectHandle> resourcesExtractors;
  // Shows or hides the map icon of every cell whose resource the user has available
  // (the top bar's and the game menu's switch).
  static void ShowResourcesOnMap();
  static void HideResourcesOnMap();

  // ---- treaties, spies, villages ----
  // Applies an accepted offer on this device; the answer itself travels elsewhere.
  void AcceptDiplomacyProposition(const DiplomacyProposition& prop) override;
  Spy* PlaceSpy(City& city, Player& owner, std::optional<int> id, bool fromNet) override;
  void DestroySpy(Spy& spy, bool fromNet) override;
  void EndSpyAction(Spy& spy, int value, bool discovered, bool fromNet) override;
  // The reward of a barbarian village entered by the unit, then the village goes.
  void TakeVillage(City& village, Unit& withUnit) override;
  // The user's orbital strike on the middle of the map and the cells round it; nothing
  // while a fight or another strike runs.
  void LaunchSpaceRocket();

  // ---- fights (HexWorldCombat.cpp) ----
  void DestroyCity(City& city, bool fromNet) override { HexWorldCities::DestroyCity(city, fromNet); }

  // One icon more in the notification row, on this device only.
  void AddNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* player1, Player* player2,
                       int value) override;
  void AddNotification(WorldNotification notification);
  void AddPlayerToList(Player&) override {}  // also the saved-game reader's
  // The orders bar's target cells, cleared when a path search draws its path.
  void ClearTargetCells() override;
  // A row of the connected-players strip of a network party.
  virtual void AddPlayerToChat(Player&) {}

  // ---- start-up and leaving (HexWorldStart.cpp) ----
  // The start-up routine, started on the scene's first frame when startOnFirstFrame is
  // set (the scene builder sets it; a bare controller over a map built otherwise, as in
  // the map tests, starts nothing).
  Engine::Routine Init();
  Engine::Routine GenerateWorld();
  bool startOnFirstFrame = false;
  // Set once Init has run to its end.
  bool isStarted = false;
  void InitUI();
  void InitTranslation();
  // The loading overlay the start-up shows while the world is made.
  LoadingOverlay& Loading() { return loading_; }
  // The last step of continuing a saved network game: the connected players' rows, this
  // device playing, and the creator's device sends the file.
  void JoinLoadedNetworkGame(Party& party);
  // The answer to the tutorial question.
  void ActivateTutorialOrNot(UI::InputBoxResponseEnum response);
  // Both take the scene's network and touch handlers away first.
  void QuitGame();
  Engine::Routine ClearMemoryAndQuit();
  void LoadParty(const std::string& fileName);

  // ---- the turn cycle (HexWorldTurn.cpp) ----
  // Starts one end of turn; does nothing while one runs.
  void DoEndOfTurn();
  void CloseAllWindows();
  Engine::Routine EndOfTurn();
  Engine::Routine EndOfTurn_LocalMultiplayer();
  Engine::Routine EndOfTurn_Net();
  Engine::Routine BeforeEndOfTurn_Unit(Engine::Handle<Unit> unit);
  Engine::Routine EndOfTurn_Player(std::shared_ptr<Player> player);
  Engine::Routine EndOfTurn_City(Engine::Handle<City> city);
  // Set when a hot-seat party has no human left: nobody could take the turn over, so the
  // cycle stops instead of playing the computer players for ever.
  bool noHumanLeft = false;
  // Saves the game under the autosave name of the mode; false (with lastSaveError set
  // and the error shown) when the writer failed.
  bool AutoSave(const std::string& fileName);
  // The technology the user's last end of turn completed, for its announcement.
  const TechnologyType* lastDiscovered = nullptr;

  // ---- players and the party (HexWorldParty.cpp) ----
  bool CheckIfPartyHasHumanPlayers() const;
  void PartyNameEntered(UI::InputBoxResponseEnum response, const std::string& text);
  // A network game's name: no "'", no control characters, at most 50 code points.
  static std::string CleanPartyName(std::string_view text);
  // Whether this device runs the LAN host server; set by the network layer.
  bool serverStarted = false;

  // ---- automation (HexWorldAutomation.cpp) ----
  using HexWorldCities::PlaceCity;
  using HexWorldCities::PlaceFloatingCity;
  void PlaceUrban(Hex::HexCell& cell, const UrbanImprovementType& urban, bool fromNet) override {
    PlaceUrban(cell, &urban, fromNet);
  }
  City* PlaceCity(Player& owner, int size, const std::string& name, int column, int row,
                  CityManageEnum manage, bool fromNet) override;
  City* PlaceFloatingCity(Player& owner, int size, const std::string& name, int column, int row,
                          bool fromNet) override;
  void NewTerritory(City& city) override;
  void UpdateTerritory(City& city) override;
  void RemoveTerritoryOutline(City& city) override;
  // ---- the computer players' offers (HexWorldAutomation.cpp) ----
  void ShowDiplomacy(const std::shared_ptr<DiplomacyProposition>& proposition) override;
  // Whether the negotiation window is shown; without one an offer to a human on this
  // device is kept, unanswered.
  bool IsDiplomacyWindowOpen() const override;
  void SendDiplomacyOffer(const DiplomacyProposition& proposition) override;
  bool IsDiplomacyEnded() const override;
  bool IsConnected() const override;
  std::vector<std::shared_ptr<DiplomacyProposition>> shownPropositions;
  // The computer players' answers to the model (their spies' orders) while the scene lives.
  std::unique_ptr<AI::ComputerPlayerRegistration> computerPlayers;
  void Attack(Unit& attacker, Unit& defender, bool fast) override;
  void Attack(Unit& attacker, City& city, bool fast) override;
  bool IsAttacking() const override;
  // The drawn scene, registered over the world for the fights, knows what its camera
  // shows; headless there is no screen: nothing is on it, and everything runs fast.
  bool IsCellVisibleOnScreen(const Hex::HexCell& cell) const override {
    const CombatSceneSlot* scene = CombatSceneSlot::Instance();
    return scene && scene != this && scene->IsCellVisibleOnScreen(cell);
  }
  void MoveToObject(Engine::Object& object) override { camera_.Ask(&object, nullptr, 0); }
  void MoveToObjectSlowly(Engine::Object& object, float seconds) override { camera_.Ask(&object, nullptr, seconds); }
  void MoveToHexCell(const Hex::HexCell& cell) override { camera_.Ask(nullptr, &cell, 0); }
  // Once, on the main camera's sound source at the settings' sound volume (HexWorldCameraSound.cpp).
  void PlayCameraSound(const std::string& clip) override;
  void RefreshEndOfTurn() override;

  // ---- a new game (HexWorldPlayers.cpp) ----
  // Completes the party's players with computer players and the barbarians and gives
  // each its civilization, colour, start, first units and relations, one player per
  // frame. A custom map's start cells are taken from the front of startingPoints; the
  // list must outlive the routine.
  Engine::Routine InitPlayers(std::vector<Hex::HexCell*>& startingPoints);
  Engine::Routine InitBarbarians();
  // Of two equal abilities the later one stays.
  static void RemoveDuplicateAbilities(Player& player);
  static void EarnAllTechnologies(Player& player);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void SendSpyToCity(Spy& spy, City& destination) override;
  void ParkCarrier(Unit& carrier) override;
  void ReturnCarrier(Unit& carrier) override;

 private:
  // The user's alert unit wakes for enemies at war within reach, each reported once a turn.
  void AlertScan(Unit& unit, std::vector<const Unit*>& enemiesSeen);
  void UnsubscribeSceneHandlers();
  // A unit in a boat does not run its own turn: it is restored where it is.
  static void RestoreCarried(Unit& unit);
  // A computer unit in a boat may attack from it.
  Engine::Routine AttackFromBoat(Engine::Handle<Unit> unit);

  CameraRequests camera_;
  WorldBoxes boxes_;
  LoadingOverlay loading_;
  static inline Engine::Handle<HexWorld> instance_;
};

}  // namespace Kelvarin::Game
