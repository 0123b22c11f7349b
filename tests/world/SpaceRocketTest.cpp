// The user's space rocket on a generated world with the shipped rules and the real scene
// controller and combat system, in a network party whose commands are recorded: where
// it strikes, what it costs the units there, what it sends, and that its replay on
// another device sends nothing and hurts nobody a second time.
#include <gtest/gtest.h>

#include <set>

#include "ai/CombatSystem.h"
#include "codec/Json.h"
#include "net/VDNClient.h"
#include "tests/support/GameWorld.h"
#include "world/CombatVisuals.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

int Count(const Net::VDNClient& client, const std::string& code) {
  return static_cast<int>(std::count_if(client.sent.begin(), client.sent.end(),
                                        [&](const Net::SentCommand& c) { return c.code == code; }));
}

TEST(SpaceRocket, StrikesTheMiddleOfTheMapOnceAndItsReplaySendsNothing) {
  GameWorld s(SmallWorld(515151, false), PartyModeEnum::Lan);
  ASSERT_TRUE(s.generated);
  s.AddPlayers(2);
  Net::VDNClient client;
  Anim::RegisterCombatTemplates(s.engine, *s.rules);
  CombatSystem& combat = s.engine.CreateObject("CombatSystem").AddComponent<CombatSystem>();
  auto settle = [&] {
    const auto idle = [&] { return !combat.isAttacking; };
    EXPECT_TRUE(s.engine.RunUntil(idle, 20000));
    s.engine.Frame();
  };

  Hex::HexGrid& grid = s.Grid();
  HexCell* middle = grid.GetCell(grid.cellCountX / 2, grid.cellCountZ / 2);
  ASSERT_NE(middle, nullptr);
  const std::vector<HexCell*> zone = grid.GetCellsInRadius(middle, 1);
  ASSERT_EQ(zone.size(), 7u);
  // A sturdy unit on its own medium survives several shots of 150; a warrior none.
  Unit* sturdy = s.Place(middle->IsUnderwater() ? UnitTypeEnum::MissileCruiser : UnitTypeEnum::HoverTank,
                       *middle, s.P(1));
  std::vector<Engine::Handle<Unit>> warriors;
  for (HexCell* c : zone)
    if (c != middle) warriors.emplace_back(s.Place(UnitTypeEnum::Warrior, *c, s.P(1)));
  ASSERT_NE(sturdy, nullptr);
  const Engine::Handle<Unit> sturdyHandle(sturdy);
  const int sturdyHP = sturdy->CurrentHitPoints();
  // The target keeps a city far away, so losing the units eliminates nobody.
  for (HexCell* c : s.InlandCells(1))
    if (grid.Distance(c->coordinates, middle->coordinates) > 4) {
      s.Found(s.P(1), *c);
      break;
    }
  s.engine.Frame();
  client.sent.clear();

  combat.isAttacking = true;
  s.world->LaunchSpaceRocket();
  s.engine.RunFrames(30);
  combat.isAttacking = false;
  EXPECT_TRUE(client.sent.empty()) << "no rocket while a fight runs";
  EXPECT_EQ(sturdy->CurrentHitPoints(), sturdyHP);

  // A stream whose draws hit the sturdy unit twice and some warriors.
  s.engine.SetRandom(std::make_unique<Engine::XorShiftRandom>(2));
  s.world->LaunchSpaceRocket();
  EXPECT_TRUE(combat.isAttacking);
  s.world->LaunchSpaceRocket();  // a second press while it flies changes nothing
  settle();

  ASSERT_EQ(Count(client, "C46"), 1);
  const auto strike = std::find_if(client.sent.begin(), client.sent.end(),
                                   [](const Net::SentCommand& c) { return c.code == "C46"; });
  const Codec::JsonValue record = Codec::ParseJson(strike->json);
  ASSERT_NE(record.Find("info"), nullptr);
  const SpaceCombatInfo info = SpaceCombatInfo::FromJson(*record.Find("info"), grid);
  EXPECT_EQ(info.type, static_cast<int>(WeaponTypeEnum::SpaceRocket));
  ASSERT_EQ(info.weapons.size(), zone.size()) << "one shot per cell of the zone";
  std::set<const HexCell*> hit;
  int sturdyHits = 0;
  for (const SpaceWeapon& shot : info.weapons) {
    EXPECT_EQ(shot.power, 150);
    ASSERT_TRUE(shot.target);
    EXPECT_NE(std::find(zone.begin(), zone.end(), shot.target.Get()), zone.end());
    hit.insert(shot.target.Get());
    if (shot.target.Get() == middle) ++sturdyHits;
  }
  int killed = 0;
  for (const auto& w : warriors) {
    const bool wasHit = !w;
    killed += wasHit ? 1 : 0;
    if (w) {
      EXPECT_EQ(hit.count(w->Location()), 0u) << "a warrior left standing was never hit";
    }
  }
  ASSERT_GT(sturdyHits, 0);
  ASSERT_GT(killed, 0);
  EXPECT_EQ(killed + (sturdyHandle ? 0 : 1), Count(client, "C22")) << "each unit killed is sent once";
  EXPECT_EQ(static_cast<int>(hit.size()) - (sturdyHits ? 1 : 0), killed);
  if (sturdyHits == 0) {
    EXPECT_EQ(sturdy->CurrentHitPoints(), sturdyHP);
  } else if (sturdyHandle) {
    EXPECT_LT(sturdyHandle->CurrentHitPoints(), sturdyHP);
  }
  if (sturdyHandle) {
    EXPECT_EQ(Count(client, "C25"), sturdyHits) << "each shot the sturdy unit survived is sent";
  }
  s.ExpectListsInStep();

  // The same strike replayed as another device receives it.
  const int after = sturdyHandle ? sturdyHandle->CurrentHitPoints() : 0;
  client.sent.clear();
  combat.SpaceAttackFromNet(info);
  settle();
  EXPECT_TRUE(client.sent.empty());
  if (sturdyHandle) {
    EXPECT_EQ(sturdyHandle->CurrentHitPoints(), after) << "the damage came as unit records";
  }
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
