#pragma once
// The texts, numbers and icons of the army builder, the promotion chooser, the upgrade
// dialog, the improvement and terraforming choosers and the cell information panel,
// worked out from the model alone (the panels only place them).
#include <string>
#include <vector>

#include "model/EnumTypes.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {
class Player;
class Unit;
struct TerrainImprovementType;
struct Terraforming;
struct UnitPromotion;
struct UnitType;
struct UrbanImprovementType;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

// ---- a unit's row (army builder, cell panel) ----
struct UnitRowTexts {
  std::string name, hp, power, defense, move;
  std::string rankIcon;  // the rank's badge
  std::string armyIcon;  // the army's badge; empty for a single unit
};
UnitRowTexts UnitRow(const Game::Unit& unit);

// The units of the cell the army builder lists: those that may join an army of the user's
// and are not carried, in the cell's order.
std::vector<Game::Unit*> ArmyCandidates(const Hex::HexCell& cell, const Game::Player& user);

// ---- a promotion's row ----
struct PromotionTexts {
  std::string name;
  std::string bonus1, bonus1Icon;  // the first positive bonus
  std::string bonus2, bonus2Icon;  // the last one after it
  std::string info;                // the ability's effect in words
  bool operator==(const PromotionTexts&) const = default;
};
PromotionTexts PromotionRow(const Game::UnitPromotion& promotion);

// ---- the upgrade dialog ----
struct UpgradeFigures {
  const Game::UnitType* to = nullptr;  // null: the type names no upgrade
  std::string fromName, fromImage, fromPower, fromDefense, fromHP, fromMove;
  std::string toName, toImage, toPower, toDefense, toHP, toMove;
  int cost = 0;
  std::string resourceName, resourceIcon;  // empty when the target needs no resource
  // The first unmet requirement ("" when all hold, or when only a technology is missing
  // that no technology of the rules unlocks).
  std::string info;
  bool allowed = false;
};
UpgradeFigures UpgradeFor(const Game::Unit& unit);

// ---- the improvement chooser's rows ----
struct ImprovementTexts {
  std::string icon, name;
  // "+2"; empty when the badge is hidden.
  std::string food, production, gold;
  bool operator==(const ImprovementTexts&) const = default;
};
ImprovementTexts ImprovementRow(const Game::TerrainImprovementType& improvement);
ImprovementTexts ImprovementRow(const Game::UrbanImprovementType& road);

// ---- the terraforming chooser ----
// The options of the cell's biome offered for it: an ocean only beside an ocean, a lake
// only while no ocean option came before it.
std::vector<const Game::Terraforming*> TerraformOptions(const Hex::HexCell& cell);
struct Yields {
  int food = 0, production = 0, gold = 0;
  bool operator==(const Yields&) const = default;
};
// What a cell turned into the biome would yield (food one more beside a river).
Yields TerraformYields(Hex::HexBiomeEnum target, bool river);

// ---- the cell information panel ----
struct CellInfoTexts {
  std::string biome, biomeIcon;
  std::string food, production, gold, research;
  std::string resource, resourceIcon;        // empty: none the user has
  std::string improvement, improvementIcon;  // empty: none
  std::string road, roadIcon;                // empty: none
  bool hasUnits = false;
  bool armyPossible = false;  // the army button is pressable
};
CellInfoTexts CellInfoFor(const Hex::HexCell& cell, const Game::Player& user);

}  // namespace Kelvarin::UI
