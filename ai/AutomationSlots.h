#pragma once
// What the unit automation asks of the layers above it: the game scene's map operations,
// its camera and territory outlines and the combat sequence. The game scene's controller implements this and registers itself
// while it lives; with nothing registered each call does nothing (or answers "no"), so a
// headless map without a scene still runs the automation's own rules.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Slot.h"
#include "model/EnumTypes.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {
class City;
class Player;
class Unit;
struct TerrainImprovementType;
struct UnitType;
struct UrbanImprovementType;
}  // namespace Kelvarin::Game

namespace Kelvarin::AI {

class AutomationSlot : public Engine::Upward<AutomationSlot, "AutomationSlot"> {
 public:
  virtual ~AutomationSlot() = default;

  // ---- map operations ----
  virtual void PlaceImprovement(Hex::HexCell& cell, const Game::TerrainImprovementType& improvement,
                                bool fromNet) = 0;
  virtual void PlaceUrban(Hex::HexCell& cell, const Game::UrbanImprovementType& urban,
                          bool fromNet) = 0;
  virtual void TerraformCell(Hex::HexCell& cell, Hex::HexBiomeEnum biome, bool fromNet) = 0;
  virtual Game::City* PlaceCity(Game::Player& owner, int size, const std::string& name, int column,
                                int row, Game::CityManageEnum manage, bool fromNet) = 0;
  virtual Game::City* PlaceFloatingCity(Game::Player& owner, int size, const std::string& name,
                                        int column, int row, bool fromNet) = 0;
  virtual void DestroyUnit(Game::Unit& unit, bool fromNet) = 0;
  virtual void UpgradeUnit(Game::Unit& unit, const Game::UnitType& toType, bool fromNet) = 0;
  // The territory outline of a newly founded city.
  virtual void NewTerritory(Game::City& city) = 0;

  // ---- combat sequence ----
  virtual void Attack(Game::Unit& attacker, Game::Unit& defender, bool fast) = 0;
  virtual void Attack(Game::Unit& attacker, Game::City& city, bool fast) = 0;
  virtual bool IsAttacking() const = 0;

  // ---- map camera ----
  virtual bool IsCellVisibleOnScreen(const Hex::HexCell& cell) const = 0;
  virtual void MoveToObject(Engine::Object& object) = 0;
  virtual void MoveToObjectSlowly(Engine::Object& object, float seconds) = 0;
};

}  // namespace Kelvarin::AI
