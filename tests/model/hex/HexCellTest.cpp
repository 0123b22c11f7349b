/*
 * Checks the rules of single map cells (which changes mark which chunks, where rivers and roads
 * may run, how heights and edges are derived) and then of the units standing on them. Tests change
 * a cell through its setters and read the result from it and its neighbour, since rivers and roads
 * are recorded on both sides of an edge. Marked chunks rebuild during an engine frame, so a frame
 * is run before counting. The unit tests reuse the same map with a unit class whose attack results
 * are scripted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "model/hex/HexUnit.h"
#include "tests/model/hex/HexTestWorld.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::Hex {
namespace {

using Testing::HexTestWorld;
using D = HexDirection;

// A 16 x 16 map: four chunks meeting at the corner of cell (7, 7).
class HexCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.CreateMap(16, 16);
    w.Settle();
  }
  HexCell& Cell(int x, int z) { return w.Cell(x, z); }
  HexTestWorld w;
};

// The changed cell (7, 7) is the last of chunk 0. Its row is odd and so shifted east, which puts
// its E, NW and NE neighbours at (8, 7), (7, 8) and (8, 8), in chunks 1, 2 and 3. A change that
// affects shared edges therefore marks all four chunks.
TEST_F(HexCellTest, SettersMarkTheChunksThatShowTheChange) {
  using Rebuilds = std::vector<int>;
  const Rebuilds all{1, 1, 1, 1}, own{1, 0, 0, 0}, none{0, 0, 0, 0};
  struct Case {
    const char* what;
    std::function<void(HexCell&)> change;
    Rebuilds expected;
  };
  const Case cases[] = {
      {"elevation", [](HexCell& c) { c.SetElevation(1); }, all},
      {"same elevation", [](HexCell& c) { c.SetElevation(0); }, none},
      {"water level", [](HexCell& c) { c.SetWaterLevel(1); }, all},
      {"same water level", [](HexCell& c) { c.SetWaterLevel(0); }, none},
      {"terrain", [](HexCell& c) { c.SetTerrainTypeIndex(3); }, all},
      {"walled", [](HexCell& c) { c.SetWalled(true); }, all},
      {"urban level", [](HexCell& c) { c.SetUrbanLevel(2); }, own},
      {"farm level", [](HexCell& c) { c.SetFarmLevel(2); }, own},
      {"plant level", [](HexCell& c) { c.SetPlantLevel(2); }, own},
      {"special", [](HexCell& c) { c.SetSpecialIndex(1); }, own},
      {"three changes, one rebuild",
       [](HexCell& c) {
         c.SetTerrainTypeIndex(1);
         c.SetTerrainTypeIndex(2);
         c.SetUrbanLevel(1);
       },
       all},
  };
  for (const Case& k : cases) {
    // A new map per case keeps counts and cell values from leaking into the next. Settle comes
    // before the change, so the first build of the chunks is not counted.
    HexTestWorld fresh;
    fresh.CreateMap(16, 16);
    fresh.Settle();
    k.change(fresh.Cell(7, 7));
    fresh.engine().Frame();
    EXPECT_EQ(fresh.Rebuilds(), k.expected) << k.what;
  }
  // An interior cell's neighbours share its chunk: one mark.
  Cell(3, 3).SetElevation(2);
  w.engine().Frame();
  EXPECT_EQ(w.Rebuilds(), own);
}

TEST_F(HexCellTest, RiversFlowDownhillOrIntoWater) {
  HexCell& a = Cell(3, 3);
  HexCell& b = *a.GetNeighbor(D::E);
  b.SetElevation(1);
  a.SetOutgoingRiver(D::E);
  EXPECT_FALSE(a.HasOutgoingRiver()) << "uphill";
  a.SetWaterLevel(1);  // ...unless the neighbour is at this cell's water level
  a.SetOutgoingRiver(D::E);
  EXPECT_TRUE(a.HasOutgoingRiver());
  EXPECT_EQ(a.OutgoingRiver(), D::E);
  EXPECT_TRUE(b.HasIncomingRiver());
  EXPECT_EQ(b.IncomingRiver(), D::W);
  EXPECT_TRUE(a.RiverBegin());
  EXPECT_TRUE(b.RiverEnd());
  EXPECT_TRUE(a.HasRiverThroughEdge(D::E));
  EXPECT_FALSE(a.HasRiverThroughEdge(D::W));

  // Raising the mouth out of reach drops the river on both cells.
  b.SetElevation(2);
  EXPECT_FALSE(a.HasOutgoingRiver());
  EXPECT_FALSE(b.HasIncomingRiver());

  // A new outgoing river replaces the old one and an incoming river through that edge.
  HexCell& c = Cell(8, 8);
  c.SetElevation(2);
  HexCell& east = *c.GetNeighbor(D::E);
  HexCell& west = *c.GetNeighbor(D::W);
  west.SetElevation(2);  // level ground: a river may run either way
  west.SetOutgoingRiver(D::E);
  ASSERT_TRUE(c.HasIncomingRiver());
  c.SetOutgoingRiver(D::E);
  // West is already the edge of the incoming river. Turning the outgoing river there drops the one
  // to the east and the incoming one too, so the shared edge ends with a single river, running
  // from this cell to the west.
  c.SetOutgoingRiver(D::W);
  EXPECT_FALSE(east.HasIncomingRiver());
  EXPECT_FALSE(west.HasOutgoingRiver());
  EXPECT_EQ(c.OutgoingRiver(), D::W);
  EXPECT_FALSE(c.HasIncomingRiver());
  EXPECT_EQ(west.IncomingRiver(), D::E);
  c.RemoveRiver();
  EXPECT_FALSE(c.HasRiver());
  EXPECT_FALSE(west.HasRiver());
}

TEST_F(HexCellTest, RiversClearSpecialFeaturesAndRoads) {
  HexCell& a = Cell(3, 3);
  HexCell& b = *a.GetNeighbor(D::NE);
  a.AddRoad(D::NE);
  ASSERT_TRUE(a.HasRoadThroughEdge(D::NE));
  // Set behind the setters' backs, as an old map file may leave them.
  a.specialIndex = 3;
  b.specialIndex = 2;
  a.SetOutgoingRiver(D::NE);
  EXPECT_EQ(a.SpecialIndex(), 0);
  EXPECT_EQ(b.SpecialIndex(), 0);
  EXPECT_FALSE(a.HasRoadThroughEdge(D::NE));
  // A cell with a river refuses a special feature.
  a.SetSpecialIndex(4);
  EXPECT_EQ(a.SpecialIndex(), 0);
}

TEST_F(HexCellTest, RoadsAreRefusedAcrossRiversCliffsAndSpecialCells) {
  struct Case {
    const char* what;
    std::function<void(HexCell& a, HexCell& b)> setUp;
    bool road;
  };
  const Case cases[] = {
      {"flat", [](HexCell&, HexCell&) {}, true},
      {"one level", [](HexCell&, HexCell& b) { b.SetElevation(1); }, true},
      {"two levels", [](HexCell&, HexCell& b) { b.SetElevation(2); }, false},
      {"river", [](HexCell& a, HexCell&) { a.SetOutgoingRiver(D::E); }, false},
      {"special neighbour", [](HexCell&, HexCell& b) { b.SetSpecialIndex(1); }, false},
      {"special cell", [](HexCell& a, HexCell&) { a.SetSpecialIndex(1); }, false},
  };
  for (const Case& k : cases) {
    HexTestWorld fresh;
    fresh.CreateMap(16, 8);
    HexCell& a = fresh.Cell(3, 3);
    HexCell& b = *a.GetNeighbor(D::E);
    // The obstacle is in place before the road is asked for, so this tests refusal by AddRoad, not
    // removal by a later change.
    k.setUp(a, b);
    a.AddRoad(D::E);
    EXPECT_EQ(a.HasRoadThroughEdge(D::E), k.road) << k.what;
    EXPECT_EQ(b.HasRoadThroughEdge(D::W), k.road) << k.what;
  }
  // No neighbour, no road.
  Cell(15, 3).AddRoad(D::E);
  EXPECT_FALSE(Cell(15, 3).HasRoads());
}

TEST_F(HexCellTest, ClimbingCutsRoadsThatBecomeCliffs) {
  HexCell& a = Cell(3, 3);
  HexCell& low = *a.GetNeighbor(D::W);
  HexCell& level = *a.GetNeighbor(D::E);
  level.SetElevation(1);
  a.AddRoad(D::W);
  a.AddRoad(D::E);
  // Climbing from 0 to 2 leaves the west neighbour 2 levels below, a cliff, so that road goes. To
  // the east the difference is 1 both before (0 against 1) and after (2 against 1), so that road
  // stays.
  a.SetElevation(2);
  EXPECT_FALSE(a.HasRoadThroughEdge(D::W));
  EXPECT_FALSE(low.HasRoadThroughEdge(D::E));
  EXPECT_TRUE(a.HasRoadThroughEdge(D::E));
  EXPECT_TRUE(level.HasRoadThroughEdge(D::W));
  // A special feature takes every road of the cell.
  a.SetSpecialIndex(2);
  EXPECT_FALSE(a.HasRoads());
  EXPECT_FALSE(level.HasRoads());
}

TEST_F(HexCellTest, RoadKindsJoinNeighboursThatHaveOne) {
  // The cell only compares road kinds with none; any distinct addresses serve as kinds.
  int roads = 0, rails = 0;
  auto* road = reinterpret_cast<const Game::UrbanImprovementType*>(&roads);
  auto* rail = reinterpret_cast<const Game::UrbanImprovementType*>(&rails);
  HexCell& a = Cell(3, 3);
  a.GetNeighbor(D::E)->SetUrbanType(road);
  a.GetNeighbor(D::NW)->SetUrbanType(rail);
  a.GetNeighbor(D::SW)->SetElevation(2);
  a.GetNeighbor(D::SW)->SetUrbanType(road);  // a cliff away
  // The neighbours got their kinds first, so this call is what joins them. Road and rail differ
  // yet connect, giving E (index 1) and NW (index 5); the south-west neighbour is refused for its
  // height.
  a.SetUrbanType(road);
  std::vector<bool> expected{false, true, false, false, false, true};
  for (int d = 0; d < 6; ++d)
    EXPECT_EQ(a.HasRoadThroughEdge(static_cast<D>(d)), expected[static_cast<std::size_t>(d)]) << d;
  // Taking the kind away keeps the roads.
  a.SetUrbanType(nullptr);
  EXPECT_TRUE(a.HasRoadThroughEdge(D::E));
}

TEST_F(HexCellTest, Queries) {
  HexCell& a = Cell(4, 7);
  EXPECT_EQ(a.ToString(), "X: 4 / Z: 7");
  a.SetIsExplored(true);
  EXPECT_TRUE(a.IsExplored());
  a.Explorable = false;
  EXPECT_FALSE(a.IsExplored());

  // A level is 2 units high, so the ground is at 3 * 2 = 6 and the label's z is its negative. The
  // river surface lies 1 below the ground and the stream bed 3.5 below it; the water surface lies
  // 1 below 5 * 2 = 10.
  a.SetElevation(3);
  a.SetWaterLevel(5);
  EXPECT_TRUE(a.IsUnderwater());
  EXPECT_EQ(a.ViewElevation(), 5);
  EXPECT_FLOAT_EQ(a.StreamBedY(), 2.5f);
  EXPECT_FLOAT_EQ(a.RiverSurfaceY(), 5.0f);
  EXPECT_FLOAT_EQ(a.WaterSurfaceY(), 9.0f);
  EXPECT_FLOAT_EQ(a.Position().y, 6.0f);
  EXPECT_FLOAT_EQ(a.uiRect->GetTransform().LocalPosition().z, -6.0f);
  // Edges compare ground elevations and ignore water: 3 against 0, not 5 against 0.
  EXPECT_EQ(a.GetEdgeType(D::E), HexEdgeType::Cliff);
  EXPECT_EQ(a.GetElevationDifference(D::E), 3);
  a.GetNeighbor(D::E)->SetElevation(4);
  EXPECT_EQ(a.GetEdgeType(*a.GetNeighbor(D::E)), HexEdgeType::Slope);
  a.distance = 4;
  a.searchHeuristic = 3;
  EXPECT_EQ(a.SearchPriority(), 7);

  a.SetLabel("2");
  a.EnableHighlight({0, 0, 1, 1});
  EXPECT_TRUE(a.HighlightShown());
  EXPECT_EQ(a.txtMovePoint, "2");
  a.DisableHighlight();
  EXPECT_FALSE(a.HighlightShown());
}

// ---- units ----

class TestUnit : public HexUnit {
 public:
  Game::UnitDimensionEnum dimension = Game::UnitDimensionEnum::Land;
  bool carried = false;
  // What an attack by this unit leaves, per defender.
  std::map<const HexUnit*, HexAttackEstimate> outcomes;
  // Counts the calls, so a test can show that no estimate was asked for; mutable because
  // EstimateAttack is const.
  mutable int estimates = 0;
  int attacksEnded = 0, deathsEnded = 0;

  Game::UnitDimensionEnum Dimension() const override { return dimension; }
  bool IsCarried() const override { return carried; }
  HexAttackEstimate EstimateAttack(const HexUnit& defender) const override {
    ++estimates;
    auto it = outcomes.find(&defender);
    return it == outcomes.end() ? HexAttackEstimate{} : it->second;
  }
  void AttackEnded() override { ++attacksEnded; }
  void DieEnded() override { ++deathsEnded; }
};

class HexUnitTest : public HexCellTest {
 protected:
  // Given a cell, links both ways: the unit takes its place from its location, while the cell
  // moves and chooses among the units in its list. Without a cell the unit stays off the map,
  // which is enough for an attacker.
  TestUnit& Unit(HexCell* on = nullptr) {
    TestUnit& u = w.engine().CreateObject("Unit").AddComponent<TestUnit>();
    if (on) {
      u.location = *on;
      on->AddUnit(&u);
    }
    return u;
  }
};

TEST_F(HexUnitTest, UnitsStandAtTheHeightOfTheirKind) {
  using Dim = Game::UnitDimensionEnum;
  struct Case {
    HexBiomeEnum biome;
    int elevation;
    Dim dimension;
    float y;
  };
  // The base is 2 per level. Land units get 2 more on Ocean and DeepOcean but not on Lake (1 * 2 =
  // 2), naval units get 2 more, and air units 10 more (3 * 2 + 10 = 16).
  const Case cases[] = {
      {HexBiomeEnum::Plain, 3, Dim::Land, 6},   {HexBiomeEnum::Ocean, 0, Dim::Land, 2},
      {HexBiomeEnum::DeepOcean, 0, Dim::Land, 2}, {HexBiomeEnum::Ocean, 0, Dim::Air, 10},
      {HexBiomeEnum::Plain, 3, Dim::Air, 16},   {HexBiomeEnum::Lake, 1, Dim::Land, 2},
      {HexBiomeEnum::Plain, 1, Dim::Naval, 4},  {HexBiomeEnum::Plain, 3, Dim::Space, 6},
  };
  for (const Case& k : cases) {
    HexCell& c = Cell(5, 5);
    c.SetBiome(k.biome);
    c.SetElevation(k.elevation);
    TestUnit& u = Unit(&c);
    u.dimension = k.dimension;
    // The unit joined the cell with its default land dimension, so it has to be placed again once
    // the dimension is set.
    u.ValidateLocation();
    Engine::Vec3 p = u.GetTransform().Position();
    EXPECT_FLOAT_EQ(p.y, k.y) << static_cast<int>(k.biome) << " " << static_cast<int>(k.dimension);
    EXPECT_FLOAT_EQ(p.x, c.Position().x);
    EXPECT_FLOAT_EQ(p.z, c.Position().z);
    c.ClearUnits();
  }
}

TEST_F(HexUnitTest, UnitsFollowTheirCellAndTurn) {
  HexCell& c = Cell(5, 5);
  c.SetBiome(HexBiomeEnum::Plain);
  TestUnit& u = Unit(&c);
  c.SetElevation(4);
  EXPECT_FLOAT_EQ(u.GetTransform().Position().y, 8.0f);
  c.SetUrbanLevel(1);  // a refresh of the cell alone re-places them too
  c.ClearUnits();

  u.SetOrientation(90);
  EXPECT_FLOAT_EQ(u.Orientation(), 90);
  Engine::Vec3 f = u.GetTransform().Forward();
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);
  EXPECT_NEAR(f.z, 0.0f, 1e-5f);

  // Emptying the cell's list left the unit's own location alone, so the saved form still begins
  // with that cell's coordinates. The orientation follows, and reads must keep that order.
  BinaryWriter out;
  u.Save(out);
  BinaryReader in(out.Bytes());
  EXPECT_EQ(HexCoordinates::Load(in), c.coordinates);
  EXPECT_FLOAT_EQ(in.ReadFloat(), 90.0f);

  // An attack is reported as ended on leaving its state, a death on entering its own.
  AttackState{}.OnStateExit(u.GetObject());
  DieState{}.OnStateEnter(u.GetObject());
  EXPECT_EQ(u.attacksEnded, 1);
  EXPECT_EQ(u.deathsEnded, 1);
  Engine::Object& plain = w.engine().CreateObject("Not a unit");
  AttackState{}.OnStateExit(plain);  // nothing to tell
}

TEST_F(HexUnitTest, BestDefender) {
  TestUnit& attacker = Unit();
  HexCell& c = Cell(6, 6);
  EXPECT_EQ(c.GetBestDefendingUnit(attacker), nullptr);

  TestUnit& lone = Unit(&c);
  EXPECT_EQ(c.GetBestDefendingUnit(attacker), &lone);
  EXPECT_EQ(attacker.estimates, 0) << "a single visible unit needs no estimate";
  // An inactive unit is no defender, even when it is alone on the cell.
  lone.GetObject().SetActive(false);
  EXPECT_EQ(c.GetBestDefendingUnit(attacker), nullptr);
  lone.GetObject().SetActive(true);

  TestUnit& boat = Unit(&c);
  lone.carried = true;
  // The first number is what the attacker has left, the second what the defender has left. Two
  // units are listed now, so the single-unit shortcut does not apply and the boat is estimated
  // although it is the sole candidate.
  attacker.outcomes[&boat] = {5, 3};
  attacker.estimates = 0;
  EXPECT_EQ(c.GetBestDefendingUnit(attacker), &boat);
  EXPECT_EQ(attacker.estimates, 1) << "carried units are not estimated";

  lone.carried = false;
  struct Case {
    HexAttackEstimate lone, boat;
    const TestUnit* best;
  };
  const Case cases[] = {
      {{5, 3}, {5, 3}, &lone},  // a tie keeps the first
      {{5, 4}, {5, 3}, &lone},
      {{5, 3}, {5, 4}, &boat},  // the defender left with more hit points
      {{4, 3}, {6, 3}, &boat},  // equal defenders: the attacker left with more
      {{6, 3}, {4, 3}, &lone},
  };
  // The lone unit was added to the cell before the boat, which is why it wins the tie.
  for (const Case& k : cases) {
    attacker.outcomes[&lone] = k.lone;
    attacker.outcomes[&boat] = k.boat;
    EXPECT_EQ(c.GetBestDefendingUnit(attacker), k.best);
  }
}

}  // namespace
}  // namespace Kelvarin::Hex
