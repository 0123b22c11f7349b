/*
 * Turns units, cities and combat estimates into the strings, colours and bar fractions that the
 * interface shows. The unit card and both combat previews are put together from the same small
 * helpers, so names, totals and bonuses read alike in them. Nothing is stored between calls: each
 * result is a snapshot, to be asked for again when the unit changes. SteppedUnit stands apart,
 * walking the owner's list to the next unit the user can see.
 */
#include "ui/hud/UnitFigures.h"

#include <cctype>

#include "model/cities/City.h"
#include "model/combat/CombatInfo.h"
#include "model/hex/HexCell.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::UI {

using Game::UnitActionEnum;
using Utils::TranslationManager;

std::string CurrentOver(int current, int maximum) { return std::to_string(current) + " / " + std::to_string(maximum); }

// "5" with a bonus of 2 gives "5 (+2)" and with -2 gives "5 (-2)", where the minus comes from the
// number itself. Zero adds nothing.
std::string WithBonus(const std::string& value, int bonus) {
  if (bonus > 0) return value + " (+" + std::to_string(bonus) + ")";
  if (bonus < 0) return value + " (" + std::to_string(bonus) + ")";
  return value;
}

std::string OrderName(UnitActionEnum action) { return TranslationManager::GetTranslationOrKey(Kelvarin::EnumName(action)); }

namespace {

std::string TypeName(const Game::Unit& unit) {
  return unit.type ? TranslationManager::GetTranslationOrKey(unit.type->name) : std::string();
}

// Gives the tail for the order's name, with its own leading space: three turns left on a farm give
// " (3) Farm". Orders without such work give an empty string, so the caller can append the result
// unconditionally.
std::string WorkUnderWay(const Game::Unit& unit) {
  auto turns = [&](const std::string& what) { return " (" + std::to_string(unit.improvementTime) + ") " + what; };
  switch (unit.currentAction) {
    case UnitActionEnum::Improve:
    case UnitActionEnum::AutoImprove:
      // An improvement is named before an urban work if both are set.
      if (unit.currentImprovement) return turns(TranslationManager::GetTranslationOrKey(unit.currentImprovement->name));
      if (unit.currentUrban) return turns(TranslationManager::GetTranslationOrKey(unit.currentUrban->name));
      return {};
    case UnitActionEnum::Terraform:
      if (unit.currentTerraforming != Hex::HexBiomeEnum::None)
        return turns(TranslationManager::GetTranslationOrKey(Kelvarin::EnumName(unit.currentTerraforming)));
      return {};
    default:
      return {};
  }
}

}  // namespace

UnitCardTexts CardTexts(const Game::Unit& unit, const Game::Player* user, bool debug) {
  UnitCardTexts t;
  t.name = TypeName(unit);
  t.hitPoints = CurrentOver(unit.CurrentHitPoints(), unit.HitPoints());
  t.power = std::to_string(unit.power);
  t.moves = CurrentOver(unit.CurrentMovePoints(), unit.MovePoints());
  t.defense = std::to_string(unit.defense);
  // The order of someone else's unit stays empty unless `debug` is on. The test of `user` keeps a
  // unit without an owner from matching a missing user.
  if ((user && unit.player == user) || debug) t.action = OrderName(unit.currentAction) + WorkUnderWay(unit);
  return t;
}

std::string EmblemOf(const Game::Player* owner) {
  if (!owner) return {};
  // Tested before the civilization, so barbarians get this emblem even if they have one.
  if (owner->control == Game::PlayerControlEnum::Barbarian) return "Barbarian";
  return owner->civilization ? owner->civilization->iconFile : std::string();
}

Engine::Color OwnerColour(const Game::Player* owner) {
  // A thing without an owner is drawn in opaque mid grey.
  if (!owner) return {0.5f, 0.5f, 0.5f, 1};
  return {owner->color.r, owner->color.g, owner->color.b, owner->color.a};
}

// "Heavy Horse Archer" gives "HHA", and a single word gives one letter. Words after the third are
// cut off, and repeated spaces count as one gap.
std::string Initials(const std::string& name) {
  std::string letters;
  bool start = true;
  for (char c : name) {
    // The character functions need a non-negative value, which a plain char above 127 may not be.
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      start = true;
    } else if (start) {
      letters += static_cast<char>(std::toupper(u));
      start = false;
    }
  }
  return letters.substr(0, 3);
}

Game::Unit* SteppedUnit(const Game::Unit& unit, const Game::Player& user, bool forward) {
  if (!unit.player) return nullptr;
  const auto& list = unit.player->units;
  const int n = static_cast<int>(list.size());
  int i = -1;
  for (int k = 0; k < n; ++k)
    if (list[static_cast<std::size_t>(k)].Get() == &unit) i = k;
  // The unit is missing from its owner's list, so there is no place to step from.
  if (i < 0) return nullptr;
  auto seen = [&](int k) -> Game::Unit* {
    Game::Unit* u = list[static_cast<std::size_t>(k)].Get();
    const Hex::HexCell* cell = u ? u->Location() : nullptr;
    // A unit that stands on no cell, or on one without a valid index, is passed over.
    if (!cell || cell->index < 0) return nullptr;
    const auto c = static_cast<std::size_t>(cell->index);
    // A cell beyond the end of the visibility table counts as unseen.
    return c < user.visibility.size() && user.visibility[c] ? u : nullptr;
  };
  // On from the unit to the end (or the start), then round again up to the unit itself.
  for (int step = 1; step <= n; ++step) {
    // With four units, forward from 3 gives (3 + 1) % 4 = 0, and back from 0 gives (0 - 1 + 4) % 4
    // = 3. Adding `n` keeps the value from going negative. The last step, `n`, lands on the unit
    // itself, which is returned if it is the only one seen.
    const int k = forward ? (i + step) % n : (i - step + n) % n;
    if (Game::Unit* u = seen(k)) return u;
  }
  return nullptr;
}

namespace {

// The health left after the expected damage, as a share of the maximum: 8 points, 3 damage and a
// maximum of 10 give 0.5. Damage beyond the points left gives 0, and a maximum of zero or less
// gives 0 without dividing.
float Fraction(int current, int damage, int maximum) {
  if (maximum <= 0) return 0;
  const float f = static_cast<float>(current - damage) / static_cast<float>(maximum);
  return f < 0 ? 0 : f > 1 ? 1 : f;
}

void AttackerSide(CombatFigures& f, const Game::Unit& attacker, const Game::CombatInfo& estimate) {
  f.attackerType = TypeName(attacker);
  f.attackerPower = WithBonus(std::to_string(attacker.power), estimate.bonusToAttacker);
  f.attackerDefense = std::to_string(attacker.defense);
  // The text shows the points the unit has now, while the bar on the next line shows what the
  // estimate leaves.
  f.attackerHP = std::to_string(attacker.CurrentHitPoints());
  f.attackerHealth = Fraction(attacker.CurrentHitPoints(), estimate.damageToAttacker, attacker.HitPoints());
}

}  // namespace

CombatFigures PreviewFigures(const Game::Unit& attacker, const Game::Unit& defender) {
  const Game::CombatInfo estimate = attacker.EstimateAttack(defender);
  CombatFigures f;
  AttackerSide(f, attacker, estimate);
  f.defenderType = TypeName(defender);
  f.defenderPower = WithBonus(std::to_string(defender.power), estimate.bonusToDefender);
  f.defenderDefense = std::to_string(defender.defense);
  f.defenderHP = std::to_string(defender.CurrentHitPoints());
  f.defenderHealth = Fraction(defender.CurrentHitPoints(), estimate.damageToDefender, defender.HitPoints());
  return f;
}

CombatFigures PreviewFigures(const Game::Unit& attacker, const Game::City& city) {
  const Game::CombatInfo estimate = attacker.EstimateAttack(city);
  CombatFigures f;
  AttackerSide(f, attacker, estimate);
  f.defenderType = city.cityName;
  // The city's power is written as a fixed "0" that carries only the bonus, so a bonus of 3 reads
  // "0 (+3)".
  f.defenderPower = WithBonus("0", estimate.bonusToDefender);
  f.defenderDefense = std::to_string(city.defense);
  f.defenderHP = std::to_string(city.currentHP);
  f.defenderHealth = Fraction(city.currentHP, estimate.damageToDefender, city.maxHP);
  return f;
}

}  // namespace Kelvarin::UI
