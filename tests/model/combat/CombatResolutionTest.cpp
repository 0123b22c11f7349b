// The start of a fight (damage, experience, survivor rule, the record sent) and its
// outcome (deaths, captures, rewards, move points), nuclear strikes included.
#include <gtest/gtest.h>

#include "model/services/ViewRefresh.h"
#include "model/party/SceneSlots.h"
#include "tests/support/TestWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Testing::TestWorld;
using Testing::WorldOptions;
using Testing::RecordingCombatProtocol;
using A = UnitAbilityTypeEnum;
using Dim = UnitDimensionEnum;
using CT = UnitCombatTypeEnum;
using Cat = UnitCategoryEnum;
using Strings = std::vector<std::string>;

Combat::OutcomeOptions Fast() {
  Combat::OutcomeOptions o;
  o.fast = true;
  return o;
}

// The outcome asks the function again and again and holds back its effects while the answer is
// true. Whatever the function captures by reference must outlive the routine.
Combat::OutcomeOptions InFlight(std::function<bool()> f) {
  Combat::OutcomeOptions o;
  o.projectilesInFlight = std::move(f);
  return o;
}

// A melee attacker of power 6 against a defence of 3: the drawn damages are scripted to
// 5 to the defender and 1 to the attacker.
struct Duel {
  TestWorld w{WorldOptions::Fights()};
  Unit* attacker = nullptr;
  Unit* defender = nullptr;
  // The arguments are the hit points wanted after the fight, so the scripted damage is added back
  // first. Duel(3, 2) starts the attacker at 4 and the defender at 7. A ranged attacker takes no
  // damage in return and gets nothing added.
  Duel(int attackerAfter, int defenderAfter, CT combat = CT::Melee) {
    w.TwoSides();
    attacker = &w.AddUnit(w.Type(6, 1, combat), *w.attackerOwner, 0, 0);
    defender = &w.AddUnit(w.Type(1, 3), *w.defenderOwner, 1, 0);
    attacker->SetCurrentHitPoints(attackerAfter + (combat == CT::Melee ? 1 : 0));
    defender->SetCurrentHitPoints(defenderAfter + 5);
    // The damage to the defender is drawn first. The fraction is cut off, so 1.2 counts as 1.
    w.random->floats = {5.0f, 1.2f};
  }
};

// If both end below zero, one is spared and set to 1 hit point: the less battered one, or on a tie
// the attacker when the draw is below 50. Ending at 0 and -3 doesn't qualify, because 0 is not
// below zero, so both die with their numbers unchanged.
TEST(CombatStart, SurvivorRule) {
  struct Case {
    const char* name;
    int attackerAfter, defenderAfter;
    std::vector<int> ints;
    int attackerHP, defenderHP;
    bool attackerDied, defenderDied;
    std::size_t draws;
  };
  const Case cases[] = {
      {"zero is not below zero: both die", 0, -3, {}, 0, -3, true, true, 2},
      {"equal, the draw is below 50", -4, -4, {49}, 1, -4, false, true, 3},
      {"equal, the draw is 50", -4, -4, {50}, -4, 1, true, false, 3},
      {"the attacker is less battered", -2, -6, {}, 1, -6, false, true, 2},
      {"the defender is less battered", -6, -2, {}, -6, 1, true, false, 2},
      {"both stand", 3, 2, {}, 3, 2, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Duel d(c.attackerAfter, c.defenderAfter);
    d.w.random->ints.assign(c.ints.begin(), c.ints.end());
    const CombatInfo info = Combat::Start(*d.attacker, d.defender, nullptr);
    EXPECT_EQ(d.attacker->CurrentHitPoints(), c.attackerHP);
    EXPECT_EQ(d.defender->CurrentHitPoints(), c.defenderHP);
    EXPECT_EQ(info.attackerDied, c.attackerDied);
    EXPECT_EQ(info.defenderDied, c.defenderDied);
    // Two draws are the damages. The third is made on a tie and in no other case, and an extra one
    // would put devices or scripted tests out of step.
    EXPECT_EQ(d.w.random->draws.size(), c.draws);
    EXPECT_TRUE(d.defender->isAttacked);
  }
}

// Each side gains a point for taking part with damage of its own. A ranged attack is not answered,
// so its target learns nothing, and neither side learns from an attacker that can't fight.
TEST(CombatStart, ExperienceAndPromotion) {
  struct Case {
    const char* name;
    CT combat;
    int defense;  // 0 deals the attacker nothing... of its own
    int attackerXp, defenderXp;
  };
  const Case cases[] = {
      {"melee: both learn", CT::Melee, 3, 8, 1},
      {"ranged: the defender took no shot back", CT::Ranged, 3, 8, 0},
      {"a unit that cannot fight learns nothing", CT::None, 3, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w{WorldOptions::Fights()};
    w.TwoSides();
    UnitType& t = w.Type(6, 1, c.combat);
    t.actions = {UnitActionEnum::Promotion};
    Unit& a = w.AddUnit(t, *w.attackerOwner, 0, 0);
    Unit& d = w.AddUnit(w.Type(1, c.defense), *w.defenderOwner, 1, 0);
    // One point short of the 8 at which promotion opens, so a single gained point flips
    // CanPromote.
    a.xp = 7;
    EXPECT_FALSE(a.CanPromote());
    w.random->floats = {5.0f, 1.2f};
    Combat::Start(a, &d, nullptr);
    EXPECT_EQ(a.xp, c.attackerXp);
    EXPECT_EQ(d.xp, c.defenderXp);
    EXPECT_EQ(a.CanPromote(), c.attackerXp == 8);
  }
}

// The drawn 7.9 counts as 7. A shield halves ranged damage and rounds down, 7 to 3, so the city
// goes from 20 to 17. A melee hit goes through in full.
TEST(CombatStart, CityDamageAndShield) {
  struct Case {
    const char* name;
    CT combat;
    bool shield;
    int damage;
  };
  const Case cases[] = {
      {"a ranged hit of 7 on a shield deals 3", CT::Ranged, true, 3},
      {"a melee hit is not halved", CT::Melee, true, 7},
      {"no shield", CT::Ranged, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w{WorldOptions::Fights()};
    w.TwoSides();
    Unit& a = w.AddUnit(w.Type(7, 1, c.combat), *w.attackerOwner, 0, 0);
    City& city = w.AddCity(*w.defenderOwner, {&w.Cell(1, 0)});
    city.defense = 3;
    city.maxHP = 20;
    city.currentHP = 20;
    // The shield object on the city is what counts here. The building list stays empty.
    if (c.shield) city.cityShield = &w.engine().CreateObject("Shield");
    w.random->floats = {7.9f};
    const CombatInfo info = Combat::Start(a, nullptr, &city);
    EXPECT_EQ(info.damageToDefender, c.damage);
    EXPECT_EQ(city.currentHP, 20 - c.damage);
    EXPECT_TRUE(city.isAttacked);
    // A city deals no damage back, so the attacker keeps its full 10 hit points even in melee.
    EXPECT_EQ(a.CurrentHitPoints(), 10);
    EXPECT_FALSE(info.attackerDied);
    EXPECT_FALSE(info.defenderDied);
  }
}

// Units may end below zero, since the survivor rule compares how far they fell. A city has no such
// rule and stops at 0, even when dividing by a defence of 0 makes the damage infinite.
TEST(CombatStart, CityHitPointsStopAtZero) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  Unit& a = w.AddUnit(w.Type(7, 1), *w.attackerOwner, 0, 0);
  City& city = w.AddCity(*w.defenderOwner, {&w.Cell(1, 0)});
  city.maxHP = 20;
  city.currentHP = 5;  // defence 0: an infinite damage
  Combat::Start(a, nullptr, &city);
  EXPECT_EQ(city.currentHP, 0);
}

// The fighter is listed before the target, so the defender's units are 1 and 2 in that order. The
// bomber dies in Start itself, and the interception replaces the attack: the target's hit points
// are not touched.
TEST(CombatStart, AnInterceptedAttackSparesTheTarget) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  UnitType& bomberType = w.Type(6, 2, CT::Ranged, Dim::Air, Cat::Bomb, UnitTypeEnum::Bomber);
  Unit& bomber = w.AddUnit(bomberType, *w.attackerOwner, 0, 0);
  UnitType& fighterType = w.Type(4, 1, CT::Melee, Dim::Air);
  fighterType.abilities = {w.Ability(A::Interception)};
  Unit& fighter = w.AddUnit(fighterType, *w.defenderOwner, 2, 0);
  Unit& target = w.AddUnit(w.Type(1, 6), *w.defenderOwner, 4, 0);
  w.random->ints = {0};
  w.random->floats = {3.0f, 18.0f};
  const CombatInfo info = Combat::Start(bomber, &target, nullptr);
  EXPECT_TRUE(info.isIntercepted);
  EXPECT_TRUE(info.attackerDied);
  EXPECT_EQ(target.CurrentHitPoints(), 10);
  EXPECT_EQ(target.xp, 1);  // the interceptors' damage counts as the defence's
  EXPECT_EQ(bomber.xp, 1);
  EXPECT_EQ(fighter.numInterceptions, 1);

  // The outcome works from the record alone. It must remove the bomber without applying the
  // planned attack to the target after all.
  w.Run(Combat::Outcome(&bomber, &target, {}, info, {}));
  EXPECT_EQ(w.fights->calls, Strings{"destroy unit 1"});
  EXPECT_EQ(target.CurrentHitPoints(), 10);
}

// The recorder takes its slot when constructed, so it has to exist before Start. What is sent
// equals the record returned to the caller, and so includes the survivor rule's decision.
TEST(CombatStart, SendsTheRecordInNetworkParties) {
  for (auto mode : {PartyModeEnum::Standalone, PartyModeEnum::Lan, PartyModeEnum::Online}) {
    Duel d(3, 2);
    RecordingCombatProtocol net;
    d.w.party->mode = mode;
    const CombatInfo info = Combat::Start(*d.attacker, d.defender, nullptr);
    if (mode == PartyModeEnum::Standalone) {
      EXPECT_TRUE(net.sent.empty());
    } else {
      EXPECT_EQ(net.sent, Strings{"C29 1 unit 1 " + info.ToJson()});
    }
  }
}

// Without an extra attack nothing is left. With one, a kill leaves what there was up to 10, so 25
// becomes 10, 5 stays 5 and a negative value is kept. After a plain attack 10 points remain if
// there were more than 10, as with 11, otherwise none.
TEST(CombatOutcome, MovePointsAfterAnAttack) {
  struct Case {
    bool extraAttack;
    int left;
    bool afterKill;
    int expected;
  };
  const Case cases[] = {
      {false, 30, true, 0}, {false, 30, false, 0}, {true, 10, true, 10}, {true, 10, false, 0},
      {true, 25, true, 10}, {true, 25, false, 10}, {true, 5, true, 5},  {true, 11, false, 10},
      {true, -5, true, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + (c.extraAttack ? " with" : " without") +
                 (c.afterKill ? " after a kill" : " after a plain attack"));
    TestWorld w{WorldOptions::Fights()};
    w.TwoSides();
    UnitType& t = w.Type(6, 1);
    if (c.extraAttack) t.abilities = {w.Ability(A::NumAttackBonus)};
    Unit& u = w.AddUnit(t, *w.attackerOwner, 0, 0);
    u.SetCurrentMovePoints(c.left);
    Combat::SetMovePointsAfterAttack(u, c.afterKill);
    EXPECT_EQ(u.CurrentMovePoints(), c.expected);
  }
}

std::shared_ptr<CivilizationAbility> KillBonus(int gold) {
  auto a = std::make_shared<CivilizationAbility>();
  a->ability = CivilizationAbilityEnum::BonusUnitKilled;
  a->gold = gold;
  return a;
}

TEST(CombatOutcome, AKillPaysAndTheMeleeAttackerTakesTheCell) {
  // The defender starts at 3 and takes 5, which puts it at -2. The attacker goes from 4 to 3 and
  // survives.
  Duel d(3, -2);
  d.w.attackerOwner->abilities = {KillBonus(15)};
  d.attacker->abilities = {d.w.Ability(A::NumAttackBonus)};
  // Exactly the amount a kill lets an extra attacker keep, so the later check for 10 also shows
  // that entering the cell costs no move points.
  d.attacker->SetCurrentMovePoints(10);
  d.attacker->currentAction = UnitActionEnum::Alert;
  // The top bar listens for its view: the fight's frames end in one refresh.
  int resourceBar = 0;
  const Engine::Registration bar = ViewRefresh::Listen(View::ResourceBar, [&] { ++resourceBar; });
  // Clears whatever the setup marked as stale before the counter is reset, so that the fight alone
  // is counted.
  ViewRefresh::RunPending();
  resourceBar = 0;
  const CombatInfo info = Combat::Start(*d.attacker, d.defender, nullptr);
  d.w.Run(Combat::Outcome(d.attacker, d.defender, {}, info, Fast()));
  ViewRefresh::RunPending();
  EXPECT_EQ(d.w.fights->calls, Strings{"destroy unit 1"});
  EXPECT_EQ(d.attacker->Location(), &d.w.Cell(1, 0));
  EXPECT_EQ(d.w.attackerOwner->gold, 15);
  EXPECT_EQ(resourceBar, 1);
  EXPECT_EQ(d.attacker->CurrentMovePoints(), 10);
  // The standing order is dropped by the attack, otherwise the unit would go on as if it were
  // still on alert.
  EXPECT_EQ(d.attacker->currentAction, UnitActionEnum::Nothing);
}

// A melee winner moves into the cell when nobody is left there. The two identical calls in the
// last case are two units: both owners' first units have id 1, and the bomb is destroyed along
// with its target.
TEST(CombatOutcome, WhoStaysWhereAfterAKill) {
  struct Case {
    const char* name;
    CT combat;
    Cat category;
    bool otherUnitStays;
    Strings calls;
    bool moved;
  };
  const Case cases[] = {
      {"ranged stays", CT::Ranged, Cat::Infantry, false, {"destroy unit 1"}, false},
      {"melee waits while the cell holds another unit", CT::Melee, Cat::Infantry, true, {"destroy unit 1"}, false},
      {"a bomb is spent", CT::Melee, Cat::Bomb, false, {"destroy unit 1", "destroy unit 1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w{WorldOptions::Fights()};
    w.TwoSides();
    Unit& a = w.AddUnit(w.Type(6, 1, c.combat, Dim::Land, c.category), *w.attackerOwner, 0, 0);
    Unit& d = w.AddUnit(w.Type(1, 3), *w.defenderOwner, 1, 0);
    if (c.otherUnitStays) w.AddUnit(w.Type(1, 3), *w.defenderOwner, 1, 0);
    // One hit point against a scripted damage of 5, so the defender dies in each case.
    d.SetCurrentHitPoints(1);
    w.random->floats = {5.0f, 1.2f};
    const CombatInfo info = Combat::Start(a, &d, nullptr);
    ASSERT_TRUE(info.defenderDied);
    // The bomb doesn't survive its own attack. The handle turns empty then, while the plain
    // reference would dangle.
    Engine::Handle<Unit> attacker(&a);
    w.Run(Combat::Outcome(attacker, &d, {}, info, Fast()));
    EXPECT_EQ(w.fights->calls, c.calls);
    if (Unit* alive = attacker.Get()) {
      EXPECT_EQ(alive->Location() == &w.Cell(1, 0), c.moved);
    }
  }
}

// The attacker starts at 0 and ends at -1, the defender drops from 9 to 4. The bonus goes to the
// owner of the survivor, so a defender's ability pays although it didn't start the fight.
TEST(CombatOutcome, TheDefenderWinsAndIsPaid) {
  Duel d(-1, 4);
  d.w.defenderOwner->abilities = {KillBonus(20)};
  d.defender->currentAction = UnitActionEnum::Defend;
  const CombatInfo info = Combat::Start(*d.attacker, d.defender, nullptr);
  ASSERT_TRUE(info.attackerDied);
  d.w.Run(Combat::Outcome(d.attacker, d.defender, {}, info, {}));
  EXPECT_EQ(d.w.fights->calls, Strings{"destroy unit 1"});
  EXPECT_EQ(d.w.defenderOwner->gold, 20);
  EXPECT_EQ(d.w.attackerOwner->gold, 0);
}

// The same 10 points and extra attack as in the kill above, but nobody died. The plain rule asks
// for more than 10, so nothing is left and the attacker stays in its cell.
TEST(CombatOutcome, BothStand) {
  Duel d(3, 2);
  d.attacker->abilities = {d.w.Ability(A::NumAttackBonus)};
  d.attacker->SetCurrentMovePoints(10);
  const CombatInfo info = Combat::Start(*d.attacker, d.defender, nullptr);
  d.w.Run(Combat::Outcome(d.attacker, d.defender, {}, info, {}));
  EXPECT_TRUE(d.w.fights->calls.empty());
  EXPECT_EQ(d.attacker->CurrentMovePoints(), 0);
  EXPECT_EQ(d.attacker->Location(), &d.w.Cell(0, 0));
}

// The damage is settled in Start, but the dead unit must stay visible until the shots have landed.
// Destruction therefore belongs to the waiting routine.
TEST(CombatOutcome, WaitsForProjectilesInFlight) {
  Duel d(-1, 4);
  const CombatInfo info = Combat::Start(*d.attacker, d.defender, nullptr);
  // Each question counts down by one: the answers are true for 3, 2 and 1, then false. Two frames
  // are too few to get there, so no unit may be destroyed yet.
  int inFlight = 3;
  Engine::RoutineHandle h = d.w.fights->StartRoutine(Combat::Outcome(
      d.attacker, d.defender, {}, info, InFlight([&] { return inFlight-- > 0; })));
  d.w.engine().RunFrames(2);
  EXPECT_TRUE(d.w.fights->calls.empty());
  // The limit of 10 frames turns a routine that doesn't end into a failed check instead of a hang.
  for (int i = 0; i < 10 && h.IsRunning(); ++i) d.w.engine().Frame();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(d.w.fights->calls, Strings{"destroy unit 1"});
}

struct CityAssault {
  TestWorld w{WorldOptions::Fights()};
  Unit* attacker = nullptr;
  City* city = nullptr;
  // The scripted damage is 3, so a city given 3 hit points is beaten down to 0 and one given 10 is
  // left with 7. The owner's control decides between a village being taken and an ordinary
  // capture.
  CityAssault(CT combat, int cityHP, PlayerControlEnum owner = PlayerControlEnum::Human) {
    w.TwoSides();
    w.defenderOwner->control = owner;
    UnitType& t = w.Type(6, 1, combat);
    t.abilities = {w.Ability(A::NumAttackBonus)};
    attacker = &w.AddUnit(t, *w.attackerOwner, 0, 0);
    attacker->SetCurrentMovePoints(10);
    city = &w.AddCity(*w.defenderOwner, {&w.Cell(1, 0)}, 9);
    city->defense = 6;
    city->maxHP = 20;
    city->currentHP = cityHP;
    w.random->floats = {3.0f};
  }
};

TEST(CombatOutcome, CityAttacks) {
  struct Case {
    const char* name;
    CT combat;
    int cityHP;
    PlayerControlEnum owner;
    Strings calls;
    bool moved;
  };
  const int cell = 1;  // index of (1, 0)
  const std::string lost = "notify 8 at " + std::to_string(cell) + " from 1 to 2";
  // The ranged case brings the city to 0 as well, yet there is no call and no move: capture needs
  // a melee attacker. For the village the notice comes before the taking, and the list comparison
  // fixes that order.
  const Case cases[] = {
      {"a city left standing", CT::Melee, 10, PlayerControlEnum::Human, {}, false},
      {"a ranged attacker takes nothing", CT::Ranged, 3, PlayerControlEnum::Human, {}, false},
      {"a barbarian village is taken", CT::Melee, 3, PlayerControlEnum::Barbarian, {lost, "village 9 by 1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CityAssault s(c.combat, c.cityHP, c.owner);
    const CombatInfo info = Combat::Start(*s.attacker, nullptr, s.city);
    s.w.Run(Combat::Outcome(s.attacker, {}, s.city, info, Fast()));
    EXPECT_EQ(s.w.fights->calls, c.calls);
    EXPECT_EQ(s.attacker->Location() == &s.w.Cell(1, 0), c.moved);
    // With an extra attack and 10 points left, a city attack still leaves nothing.
    EXPECT_EQ(s.attacker->CurrentMovePoints(), 0);
    EXPECT_EQ(s.attacker->currentAction, UnitActionEnum::Nothing);
  }
}

// The same assault on a human player's city. No village call is recorded; the city itself changes
// owner and the attacker moves in.
TEST(CombatOutcome, ACityIsCaptured) {
  CityAssault s(CT::Melee, 3);
  const CombatInfo info = Combat::Start(*s.attacker, nullptr, s.city);
  s.w.Run(Combat::Outcome(s.attacker, {}, s.city, info, Fast()));
  EXPECT_EQ(s.w.fights->calls, Strings{"notify 8 at 1 from 1 to 2"});
  EXPECT_EQ(s.city->player, s.w.attackerOwner);
  EXPECT_EQ(s.attacker->Location(), &s.w.Cell(1, 0));
}

// The expected sizes equal half the old size, rounded down, less 4: 30 gives 15 and then 11, and
// 11 gives 5 and then 1. Sizes 8 and 9 come to 0, which destroys the city.
TEST(CombatNuclear, StrikeSizes) {
  struct Case {
    int size;
    int left;  // 0: destroyed
  };
  for (const Case c : {Case{8, 0}, Case{9, 0}, Case{10, 1}, Case{11, 1}, Case{12, 2}, Case{30, 11}}) {
    SCOPED_TRACE(c.size);
    TestWorld w{WorldOptions::Fights()};
    w.TwoSides();
    w.attackerOwner->abilities = {KillBonus(5)};
    UnitType& bombType = w.Type(20, 1, CT::Ranged, Dim::Air, Cat::Bomb, UnitTypeEnum::AtomicBomb);
    Unit& bomb = w.AddUnit(bombType, *w.attackerOwner, 3, 5);
    City& city = w.AddCity(*w.defenderOwner, {&w.Cell(5, 5)}, 4);
    city.size = c.size;
    city.defense = 5;
    city.maxHP = 20;
    city.currentHP = 20;
    Unit& inCity = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 5, 5);
    Unit& beside = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 6, 5);
    Unit& alsoBeside = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 6, 5);
    Unit& farAway = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 8, 5);
    // Taken before the strike, because the references can't be used to ask whether their units
    // still exist afterwards.
    Engine::Handle<Unit> h[] = {&inCity, &beside, &alsoBeside, &farAway};
    const CombatInfo info = Combat::Start(bomb, nullptr, &city);
    w.Run(Combat::Outcome(&bomb, {}, &city, info, {}));

    EXPECT_EQ(w.fights->calls.front(), "destroy unit 1");
    EXPECT_FALSE(h[0] || h[1] || h[2]);
    EXPECT_TRUE(h[3]);
    // Three victims at 5 gold each: the unit in the city and both units in the cell beside it. The
    // unit three cells away survives and pays nothing.
    EXPECT_EQ(w.attackerOwner->gold, 15);
    const bool destroyed = std::find(w.fights->calls.begin(), w.fights->calls.end(), "destroy city 4") !=
                           w.fights->calls.end();
    EXPECT_EQ(destroyed, c.left == 0);
    // A destroyed city must not be read, so its size is checked in the surviving cases alone.
    if (c.left) {
      EXPECT_EQ(city.size, c.left);
    }
  }
}

// Without the shield a city of size 12 would shrink to 2 and its unit would die. The shield
// prevents both but is used up: its building leaves the list. Units outside the city are not
// covered.
TEST(CombatNuclear, AShieldKeepsTheCityAndWhatIsInIt) {
  TestWorld w{WorldOptions::Fights()};
  w.TwoSides();
  RecordingCombatProtocol net;
  w.party->mode = PartyModeEnum::Online;
  BuildingType shield;
  shield.type = BuildingTypeEnum::CityShield;
  UnitType& missileType = w.Type(20, 1, CT::Ranged, Dim::Air, Cat::None, UnitTypeEnum::NuclearMissile);
  Unit& missile = w.AddUnit(missileType, *w.attackerOwner, 3, 5);
  auto& city = w.AddCity(*w.defenderOwner, {&w.Cell(5, 5)}, 4);
  city.size = 12;
  city.buildings = {&shield};
  city.cityShield = &w.engine().CreateObject("Shield");
  Unit& inCity = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 5, 5);
  Unit& beside = w.AddUnit(w.Type(1, 1), *w.defenderOwner, 4, 5);
  Engine::Handle<Unit> kept(&inCity), gone(&beside), spent(&missile);
  // Calls the strike directly on a cell, without Start or a combat record. The missile is spent
  // even though the city was spared.
  w.Run(Combat::NuclearStrike(&missile, &w.Cell(5, 5), {}));
  EXPECT_EQ(city.size, 12);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(city.buildings.empty());
  EXPECT_GE(city.numbersUpdated, 1);
  EXPECT_FALSE(spent);
}

}  // namespace
}  // namespace Kelvarin::Game
