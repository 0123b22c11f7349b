/*
 * Runs one unit's end of turn as a coroutine: it restores and heals the unit, advances work in
 * progress, then either continues the user's automated worker or lets a computer-controlled unit
 * act. The computer's part is a state machine in which the unit's current action is the state:
 * each pass of DecisionPass carries out or replaces that order, until a pass marks the turn
 * finished or the pass limit is reached. TurnState carries the results between passes. Since the
 * unit can disappear while a routine is suspended, it is fetched again from its handle before
 * being used after a wait.
 */
#include <algorithm>

#include "ai/AutomationSlots.h"
#include "ai/Construction.h"
#include "ai/UnitAutomation.h"
#include "ai/UnitDecision.h"
#include "ai/UnitTurn.h"
#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Player.h"
#include "model/party/Tactic.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"
#include "model/units/UnitSlots.h"

namespace Kelvarin::AI {

using Game::City;
using Game::DiplomacyTypeEnum;
using Game::Player;
using Game::Unit;
using Game::UnitActionEnum;
using Game::UnitDimensionEnum;
using Game::UnitTypeEnum;
using Hex::HexCell;

namespace {

// Several passes only swap one order for another without ending the turn, so this limit is what
// guarantees that the loop in DoEndOfTurn stops.
constexpr int kMaxPasses = 10;

// Lives in DoEndOfTurn and is passed by reference to the passes, which are awaited there and so
// cannot outlive it. The two nothing flags remember a failed search, so that DecideWithoutOrder
// does not give the same order again this turn.
struct TurnState {
  bool isVisible = false;
  bool isFinished = false;
  bool nothingToExplore = false;
  bool nothingToImprove = false;
  int loop = 0;
};

AutomationSlot* Hooks() { return AutomationSlot::Instance(); }
UnitTypeEnum TypeOf(const Unit& u) { return u.type ? u.type->type : UnitTypeEnum::None; }

// Returns the first ability of that kind; the pointer is still owned by the unit.
const Game::UnitAbility* FindAbility(const Unit& u, Game::UnitAbilityTypeEnum kind) {
  for (const auto& a : u.abilities)
    if (a && a->type == kind) return a.get();
  return nullptr;
}

void SendUpdate(const Unit& u) {
  if (!Game::IsNetworkParty()) return;
  if (Game::UnitProtocolSlot* net = Game::UnitProtocolSlot::Instance()) net->UpdateUnit(u);
}

void ClampHitPoints(Unit& u) {
  if (u.CurrentHitPoints() > u.HitPoints()) u.SetCurrentHitPoints(u.HitPoints());
}

// Own healing adds up before it is capped: 7 of 10 hit points with a regeneration centre and a
// Heal of 2 gives 7 + 1 + 2 + 2 = 12, clamped to 10. Move points are refilled here too, so this
// has to run before any pass checks them.
void Restore(Unit& u, TurnState& s) {
  u.SetCurrentMovePoints(u.MovePoints());
  u.numInterceptions = 1;
  u.SetCurrentHitPoints(u.CurrentHitPoints() + 1);
  HexCell* cell = u.Location();
  if (const City* city = cell ? cell->city.Get() : nullptr) {
    const bool regeneration = std::any_of(city->buildings.begin(), city->buildings.end(), [](const auto* b) {
      return b && b->type == Game::BuildingTypeEnum::RegenerationCenter;
    });
    if (regeneration) u.SetCurrentHitPoints(u.CurrentHitPoints() + 2);
  }
  if (const auto* heal = FindAbility(u, Game::UnitAbilityTypeEnum::Heal))
    u.SetCurrentHitPoints(u.CurrentHitPoints() + heal->value);
  ClampHitPoints(u);
  if (const auto* healer = FindAbility(u, Game::UnitAbilityTypeEnum::HealUnits); healer && cell &&
                                                                                  cell->units.size() > 1) {
    // The unit heals its cell mates, not itself. Each healed unit is sent at once, because Close
    // sends only the unit whose turn this is.
    for (const auto& h : cell->units) {
      Unit* other = Game::UnitOf(h);
      if (!other || other == &u || other->CurrentHitPoints() >= other->HitPoints()) continue;
      other->SetCurrentHitPoints(std::min(other->CurrentHitPoints() + healer->value, other->HitPoints()));
      SendUpdate(*other);
    }
  }
  s.isVisible = IsShownToUser(cell);
}

void PlaceWork(Unit& u) {
  HexCell* cell = u.Location();
  AutomationSlot* hooks = Hooks();
  if (!cell || !hooks) return;
  // An improvement takes precedence: the urban work is placed only when no improvement is set.
  // Callers clear these fields after this call, since it reads them.
  if (u.currentImprovement) hooks->PlaceImprovement(*cell, *u.currentImprovement, false);
  else if (u.currentUrban) hooks->PlaceUrban(*cell, *u.currentUrban, false);
}

void EndRoad(Unit& u) {
  u.SetCurrentAction(UnitActionEnum::None);
  u.targetCell.Reset();
  u.Idle();
}

// False when the unit was used up by its work and the routine must end.
bool WorkProgressWithoutRoadMove(Unit& u) {
  // Each case counts down before it tests, so a time of 3 finishes at the third end of turn, and a
  // time of 0 or 1 finishes at the next one.
  switch (u.currentAction) {
    case UnitActionEnum::Improve:
      if (--u.improvementTime <= 0) {
        PlaceWork(u);
        u.improvementTime = 0;
        u.SetCurrentAction(UnitActionEnum::None);
        u.currentImprovement = nullptr;
        u.currentUrban = nullptr;
        u.Idle();
        if (TypeOf(u) == UnitTypeEnum::Workboat) {
          // A workboat is spent by its work. The false result makes DoEndOfTurn stop without
          // touching the unit again or calling Close on it.
          u.SetCurrentHitPoints(0);
          if (AutomationSlot* hooks = Hooks()) hooks->DestroyUnit(u, false);
          return false;
        }
      }
      break;
    case UnitActionEnum::Rest:
      u.SetCurrentHitPoints(std::min(u.CurrentHitPoints() + 1, u.HitPoints()));
      break;
    case UnitActionEnum::AutoImprove:
      // The counter moves only while an improvement is set. The action stays AutoImprove
      // afterwards, and with the target cleared the automation can look for new work in the same
      // turn.
      if (u.currentImprovement && --u.improvementTime <= 0) {
        PlaceWork(u);
        u.currentImprovement = nullptr;
        u.targetCell.Reset();
        u.improvementTime = 0;
        u.Idle();
      }
      break;
    case UnitActionEnum::Terraform:
      if (--u.improvementTime <= 0) {
        if (u.currentTerraforming != Hex::HexBiomeEnum::None)
          if (HexCell* cell = u.Location(); cell && Hooks())
            Hooks()->TerraformCell(*cell, u.currentTerraforming, false);
        u.improvementTime = 0;
        u.SetCurrentAction(UnitActionEnum::None);
        u.currentTerraforming = Hex::HexBiomeEnum::None;
      }
      break;
    default:
      break;
  }
  return true;
}

// The road step, which may walk toward the road's end.
Engine::Routine RoadProgress(Engine::Handle<Unit> handle, bool fast) {
  Unit* u = handle.Get();
  if (!u || u->currentAction != UnitActionEnum::RoadTo) co_return;
  HexCell* here = u->Location();
  HexCell* target = u->targetCell.Get();
  // Work already begun on this cell comes first; the rest of the routine runs only when the unit
  // has no road work in hand.
  if (u->currentUrban) {
    if (--u->improvementTime <= 0) {
      if (here && Hooks()) Hooks()->PlaceUrban(*here, *u->currentUrban, false);
      u->currentUrban = nullptr;
      u->improvementTime = 0;
      u->Idle();
      if (here == target) u->SetCurrentAction(UnitActionEnum::None);
    }
    co_return;
  }
  const Game::GameData* data = Game::GameData::instance.get();
  if (!here || !u->player || u->player->availableUrbans.empty() || !data) co_return;
  // The last entry of the player's available list decides which type the road is built with.
  const Game::UrbanImprovementType* wanted = data->GetUrbanImprovementType(u->player->availableUrbans.back());
  if (!wanted) co_return;
  if (here->urbanType() == wanted) {
    if (here == target) EndRoad(*u);
    co_return;
  }
  // Only a different unit on the same cell, under an Improve order with urban work of its own,
  // counts as building here. That one is left to finish while this unit walks ahead.
  bool someoneBuilds = false;
  if (here->units.size() >= 2)
    for (const auto& h : here->units)
      if (const Unit* other = Game::UnitOf(h);
          other && other != u && other->currentAction == UnitActionEnum::Improve && other->currentUrban)
        someoneBuilds = true;
  if (!someoneBuilds) {
    u->currentUrban = wanted;
    u->improvementTime = WorkTime(*u);
    u->RoadTo(target);
    co_return;
  }
  if (here == target) {
    EndRoad(*u);
    co_return;
  }
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid || !target || !Hex::FindPath(*grid, here, target, *u, false)) co_return;
  // The unit heads for the first path cell that still lacks the wanted type, passing over its own
  // cell and finished stretches.
  for (HexCell* c : Hex::GetPath(*grid, true)) {
    if (c == here || c->urbanType() == wanted) continue;
    u->MoveTo(c, fast);
    break;
  }
  const Engine::Engine::FrameWatch watch = WatchWhileShown(!fast);
  while (u->isMoving) {
    co_await Engine::EndOfFrame();
    // The unit may be gone after any frame, so the pointer is renewed before the loop condition
    // reads it again.
    u = handle.Get();
    if (!u) co_return;
  }
}

// The farthest reachable cell of the rings 5 to 8, scanned from the outside in.
HexCell* FarCell(Unit& u) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid || !u.Location()) return nullptr;
  std::vector<HexCell*> rings = grid->GetCellsInRadius(u.Location(), 5, 8);
  std::reverse(rings.begin(), rings.end());
  return FirstReachable(u, rings);
}

// Takes the first site of the ordered list. Without one, the unit walks to a distant cell, from
// where a later search may find a site; with no such cell either, the Nothing order set beforehand
// stays and ends the turn.
void SettleOrWander(Unit& u) {
  const std::vector<HexCell*> sites = FindBestPlacesToBuildCity(u);
  if (!sites.empty()) {
    u.targetCell = Engine::Handle<HexCell>(sites.front());
    u.SetCurrentAction(UnitActionEnum::Move);
    return;
  }
  u.targetCell.Reset();
  u.SetCurrentAction(UnitActionEnum::Nothing);
  if (HexCell* far = FarCell(u)) {
    u.targetCell = Engine::Handle<HexCell>(far);
    u.SetCurrentAction(UnitActionEnum::Move);
  }
}

// Only chooses the order; a later pass carries it out. The working types follow fixed rules, and
// the others ask ChooseNextAction first.
void DecideWithoutOrder(Unit& u, TurnState& s) {
  switch (TypeOf(u)) {
    case UnitTypeEnum::Settler:
      SettleOrWander(u);
      return;
    case UnitTypeEnum::Worker:
    case UnitTypeEnum::ModernWorker:
      u.SetCurrentAction(s.nothingToImprove ? UnitActionEnum::Nothing : UnitActionEnum::AutoImprove);
      return;
    case UnitTypeEnum::Workboat: {
      // The boat starts work at once if it is already on the best cell, otherwise it moves there.
      // Finding no cell or no improvement type gives Nothing, which ends the turn at the next
      // pass.
      HexCell* cell = FindBestPlaceToImprove(u);
      if (!cell) {
        u.SetCurrentAction(UnitActionEnum::Nothing);
      } else if (cell == u.Location()) {
        u.currentImprovement = GetBestImprovementType(u);
        if (u.currentImprovement) {
          u.improvementTime = WorkTime(u);
          u.Improve();
        } else {
          u.SetCurrentAction(UnitActionEnum::Nothing);
        }
      } else {
        u.targetCell = Engine::Handle<HexCell>(cell);
        u.SetCurrentAction(UnitActionEnum::Move);
      }
      return;
    }
    case UnitTypeEnum::DroneWorker:
      // A drone worker settles only after AutoImprovePass has found nothing to improve this turn.
      if (!s.nothingToImprove) u.SetCurrentAction(UnitActionEnum::AutoImprove);
      else SettleOrWander(u);
      return;
    default:
      break;
  }
  ChooseNextAction(u);
  // An attack or defence found by ChooseNextAction stands. Exploring or no order at all gives way
  // to the tactic, if the unit has one.
  if (u.currentAction != UnitActionEnum::Explore && u.currentAction != UnitActionEnum::None) return;
  const UnitDimensionEnum dim = u.Dimension();
  const bool surface = dim == UnitDimensionEnum::Land || dim == UnitDimensionEnum::Naval;
  if (const auto tactic = u.tactic.lock()) {
    if (tactic->action == UnitActionEnum::Attack) return;
    if (surface) u.SetCurrentAction(UnitActionEnum::TacticMove);
    else if (dim == UnitDimensionEnum::Air) u.SetCurrentAction(UnitActionEnum::TacticReady);
    return;
  }
  // After a failed exploration this turn the unit gets Nothing instead of the same search again.
  // Units of other dimensions keep what ChooseNextAction left them.
  if (surface) u.SetCurrentAction(s.nothingToExplore ? UnitActionEnum::Nothing : UnitActionEnum::Explore);
  else if (dim == UnitDimensionEnum::Air) u.SetCurrentAction(UnitActionEnum::Nothing);
}

// Whether the tactic's staging walk may end on the cell.
bool IsStagingCell(const Player& owner, const Player* targetOwner, const HexCell& cell) {
  const Player* holder = Game::TerritoryOwner(&cell);
  // This test must come before the relation tests, since the target's owner may be at war with the
  // unit's player and war would otherwise allow the cell. Land without an owner never matches,
  // even if the target has none.
  if (holder && holder == targetOwner) return false;
  if (!holder || holder == &owner) return true;
  const DiplomacyTypeEnum relation = Game::RelationOf(owner, holder);
  // A foreign city cell demands an alliance; war or open borders, which are enough on other
  // foreign land, do not count here.
  if (cell.city) return relation == DiplomacyTypeEnum::Ally;
  return relation == DiplomacyTypeEnum::War || relation == DiplomacyTypeEnum::Ally ||
         Game::HasOpenBorders(owner, holder);
}

void FindStagingCell(Unit& u) {
  // The locked pointer keeps the tactic alive through RemoveUnit below, even if the unit's own
  // link is dropped there.
  const auto tactic = u.tactic.lock();
  if (!tactic || !u.player) return;
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  const City* target = tactic->targetCity.Get();
  HexCell* targetCell = target ? target->location.Get() : nullptr;
  if (grid && targetCell && u.Location() && Hex::Search(*grid, u.Location(), targetCell, *u.player)) {
    // The first cell in the path's order that passes the test becomes the target.
    for (HexCell* c : Hex::GetPath(*grid, false)) {
      if (c && IsStagingCell(*u.player, target->player, *c)) {
        u.targetCell = Engine::Handle<HexCell>(c);
        return;
      }
    }
  }
  // With no staging cell the unit leaves its tactic, and both sides of the link are cleared.
  // MovePass then finds no target and drops the order, so the next pass decides without the
  // tactic.
  tactic->RemoveUnit(u);
  u.tactic.reset();
}

// Called on arrival for any moving unit, so it returns without effect for types that do not found
// cities and for unsuitable cells.
void FoundCity(Unit& u, TurnState& s) {
  HexCell* cell = u.Location();
  AutomationSlot* hooks = Hooks();
  if (!cell || !u.player || !hooks) return;
  const UnitTypeEnum type = TypeOf(u);
  if (type != UnitTypeEnum::DroneWorker && type != UnitTypeEnum::Settler) return;
  if (!u.CanBuildCity(cell)) return;
  // A wandering settler arrives where it may: a land city that cannot feed its first
  // citizen is not founded; the next pass looks for a site from here.
  if (!cell->IsUnderwater() && !FeedsACitizen(*cell, *u.player)) return;
  Player& owner = *u.player;
  City* city = nullptr;
  const std::string name = owner.GetNextCityName();
  if (type == UnitTypeEnum::DroneWorker) {
    // A drone worker founds a floating city on an underwater cell and an ordinary one on land.
    // Settlers use the second branch, where the new territory is claimed separately.
    city = cell->IsUnderwater() ? hooks->PlaceFloatingCity(owner, 4, name, cell->xPos, cell->zPos, false)
                                : hooks->PlaceCity(owner, 4, name, cell->xPos, cell->zPos,
                                                   Game::CityManageEnum::Balanced, false);
  } else {
    city = hooks->PlaceCity(owner, 1, name, cell->xPos, cell->zPos, Game::CityManageEnum::Balanced, false);
    if (city) hooks->NewTerritory(*city);
  }
  if (city) ChooseBestConstruction(*city, false);
  u.SetCurrentHitPoints(0);
  // The result is kept in the turn state, not on the unit, so MovePass can learn that the turn is
  // over without touching the destroyed unit.
  s.isFinished = true;
  hooks->DestroyUnit(u, false);
}

// Waits at the end of each frame while the unit walks; null when it died meanwhile.
// A walk the player sees is drawn frame by frame (see WatchWhileShown).
#define VDN_WAIT_WHILE_MOVING(u, handle, shown)                          \
  {                                                                      \
    const Engine::Engine::FrameWatch watch_ = WatchWhileShown(shown);    \
    while ((u)->isMoving) {                                              \
      co_await Engine::EndOfFrame();                                     \
      (u) = (handle).Get();                                              \
      if (!(u)) co_return;                                               \
    }                                                                    \
  }

// A refused walk clears target and order so that the next pass decides anew. A unit that stops
// short keeps its Move order, and further passes go on until its points run out.
Engine::Routine MovePass(Engine::Handle<Unit> handle, TurnState& s) {
  Unit* u = handle.Get();
  if (!u) co_return;
  if (u->CurrentMovePoints() < 1) {
    s.isFinished = true;
    co_return;
  }
  if (!u->tactic.expired() && !u->targetCell) FindStagingCell(*u);
  if (!u->targetCell || !u->MoveTo(u->targetCell.Get(), !s.isVisible)) {
    u->targetCell.Reset();
    u->SetCurrentAction(UnitActionEnum::None);
    co_return;
  }
  VDN_WAIT_WHILE_MOVING(u, handle, s.isVisible)
  if (u->Location() != u->targetCell.Get()) co_return;
  FoundCity(*u, s);
  // This check must directly follow FoundCity: if a city was founded, the unit was used up and
  // must not be given an order.
  if (s.isFinished) co_return;
  u->SetCurrentAction(u->tactic.expired() ? UnitActionEnum::None : UnitActionEnum::TacticReady);
}

Engine::Routine DefendPass(Engine::Handle<Unit> handle, TurnState& s) {
  Unit* u = handle.Get();
  if (!u) co_return;
  HexCell* target = u->targetCell.Get();
  if (!target) {
    u->SetCurrentAction(UnitActionEnum::None);
    ChooseNextAction(*u);
    co_return;
  }
  // ChooseNextAction leaves order and target alone when it finds nothing better, so an unchanged
  // Defend on this cell means the unit stays and its turn ends. Any other result is carried out by
  // the next pass.
  if (target == u->Location()) {
    ChooseNextAction(*u);
    if (u->currentAction == UnitActionEnum::Defend && u->targetCell.Get() == u->Location()) s.isFinished = true;
    co_return;
  }
  if (!u->MoveTo(target, !s.isVisible)) {
    u->targetCell.Reset();
    u->SetCurrentAction(UnitActionEnum::None);
    co_return;
  }
  VDN_WAIT_WHILE_MOVING(u, handle, s.isVisible)
  if (u->Location() == u->targetCell.Get()) u->targetCell.Reset();
  s.isFinished = true;
}

// The player the target cell belongs to for an attack: its first unit's, else the
// owner of a foreign city on it.
const Player* TargetOwner(const Unit& u, const HexCell& cell) {
  // Units decide before the city: if the cell holds any, the city's owner is not considered, and a
  // null first unit means no owner.
  if (!cell.units.empty()) {
    const Unit* first = Game::FirstUnitOn(&cell);
    return first ? first->player : nullptr;
  }
  if (const City* city = cell.city.Get(); city && city->player != u.player) return city->player;
  return nullptr;
}

Engine::Routine AttackPass(Engine::Handle<Unit> handle, TurnState& s) {
  Unit* u = handle.Get();
  if (!u || !u->player) co_return;
  // The order may date from an earlier turn, so the target is checked again: it is dropped if
  // nobody holds the cell any more or the two players are not at war.
  if (HexCell* t = u->targetCell.Get()) {
    const Player* enemy = TargetOwner(*u, *t);
    if (!enemy || Game::RelationOf(*u->player, enemy) != DiplomacyTypeEnum::War) u->targetCell.Reset();
  }
  HexCell* target = u->targetCell.Get();
  HexCell* here = u->Location();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!target || !here || !grid) {
    u->SetCurrentAction(UnitActionEnum::None);
    co_return;
  }
  AutomationSlot* hooks = Hooks();
  if (grid->Distance(here->coordinates, target->coordinates) <= u->attackRange) {
    // A defending unit is attacked before the city on its cell; the city is the target only when
    // there is no defender.
    auto* defender = dynamic_cast<Unit*>(target->GetBestDefendingUnit(*u));
    City* city = defender ? nullptr : target->city.Get();
    if (!defender && !city) co_return;
    const Player* victim = defender ? defender->player : city->player;
    bool fast = !s.isVisible;
    // An attack on the user's own unit or city is always shown: the view moves there and the fight
    // runs at normal speed, even if the attacker stood out of sight.
    if (victim && victim == Game::UserPlayer()) {
      if (hooks) hooks->MoveToObject(defender ? defender->MainObject() : city->GetObject());
      s.isVisible = true;
      fast = false;
    }
    if (hooks) {
      if (defender) hooks->Attack(*u, *defender, fast);
      else hooks->Attack(*u, *city, fast);
    }
    {
      // Waits until the attack has played out. Nothing after this touches the unit, which may not
      // have survived the fight.
      const Engine::Engine::FrameWatch watch = WatchWhileShown(!fast);
      while (Hooks() && Hooks()->IsAttacking()) co_await Engine::NextFrame();
    }
    s.isFinished = true;
    co_return;
  }
  if (u->CurrentMovePoints() < 10) {
    s.isFinished = true;
    co_return;
  }
  // Without a way there the unit stays where it is, and every later pass of its turn
  // would search the same route from the same cell and end the same way: a search that
  // finds nothing floods the whole map, so it is done once a turn, not once a pass.
  if (!Hex::Search(*grid, here, target, *u->player)) {
    s.isFinished = true;
    co_return;
  }
  const std::vector<HexCell*> path = Hex::GetPath(*grid, false);
  if (static_cast<int>(path.size()) < u->attackRange || path.empty()) {
    s.isFinished = true;
    co_return;
  }
  // Range 2 on a path of 5 cells picks index 1, and range 0 would give -1, which the clamp raises
  // to 0. The path is known not to be empty here.
  HexCell* stand = path[static_cast<std::size_t>(std::clamp(u->attackRange - 1, 0, static_cast<int>(path.size()) - 1))];
  if (u->MoveTo(stand, !s.isVisible)) {
    const Engine::Engine::FrameWatch watch = WatchWhileShown(s.isVisible);
    while (u->isMoving) {
      co_await Engine::NextFrame();
      u = handle.Get();
      if (!u) co_return;
    }
    here = u->Location();
    // If the target is now in range the turn stays open and the next pass attacks; if it is still
    // too far, the turn ends.
    if (!here || grid->Distance(here->coordinates, target->coordinates) > u->attackRange) s.isFinished = true;
    co_return;
  }
  // The walk was refused, so another enemy is sought within attack range plus the cells the move
  // points allow: range 2 and 25 points give a radius of 4.
  const std::vector<HexCell*> enemies =
      GetCellsWithEnemyUnitsInRange(*u, here, u->attackRange + u->CurrentMovePoints() / 10);
  if (enemies.empty()) {
    u->targetCell.Reset();
    u->SetCurrentAction(UnitActionEnum::None);
    co_return;
  }
  // Prefers an enemy cell other than the one that could not be approached. If there is none, the
  // target is cleared and the next pass drops the attack order.
  auto other = std::find_if(enemies.begin(), enemies.end(), [&](HexCell* c) { return c != target; });
  if (other != enemies.end()) u->targetCell = Engine::Handle<HexCell>(*other);
  else u->targetCell.Reset();
}

Engine::Routine ExplorePass(Engine::Handle<Unit> handle, TurnState& s) {
  Unit* u = handle.Get();
  if (!u) co_return;
  if (u->CurrentMovePoints() < 1) {
    s.isFinished = true;
    co_return;
  }
  // An attacked unit reconsiders even with a target set, because fighting or defending may now
  // score higher. A changed order is left to the next pass.
  if (!u->targetCell || u->isAttacked) {
    ChooseNextAction(*u);
    if (u->currentAction != UnitActionEnum::Explore) co_return;
    if (!u->targetCell) u->targetCell = Engine::Handle<HexCell>(GetDestinationToExplore(*u));
  }
  if (HexCell* target = u->targetCell.Get()) {
    if (!u->MoveTo(target, !s.isVisible)) {
      u->targetCell.Reset();
      u->SetCurrentAction(UnitActionEnum::None);
      co_return;
    }
    // A target not yet reached is kept, so the unit goes on toward it next turn.
    VDN_WAIT_WHILE_MOVING(u, handle, s.isVisible)
    if (u->Location() == u->targetCell.Get()) u->targetCell.Reset();
    s.isFinished = true;
    co_return;
  }
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (grid && u->Location()) {
    // Fallback when no destination was offered: the disc is tried in reverse order, and a hit only
    // sets the target, which the next pass walks to.
    std::vector<HexCell*> disc = grid->GetCellsInRadius(u->Location(), 5);
    std::reverse(disc.begin(), disc.end());
    if (HexCell* far = FirstReachable(*u, disc)) {
      u->targetCell = Engine::Handle<HexCell>(far);
      co_return;
    }
  }
  u->SetCurrentAction(UnitActionEnum::None);
  // Makes DecideWithoutOrder give Nothing to a land or naval unit without a tactic, instead of
  // sending it back here.
  s.nothingToExplore = true;
}

Engine::Routine AutoImprovePass(Engine::Handle<Unit> handle, TurnState& s) {
  Unit* u = handle.Get();
  if (!u) co_return;
  // Work in hand is counted down at the start of a turn, by WorkProgressWithoutRoadMove, so there
  // is nothing left to do for it here.
  if (u->CurrentMovePoints() < 1 || u->currentImprovement) {
    s.isFinished = true;
    co_return;
  }
  co_await DoAutoImprove(handle);
  u = handle.Get();
  if (!u) co_return;
  // Neither a target nor work after the search means there is nothing to improve. A worker then
  // rests, while a drone worker turns to settling.
  if (!u->targetCell && !u->currentImprovement) {
    s.nothingToImprove = true;
    u->SetCurrentAction(UnitActionEnum::None);
    co_return;
  }
  s.isFinished = true;
}

Engine::Routine DecisionPass(Engine::Handle<Unit> handle, TurnState& s) {
  Unit* u = handle.Get();
  if (!u) co_return;
  // Choosing an order and carrying it out take separate passes. Orders not listed, such as Rest,
  // end the turn unchanged.
  switch (u->currentAction) {
    case UnitActionEnum::None:
      DecideWithoutOrder(*u, s);
      break;
    case UnitActionEnum::Nothing:
    case UnitActionEnum::TacticReady:
      u->Idle();
      s.isFinished = true;
      break;
    case UnitActionEnum::Move:
    case UnitActionEnum::TacticMove:
      co_await MovePass(handle, s);
      break;
    case UnitActionEnum::Defend:
      co_await DefendPass(handle, s);
      break;
    case UnitActionEnum::Attack:
    case UnitActionEnum::Bombarde:
      co_await AttackPass(handle, s);
      break;
    case UnitActionEnum::Explore:
      co_await ExplorePass(handle, s);
      break;
    case UnitActionEnum::AutoImprove:
      co_await AutoImprovePass(handle, s);
      break;
    case UnitActionEnum::Embark:
      break;
    default:
      s.isFinished = true;
      break;
  }
}

void Close(Unit& u) {
  if (u.currentAction == UnitActionEnum::Defend) {
    ++u.nbTurnDefending;
  } else {
    u.nbTurnDefending = 0;
    // Nothing holds for one turn only; turning it into None lets the unit decide afresh next turn.
    if (u.currentAction == UnitActionEnum::Nothing) u.SetCurrentAction(UnitActionEnum::None);
  }
  // A unit brought to 0 hit points, for example by founding a city, is not sent as an update.
  if (u.CurrentHitPoints() > 0) SendUpdate(u);
}

}  // namespace

Engine::Routine DoEndOfTurn(Engine::Handle<Unit> handle) {
  Unit* u = handle.Get();
  if (!u) co_return;
  TurnState s;
  // Comes first because it also finds out whether the unit is shown, which sets the speed of the
  // road walk below.
  Restore(*u, s);
  if (!WorkProgressWithoutRoadMove(*u)) co_return;
  if (u->currentAction == UnitActionEnum::RoadTo) {
    co_await RoadProgress(handle, !s.isVisible);
    u = handle.Get();
    if (!u) co_return;
  }

  // The user's units get no decisions here: only an automated worker without work looks for its
  // next job, and the rest keep their orders.
  if (u->player && u->player == Game::UserPlayer()) {
    if (u->currentAction == UnitActionEnum::AutoImprove && !u->currentImprovement) {
      co_await DoAutoImprove(handle);
      u = handle.Get();
      if (!u) co_return;
      if (!u->targetCell && !u->currentImprovement) {
        u->SetCurrentAction(UnitActionEnum::None);
        u->Idle();
      }
    }
    Close(*u);
    co_return;
  }

  // Resets every field except the visibility found by Restore.
  s = TurnState{.isVisible = s.isVisible};
  if (u->CanPromote()) {
    const std::vector<const Game::UnitPromotion*> promotions = u->GetAvailablePromotions();
    if (!promotions.empty()) {
      std::size_t pick = 0;
      if (promotions.size() > 1)
        if (Engine::Engine* engine = Engine::Engine::Current())
          pick = static_cast<std::size_t>(
              std::clamp(engine->Random().RangeInt(0, static_cast<int>(promotions.size())), 0,
                         static_cast<int>(promotions.size()) - 1));
      if (promotions[pick]) u->AddPromotion(*promotions[pick]);
    }
  }
  if (const Game::UnitType* upgrade = u->CanUpgrade()) {
    if (AutomationSlot* hooks = Hooks()) hooks->UpgradeUnit(*u, *upgrade, false);
    // An upgrade uses up the turn: the loop below is skipped and only Close remains.
    s.isFinished = true;
  }
  while (!s.isFinished) {
    co_await DecisionPass(handle, s);
    // At least one frame passes between two decisions, so a long series of passes does not block
    // the game. The unit may vanish in that time, hence the new lookup.
    co_await Engine::NextFrame();
    u = handle.Get();
    if (!u) co_return;
    if (++s.loop >= kMaxPasses) s.isFinished = true;
  }
  Close(*u);
}

}  // namespace Kelvarin::AI
