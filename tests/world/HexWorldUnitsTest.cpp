/*
 * Each test builds its own small world, places units through the scene controller, and then checks
 * that everything holding a unit agrees: its player, its cell, its home city and the party.
 * Placing, upgrading and destroying take a flag that is true for a change received from the
 * network, and a recording protocol shows as short strings what was sent. Destroyed objects stay
 * readable until the frame ends, so the tests read ids right after a destruction but run a frame
 * before they expect handles to be empty. Network mode, fog and terrain are read while a unit is
 * placed, so they have to be set first.
 */
#include <gtest/gtest.h>

#include "generator/HexWorldGenerator.h"
#include "tests/support/TestWorld.h"
#include "world/HexWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {
namespace {

using Hex::HexCell;
using Testing::RecordingProtocol;
using Testing::TestWorld;
using Testing::WorldOptions;

// The two pointers are borrowed: the world component belongs to the engine inside w and the player
// to w's party, so neither may be used after the scene is gone.
struct WorldScene {
  TestWorld w;
  HexWorld* world = nullptr;
  Player* p = nullptr;
  WorldScene() {
    world = &w.engine().CreateObject("HexWorld").AddComponent<HexWorld>();
    p = &w.AddPlayer(1);
    p->unitId = 100000;  // the second player of the party
  }
  const UnitType& Type(UnitTypeEnum t) { return *w.rules->GetUnitType(t); }
  // Only for cells on the map. PlaceUnit answers null for others, and this helper hands back a
  // reference, so a test of a refused placement calls PlaceUnit itself.
  Unit& Place(UnitTypeEnum t, int x, int z, std::optional<int> id = {}, bool fromNet = false) {
    Unit* u = world->PlaceUnit(Type(t), x, z, *p, id, fromNet);
    EXPECT_NE(u, nullptr);
    return *u;
  }
};

TEST(HexWorldUnits, PlacedUnitsAreCountedPerPlayerAndListedEverywhere) {
  WorldScene s;
  EXPECT_EQ(HexWorld::Instance(), s.world);
  EXPECT_EQ(UnitWorldSlot::Instance(), s.world);
  Unit& a = s.Place(UnitTypeEnum::Warrior, 2, 2);
  Unit& b = s.Place(UnitTypeEnum::Warrior, 2, 2);
  Unit& loaded = s.Place(UnitTypeEnum::Warrior, 3, 2, 777);
  // The counter holds the last id given and is raised before use: starting from 100000, the first
  // two units get 100001 and 100002.
  EXPECT_EQ(a.id, 100001);
  EXPECT_EQ(b.id, 100002);
  EXPECT_EQ(loaded.id, 777);
  EXPECT_EQ(s.p->unitId, 100002) << "a given id leaves the counter alone";
  EXPECT_EQ(s.p->units.size(), 3u);
  // Three warriors of power 2 each; the one with a given id counts too.
  EXPECT_EQ(s.p->powerScore, 6);
  EXPECT_EQ(s.w.Cell(2, 2).units.size(), 2u);
  EXPECT_EQ(a.Location(), &s.w.Cell(2, 2));
  EXPECT_FLOAT_EQ(a.Orientation(), 90.0f);
  EXPECT_EQ(a.MainObject().GetTransform().Parent(), &s.world->allUnits->GetTransform());
  EXPECT_EQ(a.MovePoints(), 20);
  EXPECT_EQ(a.CurrentMovePoints(), 20);
  // Column 99 is off the map, so the answer is null rather than a unit without a cell.
  EXPECT_EQ(s.world->PlaceUnit(s.Type(UnitTypeEnum::Warrior), 99, 0, *s.p, {}, false), nullptr);
}

TEST(HexWorldUnits, ANewUnitTakesItsHomeCityAndBonuses) {
  WorldScene s;
  auto& city = s.w.AddCity(*s.p, {&s.w.Cell(4, 4)});
  // The ability below has onlyInCapital set, so without this flag the warrior would get neither
  // the power nor the moves.
  city.isCapital = true;
  BuildingType barracks;
  barracks.type = BuildingTypeEnum::Barracks;
  barracks.expPoints = 5;
  barracks.expDimension = UnitDimensionEnum::Land;
  BuildingType himeji;
  himeji.type = BuildingTypeEnum::HimejiCastle;
  city.buildings = {&barracks, &himeji};
  auto bonus = std::make_shared<CivilizationAbility>();
  bonus->ability = CivilizationAbilityEnum::UnitBonus;
  bonus->unitDimension = UnitDimensionEnum::Land;
  bonus->power = 50;
  bonus->powerIsPercent = true;
  bonus->move = 10;
  bonus->onlyInCapital = true;
  // Differs from the first ability only in its dimension. A land unit must pass it over: if both
  // applied, the moves would be 20 + 10 + 10 = 40 instead of 30.
  auto naval = std::make_shared<CivilizationAbility>(*bonus);
  naval->unitDimension = UnitDimensionEnum::Naval;
  s.p->abilities = {bonus, naval};

  Unit& u = s.Place(UnitTypeEnum::Warrior, 4, 4);
  EXPECT_EQ(u.cityHome.Get(), &city);
  EXPECT_EQ(city.units.size(), 1u);
  EXPECT_EQ(city.numbersUpdated, 1);
  // Whole-number steps: 2 plus 50 % is 3, then 3 * 115 / 100 = 345 / 100 = 3, so at this small
  // power the castle's share is lost in the rounding.
  EXPECT_EQ(u.Power(), 3 * 115 / 100) << "2 + 50 %, then the castle's 15 %";
  EXPECT_EQ(u.MovePoints(), 30);
  EXPECT_EQ(u.CurrentMovePoints(), 30);
  EXPECT_EQ(u.xp, 5);
  EXPECT_EQ(s.p->powerScore, u.Power());

  // Same type, cell and player as the unit above; the given id is the only difference, so it alone
  // switches off home city, bonuses and experience.
  Unit& received = s.Place(UnitTypeEnum::Warrior, 4, 4, 5);
  EXPECT_FALSE(received.cityHome) << "a unit with an id keeps what its sender says";
  EXPECT_EQ(received.Power(), 2);
  EXPECT_EQ(received.xp, 0);
}

TEST(HexWorldUnits, CreationIsSentOnlyWhenMadeHereInANetworkGame) {
  // Sending needs all three conditions at once: a network mode, a unit not received from the
  // network, and a world not being generated. Each zero case breaks just one of them.
  struct Case {
    PartyModeEnum mode;
    bool fromNet, generating;
    std::size_t sent;
  } cases[] = {{PartyModeEnum::Lan, false, false, 1},        {PartyModeEnum::Online, false, false, 1},
               {PartyModeEnum::Lan, true, false, 0},         {PartyModeEnum::Lan, false, true, 0},
               {PartyModeEnum::Standalone, false, false, 0}};
  for (const Case& c : cases) {
    WorldScene s;
    // It is passed to nothing; being constructed is enough for later sends to land in it.
    RecordingProtocol net;
    s.w.party->mode = c.mode;
    s.world->isGenerating = c.generating;
    s.Place(UnitTypeEnum::Warrior, 1, 1, {}, c.fromNet);
    EXPECT_EQ(net.other.size(), c.sent) << static_cast<int>(c.mode) << c.fromNet << c.generating;
  }
}

TEST(HexWorldUnits, ALandUnitPlacedAtSeaRidesABoat) {
  WorldScene s;
  s.w.SetWater(s.w.Cell(6, 6));
  Unit& u = s.Place(UnitTypeEnum::Warrior, 6, 6);
  ASSERT_NE(u.GetObject().FindChild("EmbarkedBoat"), nullptr);
  const float raised = u.GetTransform().LocalPosition().y;
  // Called twice within one frame, while the boat may still be found under the unit. The height
  // must drop by 2 once, not by 4.
  s.world->RevertLandUnitFromBoat(u);
  s.world->RevertLandUnitFromBoat(u);
  EXPECT_FLOAT_EQ(u.GetTransform().LocalPosition().y, raised - 2);
  s.w.RunFrames(1);
  EXPECT_EQ(u.GetObject().FindChild("EmbarkedBoat"), nullptr);
}

TEST(HexWorldUnits, DestroyingTakesTheUnitAndItsPassengersOutOfEveryList) {
  WorldScene s;
  RecordingProtocol net;
  s.w.party->mode = PartyModeEnum::Lan;
  s.w.party->creator = s.w.Shared(*s.p);
  for (HexCell* c : s.w.grid().cells)
    if (c->xPos >= 5) s.w.SetWater(*c);
  auto& city = s.w.AddCity(*s.p, {&s.w.Cell(5, 4)});
  Unit& ship = s.Place(UnitTypeEnum::Trireme, 5, 4);
  Unit& passenger = s.Place(UnitTypeEnum::Warrior, 5, 4);
  s.w.Carry(ship, passenger);
  Unit& carriedElsewhere = s.Place(UnitTypeEnum::Warrior, 1, 1);
  Unit& other = s.Place(UnitTypeEnum::Trireme, 6, 6);
  s.w.Carry(other, carriedElsewhere);
  // The four placements above were sent as well; dropping them leaves only what the destruction
  // sends.
  net.other.clear();
  const int updates = city.numbersUpdated;

  // Handles empty themselves when their object is really gone, which a reference cannot show.
  Engine::Handle<Unit> shipHandle(&ship), passengerHandle(&passenger);
  s.world->DestroyUnit(ship, false);
  EXPECT_EQ(net.other, std::vector<std::string>{"delete " + std::to_string(ship.id)})
      << "the passengers go silently";
  EXPECT_EQ(s.p->units.size(), 2u);
  EXPECT_TRUE(s.w.Cell(5, 4).units.empty());
  EXPECT_TRUE(city.units.empty());
  EXPECT_GT(city.numbersUpdated, updates);
  EXPECT_EQ(ship.CurrentHitPoints(), 0);
  // What remains is the warrior on land with 2 and the other trireme with 1; the sunken ship and
  // its passenger took 1 + 2 off a score of 6.
  EXPECT_EQ(s.p->powerScore, 2 + 1);
  net.other.clear();
  // The ship object still exists until the frame ends, so a second call can reach it. Counting it
  // again would take its power off the score twice and send a second delete.
  s.world->DestroyUnit(ship, false);
  EXPECT_TRUE(net.other.empty()) << "a second destruction in the same frame does nothing";
  EXPECT_EQ(s.p->powerScore, 2 + 1);
  EXPECT_EQ(s.p->units.size(), 2u);

  // The opposite direction: a passenger that dies must leave its carrier's list, or the carrier
  // would keep a link to a freed unit.
  s.world->DestroyUnit(carriedElsewhere, true);
  EXPECT_TRUE(other.unitTransported.empty());
  s.w.RunFrames(1);
  EXPECT_FALSE(shipHandle);
  EXPECT_FALSE(passengerHandle);
  EXPECT_EQ(s.w.party->players.size(), 1u) << "the creator is never removed";
}

// Links that loop (as two received records naming each other could make them) or run
// deep must still end the destruction, and take every unit of the chain with it.
TEST(HexWorldUnits, DestroyingACarrierEndsOnLoopsAndLongChains) {
  struct Case {
    const char* name;
    int length;
    bool loop;
  } cases[] = {{"two carrying each other", 2, true}, {"one carrying itself", 1, true},
               {"a chain three deep", 3, false}};
  for (const Case& c : cases) {
    WorldScene s;
    std::vector<Unit*> chain;
    std::vector<Engine::Handle<Unit>> handles;
    for (int i = 0; i < c.length; ++i) {
      chain.push_back(&s.Place(UnitTypeEnum::Trireme, 2, 2));
      handles.emplace_back(chain.back());
    }
    // Links each unit to the next. For length 2 this gives 0 to 1 and the loop line adds 1 to 0;
    // for length 1 nothing is linked here and the loop line makes the unit carry itself.
    for (int i = 0; i + 1 < c.length; ++i) s.w.Carry(*chain[static_cast<std::size_t>(i)], *chain[static_cast<std::size_t>(i) + 1]);
    if (c.loop) s.w.Carry(*chain.back(), *chain.front());

    // Only the first unit is named; the others must go through the links. In a loop the walk comes
    // back to a unit already being destroyed and has to stop there.
    s.world->DestroyUnit(*chain.front(), true);
    EXPECT_TRUE(s.p->units.empty()) << c.name;
    EXPECT_TRUE(s.w.Cell(2, 2).units.empty()) << c.name;
    s.w.RunFrames(1);
    for (const auto& h : handles) EXPECT_FALSE(h) << c.name;
  }
}

TEST(HexWorldUnits, APlayerWithNothingLeftLeavesTheParty) {
  WorldScene s;
  Player& q = s.w.AddPlayer(2);
  // Gives the survivor a relation to the leaving player, which must go with him.
  s.w.Relate(*s.p, q, DiplomacyTypeEnum::War);
  Unit* last = s.world->PlaceUnit(s.Type(UnitTypeEnum::Warrior), 3, 3, q, {}, false);
  ASSERT_NE(last, nullptr);
  s.world->DestroyUnit(*last, false);
  ASSERT_EQ(s.w.party->players.size(), 1u);
  EXPECT_EQ(s.w.party->players[0].get(), s.p);
  EXPECT_TRUE(s.p->diplomacies.empty());
}

TEST(HexWorldUnits, InANetworkPartyTheEliminationIsSentNotApplied) {
  WorldScene s;
  RecordingProtocol net;
  s.w.party->mode = PartyModeEnum::Online;
  Player& q = s.w.AddPlayer(2);
  Unit* last = s.world->PlaceUnit(s.Type(UnitTypeEnum::Warrior), 3, 3, q, {}, false);
  ASSERT_NE(last, nullptr);
  net.other.clear();
  s.world->DestroyUnit(*last, false);
  // The delete goes out before the elimination it causes. Reading the id is still possible because
  // no frame has run since.
  EXPECT_EQ(net.other, (std::vector<std::string>{"delete " + std::to_string(last->id), "eliminate 2"}));
  EXPECT_EQ(s.w.party->players.size(), 2u);
}

TEST(HexWorldUnits, UpgradesKeepBonusesAndTheStrongerAbility) {
  WorldScene s;
  UnitType& warrior = s.w.rules->unitTypes[0];
  UnitType& worker = s.w.rules->unitTypes[1];
  warrior.constructionCost = 10;
  worker.constructionCost = 40;
  worker.power = 5;
  worker.hitPoints = 14;
  auto weak = s.w.Ability(UnitAbilityTypeEnum::Interception);
  weak->value = 10;
  auto strong = s.w.Ability(UnitAbilityTypeEnum::Interception);
  strong->value = 30;
  auto heal = s.w.Ability(UnitAbilityTypeEnum::Heal);
  warrior.abilities = {weak};
  worker.abilities = {strong, heal};
  s.p->gold = 200;
  Unit& u = s.Place(UnitTypeEnum::Warrior, 2, 2);
  u.SetPower(u.Power() + 1);  // a promotion
  u.xp = 12;
  u.rank = 2;
  u.armySize = 2;
  s.world->UpgradeUnit(u, worker, false);
  EXPECT_EQ(s.p->gold, 200 - 145);
  EXPECT_EQ(u.type, &worker);
  // The promotion's point above the old type's 2 is carried over to the new type's 5, giving 6;
  // the score follows the unit's final power.
  EXPECT_EQ(u.Power(), 6);
  EXPECT_EQ(s.p->powerScore, 6);
  EXPECT_EQ(u.HitPoints(), 14);
  EXPECT_EQ(u.CurrentHitPoints(), 10) << "the old maximum";
  EXPECT_EQ(u.CurrentMovePoints(), 0);
  EXPECT_EQ(u.currentAction, UnitActionEnum::Nothing);
  EXPECT_EQ(u.xp, 0) << "experience, rank and army size are the new type's";
  EXPECT_EQ(u.rank, 0);
  EXPECT_EQ(u.armySize, 1);
  // Two, not three: both types bring an interception, and only the one with 30 stays in place of
  // the 10. The pointers match, so the unit shares the ability objects with its type.
  ASSERT_EQ(u.abilities.size(), 2u);
  EXPECT_EQ(u.abilities[0].get(), strong.get());
  EXPECT_EQ(u.abilities[1].get(), heal.get());

  RecordingProtocol net;
  s.w.party->mode = PartyModeEnum::Lan;
  // Made here, so it is sent; the next one counts as received and must not be echoed. One message
  // for two upgrades shows both.
  s.world->UpgradeUnit(u, warrior, false);
  s.world->UpgradeUnit(u, worker, true);
  EXPECT_EQ(net.other, std::vector<std::string>{"upgrade " + std::to_string(u.id)});
}

TEST(HexWorldUnits, VisibilityOnlyWithFogOfWar) {
  WorldScene s;
  HexCell* c = &s.w.Cell(8, 8);
  s.world->SetVisibility(c, *s.p, true);
  // With fog off the call leaves the flags untouched, so a false flag says nothing about sight in
  // such a game.
  EXPECT_FALSE(s.p->visibility[static_cast<std::size_t>(c->index)]);
  s.w.party->worldParam.useFogOfWar = true;
  s.world->SetVisibility(c, *s.p, true);
  EXPECT_TRUE(s.p->visibility[static_cast<std::size_t>(c->index)]);
  Unit& u = s.Place(UnitTypeEnum::Warrior, 2, 2);
  for (HexCell* seen : s.w.grid().GetVisibleCells(u.Location(), u.visibilityRange))
    EXPECT_TRUE(s.p->visibility[static_cast<std::size_t>(seen->index)]) << seen->index;
}

// The fog drawn on this device follows its user's sight: a unit placed and moved lifts
// it where the unit sees; another player's sight leaves it.
TEST(HexWorldUnits, TheUsersFogLiftsWhereHisUnitsSee) {
  WorldScene s;
  s.w.party->worldParam.useFogOfWar = true;
  auto& gen = s.w.engine().CreateObject("Generator").AddComponent<Hex::HexWorldGenerator>();
  gen.worldParam = &s.w.party->worldParam;
  gen.CreateFogOfWar();
  ASSERT_NE(gen.FogMesh(), nullptr);
  // A cell counts as clear only when all six of its corner vertices have alpha 0; one covered
  // corner is enough to make it fogged.
  auto clear = [&](int x, int z) {
    const Hex::FogMeshLayout layout(s.w.grid().cellCountX);
    for (int k = 0; k < 6; ++k)
      if (gen.FogMesh()->Colors()[static_cast<std::size_t>(layout.Corner(k, x, z))].a != 0) return false;
    return true;
  };
  EXPECT_FALSE(clear(2, 2));
  Unit& u = s.Place(UnitTypeEnum::Warrior, 2, 2);
  EXPECT_TRUE(clear(2, 2));
  EXPECT_FALSE(clear(7, 2));
  u.Move({&s.w.Cell(2, 2), &s.w.Cell(3, 2), &s.w.Cell(4, 2), &s.w.Cell(5, 2), &s.w.Cell(6, 2)}, false, false);
  // The walk is spread over frames. The limit turns a unit that never arrives into a failure
  // instead of an endless test.
  ASSERT_TRUE(s.w.engine().RunUntil([&] { return !u.isMoving; }, 4000));
  EXPECT_TRUE(clear(6, 2));

  Player& other = s.w.AddPlayer(2);
  s.world->SetVisibility(&s.w.Cell(12, 12), other, true);
  EXPECT_FALSE(clear(12, 12));
  // After a hand-over the fog is the new user's own.
  s.w.party->userPlayer = s.w.Shared(other);
  // The new user has never seen (6, 2), so the refresh has to put fog back where the previous user
  // had lifted it, not just lift more.
  gen.RefreshFogOfWar();
  EXPECT_FALSE(clear(6, 2));
}

TEST(HexWorldUnits, APlacedUnitWalksItsRootAndTurnsItsModel) {
  WorldScene s;
  Unit& u = s.Place(UnitTypeEnum::Warrior, 2, 2);
  u.Move({&s.w.Cell(2, 2), &s.w.Cell(3, 2), &s.w.Cell(4, 2)}, false, false);
  ASSERT_TRUE(s.w.engine().RunUntil([&] { return !u.isMoving; }, 2000));
  EXPECT_EQ(u.MainObject().GetTransform().Position(), s.w.Cell(4, 2).GetTransform().Position());
  // The root only travels and the model under it only turns. If the root turned as well, the
  // model's facing would be rotated twice.
  EXPECT_EQ(u.MainObject().GetTransform().Rotation(), Engine::Quat::Identity());
  const Engine::Vec3 forward = u.GetTransform().Forward();
  EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
  EXPECT_NEAR(u.Orientation(), 90.0f, 0.5f);
}

TEST(HexWorldUnits, ArmiesGetOneBadge) {
  WorldScene s;
  Unit& u = s.Place(UnitTypeEnum::Warrior, 2, 2);
  s.world->UpdateArmySymbol(u);
  EXPECT_FALSE(u.armySymbolObject);
  u.armySize = 2;
  s.world->UpdateArmySymbol(u);
  Engine::Object* badge = u.armySymbolObject.Get();
  ASSERT_NE(badge, nullptr);
  u.armySize = 3;
  s.world->UpdateArmySymbol(u);
  // Growing from 2 to 3 reuses the same object; a new one each time would pile badges up on the
  // unit.
  EXPECT_EQ(u.armySymbolObject.Get(), badge);
}

}  // namespace
}  // namespace Kelvarin::Game
