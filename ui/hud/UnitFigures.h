#pragma once
// The texts and numbers the unit card, the unit list's rows and the combat preview show,
// worked out from the model alone (the panels only place them).
#include <string>

#include "engine/Color.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game {
class City;
class Player;
class Unit;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

// "12 / 20".
std::string CurrentOver(int current, int maximum);
// The number with its bonus: "12", "12 (+3)", "12 (-2)".
std::string WithBonus(const std::string& value, int bonus);
// The translated name of the order ("Improve", "Auto Improve" ...).
std::string OrderName(Game::UnitActionEnum action);

struct UnitCardTexts {
  std::string name, hitPoints, power, moves, defense, action;
  bool operator==(const UnitCardTexts&) const = default;
};
// The card of a unit as `user` sees it: the current order is written only for the user's
// own units (or in debug), with the work under way and its turns left.
UnitCardTexts CardTexts(const Game::Unit& unit, const Game::Player* user, bool debug);

// What the owner's emblem shows: the barbarians' own, else the civilization's picture.
std::string EmblemOf(const Game::Player* owner);

// The owner's colour (grey for none).
Engine::Color OwnerColour(const Game::Player* owner);

// A placeholder picture's letters until the unit art lands: the first letters of the
// name's words ("Nuclear Missile" -> "NM").
std::string Initials(const std::string& name);

// The next (or previous) unit of the unit's player standing on a cell the user sees,
// going round the list; the unit itself when it is the only one; null when none is.
Game::Unit* SteppedUnit(const Game::Unit& unit, const Game::Player& user, bool forward);

// The combat preview: both sides' texts and their predicted health (0 to 1).
struct CombatFigures {
  std::string attackerType, attackerPower, attackerDefense, attackerHP;
  std::string defenderType, defenderPower, defenderDefense, defenderHP;
  float attackerHealth = 0, defenderHealth = 0;
};
CombatFigures PreviewFigures(const Game::Unit& attacker, const Game::Unit& defender);
CombatFigures PreviewFigures(const Game::Unit& attacker, const Game::City& city);

}  // namespace Kelvarin::UI
