/*
 * Turns the rules' unit and building records into the texts and icon paths of a technology's
 * detail rows. UnitDetail and BuildingDetail are the entry points: both translate names, print
 * numbers in decimal, and map an enum to an icon type that RulesIcon then looks up in the rules.
 * Only the construction cost ratio is read from global state; all else comes from the arguments,
 * and the results are copies that do not depend on the rules afterwards.
 */
#include "ui/screens/technology/TechDetailFigures.h"

#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "ui/common/UIKit.h"

namespace Kelvarin::UI {

using Game::IconTypeEnum;
using Utils::TranslationManager;

namespace {

using Kit::Translated;

IconTypeEnum DimensionIcon(Game::UnitDimensionEnum d) {
  switch (d) {
    case Game::UnitDimensionEnum::Land: return IconTypeEnum::Land;
    case Game::UnitDimensionEnum::Naval: return IconTypeEnum::Naval;
    case Game::UnitDimensionEnum::Air: return IconTypeEnum::Air;
    // A dimension without a picture becomes None, which RulesIcon turns into an empty path without
    // asking the rules. The two mappings below end the same way.
    default: return IconTypeEnum::None;
  }
}

IconTypeEnum CombatTypeIcon(Game::UnitCombatTypeEnum c) {
  switch (c) {
    case Game::UnitCombatTypeEnum::Melee: return IconTypeEnum::Melee;
    case Game::UnitCombatTypeEnum::Ranged: return IconTypeEnum::Ranged;
    default: return IconTypeEnum::None;
  }
}

IconTypeEnum CategoryIcon(Game::BuildingCategoryEnum c) {
  switch (c) {
    case Game::BuildingCategoryEnum::Health: return IconTypeEnum::Health;
    case Game::BuildingCategoryEnum::Culture: return IconTypeEnum::Culture;
    case Game::BuildingCategoryEnum::Military: return IconTypeEnum::Military;
    case Game::BuildingCategoryEnum::Marketing: return IconTypeEnum::Marketing;
    case Game::BuildingCategoryEnum::Research: return IconTypeEnum::Research;
    case Game::BuildingCategoryEnum::Manufacturing: return IconTypeEnum::Manufacturing;
    default: return IconTypeEnum::None;
  }
}

}  // namespace

std::string RulesIcon(const Game::GameData& rules, IconTypeEnum icon) {
  if (icon == IconTypeEnum::None) return {};
  const Game::IconType* record = rules.GetIcon(icon);
  return record ? record->icon : std::string();
}

UnitDetailFigures UnitDetail(const Game::GameData& rules, const Game::UnitType& unit) {
  UnitDetailFigures f;
  f.name = Translated(unit.name);
  // A unit without a large picture falls back to its icon, so the field is empty only when both
  // are.
  f.image = unit.image.empty() ? unit.icon : unit.image;
  f.cost = std::to_string(unit.constructionCost * Game::Global::constructCostRatio);
  f.dimensionIcon = RulesIcon(rules, DimensionIcon(unit.dimension));
  f.combatTypeIcon = RulesIcon(rules, CombatTypeIcon(unit.combatType));
  f.power = std::to_string(unit.power);
  f.defense = std::to_string(unit.defense);
  f.attackRange = std::to_string(unit.attackRange);
  f.visibility = std::to_string(unit.visibilityRange);
  return f;
}

IconTypeEnum YieldIcon(BuildingYield yield) {
  switch (yield) {
    case BuildingYield::Gold: return IconTypeEnum::Gold;
    case BuildingYield::Search: return IconTypeEnum::Search;
    case BuildingYield::Production: return IconTypeEnum::Production;
    case BuildingYield::Food: return IconTypeEnum::Food;
    case BuildingYield::Culture: return IconTypeEnum::Culture;
    case BuildingYield::Defense: return IconTypeEnum::Defense;
    case BuildingYield::HP: return IconTypeEnum::HP;
    case BuildingYield::Happy: return IconTypeEnum::Happy;
    case BuildingYield::SpyDefense: return IconTypeEnum::SpyDefense;
  }
  // The switch has no default, so a compiler that warns about unhandled enum values can point at a
  // newly added yield. A value outside the enum ends here and gets no icon.
  return IconTypeEnum::None;
}

// Zero and negative values are written out too: 15 as a share gives "15%", 0 as a plain amount
// gives "0".
std::string YieldText(int value, bool percent) { return std::to_string(value) + (percent ? "%" : ""); }

std::optional<std::string> RequirementsText(const Game::GameData& rules, const Game::BuildingType& b) {
  const bool building = b.buildingRequired != Game::BuildingTypeEnum::None;
  const bool improvement = b.improvementRequired != Game::TerrainImprovementTypeEnum::None;
  if (!building && b.resourceRequired.empty() && !improvement) return std::nullopt;
  // For a required building Library, the resources Iron and Horse, and the improvement Farm, with
  // names left as they are by translation, the text grows to
  // "Requirements:Library;Iron,Horse;Farm". With the resources alone it is
  // "Requirements:Iron,Horse;".
  std::string s = Translated("Requirements:");
  if (building) {
    const Game::BuildingType* t = rules.GetBuildingType(b.buildingRequired);
    // When the rules have no record of the type, the enum's own name stands in untranslated, so
    // the requirement is still listed.
    s += (t ? Translated(t->name) : std::string(EnumName(b.buildingRequired))) + ";";
  }
  for (std::size_t i = 0; i < b.resourceRequired.size(); ++i) {
    const Game::ResourceType* t = rules.GetResourceType(b.resourceRequired[i]);
    s += t ? Translated(t->name) : std::string(EnumName(b.resourceRequired[i]));
    // With two resources, i = 0 gives 1 < 2 and a comma, i = 1 gives 2 < 2 and the closing
    // semicolon.
    s += i + 1 < b.resourceRequired.size() ? "," : ";";
  }
  if (improvement) {
    const Game::TerrainImprovementType* t = rules.GetTerrainImprovementType(b.improvementRequired);
    s += t ? Translated(t->name) : std::string(EnumName(b.improvementRequired));
  }
  return s;
}

BuildingDetailFigures BuildingDetail(const Game::GameData& rules, const Game::BuildingType& b) {
  BuildingDetailFigures f;
  f.name = Translated(b.name);
  f.icon = b.icon;
  f.maintenance = std::to_string(b.maintenanceCost);
  f.categoryIcon = RulesIcon(rules, CategoryIcon(b.category));
  auto set = [&](BuildingYield y, int value, bool percent) {
    // The enum's value is the array index, Gold at 0 up to SpyDefense at 8. A new yield needs
    // kBuildingYields raised and a call of its own below; an entry never set stays an empty
    // string, while a yield of zero reads "0" or "0%".
    f.yields[static_cast<std::size_t>(y)] = YieldText(value, percent);
  };
  set(BuildingYield::Gold, b.gold, b.goldIsPercent);
  set(BuildingYield::Search, b.search, b.searchIsPercent);
  set(BuildingYield::Production, b.production, b.productionIsPercent);
  set(BuildingYield::Food, b.food, b.foodIsPercent);
  set(BuildingYield::Culture, b.culture, b.cultureIsPercent);
  set(BuildingYield::Defense, b.defense, b.defenseIsPercent);
  set(BuildingYield::HP, b.hp, b.hpIsPercent);
  set(BuildingYield::Happy, b.happy, b.happyIsPercent);
  set(BuildingYield::SpyDefense, b.spyDefense, false);
  f.requirements = RequirementsText(rules, b);
  f.info = Translated(b.description);
  return f;
}

}  // namespace Kelvarin::UI
