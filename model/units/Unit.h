#pragma once
// One military or civilian piece on the map. A Unit is a component of the unit's scene
// object and is made only by the world scene's PlaceUnit and removed only by its
// DestroyUnit, which keep every list that refers to it in step (the owner's units, the
// cell's units, the home city's units, the transport's unitTransported, the unit list).
//
// Move points and step costs are in tenths of a plain step: a step over flat land is 10.
// The flags isMoving, isAttacking and isDying tell other code (combat, network replays,
// the end of turn) that the unit is busy; they are cleared on every way out of the
// routine that set them, including the routine being stopped with the unit.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "model/enums/MapEnums.h"
#include "model/combat/CombatInfo.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexUnit.h"
#include "model/rules/Records.h"
#include "model/units/UnitAnimation.h"
#include "model/units/UnitSlots.h"

namespace Kelvarin::Hex {
class HexGrid;
}
namespace Kelvarin::AI {
class Tactic;
}

namespace Kelvarin::Game {

class City;
class Player;
struct NetUnit;

class Unit : public Hex::HexUnit {
 public:
  static constexpr float rotationSpeed = 360.0f;  // degrees per second, times the speed factor
  static constexpr float normalSpeed = 1.0f;
  static constexpr float boostSpeed = 5.0f;

  int id = 0;
  const UnitType* type = nullptr;
  Player* player = nullptr;
  // Attack strength. Write it through SetPower so that the owner's power score follows.
  int power = 0;
  int defense = 0;
  UnitActionEnum currentAction{};
  Engine::Handle<Hex::HexCell> targetCell;
  int visibilityRange = 0;
  int attackRange = 0;
  // Shared with the rules catalogue and never changed in place.
  std::vector<std::shared_ptr<const UnitAbility>> abilities;
  std::vector<UnitPromotionEnum> promotions;
  int xp = 0;
  Engine::ObjectHandle unitSymbolObject;
  // The unit's root object; it carries the position on the map. Empty means the unit's
  // own object.
  Engine::ObjectHandle mainObject;
  int nbTurnDefending = 0;
  Engine::ObjectHandle armySymbolObject;
  Engine::Handle<UnitAnimator> animator;
  Engine::Handle<UnitClipPlayer> unitAnimation;
  std::string idleAnimation, moveAnimation, attackAnimation;
  float attackAnimationTime = 2.0f;
  std::string defendAnimation, hitAnimation, dieAnimation;
  float dieAnimationTime = 2.0f;
  std::string workAnimation, chargeBeforeAttackAnimation;
  Engine::Handle<UnitSoundPlayer> audioSource;
  int idleId = 0, moveId = 0, attackId = 0, defendId = 0, hitId = 0, dieId = 0, workId = 0;
  bool isAttacking = false;
  bool isMoving = false;
  bool isDying = false;
  // The path being walked; empty when not moving.
  std::vector<Hex::HexCell*> pathToTravel;
  Engine::Handle<Hex::HexCell> currentTravelLocation;
  Engine::Handle<Unit> transportedInUnit;
  std::vector<Engine::Handle<Unit>> unitTransported;
  const TerrainImprovementType* currentImprovement = nullptr;
  const UrbanImprovementType* currentUrban = nullptr;
  int improvementTime = 0;
  Hex::HexBiomeEnum currentTerraforming = Hex::HexBiomeEnum::None;
  Engine::RoutineHandle flyRoutine;
  int numInterceptions = 1;
  Engine::Vec3 unitScale = Engine::Vec3::One();
  // Held weakly: the owner's list holds the tactic, and one it dropped reads empty here.
  std::weak_ptr<AI::Tactic> tactic;
  int rank = 0;
  bool isAttacked = false;
  int armySize = 1;
  Engine::Handle<City> cityHome;
  int transportCapacity = 0;

  // ---- properties ----
  int Power() const { return power; }
  // The owner's power score follows.
  void SetPower(int value);
  int MovePoints() const { return movePoints_; }
  void SetMovePoints(int value);
  // May be negative after a move that stopped short.
  int CurrentMovePoints() const { return currentMovePoints_; }
  void SetCurrentMovePoints(int value);
  // The order, and the unit's row and card marked stale.
  void SetCurrentAction(UnitActionEnum action);
  // The unit's row of the list and its card are stale (a change without a setter).
  void RefreshRow();
  int HitPoints() const { return hitPoints_; }
  void SetHitPoints(int value);
  // Not clamped.
  int CurrentHitPoints() const { return currentHitPoints_; }
  void SetCurrentHitPoints(int value);
  Hex::HexCell* Location() const { return location.Get(); }
  // Leaves the old cell's list, joins the new one's at the end and stands on it.
  void SetLocation(Hex::HexCell* cell);
  Engine::Object& MainObject() const;

  // ---- orders ----
  void NoAction();
  void Trade();
  void Rest();
  void Alert();
  void Improve();
  void AutoImprove();
  void RoadTo(Hex::HexCell* destination);
  void Idle();

  // ---- capability tests (change nothing) ----
  bool CanImprove(const Hex::HexCell* cell) const;
  bool CanTerraform(const Hex::HexCell* cell) const;
  // A null target means the unit's own cell.
  bool CanBuildCity(Hex::HexCell* target) const;
  bool CanBuildFloatingCity(const Hex::HexCell* target) const;
  // The type the unit may be upgraded to here and now, or null.
  const UnitType* CanUpgrade() const;
  // The gold an upgrade to `toType` costs this unit's owner.
  int GetUpgradeCost(const UnitType& toType) const;
  bool CanPromote() const;
  std::vector<const UnitPromotion*> GetAvailablePromotions() const;
  void AddPromotion(const UnitPromotion& promotion);
  bool HasAbility(UnitAbilityTypeEnum kind) const;
  // Leaves the owner and the cell and destroys the scene object; only DestroyUnit calls it.
  void Destroy();
  // Destroy ran: the scene object lingers to the end of the frame and its handles still
  // read, but no rule may act on the unit any more.
  bool IsDestroyed() const { return destroyed_; }

  // ---- step rules ----
  // Whether the unit may stand on the cell: its territory lets it in, and then what
  // stands there and the biome (MayStandInside).
  bool IsValidDestination(const Hex::HexCell* cell) const;
  // Whether the territory of `owner` (null: no one's) lets the unit in: its own, or a
  // player it is at war with or has open borders with. Depends on the owner alone, so a
  // search asks it once per owner.
  bool MayEnterTerritoryOf(const Player* owner) const;
  // IsValidDestination for a cell whose territory lets the unit in.
  bool MayStandInside(const Hex::HexCell* cell) const;
  // -1 when the step is forbidden.
  int GetMoveCost(const Hex::HexCell* fromCell, const Hex::HexCell* toCell,
                  Hex::HexDirection direction) const;
  // The rules' move cost of each biome (index by biome number), -1 where the rules have
  // none: the searches look it up once instead of at every step.
  using BiomeCosts = std::array<int, 14>;
  static BiomeCosts GetBiomeCosts();
  int GetMoveCost(const Hex::HexCell* fromCell, const Hex::HexCell* toCell,
                  Hex::HexDirection direction, const BiomeCosts& costs) const;
  // Whether the unit may stand on a cell that no city, no unit and no city's territory
  // holds: there only the biome decides, and whether a river runs through the cell.
  // IsValidDestination answers the same for such a cell.
  bool MayEnterUnheld(Hex::HexBiomeEnum biome, bool river) const;
  // What entering a cell of that biome costs before roads, -1 when the rules price
  // none; GetMoveCost starts from it.
  int BaseMoveCost(Hex::HexBiomeEnum biome, const BiomeCosts& costs) const;
  // The least a road step into a cell of move cost `base` can cost between cells of
  // any of these road kinds (the path search's estimate is built on it).
  static int CheapestRoadStep(int base, const std::vector<const UrbanImprovementType*>& kinds);

  // ---- movement ----
  // False when no path exists; true also when the first step is too dear to take.
  bool MoveTo(Hex::HexCell* cell, bool fast);
  // `path` starts at the unit's cell and holds at least two cells.
  void Move(std::vector<Hex::HexCell*> path, bool fast, bool fromNet);
  Engine::Routine TravelPath(bool fast);
  Engine::Routine LookAt(Engine::Vec3 point, float factor);
  void FlyTo(Engine::Vec3 position, bool fast);
  void RotateAroundTarget(Engine::Vec3 position, bool fast);
  Engine::Routine Fly(Engine::Vec3 target, bool fast);
  Engine::Routine RotateAround(Engine::Vec3 pivot, bool fast);

  // ---- embarking ----
  bool CanEmbark() const;
  std::vector<Hex::HexCell*> GetPlacesToEmbark() const;
  bool CanDisembark() const;
  std::vector<Hex::HexCell*> GetPlacesToDisembark() const;
  std::vector<Unit*> GetUnitsToEmbark(const Hex::HexCell* cell) const;
  // No longer carried: off the carrier's list and the carrier link cleared, where it stands.
  void LeaveTransport();
  // Whether this unit, as a transport, takes `unit`, and how many more it can carry.
  bool Takes(const Unit& unit) const;
  int FreeRoom() const;

  // ---- combat rules (no hit points change here) ----
  float CalculateAttack(const Unit& target) const;
  float CalculateAttack(const City& target) const;
  // Without an attacker only the unit's own and the terrain's bonuses count.
  float CalculateDefense(const Unit* attacker) const;
  CombatInfo EstimateAttack(const Unit& target) const;
  CombatInfo EstimateAttack(const City& target) const;
  // The estimate with the random draws and, for an aircraft, the interceptions on the
  // way (which spend the interceptors' numInterceptions).
  CombatInfo Attack(Unit& target);
  CombatInfo Attack(City& target);

  // ---- animation ----
  void Attack();
  void Hit();
  void Defend();
  void Die();
  void PlayAnimation(UnitActionEnum action);
  void AttackEnded() override { isAttacking = false; }
  void MoveEnded() { isMoving = false; }
  void DieEnded() override { isDying = false; }

  // ---- record form ----
  std::string ToJson() const;
  void UpdateFromNet(const NetUnit& received);

  // ---- what the map asks ----
  UnitDimensionEnum Dimension() const override;
  Hex::HexAttackEstimate EstimateAttack(const Hex::HexUnit& defender) const override;
  bool IsCarried() const override { return static_cast<bool>(transportedInUnit); }

 protected:
  void OnEnable() override;
  void OnStart() override;

 private:
  Engine::Routine ChargeBeforeAttack();
  Engine::Routine PlayAttack();
  Engine::Routine PlayDie();
  void PlayTrigger(int id, const std::string& clip);
  void StopSound();
  void PlaceOn(Hex::HexCell* cell);
  // The cells seen from `from` become visible to the owner; returns them.
  std::vector<Hex::HexCell*> Reveal(Hex::HexCell* from);
  void SwapBoatModel(const Hex::HexCell* from, const Hex::HexCell* to);
  void CarryPassengers();
  // Reach for embarking: the disc of attackRange for aircraft, else of 1.
  std::vector<Hex::HexCell*> Reach() const;
  bool IsLandingPlace(const Hex::HexCell* cell) const;

  int movePoints_ = 0;
  int currentMovePoints_ = 0;
  // A move replayed from another device: whoever it meets, that device has told the others.
  bool moveFromNet_ = false;
  bool destroyed_ = false;
  int hitPoints_ = 0;
  int currentHitPoints_ = 0;
};

// The unit behind a cell's unit handle, or null.
Unit* UnitOf(const Engine::Handle<Hex::HexUnit>& handle);
// The first unit standing on the cell, or null.
Unit* FirstUnitOn(const Hex::HexCell* cell);

}  // namespace Kelvarin::Game
