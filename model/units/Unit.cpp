/*
 * Holds the unit's state changes and the tests that say what it may do, while path search,
 * movement and combat work on the same object through the fields kept here. Setters for points and
 * the current action store the value and ask for the unit's list row and card to be redrawn, and a
 * change of power is also carried into the owner's score. Location is kept on both sides, in the
 * unit's handle and in the cell's list, so it has to change through SetLocation or Destroy. The
 * capability tests read the rules catalogue, the territory and the owner without changing them; of
 * the promotion methods, only AddPromotion alters the unit.
 */
#include "model/services/ViewRefresh.h"
#include "model/units/Unit.h"

#include <algorithm>

#include "engine/Object.h"
#include "model/hex/HexGrid.h"
#include "model/rules/GameData.h"
#include "model/units/UnitLinks.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using Hex::HexBiomeEnum;
using Hex::HexCell;

// Null both for an empty handle and for a map unit that is not a game Unit, so callers test the
// result before using it.
Unit* UnitOf(const Engine::Handle<Hex::HexUnit>& handle) {
  return dynamic_cast<Unit*>(handle.Get());
}

// Looks at the front of the cell's list only, so the answer follows the order in which units
// joined the cell.
Unit* FirstUnitOn(const HexCell* cell) {
  if (!cell || cell->units.empty()) return nullptr;
  return UnitOf(cell->units.front());
}

UnitDimensionEnum Unit::Dimension() const {
  return type ? type->dimension : UnitDimensionEnum::None;
}

Engine::Object& Unit::MainObject() const {
  if (Engine::Object* o = mainObject.Get()) return *o;
  return GetObject();
}

// ---- properties ----

void Unit::RefreshRow() {
  ViewRefresh::Request(View::UnitList, this);
  ViewRefresh::Request(View::UnitCard, this);
}

void Unit::SetCurrentAction(UnitActionEnum action) {
  currentAction = action;
  RefreshRow();
}

// The owner's score moves by the difference: going from 30 to 42 adds 12. A direct write to power
// would leave the score behind. After Destroy has run, the score is no longer touched.
void Unit::SetPower(int value) {
  if (player && !destroyed_) player->powerScore += value - power;
  power = value;
}

void Unit::SetMovePoints(int value) {
  movePoints_ = value;
  RefreshRow();
}

void Unit::SetCurrentMovePoints(int value) {
  currentMovePoints_ = value;
  RefreshRow();
}

void Unit::SetHitPoints(int value) {
  hitPoints_ = value;
  RefreshRow();
}

void Unit::SetCurrentHitPoints(int value) {
  currentHitPoints_ = value;
  RefreshRow();
}

// Moves the main object, which may be a parent of the unit's own object, so the whole model
// follows.
void Unit::PlaceOn(HexCell* cell) {
  if (cell) MainObject().GetTransform().SetPosition(cell->GetTransform().Position());
}

// A null cell is ignored and the unit stays where it was. Given its present cell, the unit leaves
// the list and joins it again, which can change its place in the order.
void Unit::SetLocation(HexCell* cell) {
  if (!cell) return;
  if (HexCell* old = location.Get()) {
    old->RemoveUnit(this);
  }
  location = cell;
  cell->AddUnit(static_cast<Hex::HexUnit*>(this));
  PlaceOn(cell);
}

void Unit::OnEnable() {
  // A unit shown again (after a trade route, say) stands on its cell, not where a
  // stopped walk left it.
  if (HexCell* cell = location.Get()) {
    PlaceOn(cell);
    currentTravelLocation.Reset();
  }
}

// Players already assigned are kept; only empty handles are looked up. Without an animator the
// trigger ids stay as they were, and PlayTrigger is still given the clip name beside the id.
void Unit::OnStart() {
  if (!animator) animator = GetObject().GetComponent<UnitAnimator>();
  if (animator) {
    idleId = AnimatorStringToHash("Idle");
    moveId = AnimatorStringToHash("Move");
    attackId = AnimatorStringToHash("Attack");
    hitId = AnimatorStringToHash("Hit");
    dieId = AnimatorStringToHash("Die");
    defendId = AnimatorStringToHash("Defend");
    workId = AnimatorStringToHash("Work");
  }
  if (!unitAnimation) unitAnimation = GetObject().GetComponent<UnitClipPlayer>();
  // The move sound's player comes with the model, like the animation players.
  if (!audioSource) audioSource = GetObject().GetComponent<UnitSoundPlayer>();
}

// ---- orders ----

void Unit::NoAction() { currentAction = UnitActionEnum::Nothing; }
// The orders here write currentAction directly, so they do not themselves mark the row and card
// stale as SetCurrentAction does.
void Unit::Trade() { currentAction = UnitActionEnum::Trade; }

void Unit::Rest() {
  currentAction = UnitActionEnum::Rest;
  Defend();
}

void Unit::Alert() {
  currentAction = UnitActionEnum::Alert;
  Defend();
}

void Unit::Improve() {
  currentAction = UnitActionEnum::Improve;
  PlayTrigger(workId, workAnimation);
}

void Unit::AutoImprove() {
  currentAction = UnitActionEnum::AutoImprove;
  PlayTrigger(workId, workAnimation);
}

void Unit::RoadTo(HexCell* destination) {
  targetCell = destination;
  currentAction = UnitActionEnum::RoadTo;
  PlayTrigger(workId, workAnimation);
}

// ---- capability tests ----

bool Unit::HasAbility(UnitAbilityTypeEnum kind) const {
  return std::any_of(abilities.begin(), abilities.end(),
                     [kind](const auto& a) { return a && a->type == kind; });
}

bool Unit::CanImprove(const HexCell* cell) const {
  if (!cell) return false;
  // Unowned land passes; land of any other player is refused, allies included.
  if (Player* owner = TerritoryOwner(cell); owner && owner != player) return false;
  for (const auto& handle : cell->units) {
    const Unit* u = UnitOf(handle);
    if (!u) continue;
    if (u->currentAction == UnitActionEnum::Improve) return false;
    // An automatic worker blocks the cell only once it has picked an improvement; one merely
    // passing through does not. The unit itself is tested too if it stands here.
    if (u->currentAction == UnitActionEnum::AutoImprove && u->currentImprovement) return false;
  }
  return true;
}

bool Unit::CanTerraform(const HexCell* cell) const {
  const GameData* data = GameData::instance.get();
  if (!cell || !data) return false;
  const TerrainResources* rules = data->GetTerrainResources(cell->biome);
  return rules && !rules->terraformings.empty();
}

bool Unit::CanBuildCity(HexCell* target) const {
  if (IsCarried()) return false;
  if (!target) target = location.Get();
  if (!target) return false;
  const bool drone = type && type->type == UnitTypeEnum::DroneWorker;
  if (target->IsUnderwater() && !drone) return false;
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  // Without a grid no distance can be measured, so only a city on the target itself counts.
  if (!grid) return !target->city;
  for (HexCell* c : grid->GetCellsInRadius(target, Global::minCityDistance))
    if (c && c->city) return false;
  return true;
}

bool Unit::CanBuildFloatingCity(const HexCell* target) const {
  if (!type || type->type != UnitTypeEnum::DroneWorker || IsCarried()) return false;
  if (!target) target = location.Get();
  return target && target->IsUnderwater() && !target->city && target->biome == HexBiomeEnum::DeepOcean;
}

int Unit::GetUpgradeCost(const UnitType& toType) const {
  // The difference in construction cost is scaled, then a flat 25 is added, so even an equally
  // priced type costs something.
  int cost = Global::constructCostRatio * (toType.constructionCost - (type ? type->constructionCost : 0)) + 25;
  if (player && std::any_of(player->uniqueBuildings.begin(), player->uniqueBuildings.end(),
                            [](const BuildingType* b) { return b && b->type == BuildingTypeEnum::Pentagon; }))
    cost = cost * 67 / 100;
  return cost;
}

// Changes nothing and spends no gold. The city whose territory holds the unit decides: it must
// belong to the owner or an ally, and its own resources and buildings are the ones checked, while
// the gold and the unlocked types are the player's.
const UnitType* Unit::CanUpgrade() const {
  const GameData* data = GameData::instance.get();
  if (!data || !type || !player || type->unitUpgrade == UnitTypeEnum::None) return nullptr;
  City* city = TerritoryCity(location.Get());
  if (!city) return nullptr;
  Player* cityOwner = OwnerOf(city);
  if (cityOwner != player && !IsAlly(*player, cityOwner)) return nullptr;
  const UnitType* upgrade = data->GetUnitType(type->unitUpgrade);
  if (!upgrade) return nullptr;
  if (std::find(player->availableUnits.begin(), player->availableUnits.end(), upgrade) ==
      player->availableUnits.end())
    return nullptr;
  if (player->gold < GetUpgradeCost(*upgrade)) return nullptr;
  if (upgrade->resourceRequired != ResourceTypeEnum::None &&
      std::find(city->resourcesAvailable.begin(), city->resourcesAvailable.end(),
                upgrade->resourceRequired) == city->resourcesAvailable.end())
    return nullptr;
  if (upgrade->buildingRequired == BuildingTypeEnum::None) return upgrade;
  for (const BuildingType* b : city->buildings)
    if (b && b->type == upgrade->buildingRequired) return upgrade;
  return nullptr;
}

bool Unit::CanPromote() const {
  if (!type) return false;
  // Integer division gives one promotion per 8 full points of xp. At rank 2, 23 xp gives 2 and is
  // refused, while 24 gives 3 and passes. AddPromotion raises the rank, which uses up the step.
  return rank < xp / 8 &&
         std::find(type->actions.begin(), type->actions.end(), UnitActionEnum::Promotion) !=
             type->actions.end();
}

namespace {

// An empty list matches nothing, so a promotion with all four lists empty is offered to no unit.
template <class T>
bool ListHolds(const std::vector<T>& list, T value) {
  return !list.empty() && std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// The pointers refer to entries inside the catalogue's own list, so they hold only while that list
// is unchanged.
std::vector<const UnitPromotion*> Unit::GetAvailablePromotions() const {
  std::vector<const UnitPromotion*> out;
  const GameData* data = GameData::instance.get();
  if (!data || !type) return out;
  for (const UnitPromotion& p : data->unitPromotions) {
    if (std::find(promotions.begin(), promotions.end(), p.promotion) != promotions.end()) continue;
    const bool eligible = ListHolds(p.categories, type->category) ||
                          ListHolds(p.combatTypes, type->combatType) ||
                          ListHolds(p.dimensions, type->dimension) ||
                          ListHolds(p.unitTypes, type->type);
    if (!eligible) continue;
    // One of the listed prerequisites is enough, and an empty list asks for none.
    bool required = p.requiredPromo.empty();
    for (UnitPromotionEnum r : p.requiredPromo)
      if (std::find(promotions.begin(), promotions.end(), r) != promotions.end()) required = true;
    if (required) out.push_back(&p);
  }
  return out;
}

void Unit::AddPromotion(const UnitPromotion& promotion) {
  if (const auto& a = promotion.ability) {
    if (a->type == UnitAbilityTypeEnum::BaseBonus) {
      // Percentages apply to the present value and round down, so they compound: 20 percent takes
      // 50 to 60, and a second 20 percent takes it to 72. Bonuses of zero or less are skipped.
      if (a->power > 0) SetPower(Power() + (a->powerIsPercent ? Power() * a->power / 100 : a->power));
      if (a->defense > 0) defense += a->defenseIsPercent ? defense * a->defense / 100 : a->defense;
      if (a->attackRange > 0) attackRange += a->attackRange;
      // Raises the maximum only; the current hit points stay as they are, and the same goes for
      // move points below.
      if (a->hp > 0) SetHitPoints(HitPoints() + (a->hpIsPercent ? HitPoints() * a->hp / 100 : a->hp));
      if (a->mp > 0)
        SetMovePoints(MovePoints() + (a->mpIsPercent ? MovePoints() * a->mp / 100 : a->mp));
      if (a->visibilityRange > 0) visibilityRange += a->visibilityRange;
    } else {
      // Other abilities are not folded into the numbers; they are kept in the list, where
      // HasAbility finds them by type.
      abilities.push_back(a);
    }
  }
  promotions.push_back(promotion.promotion);
  ++rank;
  RefreshRow();
}

void Unit::Destroy() {
  // Set before anything is taken apart, so that code reached from the steps below already sees the
  // unit as destroyed and SetPower leaves the score alone.
  destroyed_ = true;
  if (player) player->RemoveUnit(*this);
  if (HexCell* cell = location.Get()) {
    cell->RemoveUnit(this);
  }
  location.Reset();
  MainObject().Destroy();
}

}  // namespace Kelvarin::Game
