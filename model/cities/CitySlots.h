#pragma once
// What cities ask of the layers above the model: the game scene's controller (world/),
// the computer players (ai/), the panels (ui/) and the protocol client (net/). The model
// cannot include those, so they implement these interfaces and register themselves; a
// registered component that is destroyed reads as absent, and with nothing registered
// every call does nothing (the map editor, tests, a game without panels).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Slot.h"
#include "model/EnumTypes.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class City;
class Player;
class Spy;
class TradeRoute;
class Unit;
struct BuildingType;
struct UnitType;

// The game scene's controller (HexWorld), its map operations and its panels, as cities
// see them.
class CityWorldSlot : public Engine::Upward<CityWorldSlot, "CityWorldSlot"> {
 public:
  virtual ~CityWorldSlot() = default;

  // ---- map operations (the controller keeps every list in step) ----
  // Without an id the unit (or spy) is new and takes the owner's next id.
  virtual Unit* PlaceUnit(const UnitType& type, int column, int row, Player& owner,
                          std::optional<int> id, bool fromNet) = 0;
  virtual Spy* PlaceSpy(City& city, Player& owner, std::optional<int> id, bool fromNet) = 0;
  virtual void DestroyUnit(Unit& unit, bool fromNet) = 0;
  virtual void AddTradeRoute(const std::shared_ptr<TradeRoute>& route) = 0;
  virtual void RemoveTradeRoute(const std::shared_ptr<TradeRoute>& route) = 0;
  virtual void CheckIfPlayerIsEliminated(Player& player) = 0;
  virtual void SetVisibility(const std::vector<Hex::HexCell*>& cells, Player& player,
                             bool visible) = 0;
  virtual void SendNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* player1,
                                Player* player2, BuildingTypeEnum building,
                                TechnologyTypeEnum technology, UnitTypeEnum unitType) = 0;
  virtual void PlaceCityShield(City& city) = 0;
  virtual void DestroyCityShield(City& city) = 0;
  virtual void PlaceCityJet(City& city, const BuildingType& building) = 0;
  // Units aboard a moving floating city are hidden for the journey.
  virtual void SetUnitShown(Unit& unit, bool shown) = 0;

  // ---- computer players ----
  // A threatened computer city buys or starts a defender.
  virtual void EmergencyDefence(City& city) = 0;
  // Every tactic of every player aimed at the city is cancelled and dropped.
  virtual void CancelTacticsAimedAt(City& city) = 0;

  // ---- panels ----
  virtual void UpdateTerritory(City& city) = 0;
  virtual void AddCityToList(City& city) = 0;
  virtual void RemoveCityFromList(City& city) = 0;
  virtual void AddPlayerToList(Player& player) = 0;
  virtual void AddMoonBuilding(const BuildingType& building, int slot) = 0;
};

// The commands of the game protocol that cities cause, each sent at once on the caller's
// thread with no answer awaited. Callers send only in a Lan or Online party.
class CityProtocolSlot : public Engine::Upward<CityProtocolSlot, "CityProtocolSlot"> {
 public:
  virtual ~CityProtocolSlot() = default;

  virtual void CreateCity(const City& city) = 0;                        // "C21"
  virtual void UpdateCity(const City& city) = 0;                        // "C26"
  virtual void DeleteCity(const City& city) = 0;
  virtual void SetCityOwner(const City& city, const Player& newOwner) = 0;  // "C30"
  virtual void MoveCity(const City& city, const Hex::HexCell& cell) = 0;    // "C38"
  virtual void MeetCivilization(const Player& fromPlayer, const Player& withPlayer) = 0;  // "C39"

};

}  // namespace Kelvarin::Game
