/*
 * Turns units, promotions, improvements and cells into ready texts, icon names and a few flags for
 * the panels. The functions keep no state between calls: each reads the model it is given, and
 * most look up names and icons in the shared GameData. Where a record is absent the matching text
 * stays empty, so a panel can treat an empty string as nothing to show. UpgradeFor is the one with
 * a verdict, which it gets from UpgradeRequirement after working out the cost.
 */
#include "ui/hud/ChooserFigures.h"

#include <algorithm>

#include "model/cities/CellYields.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "ui/common/UIKit.h"
#include "ui/hud/UnitFigures.h"
#include "world/Orders.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {

using Utils::TranslationManager;

namespace {

// Null while no rules are loaded, so callers test it before use.
const Game::GameData* Rules() { return Game::GameData::instance.get(); }

std::string IconOf(Game::IconTypeEnum icon) {
  const Game::GameData* rules = Rules();
  const Game::IconType* record = rules ? rules->GetIcon(icon) : nullptr;
  return record ? record->icon : std::string();
}

using Kit::Translated;

std::string NameOf(const Game::UnitType* type) { return type ? Translated(type->name) : std::string(); }

}  // namespace

// ---- a unit's row ----

UnitRowTexts UnitRow(const Game::Unit& unit) {
  UnitRowTexts t;
  t.name = NameOf(unit.type);
  t.hp = CurrentOver(unit.CurrentHitPoints(), unit.HitPoints());
  t.power = std::to_string(unit.Power());
  t.defense = std::to_string(unit.defense);
  t.move = std::to_string(unit.CurrentMovePoints());
  if (const Game::GameData* rules = Rules())
    if (const Game::Ranking* rank = rules->GetRanking(unit.rank)) t.rankIcon = rank->icon;
  // A size of 1 leaves the badge empty, 2 takes the Army2 icon, and 3 or more share Army3.
  if (unit.armySize == 2)
    t.armyIcon = IconOf(Game::IconTypeEnum::Army2);
  else if (unit.armySize > 2)
    t.armyIcon = IconOf(Game::IconTypeEnum::Army3);
  return t;
}

std::vector<Game::Unit*> ArmyCandidates(const Hex::HexCell& cell, const Game::Player& user) {
  std::vector<Game::Unit*> out;
  // The handle may no longer lead to a unit, so the null test comes before the others. Carried
  // units are left out here, although CellInfoFor counts them for its army flag.
  for (const auto& h : cell.units)
    if (Game::Unit* unit = Game::UnitOf(h); unit && !unit->IsDestroyed() && !unit->IsCarried() &&
                                            Game::Orders::MayJoinArmy(*unit, user))
      out.push_back(unit);
  return out;
}

// ---- a promotion's row ----

namespace {

std::string AbilityInfo(const Game::UnitAbility& a) {
  using T = Game::UnitAbilityTypeEnum;
  const std::string value = std::to_string(a.value);
  switch (a.type) {
    case T::CityBonus:
      return Translated("Against Cities");
    case T::BonusAgainstUnitType: {
      std::string against;
      // The most general target wins: a category hides a combat type, which in turn hides a
      // dimension, so one ability names a single opponent group.
      if (a.againstCategory != Game::UnitCategoryEnum::None)
        against = EnumName(a.againstCategory);
      else if (a.againstCombatType != Game::UnitCombatTypeEnum::None)
        against = EnumName(a.againstCombatType);
      else if (a.againstUnitDimension != Game::UnitDimensionEnum::None)
        against = EnumName(a.againstUnitDimension);
      return Translated("Against") + " " + (against.empty() ? std::string() : against + " units");
    }
    case T::IgnoreTerrainCost:
      return Translated("Ignore Terrain Cost");
    case T::Interception:
      return "+" + value + "% " + Translated("Interception");
    case T::Evasion:
      return "+" + value + "% " + Translated("Evasion");
    case T::HealUnits:
      return Translated("Heals") + " " + value + " " + Translated("HP other units each turn");
    case T::Heal:
      return Translated("Heals") + " " + value + " " + Translated("HP each turn");
    case T::NumAttackBonus:
      return "Can attack " + value + " more time each turn";
    // Other ability types have no sentence of their own; their figures can still appear in the
    // bonus slots.
    default:
      return {};
  }
}

}  // namespace

PromotionTexts PromotionRow(const Game::UnitPromotion& promotion) {
  PromotionTexts t;
  t.name = Translated(promotion.name);
  const Game::UnitAbility* a = promotion.ability.get();
  // A promotion without an ability keeps its name and leaves the bonuses and info empty.
  if (!a) return t;
  struct Bonus {
    int value;
    bool percent;
    Game::IconTypeEnum icon;
  };
  // The order of this table decides which bonuses are seen, as PromotionRow fills its first slot
  // from the top and lets later entries overwrite the second. With power 5 in percent, defense 2
  // and hp 10, the slots end as "+5%" and "+10", and the defense is not shown. Moving an entry
  // therefore changes the rows.
  const Bonus bonuses[] = {
      {a->power, a->powerIsPercent, Game::IconTypeEnum::Power},
      {a->defense, a->defenseIsPercent, Game::IconTypeEnum::Defense},
      {a->hp, a->hpIsPercent, Game::IconTypeEnum::HP},
      {a->mp, a->mpIsPercent, Game::IconTypeEnum::Move},
      {a->attackRange, false, Game::IconTypeEnum::AttackRange},
      {a->visibilityRange, false, Game::IconTypeEnum::Visibility},
  };
  bool first = true;
  for (const Bonus& b : bonuses) {
    if (b.value <= 0) continue;
    const std::string text = "+" + std::to_string(b.value) + (b.percent ? "%" : "");
    if (first) {
      t.bonus1 = text;
      t.bonus1Icon = IconOf(b.icon);
      first = false;
    } else {
      // The row has two slots: the first bonus and the last one.
      t.bonus2 = text;
      t.bonus2Icon = IconOf(b.icon);
    }
  }
  t.info = AbilityInfo(*a);
  return t;
}

// ---- the upgrade dialog ----

namespace {

// The first requirement of the upgrade that does not hold, "" when all hold.
std::string UpgradeRequirement(const Game::Unit& unit, const Game::UnitType& to, int cost, bool& allowed) {
  // Refused until the last line is reached, so each early return is a refusal. An empty text alone
  // does not mean that the upgrade may go ahead; callers must read `allowed`.
  allowed = false;
  const Game::GameData* rules = Rules();
  const Game::Player* player = unit.player;
  // The city whose territory the unit stands in is the one tested for the resource and the
  // building below. On allied ground that is the ally's city, while the available units and the
  // gold remain those of the unit's own player.
  const Game::City* city = Game::TerritoryCity(unit.Location());
  const Game::Player* cityOwner = Game::OwnerOf(city);
  // The null tests must stay first, because the alliance test dereferences `player`.
  if (!player || !city || (cityOwner != player && !Game::IsAlly(*player, cityOwner)))
    return Translated("Must be inside your territory or an allied territory");
  if (to.resourceRequired != Game::ResourceTypeEnum::None &&
      std::ranges::find(city->resourcesAvailable, to.resourceRequired) == city->resourcesAvailable.end()) {
    const Game::ResourceType* resource = rules ? rules->GetResourceType(to.resourceRequired) : nullptr;
    return Translated("Resource required: ") + (resource ? Translated(resource->name) : std::string());
  }
  if (to.buildingRequired != Game::BuildingTypeEnum::None &&
      std::ranges::none_of(city->buildings, [&](const Game::BuildingType* b) { return b && b->type == to.buildingRequired; })) {
    const Game::BuildingType* building = rules ? rules->GetBuildingType(to.buildingRequired) : nullptr;
    return Translated("Building Required:") + (building ? Translated(building->name) : std::string());
  }
  // Availability is matched by the address of the type record, so `to` must be the rules' own
  // record and not a copy. The first technology in the rules' order that lists the type is the one
  // named.
  if (std::ranges::find(player->availableUnits, &to) == player->availableUnits.end()) {
    if (rules)
      for (const Game::TechnologyType& tech : rules->technologies)
        if (std::ranges::find(tech.units, to.type) != tech.units.end())
          return Translated("Required Technology: ") + Translated(tech.name);
    // No technology unlocks the type: there is no requirement to name, only the refusal.
    return {};
  }
  // The text gives the shortfall and not the price: a cost of 120 with 100 gold reads 20.
  if (player->gold < cost) return Translated("Missing Gold: ") + std::to_string(cost - player->gold);
  allowed = true;
  return {};
}

}  // namespace

UpgradeFigures UpgradeFor(const Game::Unit& unit) {
  UpgradeFigures f;
  const Game::GameData* rules = Rules();
  const Game::UnitType* from = unit.type;
  // Returning before `to` is set leaves it null, which tells the dialog that there is no upgrade
  // to show.
  if (!rules || !from || from->unitUpgrade == Game::UnitTypeEnum::None) return f;
  const Game::UnitType* to = rules->GetUnitType(from->unitUpgrade);
  if (!to) return f;
  f.to = to;
  f.fromName = NameOf(from);
  f.fromImage = from->image;
  f.fromPower = std::to_string(unit.Power());
  f.fromDefense = std::to_string(unit.defense);
  f.fromHP = std::to_string(unit.HitPoints());
  f.fromMove = std::to_string(unit.MovePoints());
  f.toName = NameOf(to);
  f.toImage = to->image;
  // A unit grown beyond its type keeps what it gained.
  f.toPower = std::to_string(unit.Power() + to->power - from->power);
  // The difference between the two types is added to the unit's present value: a defense of 7 on a
  // type with 5, upgraded to a type with 9, becomes 7 + 9 - 5 = 11.
  f.toDefense = std::to_string(unit.defense + to->defense - from->defense);
  f.toHP = std::to_string(unit.HitPoints() + to->hitPoints - from->hitPoints);
  f.toMove = std::to_string(unit.MovePoints() + to->movePoints - from->movePoints);
  if (to->resourceRequired != Game::ResourceTypeEnum::None)
    if (const Game::ResourceType* resource = rules->GetResourceType(to->resourceRequired)) {
      f.resourceName = Translated(resource->name);
      f.resourceIcon = resource->icon;
    }
  f.cost = unit.GetUpgradeCost(*to);
  // The cost must be set first, since the gold test uses it; `f.allowed` is filled through the
  // reference.
  f.info = UpgradeRequirement(unit, *to, f.cost, f.allowed);
  return f;
}

// ---- the improvement chooser's rows ----

namespace {

// Zero and negative yields both give an empty text, which hides the badge, so a loss is not shown
// in the row.
std::string Plus(int value) { return value > 0 ? "+" + std::to_string(value) : std::string(); }

}  // namespace

ImprovementTexts ImprovementRow(const Game::TerrainImprovementType& improvement) {
  return {improvement.icon, Translated(improvement.name), Plus(improvement.food), Plus(improvement.production),
          Plus(improvement.gold)};
}

ImprovementTexts ImprovementRow(const Game::UrbanImprovementType& road) {
  return {road.icon, Translated(road.name), {}, {}, {}};
}

// ---- the terraforming chooser ----

std::vector<const Game::Terraforming*> TerraformOptions(const Hex::HexCell& cell) {
  // The pointers lead into the rules' own list, so they must not be kept beyond the life of the
  // rules.
  std::vector<const Game::Terraforming*> out;
  const Game::GameData* rules = Rules();
  const Game::TerrainResources* biome = rules ? rules->GetTerrainResources(cell.biome) : nullptr;
  if (!biome) return out;
  bool besideOcean = false;
  // All six neighbours are checked before the options are read, because the ocean option depends
  // on the result. At the edge of the map a neighbour can be null.
  for (int d = 0; d < 6; ++d)
    if (const Hex::HexCell* n = cell.GetNeighbor(static_cast<Hex::HexDirection>(d)))
      besideOcean |= n->biome == Hex::HexBiomeEnum::Ocean || n->biome == Hex::HexBiomeEnum::DeepOcean;
  bool oceanOffered = false;
  for (const Game::Terraforming& option : biome->terraformings) {
    // The order of the biome's list matters. Beside an ocean, a list of Ocean then Lake offers
    // just the ocean; inland the ocean is skipped and the lake is offered. A lake listed before
    // the ocean stays in either way.
    if (option.biome == Hex::HexBiomeEnum::Ocean) {
      if (!besideOcean) continue;
      oceanOffered = true;
    } else if (option.biome == Hex::HexBiomeEnum::Lake && oceanOffered) {
      continue;
    }
    out.push_back(&option);
  }
  return out;
}

Yields TerraformYields(Hex::HexBiomeEnum target, bool river) {
  using B = Hex::HexBiomeEnum;
  Yields y;
  // These figures are fixed here and not read from the rules, so a change to the biome records
  // does not reach them.
  switch (target) {
    case B::Ocean:
    case B::DeepOcean:
      y = {1, 0, 1};
      break;
    case B::Plain:
    case B::Forest:
      y = {1, 1, 0};
      break;
    case B::Grassland:
      y = {2, 0, 0};
      break;
    case B::Jungle:
      y = {2, 1, 0};
      break;
    case B::Marsh:
      y = {-1, 0, 0};
      break;
    case B::Tundra:
      y = {1, 0, 0};
      break;
    case B::Lake:
      y = {2, 0, 1};
      break;
    default:
      break;
  }
  // Added after the switch, so it applies to biomes without a case as well: a marsh beside a river
  // comes to -1 + 1 = 0 food, and an unlisted biome to 1.
  if (river) ++y.food;
  return y;
}

// ---- the cell information panel ----

CellInfoTexts CellInfoFor(const Hex::HexCell& cell, const Game::Player& user) {
  CellInfoTexts t;
  const Game::GameData* rules = Rules();
  if (const Game::TerrainResources* biome = rules ? rules->GetTerrainResources(cell.biome) : nullptr) {
    t.biome = Translated(biome->name);
    t.biomeIcon = biome->icon;
  }
  int food = 0, production = 0, gold = 0, research = 0;
  Hex::GetResourceProduction(cell, food, production, gold, research, user);
  t.food = std::to_string(food);
  t.production = std::to_string(production);
  t.gold = std::to_string(gold);
  t.research = std::to_string(research);
  if (const Game::ResourceType* resource = cell.GetResourceType(user)) {
    t.resource = Translated(resource->name);
    t.resourceIcon = resource->icon;
  }
  // A record of type None counts as no improvement, just like a null pointer; the road below
  // follows the same rule.
  if (const Game::TerrainImprovementType* improvement = cell.improvementType;
      improvement && improvement->type != Game::TerrainImprovementTypeEnum::None) {
    t.improvement = Translated(improvement->name);
    t.improvementIcon = improvement->icon;
  }
  if (const Game::UrbanImprovementType* road = cell.urbanType();
      road && road->type != Game::UrbanImprovementTypeEnum::None) {
    t.road = Translated(road->name);
    t.roadIcon = road->icon;
  }
  t.hasUnits = !cell.units.empty();
  // Only a cell led by one of the user's units offers an army, carried units included.
  const Game::Unit* first = t.hasUnits ? Game::UnitOf(cell.units.front()) : nullptr;
  if (cell.units.size() > 1 && first && first->player == &user) {
    std::vector<const Game::Unit*> candidates;
    for (const auto& h : cell.units)
      if (const Game::Unit* unit = Game::UnitOf(h); unit && Game::Orders::MayJoinArmy(*unit, user))
        candidates.push_back(unit);
    // One fitting pair is enough. The units must differ, share a type and fit together within the
    // user's limit: with a maximum of 3, sizes 1 and 2 pass, while 2 and 2 make 4 and do not.
    for (const Game::Unit* a : candidates)
      for (const Game::Unit* b : candidates)
        if (a != b && a->type == b->type && a->armySize + b->armySize <= user.maxArmySize) t.armyPossible = true;
  }
  return t;
}

}  // namespace Kelvarin::UI
