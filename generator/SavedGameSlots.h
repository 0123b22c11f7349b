#pragma once
// What the saved-game reader and writer need of the game scene's controller, which sits
// above the generator: its map-object operations, so that a loaded unit, city, spy or
// extractor enters every list a placed one enters, and the map camera. The controller
// registers itself while it lives; without it (the map editor) no saved game loads.
#include "engine/Slot.h"
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game {
class City;
class Player;
class Spy;
class TradeRoute;
class Unit;
struct BuildingType;
struct TerrainImprovementType;
struct UnitType;
struct UrbanImprovementType;
}  // namespace Kelvarin::Game

namespace Kelvarin::Hex {

class HexCell;

class SavedGameWorldSlot : public Engine::Upward<SavedGameWorldSlot, "SavedGameWorldSlot"> {
 public:
  virtual ~SavedGameWorldSlot() = default;

  // The scene sends nothing and skips its refreshes while this is set.
  virtual void SetGenerating(bool generating) = 0;

  virtual Game::City* LoadCity(Game::Player& owner, int size, const std::string& name, int column, int row,
                               int id, const std::vector<HexCell*>& territory,
                               const std::vector<HexCell*>& workedCells, Game::CityManageEnum manage) = 0;
  virtual Game::City* LoadFloatingCity(Game::Player& owner, int size, const std::string& name, int column,
                                       int row, int id) = 0;
  virtual Game::Unit* LoadUnit(const Game::UnitType& type, int column, int row, Game::Player& owner, int id) = 0;
  virtual Game::Spy* LoadSpy(Game::City& city, Game::Player& owner, int id) = 0;
  virtual void LoadImprovement(HexCell& cell, const Game::TerrainImprovementType& improvement) = 0;
  virtual void LoadUrban(HexCell& cell, const Game::UrbanImprovementType& urban) = 0;
  virtual void LoadTradeRoute(const std::shared_ptr<Game::TradeRoute>& route) = 0;
  virtual void LoadResourcesExtractor(HexCell& cell) = 0;
  virtual void UpdateArmySymbol(Game::Unit& unit) = 0;
  // A carried unit is hidden on the map.
  virtual void ShowUnit(Game::Unit& unit, bool shown) = 0;
  virtual void ShowMoonBuilding(const Game::BuildingType& building, int slot) = 0;
  virtual void AddPlayerToList(Game::Player& player) = 0;

  virtual Engine::Vec3 MapCameraPosition() const = 0;
  virtual void MoveMapCamera(Engine::Vec3 position) = 0;
};

}  // namespace Kelvarin::Hex
