#pragma once
// The city operations of the game scene's controller (HexWorld): placing and destroying
// cities, floating cities, attaching and detaching trade routes, and the shield and jet
// models. These are the only ways cities enter and leave the map, so every list that
// refers to a city stays in step: the owner's cities, the centre cell's city, each
// territory cell's owning city, the city list, the trade routes of both partners.
//
// HexWorld derives from this class and supplies the operations that belong to the rest
// of the scene (units, spies, visibility, notifications, panels) by overriding the
// hooks; its own PlaceUnit, DestroyUnit, SetVisibility and CheckIfPlayerIsEliminated
// have the hooks' signatures and so override them. Left alone the hooks do nothing,
// which is what a headless world without panels wants. HexWorld registers itself as
// CityWorldSlot::SetInstance when it is created.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/Construction.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "model/enums/CityEnums.h"
#include "model/cities/CitySlots.h"
#include "model/party/Tactic.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

using Hex::HexCell;

class HexWorldCities : public Game::CityWorldSlot {
 public:
  // Parent of the floating cities' objects (the scene's holder); none puts them at the root.
  Engine::ObjectHandle floatingCitiesParent;
  // The model of a barbarian village, in place of an era's city.
  std::string barbarianCampTemplate = "Cities/BarbarianCamp";

  // A new city on the cell. Without a territory the centre and its free neighbours are
  // taken (the centre alone for the barbarians); without an id the owner's counter gives
  // the next one. Null when the cell does not exist.
  Game::City* PlaceCity(Game::Player& owner, int size, const std::string& name, int column,
                        int row, std::optional<int> id = std::nullopt,
                        const std::vector<HexCell*>* territory = nullptr,
                        const std::vector<HexCell*>* workedCells = nullptr,
                        Game::CityManageEnum manage = Game::CityManageEnum::Balanced,
                        bool fromNet = false);
  // A city floating over a water cell: its own cell for territory, focus Balanced.
  Game::City* PlaceFloatingCity(Game::Player& owner, int size, const std::string& name,
                                int column, int row, std::optional<int> id = std::nullopt,
                                bool fromNet = false);
  void DestroyCity(Game::City& city, bool fromNet);

  // ---- hooks the city operations own ----
  void AddTradeRoute(const std::shared_ptr<Game::TradeRoute>& route) override;
  void RemoveTradeRoute(const std::shared_ptr<Game::TradeRoute>& route) override;
  // The shield encloses the city's model and reaches twice its height; a floating city
  // rises over its shield. Without the catalogue's template a bare object stands in, so
  // the city is shielded in every fight whether or not anything is drawn.
  void PlaceCityShield(Game::City& city) override;
  void DestroyCityShield(Game::City& city) override;
  void PlaceCityJet(Game::City& city, const Game::BuildingType& building) override;
  void DestroyCityJet(Game::City& city);

  // ---- the rest of the scene (HexWorld overrides) ----
  Game::Unit* PlaceUnit(const Game::UnitType&, int, int, Game::Player&, std::optional<int>,
                        bool) override {
    return nullptr;
  }
  Game::Spy* PlaceSpy(Game::City&, Game::Player&, std::optional<int>, bool) override {
    return nullptr;
  }
  void DestroyUnit(Game::Unit&, bool) override {}
  void CheckIfPlayerIsEliminated(Game::Player&) override {}
  void SetVisibility(const std::vector<HexCell*>&, Game::Player&, bool) override {}
  void SendNotification(Game::NotificationTypeEnum, HexCell*, Game::Player*, Game::Player*,
                        Game::BuildingTypeEnum, Game::TechnologyTypeEnum,
                        Game::UnitTypeEnum) override {}
  void SetUnitShown(Game::Unit&, bool) override {}
  void EmergencyDefence(Game::City& city) override { AI::EmergencyDefence(city); }
  void CancelTacticsAimedAt(Game::City& city) override { Game::CancelTacticsAimedAt(city); }
  void UpdateTerritory(Game::City&) override {}
  // The user's city list, while it lives: a row for a city founded or taken, none for
  // one razed or lost.
  void AddCityToList(Game::City& city) override;
  void RemoveCityFromList(Game::City& city) override;
  void AddPlayerToList(Game::Player&) override {}
  void AddMoonBuilding(const Game::BuildingType&, int) override {}

 protected:
  // A spy leaves a razed city: destroyed when its owner has no city left, else sent to
  // the owner's nearest city (the spy's own order takes it out of the razed city).
  virtual void DestroySpy(Game::Spy&, bool /*fromNet*/) {}
  virtual void SendSpyToCity(Game::Spy&, Game::City& /*destination*/) {}
  // The outline of a razed city goes.
  virtual void RemoveTerritoryOutline(Game::City&) {}
  // The carrier of a route leaves the map (its list row too) and comes back.
  virtual void ParkCarrier(Game::Unit&) {}
  virtual void ReturnCarrier(Game::Unit&) {}
  // The user's pending decisions changed (a razed city, a carrier gone or back).
  virtual void ForgetCityWithoutConstruction(Game::City&) {}
  virtual void RefreshEndOfTurn() {}

 private:
  Game::City* MakeCity(HexCell& cell);
  // A floating city's height over its cell follows from its shield alone, so placing and
  // removing shields any number of times never moves it further.
  static void SetFloatingHeight(Game::City& city);
};

}  // namespace Kelvarin::Game
