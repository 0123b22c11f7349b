// Fights on a generated world with the shipped rules, shown through the combat system
// with the placeholder visuals, in a network party whose commands are recorded.
#include <gtest/gtest.h>

#include "ai/CombatSystem.h"
#include "net/VDNClient.h"
#include "tests/support/GameWorld.h"
#include "world/CombatVisuals.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// Counts only what the client has recorded since its list was last empty, and compares the whole
// code.
int Count(const Net::VDNClient& client, const std::string& code) {
  return static_cast<int>(std::count_if(client.sent.begin(), client.sent.end(),
                                        [&](const Net::SentCommand& c) { return c.code == code; }));
}

TEST(EndToEnd, FightsOfEveryKindKeepTheListsInStep) {
  GameWorld s(SmallWorld(424242, false), PartyModeEnum::Lan);
  ASSERT_TRUE(s.generated);
  s.AddPlayers(2);
  for (const auto& d : s.P(0).diplomacies) d->diplomacy = s.rules->GetDiplomacyType(DiplomacyTypeEnum::War);
  // The party is in network mode, so the attacks below leave commands in this client; they are
  // counted at the end.
  Net::VDNClient client;
  // Done before the first attack, so that the weapons and explosions have templates to be created
  // from.
  Anim::RegisterCombatTemplates(s.engine, *s.rules);
  CombatSystem& combat = s.engine.CreateObject("CombatSystem").AddComponent<CombatSystem>();
  // Runs one fight to its end, with a cap on the frames. The extra frame lets leftover work finish
  // before the lists and handles are read.
  auto fight = [&] {
    EXPECT_TRUE(s.engine.RunUntil([&] { return !combat.isAttacking; }, 20000));
    s.engine.Frame();
  };

  // A site with land all round, and a coast: a land cell next to the sea.
  std::vector<HexCell*> inland = s.InlandCells(4);
  ASSERT_FALSE(inland.empty());
  HexCell* centre = inland.front();
  HexCell* coastLand = nullptr;
  HexCell* sea = nullptr;
  for (HexCell* c : s.Grid().cells) {
    if (!s.IsLand(c)) continue;
    for (HexCell* n : s.Grid().GetCellsInRadius(c, 1))
      if (n && n->IsUnderwater()) sea = n;
    // `sea` stays null until a land cell with water beside it turns up, so once it is set it
    // belongs to the current `c`, and the search can stop.
    if (sea) {
      coastLand = c;
      break;
    }
  }
  ASSERT_NE(sea, nullptr);
  std::vector<HexCell*> ring = s.Grid().GetCellsInRadius(centre, 1);
  // The radius includes the centre itself, which is where the city will stand.
  std::erase(ring, centre);
  std::vector<HexCell*> far = s.Grid().GetCellsInRadius(centre, 4);
  // Keeps only the outer edge, the cells exactly 4 steps from the centre; the bomber and the
  // missile start there.
  std::erase_if(far, [&](HexCell* c) { return s.Grid().Distance(c->coordinates, centre->coordinates) != 4; });
  ASSERT_GE(ring.size(), 4u);
  ASSERT_FALSE(far.empty());

  City* city = s.Found(s.P(1), *centre);
  ASSERT_NE(city, nullptr);

  // A land attack.
  Unit* guard = s.Place(UnitTypeEnum::Warrior, *ring[0], s.P(1));
  Unit* swordsman = s.Place(UnitTypeEnum::Swordsman, *s.Grid().GetCellsInRadius(ring[0], 1).back(), s.P(0));
  ASSERT_TRUE(guard && swordsman);
  // Read before the attack, because the guard may not survive it. The check afterwards accepts
  // either outcome: the handle is empty, or the unit has lost hit points.
  const int guardHP = guard->CurrentHitPoints();
  const Engine::Handle<Unit> guardHandle(guard);
  combat.Attack(*swordsman, *guard, false);
  fight();
  EXPECT_TRUE(!guardHandle || guardHandle->CurrentHitPoints() < guardHP);

  // A naval bombardment of the coast.
  Unit* shore = s.Place(UnitTypeEnum::Warrior, *coastLand, s.P(1));
  Unit* frigate = s.Place(UnitTypeEnum::Frigate, *sea, s.P(0));
  ASSERT_TRUE(shore && frigate);
  combat.Attack(*frigate, *shore, false);
  fight();

  // An air strike flown into a screen of fighters over the city.
  Unit* bomber = s.Place(UnitTypeEnum::Bomber, *far.front(), s.P(0));
  ASSERT_NE(bomber, nullptr);
  // With a single hit point left, the bomber cannot survive being intercepted.
  bomber->SetCurrentHitPoints(1);
  for (HexCell* c : s.Grid().GetHexLine(far.front(), centre, 1))
    if (c != far.front() && c != centre) s.Place(UnitTypeEnum::JetFighter, *c, s.P(1));
  Engine::Handle<Unit> bomberHandle(bomber);
  // Kept so that the test can show the strike never reached the city: its hit points must be the
  // same after the bomber is lost.
  const int cityHP = city->currentHP;
  combat.Attack(*bomber, *city, false);
  fight();
  EXPECT_FALSE(bomberHandle) << "the intercepted bomber crashed";
  EXPECT_EQ(city->currentHP, cityHP);

  // A missile.
  Unit* target = s.Place(UnitTypeEnum::Warrior, *ring[1], s.P(1));
  // Starts from the other end of the list of edge cells than the bomber did. The handle below is
  // needed because the attack uses the missile up.
  Unit* missile = s.Place(UnitTypeEnum::GuidedMissile, *far.back(), s.P(0));
  ASSERT_TRUE(target && missile);
  Engine::Handle<Unit> missileHandle(missile);
  combat.Attack(*missile, *target, false);
  fight();
  EXPECT_FALSE(missileHandle) << "a missile is spent";

  // The city taken.
  for (const auto& h : centre->units)
    if (Unit* u = UnitOf(h)) s.world->DestroyUnit(*u, false);
  s.engine.Frame();
  // One hit point against a fresh swordsman at 100, so that a single attack is enough to take the
  // city.
  city->SetCurrentHP(1);
  Unit* taker = s.Place(UnitTypeEnum::Swordsman, *ring[2], s.P(0));
  ASSERT_NE(taker, nullptr);
  taker->SetCurrentHitPoints(100);
  combat.Attack(*taker, *city, false);
  fight();
  EXPECT_EQ(city->player, &s.P(0));
  EXPECT_EQ(taker->Location(), centre);

  // One command for each of the five attacks above: land, naval, air, missile and city.
  EXPECT_EQ(Count(client, "C29"), 5);
  // Every visual has to be cleaned up, including those of the crashed bomber and the spent
  // missile. The launch counter must have come back down to zero as well.
  EXPECT_TRUE(combat.weapons.empty());
  EXPECT_TRUE(combat.explosions.empty());
  EXPECT_EQ(combat.nbWeaponsLaunched, 0);
  for (const auto& p : s.party->players)
    for (const auto& h : p->units)
      if (const Unit* u = h.Get()) {
        // A flag left set here would mean that a fight ended without releasing one of its units.
        EXPECT_FALSE(u->isMoving || u->isAttacking || u->isDying) << "unit " << u->id;
      }
  s.ExpectListsInStep();
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
