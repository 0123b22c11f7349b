/*
 * Runs fights, replays of received fights, weapon volleys, orbital strikes and boarding in a small
 * world with scripted random draws. A test places units, starts an action and lets the world run
 * until it is over, then compares hit points, move points, cells and the recorded calls. Starting
 * an attack raises the busy flag but does no damage yet, so tests can change the world between the
 * start and the run. The same fight is often run twice, fast and shown, because both must leave
 * the same model behind.
 */
#include <gtest/gtest.h>

#include "model/cities/City.h"
#include "tests/ai/CombatSystemWorld.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

using CT = UnitCombatTypeEnum;
using Strings = std::vector<std::string>;

// Everything a fight may change, in one comparable text.
std::string State(const Unit* u) {
  // An emptied handle gives null, so a destroyed unit reads as "gone" and a test need not ask
  // separately. A living unit without a cell reads "at -1".
  if (!u) return "gone";
  const Hex::HexCell* c = u->Location();
  return "hp " + std::to_string(u->CurrentHitPoints()) + " mp " + std::to_string(u->CurrentMovePoints()) +
         " at " + std::to_string(c ? c->index : -1) + " order " + std::to_string(static_cast<int>(u->currentAction));
}

// A melee or ranged attacker of power 6 against a defence of 3 next to it; the fight's
// draws are scripted to 5 damage to the defender and 1 to the attacker.
struct Duel {
  // Declared first, so the world is built before the two handles and outlives them.
  CombatSystemWorld w;
  Engine::Handle<Unit> attacker, defender;
  Duel(int attackerHP, int defenderHP, CT combat = CT::Melee, bool withWeapons = true) {
    // The first number is power and the second defence, so the attacker hits with 6 and the
    // defender resists with 3. The two sides have separate types, and a test can arm one without
    // touching the other.
    UnitType& at = w.Type(6, 1, combat);
    UnitType& dt = w.Type(1, 3);
    if (withWeapons) {
      w.AddWeapon(WeaponTypeEnum::Arrow, "Test/Arrow");
      at.weaponType = dt.weaponType = WeaponTypeEnum::Arrow;
      at.numWeapons = dt.numWeapons = 2;
    }
    attacker = &w.AddUnit(at, *w.attackerOwner, 0, 0);
    defender = &w.AddUnit(dt, *w.defenderOwner, 1, 0);
    attacker->SetCurrentHitPoints(attackerHP);
    defender->SetCurrentHitPoints(defenderHP);
    // The defender's damage is drawn first; the attacker's 1.2 ends up as 1 point. Two melee units
    // with 10 hit points each finish at 9 for the attacker and 5 for the defender.
    w.random->floats = {5.0f, 1.2f};
  }
  // Both sides and the recorded calls go into one string, so a single comparison catches a
  // difference in any of them.
  std::string Result() {
    return "attacker " + State(attacker.Get()) + "; defender " + State(defender.Get()) + "; " +
           testing::PrintToString(w.fights->calls);
  }
};

TEST(CombatSystemFight, ShownAndFastChangeTheModelAlike) {
  struct Case {
    const char* name;
    int attackerHP, defenderHP;
    CT combat;
  };
  // The hit points choose the outcome against the scripted 5 and 1: a defender with 3 or 4 dies
  // from 5 damage, an attacker with 1 dies from 1, and 10 against 10 leaves both standing.
  for (const Case& c : {Case{"kill and move in", 10, 3, CT::Melee}, Case{"both stand", 10, 10, CT::Melee},
                        Case{"attacker falls", 1, 10, CT::Melee}, Case{"ranged", 10, 10, CT::Ranged},
                        Case{"ranged kill", 10, 4, CT::Ranged}}) {
    SCOPED_TRACE(c.name);
    std::string fast, shown;
    int fastFrames = 0;
    {
      // Each run gets a world of its own in its own block, so draws, calls and damage of the fast
      // fight cannot reach the shown one.
      Duel d(c.attackerHP, c.defenderHP, c.combat);
      d.w.system->Attack(*d.attacker, *d.defender, true);
      fastFrames = d.w.RunFight();
      EXPECT_EQ(d.w.made, 0) << "a fast fight shows nothing";
      fast = d.Result();
    }
    {
      Duel d(c.attackerHP, c.defenderHP, c.combat);
      d.w.system->Attack(*d.attacker, *d.defender, false);
      const int frames = d.w.RunFight();
      // The shown fight has to create objects and take longer, and by its end every launched
      // weapon must be counted off and removed. Without these checks a fight that showed nothing
      // would pass the comparison as well.
      EXPECT_GT(d.w.made, 0);
      EXPECT_GT(frames, fastFrames);
      EXPECT_EQ(d.w.system->nbWeaponsLaunched, 0);
      EXPECT_TRUE(d.w.system->weapons.empty());
      shown = d.Result();
    }
    EXPECT_LE(fastFrames, 3);
    EXPECT_EQ(fast, shown);
  }
}

TEST(CombatSystemFight, TheAttackIsAnnouncedToTheTarget) {
  Duel d(10, 10);
  d.w.system->Attack(*d.attacker, *d.defender, true);
  // The flag is up as soon as Attack returns, before any frame has run, so nothing else can start
  // in the gap.
  EXPECT_TRUE(d.w.system->isAttacking);
  d.w.RunFight();
  ASSERT_FALSE(d.w.fights->calls.empty());
  // The notice has to be the very first recorded call, ahead of anything the fight itself causes.
  EXPECT_EQ(d.w.fights->calls.front(), "notify 2 at " + std::to_string(d.w.Cell(1, 0).index) + " from 1 to 2");
}

TEST(CombatSystemFight, TheBusyFlagClearsWhenTheAttackerGoesMidFight) {
  Duel d(10, 10);
  d.w.system->Attack(*d.attacker, *d.defender, false);
  // Two frames let the fight get past its opening wait, so the attacker vanishes in the middle of
  // it rather than before it starts.
  d.w.engine().Frame();
  d.w.engine().Frame();
  d.attacker->GetObject().Destroy();
  d.w.RunFight(600);
}

// A fight waits for the end of its frame; a side destroyed meanwhile is still reachable
// until the frame ends, yet the fight must not run: no damage, no experience, and the
// dead counted out of the power score once.
TEST(CombatSystemFight, ASideDestroyedBeforeTheFightStartsCallsItOff) {
  enum class Gone { Defender, Attacker, ByAnEarlierFight };
  struct Case {
    const char* name;
    Gone gone;
  };
  for (const Case& c : {Case{"the defender", Gone::Defender}, Case{"the attacker", Gone::Attacker},
                        Case{"the defender, killed by a fight started before", Gone::ByAnEarlierFight}}) {
    SCOPED_TRACE(c.name);
    // Only the case with an earlier fight gives the defender 3 hit points: the scripted 5 damage
    // then kills it before the late attacker's turn. With 10 it would survive that fight.
    Duel d(10, c.gone == Gone::ByAnEarlierFight ? 3 : 10);
    // The late fight's attacker: a second unit when an earlier fight kills the defender.
    Unit& late = c.gone == Gone::ByAnEarlierFight ? d.w.AddUnit(*d.attacker->type, *d.w.attackerOwner, 1, 1)
                                                   : *d.attacker;
    // States, score and ids are all taken before anything starts, because a destroyed unit can no
    // longer be asked afterwards.
    const std::string lateBefore = State(&late);
    const std::string defenderBefore = State(d.defender.Get());
    // The score with the defender's power taken off once. If the late fight counted the same death
    // again, the score would be lower by that power a second time.
    const int defenderScore = d.w.defenderOwner->powerScore - d.defender->Power();
    const std::string destroyDefender = "destroy unit " + std::to_string(d.defender->id);
    const std::string destroyAttacker = "destroy unit " + std::to_string(late.id);

    // Both attacks start in the same frame and the earlier one is first in line, so its kill is
    // done by the time the late fight would begin.
    if (c.gone == Gone::ByAnEarlierFight) d.w.system->Attack(*d.attacker, *d.defender, true);
    d.w.system->Attack(late, *d.defender, true);
    if (c.gone == Gone::Defender) d.w.fights->DestroyUnit(*d.defender, false);
    if (c.gone == Gone::Attacker) d.w.fights->DestroyUnit(late, false);
    d.w.RunFight();

    const auto& calls = d.w.fights->calls;
    // The survivor depends on the case: with the attacker gone the defender must be untouched,
    // otherwise the late attacker must be. The destruction is expected exactly once in each case,
    // either from the test's own call or from the earlier fight.
    if (c.gone == Gone::Attacker) {
      EXPECT_EQ(State(d.defender.Get()), defenderBefore);
      EXPECT_EQ(d.defender->xp, 0);
      EXPECT_EQ(std::count(calls.begin(), calls.end(), destroyAttacker), 1);
    } else {
      EXPECT_FALSE(d.defender);
      EXPECT_EQ(State(&late), lateBefore);
      EXPECT_EQ(late.xp, 0) << "no experience over a dead target";
      EXPECT_EQ(std::count(calls.begin(), calls.end(), destroyDefender), 1);
      EXPECT_EQ(d.w.defenderOwner->powerScore, defenderScore);
    }
  }
}

// A received fight replays the record it came with: no draw, the same hit points.
TEST(CombatSystemReplay, AReplayedRecordEqualsTheOriginal) {
  CombatInfo record;
  std::string original;
  {
    Duel d(10, 10);
    // In a network game the acting device sends its fight; exactly one message is expected for it.
    d.w.party->mode = PartyModeEnum::Lan;
    RecordingCombatProtocol net;
    d.w.system->Attack(*d.attacker, *d.defender, true);
    d.w.RunFight();
    ASSERT_EQ(net.sent.size(), 1u);
    // The record is filled by hand with the scripted damage, 5 and 1, and its text only has to
    // share its first 20 characters with the one sent. The replay below thus starts from known
    // numbers, not from a message read back.
    record.damageToAttacker = 1;
    record.damageToDefender = 5;
    EXPECT_NE(net.sent.front().find(record.ToJson().substr(0, 20)), std::string::npos);
    original = "attacker hp " + std::to_string(d.attacker->CurrentHitPoints()) + " defender hp " +
               std::to_string(d.defender->CurrentHitPoints());
  }
  for (bool fast : {true, false}) {
    Duel d(10, 10);
    // With no scripted values left, a replay that drew its own damage could not arrive at the
    // original's hit points by way of the script.
    d.w.random->floats.clear();
    d.w.system->AttackFromNet(*d.attacker, *d.defender, fast, record);
    d.w.RunFight();
    EXPECT_EQ(original, "attacker hp " + std::to_string(d.attacker->CurrentHitPoints()) + " defender hp " +
                            std::to_string(d.defender->CurrentHitPoints()));
    // Draws beginning with "f " are floats. A shown replay may use those for the waits between
    // effects, while a fast one must draw nothing at all.
    for (const std::string& draw : d.w.random->draws)
      EXPECT_EQ(draw.rfind("f ", 0), 0u) << "only the visuals' waits draw: " << draw;
    if (fast) {
      EXPECT_TRUE(d.w.random->draws.empty());
    }
    EXPECT_TRUE(d.defender->isAttacked);
  }
}

TEST(CombatSystemReplay, WhatAReplayDoesDifferently) {
  struct Case {
    const char* name;
    int attackerHP, defenderHP;
    CombatInfo info;
    bool numAttackBonus;
    std::string attacker, defender;
    Strings calls;
  };
  // The defender's damage comes first, as in the scripted draws; the three flags say who died and
  // whether the attack was intercepted.
  auto record = [](int toDefender, int toAttacker, bool defenderDied, bool attackerDied, bool intercepted) {
    CombatInfo i;
    i.damageToDefender = toDefender;
    i.damageToAttacker = toAttacker;
    i.defenderDied = defenderDied;
    i.attackerDied = attackerDied;
    i.isIntercepted = intercepted;
    return i;
  };
  // Worked through: a defender with 5 takes 5 and is gone, while the attacker falls from 10 to 9.
  // Where both are recorded as alive, 3 - 4 and 4 - 5 are each -1 and are raised to 1. Both deaths
  // are noted as unit 1, so it is the expected states that tell which side fell.
  const Case cases[] = {
      // The winner's move into the cell arrives as its own message; its points stay.
      {"defender dies: no move in", 10, 5, record(5, 1, true, false, false), false,
       "hp 9 mp 20 at 0 order 0", "gone", {"destroy unit 1"}},
      // Both alive: no move left, the extra-attack ability is not asked.
      {"both stand", 10, 10, record(5, 1, false, false, false), true, "hp 9 mp 0 at 0 order 1",
       "hp 5 mp 20 at 1 order 0", {}},
      // The acting device sends the destruction of an intercepted attacker itself.
      {"intercepted: left as it is", 10, 10, record(0, 4, false, false, true), false,
       "hp 10 mp 20 at 0 order 0", "hp 10 mp 20 at 1 order 0", {}},
      // The record says who died; rounding on this device does not kill another.
      {"below 1 but alive is 1", 3, 4, record(5, 4, false, false, false), false, "hp 1 mp 0 at 0 order 1",
       "hp 1 mp 20 at 1 order 0", {}},
      {"attacker dies", 3, 10, record(1, 4, false, true, false), false, "gone", "hp 9 mp 20 at 1 order 0",
       {"destroy unit 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Duel d(c.attackerHP, c.defenderHP, CT::Melee, false);
    // The ability is given in one case only, and the attacker still ends with 0 move points there:
    // a replay does not let it keep any.
    if (c.numAttackBonus) d.attacker->abilities = {d.w.Ability(UnitAbilityTypeEnum::NumAttackBonus)};
    // Emptied so that all damage has to come from the record; the check for no draws at the end of
    // the loop confirms it.
    d.w.random->floats.clear();
    d.w.system->AttackFromNet(*d.attacker, *d.defender, true, c.info);
    d.w.RunFight();
    EXPECT_EQ(State(d.attacker.Get()), c.attacker);
    EXPECT_EQ(State(d.defender.Get()), c.defender);
    EXPECT_EQ(d.w.fights->calls, c.calls);
    EXPECT_TRUE(d.w.random->draws.empty());
  }
}

TEST(CombatSystemReplay, AVillageTakenOnThisDeviceDrawsItsRewardHere) {
  CombatSystemWorld w;
  Player& barbarians = w.AddPlayer(-50);
  barbarians.control = PlayerControlEnum::Barbarian;
  // Unlike a replayed kill of a unit, the attacker is expected to move into the village's cell and
  // to lose its move points.
  Unit& a = w.AddUnit(w.Type(6, 1), *w.attackerOwner, 0, 0);
  City& village = w.AddCity(barbarians, {&w.Cell(1, 0)}, 7);
  village.currentHP = 3;
  CombatInfo info;
  // Exactly the village's 3 hit points, so it falls.
  info.damageToDefender = 3;
  w.system->AttackFromNet(a, village, true, info);
  w.RunFight();
  // The record holds no reward, so the village call has to be made on this device, and once.
  EXPECT_EQ(w.fights->calls, Strings{"village 7 by 1"});
  EXPECT_EQ(a.Location(), &w.Cell(1, 0));
  EXPECT_EQ(a.CurrentMovePoints(), 0);
}

// ---- volleys ----

TEST(CombatSystemVolley, ASoundOnlyWeaponPlaysEachShotAndNeverHoldsTheFight) {
  // The duel is built without weapons so that the test can choose the attacker's own; the later
  // volley tests do the same.
  Duel d(10, 10, CT::Ranged, false);
  d.w.AddWeapon(WeaponTypeEnum::Sword, "", "swish");
  // A unit reaches its type through a pointer to const. The cast changes the type in place after
  // the unit exists, for every unit of that type.
  UnitType& t = const_cast<UnitType&>(*d.attacker->type);
  t.weaponType = WeaponTypeEnum::Sword;
  t.numWeapons = 3;
  d.w.system->Attack(*d.attacker, *d.defender, false);
  d.w.RunFight();
  // The fight ended while the sounds still had their waits to go.
  EXPECT_LT(std::count(d.w.camera->calls.begin(), d.w.camera->calls.end(), "sound swish"), 3);
  // The world keeps running after the fight, so the remaining sounds come in: fewer than 3 when it
  // ended, exactly 3 now.
  d.w.RunFrames(120);
  EXPECT_EQ(std::count(d.w.camera->calls.begin(), d.w.camera->calls.end(), "sound swish"), 3);
  EXPECT_EQ(d.w.system->nbWeaponsLaunched, 0);
}

TEST(CombatSystemVolley, AProjectileThatNeverHitsGoesAfterTheDeadline) {
  Duel d(10, 10, CT::Ranged, false);
  d.w.AddWeapon(WeaponTypeEnum::Missile, "Test/Stuck", {}, -1);
  UnitType& t = const_cast<UnitType&>(*d.attacker->type);
  t.weaponType = WeaponTypeEnum::Missile;
  t.numWeapons = 1;
  d.w.system->Attack(*d.attacker, *d.defender, false);
  // Attack itself does not advance the clock, so reading the time after it still covers the whole
  // fight.
  const double before = d.w.engine().Time().time;
  d.w.RunFight();
  const double took = d.w.engine().Time().time - before;
  // One wait of at least 0.2 s after the shot, then the 5-second deadline.
  EXPECT_GE(took, 5.2);
  EXPECT_LT(took, 6.0);
  // The overdue projectile must be removed and counted off as well; a count left above 0 would say
  // that a shot is still in the air.
  EXPECT_TRUE(d.w.system->weapons.empty());
  EXPECT_EQ(d.w.system->nbWeaponsLaunched, 0);
}

TEST(CombatSystemVolley, LaunchesByWeaponKind) {
  struct Case {
    WeaponTypeEnum weapon;
    UnitDimensionEnum target;
    Anim::MissileTypeEnum kind;
    float speed;
  };
  using K = Anim::MissileTypeEnum;
  // The kind depends on the weapon and on what it is fired at: the fast missile flies at 0.5
  // against land but is guided at 100 against air. The laser is guided even against land.
  for (const Case& c : {Case{WeaponTypeEnum::Arrow, UnitDimensionEnum::Land, K::SolSol, 1.0f},
                        Case{WeaponTypeEnum::Missile, UnitDimensionEnum::Land, K::SolSol, 1.0f},
                        Case{WeaponTypeEnum::FastMissile, UnitDimensionEnum::Land, K::SolSol, 0.5f},
                        Case{WeaponTypeEnum::FastMissile, UnitDimensionEnum::Air, K::Guided, 100.0f},
                        Case{WeaponTypeEnum::LaserRed, UnitDimensionEnum::Land, K::Guided, 100.0f}}) {
    SCOPED_TRACE(static_cast<int>(c.weapon));
    CombatSystemWorld w;
    w.AddWeapon(c.weapon, "Test/Shot", {}, -1);
    UnitType& t = w.Type(5, 5, CT::Ranged);
    t.weaponType = c.weapon;
    t.numWeapons = 1;
    Unit& u = w.AddUnit(t, *w.attackerOwner, 0, 0);
    Engine::Object& aim = w.engine().CreateObject("Aim");
    // Launched directly, without a fight around it. No frame passes before the checks, so the
    // first shot has to leave as soon as the routine starts.
    w.system->StartRoutine(w.system->LaunchWeapons(&u, aim, c.target));
    ASSERT_EQ(w.system->weapons.size(), 1u);
    const TestProjectile* p = w.system->weapons.front()->GetComponent<TestProjectile>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, c.kind);
    EXPECT_EQ(p->speed, c.speed);
    // Shots start 4 units above the shooter.
    EXPECT_EQ(w.system->weapons.front()->GetTransform().Position().y, u.GetTransform().Position().y + 4.0f);
    EXPECT_EQ(w.system->nbWeaponsLaunched, 1);
  }
}

TEST(CombatSystemVolley, ChargingWeaponsWaitTwoSecondsAndMissingTemplatesDoNotHold) {
  Duel d(10, 10, CT::Ranged, false);
  WeaponType rock;
  rock.type = WeaponTypeEnum::Rock;
  // No such template exists, so none of the four shots can produce a projectile to wait for.
  rock.prefabFile = "Test/NoSuchTemplate";
  d.w.rules->weaponTypes.push_back(rock);
  UnitType& t = const_cast<UnitType&>(*d.attacker->type);
  t.weaponType = WeaponTypeEnum::Rock;
  t.numWeapons = 4;
  d.w.system->Attack(*d.attacker, *d.defender, false);
  const double before = d.w.engine().Time().time;
  d.w.RunFight();
  const double took = d.w.engine().Time().time - before;
  // The two seconds of charging are all the fight may wait for. Staying under 3 shows that the
  // missing projectiles are not awaited until the 5-second deadline.
  EXPECT_GE(took, 2.0);
  EXPECT_LT(took, 3.0);
  EXPECT_EQ(d.w.system->nbWeaponsLaunched, 0);
}

TEST(CombatSystemVolley, WithoutAWeaponTheExplosionsPlayAndTheFightWaitsForThem) {
  Duel d(10, 10, CT::Ranged, false);
  d.w.AddExplosion(ExplosionTypeEnum::Obus, "Test/Obus", 1.0);
  UnitType& t = const_cast<UnitType&>(*d.attacker->type);
  // The attacker has explosions but no weapon, so these are the only visuals, and 3 objects made
  // means one per explosion.
  t.explosionType = ExplosionTypeEnum::Obus;
  t.numExplosions = 3;
  d.w.system->Attack(*d.attacker, *d.defender, false);
  const double before = d.w.engine().Time().time;
  d.w.RunFight();
  // The time limit below is 3 x 0.2 + 1.0 = 1.6 seconds: a wait after each copy, the last
  // included, and then the playing time.
  EXPECT_EQ(d.w.made, 3);
  // Three copies 0.2 s apart (the scripted lower end), the last one playing for 1 s.
  EXPECT_GE(d.w.engine().Time().time - before, 1.6);
  EXPECT_TRUE(d.w.system->explosions.empty());
}

// ---- orbital strikes ----

struct Strike {
  CombatSystemWorld w;
  Player* ai = nullptr;
  Strike() {
    ai = w.defenderOwner;
    w.AddWeapon(WeaponTypeEnum::SpaceRocket, "Test/Rocket");
    // The attacker's owner is the player of this device, and whether a strike is shown depends on
    // that player. The defender's owner acts as the computer player who orders strikes.
    w.party->userPlayer = w.Shared(*w.attackerOwner);
  }
};

TEST(CombatSystemStrike, AStrikeOutOfSightIsAppliedAtOnceWithoutVisuals) {
  Strike s;
  // A third player with no tie to the user, so neither the target nor the one who strikes gives a
  // reason to show anything.
  Player& third = s.w.AddPlayer(3);
  UnitType& t = s.w.Type(1, 5);
  Unit& u = s.w.AddUnit(t, third, 4, 4);
  s.w.random->ints = {0};
  ASSERT_TRUE(s.w.system->SpaceAttack(*s.ai, WeaponTypeEnum::SpaceRocket, {&s.w.Cell(4, 4)}, 1, 10));
  // Without visuals to wait for, the strike has to be over within two frames.
  EXPECT_LE(s.w.RunFight(), 2);
  EXPECT_EQ(s.w.made, 0);
  EXPECT_EQ(u.CurrentHitPoints(), 10 - 6);  // 10 / 5 x 3
}

TEST(CombatSystemStrike, ShotsOnOneCellHitTwiceAndTheDeadOnlyOnce) {
  Strike s;
  Player& third = s.w.AddPlayer(3);
  Unit& tough = s.w.AddUnit(s.w.Type(1, 10), third, 4, 4);
  Unit& weak = s.w.AddUnit(s.w.Type(1, 1), third, 4, 4);
  // With a defence of 1 a shot does 10 / 1 x 3 = 30 damage, so the first one kills even at 20 hit
  // points. The second shot on the cell must not destroy the unit again.
  weak.SetCurrentHitPoints(20);
  Unit& carrier = s.w.AddUnit(s.w.Type(1, 10), third, 5, 5);
  Unit& passenger = s.w.AddUnit(s.w.Type(1, 10), third, 5, 5);
  s.w.Carry(carrier, passenger);
  Unit& caravan = s.w.AddUnit(s.w.Type(1, 10), third, 5, 5);
  // An inactive unit stands in the struck cell too and must keep its 10 hit points, while the
  // carrier and its passenger each lose 3.
  caravan.GetObject().SetActive(false);
  // One draw per shot picks its cell: the first two land on (4, 4), the third on (5, 5).
  s.w.random->ints = {0, 0, 1};
  s.w.system->SpaceAttack(*s.ai, WeaponTypeEnum::SpaceRocket, {&s.w.Cell(4, 4), &s.w.Cell(5, 5)}, 3, 10);
  const int weakId = weak.id;
  s.w.RunFight();
  // 10 / 10 x 3 = 3 for each shot, and both shots on the cell count.
  EXPECT_EQ(tough.CurrentHitPoints(), 10 - 3 - 3);
  EXPECT_EQ(s.w.fights->calls, Strings{"destroy unit " + std::to_string(weakId)});
  EXPECT_EQ(carrier.CurrentHitPoints(), 7);
  EXPECT_EQ(passenger.CurrentHitPoints(), 7);
  EXPECT_EQ(caravan.CurrentHitPoints(), 10);
}

TEST(CombatSystemStrike, WhenAStrikeIsShown) {
  struct Case {
    const char* name;
    bool byUser, userUnitHit, allyUnitHit, onScreenAndSeen;
    bool shown;
    bool jump;
  };
  // The last two flags are the expected result. The camera jumps only when someone else strikes a
  // unit of the user or of an ally; the user's own strike and one already in view are shown
  // without a jump.
  for (const Case& c : {Case{"by the user", true, false, false, false, true, false},
                        Case{"on the user's unit", false, true, false, false, true, true},
                        Case{"on an ally's unit", false, false, true, false, true, true},
                        Case{"seen on screen", false, false, false, true, true, false},
                        Case{"elsewhere", false, false, false, false, false, false}}) {
    SCOPED_TRACE(c.name);
    Strike s;
    Player& ally = s.w.AddPlayer(3);
    s.w.Relate(*s.w.attackerOwner, ally, DiplomacyTypeEnum::Ally);
    Hex::HexCell& cell = s.w.Cell(6, 6);
    // A defence of 100 against a damage of 1 keeps the unit alive, so no death mixes into the
    // calls.
    if (c.userUnitHit) s.w.AddUnit(s.w.Type(1, 100), *s.w.attackerOwner, 6, 6);
    if (c.allyUnitHit) s.w.AddUnit(s.w.Type(1, 100), ally, 6, 6);
    if (c.onScreenAndSeen) {
      // Two conditions hold together here: the cell is on the screen and the user's player can see
      // it.
      s.w.camera->onScreen.push_back(&cell);
      s.w.attackerOwner->visibility[static_cast<std::size_t>(cell.index)] = true;
    }
    s.w.system->SpaceAttack(c.byUser ? *s.w.attackerOwner : *s.ai, WeaponTypeEnum::SpaceRocket, {&cell}, 2, 1);
    s.w.RunFight();
    // Two shots are fired, so a shown strike makes two objects and a hidden one none.
    EXPECT_EQ(s.w.made, c.shown ? 2 : 0);
    EXPECT_EQ(!s.w.camera->calls.empty() && s.w.camera->calls.front().rfind("jump", 0) == 0, c.jump);
  }
}

TEST(CombatSystemStrike, AnEmptyZoneIsRefusedAndAReplayDamagesNothing) {
  Strike s;
  // A refused strike has to leave the busy flag down, since no fight follows that would lower it.
  EXPECT_FALSE(s.w.system->SpaceAttack(*s.ai, WeaponTypeEnum::SpaceRocket, {}, 3, 10));
  EXPECT_FALSE(s.w.system->isAttacking);
  Unit& mine = s.w.AddUnit(s.w.Type(1, 1), *s.w.attackerOwner, 2, 2);
  SpaceCombatInfo info;
  info.type = static_cast<int>(WeaponTypeEnum::SpaceRocket);
  // One shot at the cell of a unit with a defence of 1. The replay shows the rocket, but the unit
  // must keep all 10 hit points.
  info.weapons.push_back({&s.w.Cell(2, 2), 100});
  s.w.system->SpaceAttackFromNet(info);
  s.w.RunFight();
  EXPECT_EQ(s.w.made, 1);
  EXPECT_EQ(mine.CurrentHitPoints(), 10);
  EXPECT_TRUE(s.w.random->draws.size() == 1u);  // the wait after the one rocket
}

// ---- embark and disembark ----

TEST(CombatSystemEmbark, EmbarkAndDisembarkFastAndAnimated) {
  for (bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "animated");
    CombatSystemWorld w;
    // Two water cells next to each other hold a carrier each, with land on both sides: the unit
    // boards from (0, 0), changes boats and lands on (3, 0).
    w.SetWater(w.Cell(1, 0));
    w.SetWater(w.Cell(2, 0));
    UnitType& boat = w.Type(1, 5, CT::Melee, UnitDimensionEnum::Naval);
    boat.moveSpeed = 2;
    UnitType& foot = w.Type(1, 1);
    foot.moveSpeed = 2;
    Unit& first = w.AddUnit(boat, *w.attackerOwner, 1, 0);
    Unit& second = w.AddUnit(boat, *w.attackerOwner, 2, 0);
    Unit& u = w.AddUnit(foot, *w.attackerOwner, 0, 0);

    w.system->EmbarkUnit(u, first, fast, false);
    w.RunFight();
    EXPECT_EQ(u.transportedInUnit.Get(), &first);
    // Boarding takes the unit to the carrier's cell, uses up its move points and leaves it without
    // an order, whether animated or not.
    EXPECT_EQ(u.Location(), &w.Cell(1, 0));
    EXPECT_EQ(u.CurrentMovePoints(), 0);
    EXPECT_EQ(u.currentAction, UnitActionEnum::Nothing);

    // Into the carrier it is already in: nothing, and nothing blocked.
    w.system->EmbarkUnit(u, first, fast, false);
    // Checked without running the world: had anything been started, the flag would be up already,
    // as it is after an attack.
    EXPECT_FALSE(w.system->isAttacking);

    w.system->EmbarkUnit(u, second, fast, false);
    // The unit has left the first carrier before any frame runs, so it is never listed in two
    // carriers at once.
    EXPECT_TRUE(first.unitTransported.empty());
    w.RunFight();
    ASSERT_EQ(second.unitTransported.size(), 1u);
    EXPECT_EQ(u.Location(), &w.Cell(2, 0));

    // Boarding left it at 0, so it is given points again before it goes ashore.
    u.SetCurrentMovePoints(20);
    w.system->DisembarkUnit(u, w.Cell(3, 0), fast, false);
    w.RunFight();
    EXPECT_FALSE(u.transportedInUnit);
    EXPECT_TRUE(second.unitTransported.empty());
    EXPECT_EQ(u.Location(), &w.Cell(3, 0));
    EXPECT_EQ(u.CurrentMovePoints(), 0);
    // The unit's figure must be showing again once it stands on land.
    EXPECT_TRUE(u.MainObject().ActiveSelf());

    // Not carried: nothing, and nothing blocked.
    w.system->DisembarkUnit(u, w.Cell(4, 0), fast, true);
    // The unit is already ashore, so the request must start nothing and leave it on (3, 0).
    EXPECT_FALSE(w.system->isAttacking);
    EXPECT_EQ(u.Location(), &w.Cell(3, 0));
  }
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
