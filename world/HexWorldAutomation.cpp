// What the unit automation and the combat sequence ask of the scene, answered by the
// scene's own operations.
#include "ai/CombatSystem.h"
#include "world/ComputerPlayers.h"
#include "world/HexWorld.h"
#include "world/UIEndOfTurn.h"

namespace Kelvarin::Game {

City* HexWorld::PlaceCity(Player& owner, int size, const std::string& name, int column, int row,
                          CityManageEnum manage, bool fromNet) {
  return HexWorldCities::PlaceCity(owner, size, name, column, row, std::nullopt, nullptr, nullptr, manage, fromNet);
}

City* HexWorld::PlaceFloatingCity(Player& owner, int size, const std::string& name, int column, int row,
                                  bool fromNet) {
  return HexWorldCities::PlaceFloatingCity(owner, size, name, column, row, std::nullopt, fromNet);
}

void HexWorld::ChooseBestConstruction(City& city, bool onlyBuildings) {
  ComputerPlayers::ChooseBestConstruction(city, onlyBuildings);
}

void HexWorld::Attack(Unit& attacker, Unit& defender, bool fast) {
  if (CombatSystem* combat = CombatSystem::Instance()) combat->Attack(attacker, defender, fast);
}

void HexWorld::Attack(Unit& attacker, City& city, bool fast) {
  if (CombatSystem* combat = CombatSystem::Instance()) combat->Attack(attacker, city, fast);
}

bool HexWorld::IsAttacking() const {
  const CombatSystem* combat = CombatSystem::Instance();
  return combat && combat->isAttacking;
}

void HexWorld::RefreshEndOfTurn() {
  if (UIEndOfTurn* button = uiEndOfTurn.Get()) button->Refresh(false);
}

}  // namespace Kelvarin::Game
