#pragma once
// The game scene's runner of fights. Every fight, orbital strike, embark and disembark is
// a step routine of this component over several frames: the resolution's start and
// outcome (model/combat) around the visuals, or the replay of a fight another device
// resolved. While any of them runs `isAttacking` is set; it is the game-wide busy flag
// that input, received actions and the turn cycle wait on, so every way out of a routine
// clears it, including the routine dying with a unit or with this component.
//
// A fast fight shows nothing and waits for nothing, and changes the model exactly as a
// shown one does: the visuals draw randoms only for their own waits, after the fight's
// draws are made.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/combat/CombatInfo.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class City;
class Player;
class Unit;
struct WeaponType;

class CombatSystem : public Engine::Component {
 public:
  // The scene's combat system, empty outside the game scene.
  static CombatSystem* Instance() { return instance_.Get(); }
  static void SetInstance(CombatSystem* system) { instance_ = system; }

  // The template copied for each damage number; none shows none.
  std::string hudTextTemplate;
  bool isAttacking = false;
  // Projectiles in flight, shared by every volley.
  std::vector<Engine::ObjectHandle> weapons;
  std::vector<Engine::ObjectHandle> explosions;
  std::vector<Engine::ObjectHandle> hudTexts;
  std::int32_t nbWeaponsLaunched = 0;

  // ---- fights ----
  // Each caller checks isAttacking first: two fights never overlap.
  void Attack(Unit& attacker, Unit& target, bool fast);
  void Attack(Unit& attacker, City& target, bool fast);
  // A fight resolved on another device: its record is replayed, nothing is drawn.
  void AttackFromNet(Unit& attacker, Unit& target, bool fast, CombatInfo info);
  void AttackFromNet(Unit& attacker, City& target, bool fast, CombatInfo info);

  // Whether a computer player's attack, or a received one, on a target on `targetCell`
  // owned by `targetOwner` runs fast. A target of the user's is always shown, the camera
  // first jumping over it.
  static bool IsFastComputerAttack(const Unit& attacker, const Hex::HexCell* targetCell,
                                   const Player* targetOwner);
  static bool IsFastReceivedAttack(const Hex::HexCell* targetCell, const Player* targetOwner);

  void ShowHUDText(Engine::Object& object, int damage);
  // The damage numbers go one second later.
  void ClearAllHUD();

  // ---- projectiles and explosions ----
  // One volley of the unit's weapon at the target. Callers start it without waiting and
  // watch nbWeaponsLaunched and the lists.
  Engine::Routine LaunchWeapons(Engine::Handle<Unit> unit, Engine::ObjectHandle target,
                                UnitDimensionEnum targetDimension);
  Engine::Routine LaunchExplosion(ExplosionTypeEnum type, Engine::Vec3 position, int count);

  // ---- orbital strikes ----
  // False, starting nothing, for an empty zone: no cell could be drawn for a shot.
  bool SpaceAttack(Player& attacker, WeaponTypeEnum weaponType,
                   std::vector<Hex::HexCell*> zone, int numberOfShots, int power);
  void SpaceAttackFromNet(SpaceCombatInfo info);
  void LaunchSpaceWeapon(const WeaponType& weapon, Hex::HexCell& target);

  // ---- embark and disembark ----
  // The unit's own tests decided beforehand that the move is allowed.
  void EmbarkUnit(Unit& unit, Unit& carrier, bool fast, bool fromNet);
  void DisembarkUnit(Unit& unit, Hex::HexCell& destination, bool fast, bool fromNet);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  // One running fight.
  struct Fight {
    Engine::Handle<Unit> attacker;
    Engine::Handle<Unit> targetUnit;
    Engine::Handle<City> targetCity;
    bool fast = false;
    CombatInfo info;
    float speedFactor = 1.0f;
    UnitDimensionEnum targetDimension = UnitDimensionEnum::Land;
    Engine::Vec3 startPosition;
    Engine::Vec3 targetCenter;
    Engine::ObjectHandle targetObject;
    std::size_t interceptionIndex = 0;
    Engine::Vec3 crashRotation{0, 0, 4};
    bool crashExplosionStarted = false;
  };

  void Begin(Fight fight, bool fromNet);
  Engine::Routine Combat(Fight fight);
  Engine::Routine CombatFromNet(Fight fight);
  Engine::Routine ShowAttack(Fight& fight);
  Engine::Routine AirAttack(Fight& fight);
  Engine::Routine ReplayOutcome(Fight& fight);
  void ShowDamage(Fight& fight);
  Engine::Routine End(Fight& fight);
  bool ProjectilesInFlight() const { return nbWeaponsLaunched > 0; }
  Engine::Routine DropHUDTexts(std::vector<Engine::ObjectHandle> texts);
  // Every projectile of the shared list that is done goes; at the deadline all go.
  Engine::Routine CleanWeapons(bool countThem);
  Engine::Routine WaitEffects(std::vector<Engine::ObjectHandle> mine);

  Engine::Routine SpaceCombat(Player* attacker, const WeaponType* weapon, WeaponTypeEnum type,
                              std::vector<Hex::HexCell*> zone, int numberOfShots, int power);
  Engine::Routine SpaceCombatFromNet(SpaceCombatInfo info);
  bool ShowSpaceStrike(const SpaceCombatInfo& info, bool byUser);
  Engine::Routine LaunchSpaceShots(const WeaponType* weapon, SpaceCombatInfo info);

  Engine::Routine EmbarkUnitAction(Engine::Handle<Unit> unit, Engine::Handle<Unit> carrier);
  Engine::Routine DisembarkUnitAction(Engine::Handle<Unit> unit, Engine::Handle<Hex::HexCell> destination);
  Engine::Routine MoveForEmbark(Engine::Handle<Unit> unit, Engine::Handle<Hex::HexCell> cell);

  static inline Engine::Handle<CombatSystem> instance_;
};

}  // namespace Kelvarin::Game
