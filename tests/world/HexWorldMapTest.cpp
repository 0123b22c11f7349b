// The world controller's map operations on a generated world with the shipped rules:
// what each sends in a network party, what they keep in step, and the rule tables.
#include <gtest/gtest.h>

#include <deque>

#include "model/cities/CellYields.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "net/VDNClient.h"
#include "tests/support/GameWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// Every Scene builds its world from this one seed, so the site indexes written into the tests
// refer to one and the same map.
constexpr std::uint32_t kSeed = 424242;

// Draws what the test queues, then falls back on a fixed stream.
class ScriptedRandom : public Engine::XorShiftRandom {
 public:
  // Used up from the front, one number for each RangeInt call. A queued number comes back as it
  // is, without being checked against a and b, so queue only values inside the range the caller
  // asks for.
  std::deque<int> ints;
  // Only this draw is scripted. With {0, 30} queued, the first call returns 0, the second 30 and
  // the third draws from the base stream.
  int RangeInt(int a, int b) override {
    if (ints.empty()) return XorShiftRandom::RangeInt(a, b);
    const int v = ints.front();
    ints.pop_front();
    return v;
  }
};

// Each player's income is the sum over its cities.
void ExpectIncomeInStep(const Party& party) {
  // Works on a copy of the list, so that removed players can be appended without changing the
  // party. They are checked as well because a removed player can still own a standing city.
  std::vector<std::shared_ptr<Player>> all = party.players;
  all.insert(all.end(), party.removedPlayers.begin(), party.removedPlayers.end());
  for (const auto& p : all) {
    int gold = 0, search = 0;
    // A handle whose city is gone yields null and adds nothing. A player total that still counted
    // a razed city therefore shows up as a mismatch.
    for (const auto& h : p->cities)
      if (const City* c = h.Get()) {
        gold += c->gold;
        search += c->search;
      }
    EXPECT_EQ(p->goldPerTurn, gold) << p->name;
    EXPECT_EQ(p->searchPerTurn, search) << p->name;
  }
}

struct Scene {
  GameWorld s;
  Net::VDNClient client;
  std::vector<HexCell*> sites;  // city sites at least 5 apart
  // Sites are picked greedily in the order InlandCells gives them: a fertile cell is kept when it
  // lies at least 5 from each site kept before it. How many there are depends on the map, so tests
  // that reach for higher indexes assert the size first.
  explicit Scene(PartyModeEnum mode = PartyModeEnum::Standalone, int players = 3) : s(SmallWorld(kSeed), mode) {
    EXPECT_TRUE(s.generated);
    s.AddPlayers(players);
    for (HexCell* c : s.InlandCells(1)) {
      if (!s.IsFertile(c)) continue;
      // True while the list is still empty, so the first fertile cell is taken without a
      // comparison.
      const bool apart = std::all_of(sites.begin(), sites.end(), [&](HexCell* o) {
        return s.Grid().Distance(c->coordinates, o->coordinates) >= 5;
      });
      if (apart) sites.push_back(c);
    }
  }
  // The site is looked up with at(), so an index past the end throws instead of reading outside
  // the list.
  City& Found(std::size_t player, std::size_t site) { return *s.Found(s.P(player), *sites.at(site)); }
  // Each amount belongs to the side it is passed for: Route(a1, b1, caravan, 2, 5) puts 2 on a1's
  // side and 5 on b1's. The returned pointer is what RemoveTradeRoute needs to take the same route
  // away again.
  std::shared_ptr<TradeRoute> Route(City& from, City& with, Unit& carrier, int fromGold, int withGold) {
    auto r = std::make_shared<TradeRoute>();
    r->unit = carrier;
    r->fromCity.city = from;
    r->fromCity.gold = fromGold;
    r->withCity.city = with;
    r->withCity.gold = withGold;
    r->nbTurns = 20;
    s.world->AddTradeRoute(r);
    return r;
  }
  // Reading also empties the record, so each call returns just what was sent since the previous
  // one. Tests call it and drop the result to get rid of the commands from a set-up step.
  std::vector<std::string> Codes() {
    std::vector<std::string> out;
    for (const auto& c : client.sent) out.push_back(c.code);
    client.sent.clear();
    return out;
  }
  // The scripted game calls this after each stage, so a failure points to the operation just
  // before it rather than to the whole game.
  void Check() {
    ExpectIncomeInStep(*s.party);
    s.ExpectListsInStep();
  }
};

using Codes = std::vector<std::string>;

// Capture, razing, starvation and removal happen in one continuous game, each stage starting from
// what the last one left. Reordering stages changes who owns what: b1, for instance, belongs to a
// from the first stage on.
TEST(MapOperations, AScriptedGameKeepsIncomeAndEveryLinkInStep) {
  Scene g;
  ASSERT_GE(g.sites.size(), 7u);
  GameWorld& s = g.s;
  Player& a = s.P(0);
  Player& b = s.P(1);
  City& a1 = g.Found(0, 0);
  City& b1 = g.Found(1, 1);
  City& b2 = g.Found(1, 2);
  City& c1 = g.Found(2, 3);
  City& c2 = g.Found(2, 4);
  for (City* c : {&a1, &b1, &b2, &c1, &c2}) c->SetSize(3);
  s.Place(UnitTypeEnum::Warrior, *g.sites.at(5), b);  // keeps b in the game without cities
  // Set by hand so that the removal of the third player has something to count down: 2 here, 1 at
  // the end.
  s.party->numAI = 2;
  g.Check();

  // A route from a1 to b1, then b1 is captured with it running.
  Unit& caravan = *s.Place(UnitTypeEnum::Caravan, *a1.location, a);
  g.Route(a1, b1, caravan, 2, 5);
  g.Check();
  // From here both ends of the route belong to a. The route must also vanish from a1's list,
  // although the call names only b1.
  b1.SetOwner(a, false);
  s.engine.Frame();
  EXPECT_TRUE(a1.tradeRoutes.empty());
  g.Check();

  // A route into b2, then b2 is razed: the caravan that started there goes with it.
  Unit& camel = *s.Place(UnitTypeEnum::Caravan, *b2.location, b);
  g.Route(b2, a1, camel, 3, 1);
  // The question afterwards goes to a handle, because the reference to camel is no longer usable
  // once the unit is destroyed. The handle turns false when its object is gone.
  Engine::Handle<Unit> camelHandle(&camel);
  s.world->DestroyCity(b2, false);
  s.engine.Frame();
  EXPECT_FALSE(camelHandle);
  EXPECT_TRUE(a1.tradeRoutes.empty());
  g.Check();

  // c2 starves with a route running and its owner's turn razes it.
  Unit& mule = *s.Place(UnitTypeEnum::Caravan, *c2.location, s.P(2));
  g.Route(c2, a1, mule, 1, 4);
  // Size 1 together with a large food debt makes the turn's end raze c2, which leaves this player
  // with c1 alone.
  c2.SetSize(1);
  c2.totalFood = -1000;
  s.EndOfTurn(s.P(2));
  EXPECT_EQ(s.P(2).cities.size(), 1u);
  g.Check();

  // The third player goes while a unit, a city and a spy of his still stand.
  Player* c = &s.P(2);
  Unit& left = *s.Place(UnitTypeEnum::Warrior, *c1.location, *c);
  Spy* spy = s.world->PlaceSpy(a1, *c, std::nullopt, false);
  ASSERT_NE(spy, nullptr);
  s.world->RemovePlayer(*c);
  // The repeated call must change nothing: the lists stay at two and one entries, and numAI goes
  // from 2 to 1, not on to 0.
  s.world->RemovePlayer(*c);
  EXPECT_EQ(s.party->players.size(), 2u);
  // The entry here keeps the player object alive. The unit, the city and the spy he left still
  // refer to him when they are written out and destroyed below.
  ASSERT_EQ(s.party->removedPlayers.size(), 1u);
  EXPECT_EQ(s.party->numAI, 1) << "counted down once";
  // Records of what he left still name him.
  EXPECT_NE(left.ToJson().find("'ai-2'"), std::string::npos);
  EXPECT_NE(c1.ToJson().find("'ai-2'"), std::string::npos);
  // Destroying these must work although their owner is no longer among the active players, and it
  // must still clear the links on the other side, such as a1's list of spies.
  s.world->DestroyUnit(left, false);
  s.world->DestroySpy(*spy, false);
  s.world->DestroyCity(c1, false);
  s.engine.Frame();
  EXPECT_TRUE(a1.spies.empty());
  g.Check();
  // A full turn for a after all the removals runs over its cities and units once more, so a link
  // left to a destroyed object gets a chance to show itself.
  s.EndOfTurn(a);
  g.Check();
}

// Each local operation sends its one command in a Lan party; the same operation replayed
// from the network sends nothing.
TEST(MapOperations, LocalOperationsSendTheirCommandOnceAndReplaysSendNothing) {
  Scene g(PartyModeEnum::Lan, 2);
  ASSERT_GE(g.sites.size(), 4u);
  GameWorld& s = g.s;
  Player& a = s.P(0);
  Player& b = s.P(1);
  City& a1 = g.Found(0, 0);
  City& b1 = g.Found(1, 1);
  // Drops what founding the two cities sent, so the first comparison sees the placement of w1
  // alone.
  g.Codes();
  const GameData& rules = *s.rules;
  HexCell& field = *a1.territory.at(1).Get();

  Unit& w1 = *s.Place(UnitTypeEnum::Warrior, *a1.location, a);
  EXPECT_EQ(g.Codes(), Codes{"C23"});
  Unit& w2 = *s.Place(UnitTypeEnum::Warrior, *a1.location, a);
  g.Codes();
  s.world->CreateArmy(w1, w2);
  // C22 is also what DestroyUnit sends by itself further down: the merge first announces the loss
  // of w2, then sends C25 for the army. The comparison covers the order too. w1 survives and is
  // upgraded next.
  EXPECT_EQ(g.Codes(), (Codes{"C22", "C25"}));
  s.world->UpgradeUnit(w1, s.Type(UnitTypeEnum::Spearman), false);
  EXPECT_EQ(g.Codes(), Codes{"C35"});
  City& a2 = g.Found(0, 2);
  EXPECT_EQ(g.Codes(), Codes{"C21"}) << "the new city goes whole, once";
  Spy* spy = s.world->PlaceSpy(b1, a, std::nullopt, false);
  EXPECT_EQ(g.Codes(), Codes{"C40"});
  // EndSpyAction settles whatever currentAction holds, so the action has to be set before the
  // call.
  spy->currentAction = SpyActionEnum::Sabotage;
  s.world->EndSpyAction(*spy, 5, false, false);
  EXPECT_EQ(g.Codes(), Codes{"C43"});
  s.world->DestroySpy(*spy, false);
  EXPECT_EQ(g.Codes(), Codes{"C42"});
  // Urban improvements, farms and terraforming share the code C28. The record is emptied after
  // each of them, because in one joint count a command sent twice could hide another that was not
  // sent at all.
  s.world->PlaceUrban(field, rules.GetUrbanImprovementType(UrbanImprovementTypeEnum::Roads), false);
  EXPECT_EQ(g.Codes(), Codes{"C28"});
  s.world->PlaceImprovement(field, *rules.GetTerrainImprovementType(TerrainImprovementTypeEnum::Farm), false);
  EXPECT_EQ(g.Codes(), Codes{"C28"});
  s.world->RemoveImprovement(field);
  s.world->PlaceResourcesExtractor(field);
  s.world->RemoveResourcesExtractor(field);
  Unit& caravan = *s.Place(UnitTypeEnum::Caravan, *a1.location, a);
  g.Codes();
  auto route = g.Route(a1, b1, caravan, 1, 1);
  s.world->RemoveTradeRoute(route);
  DiplomacyProposition peace;
  peace.fromPlayer = s.party->players[0];
  peace.toPlayer = s.party->players[1];
  peace.diplomacy = DiplomacyTypeEnum::None;
  s.world->AcceptDiplomacyProposition(peace);
  EXPECT_EQ(g.Codes(), Codes{}) << "removing improvements, extractors, routes and offers send nothing";
  s.world->TerraformCell(field, Hex::HexBiomeEnum::Desert, false);
  EXPECT_EQ(g.Codes(), Codes{"C28"});
  s.world->DestroyUnit(w1, false);
  EXPECT_EQ(g.Codes(), Codes{"C22"}) << "the creator is not checked for elimination";
  s.world->DestroyCity(a2, false);
  EXPECT_EQ(g.Codes(), Codes{"C24"});

  // The same from the network.
  Unit& r1 = *s.world->PlaceUnit(s.Type(UnitTypeEnum::Warrior), a1.location->xPos, a1.location->zPos, b, 900, true);
  s.world->UpgradeUnit(r1, s.Type(UnitTypeEnum::Spearman), true);
  Spy* rs = s.world->PlaceSpy(a1, b, 901, true);
  rs->currentAction = SpyActionEnum::Corruption;
  s.world->EndSpyAction(*rs, 5, true, true);
  s.world->DestroySpy(*rs, true);
  s.world->PlaceUrban(field, nullptr, true);
  s.world->PlaceImprovement(field, *rules.GetTerrainImprovementType(TerrainImprovementTypeEnum::Farm), true);
  s.world->TerraformCell(field, Hex::HexBiomeEnum::Plain, true);
  std::vector<HexCell*> territory = {s.Grid().GetCell(g.sites[3]->xPos, g.sites[3]->zPos)};
  City* received = s.world->PlaceCity(b, 2, "Received", g.sites[3]->xPos, g.sites[3]->zPos, 902, &territory,
                                      nullptr, CityManageEnum::Gold, true);
  ASSERT_NE(received, nullptr);
  // A replayed razing of a city whose caravan is out: neither the caravan's deletion nor
  // an elimination of its owner goes out from here.
  Unit& theirs = *s.world->PlaceUnit(s.Type(UnitTypeEnum::Caravan), b1.location->xPos, b1.location->zPos, b, 903, true);
  g.Route(b1, a1, theirs, 1, 1);
  // With r1 and Received gone first, b1 is b's last city when it is razed. That is the case where
  // a local razing would also eliminate the owner.
  s.world->DestroyUnit(r1, true);
  s.world->DestroyCity(*received, true);
  s.world->DestroyCity(b1, true);
  EXPECT_EQ(g.Codes(), Codes{});
  s.engine.Frame();
  // b owns no city any more and is still listed, so a replayed razing does not remove the player
  // by itself.
  EXPECT_EQ(s.party->players.size(), 2u);
}

// Each player is given a single city, so either razing takes the owner's last one. Player 0 stays
// in the list without a city; player 1 moves to removedPlayers within the call itself, before any
// frame has run.
TEST(MapOperations, RazingTheLastCityRemovesAComputerPlayerButNotTheCreator) {
  Scene g(PartyModeEnum::Standalone, 2);
  GameWorld& s = g.s;
  City& mine = g.Found(0, 0);
  City& theirs = g.Found(1, 1);
  s.world->DestroyCity(mine, false);
  EXPECT_EQ(s.party->players.size(), 2u) << "the user who created the party stays";
  s.world->DestroyCity(theirs, false);
  ASSERT_EQ(s.party->players.size(), 1u);
  EXPECT_EQ(s.party->removedPlayers.size(), 1u);
  s.engine.Frame();
}

TEST(MapOperations, FarmsAndTerraformingFollowTheirTables) {
  Scene g(PartyModeEnum::Standalone, 1);
  GameWorld& s = g.s;
  const TerrainImprovementType& farm = *s.rules->GetTerrainImprovementType(TerrainImprovementTypeEnum::Farm);
  HexCell& cell = *g.sites.at(0);
  using B = Hex::HexBiomeEnum;
  // The terrain index expected before and after a farm is placed. On the first four biomes the
  // farm adds 8, as in 1 to 9 for Plain and 4 to 12 for Desert; on Marsh the index stays at 5.
  struct FarmRow {
    B biome;
    int without, with;
  };
  // The rows share one cell, so each also shows that the farm of the row before left nothing
  // behind.
  for (const FarmRow& row : {FarmRow{B::Plain, 1, 9}, FarmRow{B::Grassland, 2, 10}, FarmRow{B::Tundra, 3, 11},
                             FarmRow{B::Desert, 4, 12}, FarmRow{B::Marsh, 5, 5}}) {
    s.world->TerraformCell(cell, row.biome, false);
    EXPECT_EQ(cell.TerrainTypeIndex(), row.without) << static_cast<int>(row.biome);
    s.world->PlaceImprovement(cell, farm, false);
    EXPECT_EQ(cell.TerrainTypeIndex(), row.with) << static_cast<int>(row.biome);
    s.world->RemoveImprovement(cell);
    EXPECT_EQ(cell.TerrainTypeIndex(), row.without) << static_cast<int>(row.biome);
    EXPECT_EQ(cell.improvementType, nullptr);
  }

  // The terrain indexes for Forest and Jungle are those of Plain and Grassland above, 1 and 2: the
  // wood is not part of the index. The water column is compared for DeepOcean and Lake alone.
  struct Shape {
    B biome;
    int terrain, water, elevation;
  };
  s.world->TerraformCell(cell, B::Plain, false);
  for (const Shape& row : {Shape{B::Mountain, 6, 0, 4}, Shape{B::Snow, 7, 0, 5}, Shape{B::Ice, 8, 0, 3},
                           Shape{B::Marsh, 5, 0, 2}, Shape{B::DeepOcean, 13, 2, 0}, Shape{B::Lake, 0, 2, 0},
                           Shape{B::Jungle, 2, 2, 2}, Shape{B::Forest, 1, 2, 2}}) {
    // Read before the change. A land biome must leave the water level as it was, so the old level
    // is the expected one; DeepOcean and Lake set their own. After Lake the level is 2, and Jungle
    // raises the ground from 0 back to 2 without touching it.
    const int water = row.biome == B::DeepOcean || row.biome == B::Lake ? row.water : cell.WaterLevel();
    s.world->TerraformCell(cell, row.biome, false);
    EXPECT_EQ(cell.biome, row.biome);
    EXPECT_EQ(cell.TerrainTypeIndex(), row.terrain) << static_cast<int>(row.biome);
    EXPECT_EQ(cell.WaterLevel(), water) << static_cast<int>(row.biome);
    EXPECT_EQ(cell.Elevation(), row.elevation) << static_cast<int>(row.biome);
  }

  // A worker takes to a boat with the sea and leaves it with the land; a carried unit rides on.
  s.world->TerraformCell(cell, B::Plain, false);
  Unit& worker = *s.Place(UnitTypeEnum::Worker, cell, s.P(0));
  Unit& passenger = *s.Place(UnitTypeEnum::Warrior, cell, s.P(0));
  // Set by hand, on the passenger's side only. It is enough for TerraformCell to pass the warrior
  // over when it gives the worker a boat.
  passenger.transportedInUnit = worker;
  s.world->TerraformCell(cell, B::Ocean, false);
  EXPECT_NE(worker.GetObject().FindChild("EmbarkedBoat"), nullptr);
  EXPECT_EQ(passenger.GetObject().FindChild("EmbarkedBoat"), nullptr);
  s.world->TerraformCell(cell, B::Plain, false);
  EXPECT_EQ(cell.Elevation(), 2);
  EXPECT_EQ(cell.WaterLevel(), 2) << "land keeps the water level";
  EXPECT_EQ(worker.GetObject().FindChild("EmbarkedBoat"), nullptr);
  // Undoes the link made by hand above before the engine runs another frame.
  passenger.transportedInUnit.Reset();
  s.engine.Frame();
}

TEST(MapOperations, TerraformingCutsTheOldWoodAndGrowsTheNew) {
  Scene g(PartyModeEnum::Standalone, 1);
  GameWorld& s = g.s;
  Hex::HexWorldGenerator& gen = *s.gen->generator;
  // Made-up textures are enough here, but both lists must be filled before
  // PrepareForestandJungleTextures is called.
  gen.forests = {std::make_shared<Engine::Texture>(64, 128)};
  gen.jungles = {std::make_shared<Engine::Texture>(64, 64)};
  gen.PrepareForestandJungleTextures();
  HexCell& cell = *g.sites.at(0);
  Hex::HexGridChunk& chunk = *cell.chunk;
  using B = Hex::HexBiomeEnum;
  // A chunk may have no mesh for one kind of wood. Counting that as 0 lets the comparisons below
  // do without a special case.
  auto vertices = [&](bool jungle) {
    Engine::Mesh* m = Hex::TreeMeshOf(chunk, jungle);
    return m ? static_cast<int>(m->VertexCount()) : 0;
  };
  s.world->TerraformCell(cell, B::Plain, false);
  // Taken while the cell is Plain, so these counts belong to the rest of the chunk. If they were
  // 400 for the forest and the cell then grew 120 vertices, the mesh must hold 520 and
  // treeVertexIndex must be 400.
  const int forest = vertices(false), jungle = vertices(true);
  s.world->TerraformCell(cell, B::Forest, false);
  // Without this, a wood that grew no trees would satisfy the sums that follow.
  ASSERT_GT(cell.treeVertexCount, 0);
  EXPECT_EQ(vertices(false), forest + cell.treeVertexCount);
  EXPECT_EQ(cell.treeVertexIndex, forest);  // at the end of the chunk's forest
  s.world->TerraformCell(cell, B::Jungle, false);
  EXPECT_EQ(vertices(false), forest) << "the forest's trees went";
  // treeVertexCount now describes the jungle. The cell has one such field for both meshes, so the
  // forest's share has to be cut before the field is overwritten.
  EXPECT_EQ(vertices(true), jungle + cell.treeVertexCount);
  s.world->TerraformCell(cell, B::Plain, false);
  EXPECT_EQ(vertices(true), jungle);
  s.engine.Frame();
}

TEST(MapOperations, ExtractorsRaiseTheirAreaOnceAndRemovingAnUnknownOneChangesNothing) {
  Scene g(PartyModeEnum::Standalone, 1);
  GameWorld& s = g.s;
  City& city = g.Found(0, 0);
  HexCell& next = *city.territory.at(1).Get();
  // Nothing stands here yet. If this call lowered the area by one, the placement would only bring
  // it back to 0 and the sum below would not reach 7.
  s.world->RemoveResourcesExtractor(next);
  s.world->PlaceResourcesExtractor(next);
  int raised = 0;
  for (HexCell* c : s.Grid().cells) raised += c->resExtract;
  // One for the cell itself and one for each of its six neighbours.
  EXPECT_EQ(raised, 7);
  s.world->RemoveResourcesExtractor(next);
  s.world->RemoveResourcesExtractor(next);
  // Each cell is checked by itself, since a plain sum could hide one cell that is too high behind
  // another that is too low.
  for (HexCell* c : s.Grid().cells) EXPECT_EQ(c->resExtract, 0);
  ExpectIncomeInStep(*s.party);
}

// The shares differ by value: hit points of 10 and 10 give 15, while defences of 5 and 5 give 6.
// Power 10 and 11 gives 15, and the result is a whole number.
TEST(MapOperations, ArmiesMergeByTheArithmeticAndKeepOneBadge) {
  Scene g(PartyModeEnum::Standalone, 1);
  GameWorld& s = g.s;
  Player& p = s.P(0);
  HexCell& at = *g.sites.at(0);
  Unit& u1 = *s.Place(UnitTypeEnum::Warrior, at, p);
  Unit& u2 = *s.Place(UnitTypeEnum::Warrior, at, p);
  Unit& boarder = *s.Place(UnitTypeEnum::Warrior, at, p);
  u1.SetPower(10);
  u2.SetPower(11);
  u1.defense = u2.defense = 5;
  u1.SetHitPoints(10);
  u2.SetHitPoints(10);
  u1.SetCurrentHitPoints(20);  // above what the merge allows
  u2.SetCurrentHitPoints(10);
  // Rank and promotion sit on the unit that disappears, so finding them on u1 afterwards shows
  // that the merge carried them over.
  u2.rank = 2;
  u2.promotions = {UnitPromotionEnum::Combat1};
  // The boarder rides in the unit that is absorbed, and the link is made on both sides. The merge
  // has to move both, or the boarder would go on naming a unit that is destroyed.
  u2.unitTransported.emplace_back(boarder);
  boarder.transportedInUnit = u2;
  s.world->CreateArmy(u1, u2);
  EXPECT_EQ(u1.armySize, 2);
  EXPECT_EQ(u1.Power(), 15);
  EXPECT_EQ(u1.defense, 6);
  EXPECT_EQ(u1.HitPoints(), 15);
  EXPECT_EQ(u1.CurrentHitPoints(), 15) << "capped at the new maximum";
  EXPECT_EQ(u1.CurrentMovePoints(), 0);
  EXPECT_EQ(u1.rank, 2);
  EXPECT_EQ(u1.promotions, std::vector<UnitPromotionEnum>{UnitPromotionEnum::Combat1});
  ASSERT_EQ(u1.unitTransported.size(), 1u);
  EXPECT_EQ(boarder.transportedInUnit.Get(), &u1);
  // The plain pointer is kept so that the second merge can be held against it: the same object
  // must still be there, with only its material changed.
  Engine::Object* badge = u1.armySymbolObject.Get();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->GetComponent<MapCard>()->material, s.rules->armySize2Mat);

  Unit& u3 = *s.Place(UnitTypeEnum::Warrior, at, p);
  s.world->CreateArmy(u1, u3);
  EXPECT_EQ(u1.armySize, 3);
  EXPECT_EQ(u1.armySymbolObject.Get(), badge) << "the badge changes material, no second one";
  EXPECT_EQ(badge->GetComponent<MapCard>()->material, s.rules->armySize3Mat);
  s.engine.Frame();
  // Four warriors were placed; u2 and u3 went into the army, which leaves u1 and the boarder.
  EXPECT_EQ(p.units.size(), 2u);
  s.ExpectListsInStep();
}

TEST(MapOperations, AcceptedOffersMoveGoldAndSpreadWarsAndAlliances) {
  Scene g(PartyModeEnum::Standalone, 4);
  GameWorld& s = g.s;
  auto& pl = s.party->players;
  Player &a = *pl[0], &b = *pl[1], &c = *pl[2], &d = *pl[3];
  const GameData& rules = *s.rules;
  // Writes the relation through x's own list, with the type taken from the rules.
  const auto set = [&](Player& x, Player& y, DiplomacyTypeEnum t) { x.GetDiplomacy(y)->diplomacy = rules.GetDiplomacyType(t); };
  const auto rel = [](Player& x, Player& y) { return x.GetDiplomacy(y)->Type(); };
  set(b, c, DiplomacyTypeEnum::Ally);
  set(b, d, DiplomacyTypeEnum::Ally);
  set(a, c, DiplomacyTypeEnum::War);
  set(a, d, DiplomacyTypeEnum::None);
  set(a, b, DiplomacyTypeEnum::None);
  City& aCity = g.Found(0, 0);
  City& dCity = g.Found(3, 1);
  Unit& caravan = *s.Place(UnitTypeEnum::Caravan, *aCity.location, a);
  g.Route(aCity, dCity, caravan, 2, 2);

  DiplomacyProposition war;
  war.fromPlayer = pl[0];
  war.toPlayer = pl[1];
  war.fromPlayerGold = 100;
  war.toPlayerGold = 40;
  war.diplomacy = DiplomacyTypeEnum::War;
  const int goldA = a.gold, goldB = b.gold;
  const int affinity = a.GetDiplomacy(b)->affinity;
  // A mark on the war that already exists with c. Finding 7 again shows that the spreading war
  // left this record alone.
  a.GetDiplomacy(c)->nbTurns = 7;
  s.world->AcceptDiplomacyProposition(war);
  // The two sums are settled against each other: a gives 100 and receives 40, so it loses 60 and b
  // gains 60.
  EXPECT_EQ(a.gold, goldA - 60);
  EXPECT_EQ(b.gold, goldB + 60);
  EXPECT_EQ(rel(a, b), DiplomacyTypeEnum::War);
  EXPECT_EQ(a.GetDiplomacy(b)->affinity, affinity + 1);
  EXPECT_EQ(a.GetDiplomacy(c)->nbTurns, 7) << "already at war: untouched";
  // d was at peace with a and is drawn in as an ally of b.
  EXPECT_EQ(rel(a, d), DiplomacyTypeEnum::War);
  EXPECT_TRUE(aCity.tradeRoutes.empty()) << "the new enemy's routes are cut";
  ExpectIncomeInStep(*s.party);

  DiplomacyProposition friends;
  friends.fromPlayer = pl[2];
  friends.toPlayer = pl[3];
  friends.diplomacy = DiplomacyTypeEnum::Friend;
  friends.openBorders = true;
  s.world->AcceptDiplomacyProposition(friends);
  EXPECT_TRUE(c.GetDiplomacy(d)->openBorders) << "cleared by the new relation, set again by the offer";
  // The relation is already Friend at this point, so the second offer shows that the borders
  // follow the offer even when the relation stays the same.
  friends.openBorders = false;
  s.world->AcceptDiplomacyProposition(friends);
  EXPECT_FALSE(c.GetDiplomacy(d)->openBorders);
}

TEST(MapOperations, SpiesAndVillages) {
  Scene g(PartyModeEnum::Lan, 2);
  GameWorld& s = g.s;
  Player& a = s.P(0);
  Player& b = s.P(1);
  City& target = g.Found(1, 0);
  // A spy with a given id must leave this counter alone; a spy without one takes the next number.
  const int counter = a.unitId;
  Spy* given = s.world->PlaceSpy(target, a, 42, true);
  EXPECT_EQ(given->id, 42);
  EXPECT_EQ(a.unitId, counter);
  Spy* spy = s.world->PlaceSpy(target, a, std::nullopt, true);
  EXPECT_EQ(spy->id, counter + 1) << "spies count with units";
  target.totalProduction = 30;
  spy->currentAction = SpyActionEnum::Sabotage;
  // With 30 stored and 50 passed in, production ends at 0 and not below.
  s.world->EndSpyAction(*spy, 50, false, true);
  EXPECT_EQ(target.totalProduction, 0);
  spy->currentAction = SpyActionEnum::Corruption;
  const int goldA = a.gold, goldB = b.gold;
  s.world->EndSpyAction(*spy, 70, false, true);
  EXPECT_EQ(a.gold, goldA + 70);
  EXPECT_EQ(b.gold, goldB - 70);

  // Three watching spies of one player: one warning at most; a level-0 spy never notices.
  auto* random = new ScriptedRandom;
  // The engine takes ownership. The plain pointer stays usable only while the engine keeps this
  // generator, and the test needs it to queue more draws.
  s.engine.SetRandom(std::unique_ptr<Engine::RandomGenerator>(random));
  for (Spy* x : {given, spy}) {
    x->currentAction = SpyActionEnum::Surveillance;
    x->level = 5;
  }
  Spy* novice = s.world->PlaceSpy(target, a, std::nullopt, true);
  novice->currentAction = SpyActionEnum::Surveillance;
  random->ints = {0, 0, 0};
  g.Codes();
  s.Place(UnitTypeEnum::AtomicBomb, *target.location, b);
  const Codes sent = g.Codes();
  // The record also holds other commands, such as the one for placing the unit, so only the
  // warning's code is counted.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "C34"), 1);

  // Village draws: gold, a found unit without research, a promotion.
  Player& barbarians = b;  // any owner stands in for the camp's
  struct Draw {
    std::deque<int> ints;
    int gold, units, power;
  };
  // The first number picks the reward: 0 for gold, 1 for a unit, 2 for a promotion. Gold needs a
  // second draw, and 30 gives 55 gold. Each row names the one value that should change and expects
  // 0 for the others.
  for (const Draw& d : {Draw{{0, 30}, 55, 0, 0}, Draw{{1, 2}, 0, 1, 0}, Draw{{2}, 0, 0, 2}}) {
    // Founded anew on each pass, because taking the village clears its cell.
    City& village = g.Found(1, 1);
    Unit& taker = *s.Place(UnitTypeEnum::Warrior, *g.sites.at(2), a);
    // Cleared each time, since the second row expects the reward a player gets when nothing is
    // being researched.
    a.currentResearch = nullptr;
    const int gold = a.gold, power = taker.Power();
    const std::size_t units = a.units.size();
    // Queued only after the village and the unit are in place, so that nothing drawn while placing
    // them can use up these numbers.
    random->ints = d.ints;
    s.world->TakeVillage(village, taker);
    s.engine.Frame();
    EXPECT_EQ(a.gold - gold, d.gold);
    EXPECT_EQ(a.units.size() - units, static_cast<std::size_t>(d.units));
    EXPECT_EQ(taker.Power() - power, d.power);
    EXPECT_TRUE(g.sites.at(1)->city.Get() == nullptr);
    (void)barbarians;
    s.ExpectListsInStep();
  }
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
