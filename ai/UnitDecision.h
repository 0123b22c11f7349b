#pragma once
// A candidate action of a computer-controlled unit with its score: attack an enemy unit
// or city, come to the help of an attacked unit or city, defend itself, explore an unseen
// cell. GetNextDecisions lists them for the cells the unit can reach this turn and
// ChooseNextAction takes the best one as the unit's order.
//
// Scores are float divisions of integer sums, divided by the distance to the target;
// a target at distance 0 scores infinity (or NaN for 0 / 0): scores stay floats, are
// only compared, and a NaN sorts below every number.
#include <vector>

#include "engine/Handle.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Hex {
class HexCell;
}
namespace Kelvarin::Game {
class City;
class Unit;
}  // namespace Kelvarin::Game

namespace Kelvarin::AI {

struct UnitDecision {
  Engine::Handle<Game::Unit> unit;
  float point = 0.0f;
  Game::UnitActionEnum action{};
  Engine::Handle<Game::City> targetCity;
  Engine::Handle<Game::Unit> targetUnit;
  Engine::Handle<Hex::HexCell> targetCell;
  int distance = 0;

  static UnitDecision AttackUnit(Game::Unit& fromUnit, Game::Unit& toUnit);
  static UnitDecision AttackCity(Game::Unit& fromUnit, Game::City& toCity);
  static UnitDecision DefendUnit(Game::Unit& fromUnit, Game::Unit& toUnit);
  static UnitDecision DefendCity(Game::Unit& fromUnit, Game::City& toCity);
  static UnitDecision DefendItSelf(Game::Unit& fromUnit);
  static UnitDecision Explore(Game::Unit& fromUnit, Hex::HexCell& targetCell);
};

std::vector<UnitDecision> GetNextDecisions(Game::Unit& unit);
// May set the unit's order and target cell; leaves both when nothing is worth doing.
void ChooseNextAction(Game::Unit& unit);

// Ascending by point, NaN first; equal points keep their order.
void SortByPoint(std::vector<UnitDecision>& decisions);

}  // namespace Kelvarin::AI
