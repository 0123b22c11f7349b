#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "model/hex/HexMetrics.h"
#include "render/UITerritories.h"
#include "tests/support/TestWorld.h"

namespace Kelvarin::Hex {
namespace {

using Engine::Vec3;
using Game::City;
using Game::Player;

struct Territories : ::testing::Test {
  Game::Testing::TestWorld w;
  UITerritories* t = nullptr;
  Player* red = nullptr;
  Player* blue = nullptr;

  Territories() {
    red = &w.AddPlayer(1);
    red->color = {1, 0.5f, 0, 1};
    blue = &w.AddPlayer(2);
    blue->color = {0, 0, 1, 1};
    t = &w.engine().CreateObject("Territories").AddComponent<UITerritories>();
    t->InitOutlines();
  }
  HexCell* C(int x, int z) { return &w.Cell(x, z); }
  // A city on the first cell owning all of them, with its territory list as the game keeps it.
  City& Found(Player& p, std::vector<HexCell*> cells, int id, bool draw = true) {
    City& c = w.AddCity(p, cells, id);
    c.territory.clear();
    for (HexCell* cell : cells) c.territory.emplace_back(cell);
    if (draw) t->NewTerritory(c);
    return c;
  }
  // The inset vertex k of a cell, as the outline graph places it.
  Vec3 V(const HexCell* c, int k) const {
    const Vec3 p = c->Position();
    const float o = t->offset, r = HexMetrics::innerRadius;
    const Vec3 at[6] = {{p.x, 0, p.z + 10 - o},    {p.x + r - o, 0, p.z + 5}, {p.x + r - o, 0, p.z - 5},
                        {p.x, 0, p.z - 10 + o},    {p.x - r + o, 0, p.z - 5}, {p.x - r + o, 0, p.z + 5}};
    return {static_cast<float>(std::nearbyint(static_cast<double>(at[k].x) * 100) / 100), at[k].z, 0};
  }
  std::vector<Vec3> Loop(const std::vector<HexCell*>& cells) const { return t->GetTerritoryPoints(cells); }
  int Count() const { return static_cast<int>(t->Outlines().size()); }
  std::set<int> CellsOf(int outline) const {
    for (const auto& o : t->Outlines())
      if (o.id == outline) return {o.cells.begin(), o.cells.end()};
    return {};
  }
  std::set<int> Indices(std::vector<HexCell*> cells) const {
    std::set<int> s;
    for (HexCell* c : cells) s.insert(c->index);
    return s;
  }
};

// What every traced loop must be: closed with short steps, clockwise from above, and
// running inside the set's cells near their border.
void ExpectBorderLoop(const std::vector<Vec3>& loop, const std::vector<HexCell*>& cells, const std::string& name) {
  ASSERT_GE(loop.size(), 6u) << name;
  double area = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Vec3 a = loop[i], b = loop[(i + 1) % loop.size()];
    EXPECT_LT(std::hypot(b.x - a.x, b.y - a.y), 10.5f) << name << ": a jump after point " << i;
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    EXPECT_EQ(a.z, 0) << name << ": heights are dropped";
    float nearest = 1e9f;
    for (const HexCell* c : cells)
      nearest = std::min(nearest, std::hypot(a.x - c->Position().x, a.y - c->Position().z));
    EXPECT_LT(nearest, 10.0f) << name << ": point " << i << " lies outside the set";
    EXPECT_GT(nearest, 3.0f) << name << ": point " << i << " lies at a cell's middle";
  }
  EXPECT_LT(area, 0) << name << ": not clockwise seen from above";
}

TEST_F(Territories, TracesTheOuterBorderOfSmallShapes) {
  // One cell: its own six inset corners, north first.
  {
    std::vector<Vec3> loop = Loop({C(5, 5)});
    ASSERT_EQ(loop.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(loop[static_cast<std::size_t>(k)], V(C(5, 5), k)) << k;
  }
  // Two cells side by side: from the eastern cell's north corner, across to the western.
  {
    HexCell *west = C(4, 4), *east = C(5, 4);
    const std::vector<Vec3> expected = {V(east, 0), V(east, 1), V(east, 2), V(east, 3), V(east, 4), V(west, 2),
                                        V(west, 3), V(west, 4), V(west, 5), V(west, 0), V(west, 1), V(east, 5)};
    EXPECT_EQ(Loop({west, east}), expected);
    EXPECT_EQ(Loop({east, west, west}), expected) << "order and repeats do not matter";
  }
  struct Shape {
    std::string name;
    std::vector<HexCell*> cells;
    std::size_t points;
    HexCell* start;
  };
  HexCell* hole = C(6, 6);
  std::vector<HexCell*> ring;
  for (HexCell* n : hole->neighbors) ring.push_back(n);
  const std::vector<Shape> shapes = {
      {"a line of four", {C(2, 2), C(3, 2), C(4, 2), C(5, 2)}, 4 * 6, C(5, 2)},
      {"a column of three", {C(8, 1), C(8, 2), C(8, 3)}, 3 * 6, C(8, 3)},
      {"a ring around a hole", ring, 6 * 6 - 6 - 6, nullptr},
      {"the top row of the map", {C(3, 15), C(4, 15), C(4, 14)}, 15, C(4, 15)},
      {"the first column", {C(0, 7), C(0, 8), C(0, 9)}, 18, C(0, 9)},
      {"the last column", {C(15, 7), C(15, 8)}, 12, C(15, 8)},
  };
  for (const Shape& s : shapes) {
    const std::vector<Vec3> loop = Loop(s.cells);
    ExpectBorderLoop(loop, s.cells, s.name);
    EXPECT_EQ(loop.size(), s.points) << s.name;
    if (s.start) {
      EXPECT_EQ(loop.front(), V(s.start, 0)) << s.name << " starts at the top, easternmost cell";
    }
  }
  // The ring's loop stays outside the hole's cell: the hole is not outlined.
  for (const Vec3& p : Loop(ring)) EXPECT_GT(std::hypot(p.x - hole->Position().x, p.y - hole->Position().z), 12.0f);
  // A set split by the seam gives only the part of its topmost, easternmost cell.
  EXPECT_EQ(Loop({C(0, 3), C(15, 3)}), Loop({C(15, 3)}));
}

TEST_F(Territories, AWalkThatNeverClosesEndsWithoutAnOutline) {
  // A graph the set does not fit (here the south corner linked back to the one before
  // it, a cycle without the start) must not trap the walk.
  HexVertex& corner = *C(5, 5)->territoryVertices[3];
  corner.outsideCell = C(5, 5)->index;
  corner.outsideCorner = 2;
  EXPECT_TRUE(Loop({C(5, 5)}).empty());
  Found(*red, {C(5, 5)}, 1);
  ASSERT_EQ(Count(), 1) << "the territory is still kept";
  EXPECT_EQ(t->Outlines().front().ribbon->DrawnMesh(), nullptr) << "but nothing is drawn for it";
}

TEST_F(Territories, ZeroOffsetBuildsNoGraphAndTracesNothing) {
  UITerritories& bare = w.engine().CreateObject("Bare").AddComponent<UITerritories>();
  bare.offset = 0;
  bare.InitOutlines();
  EXPECT_TRUE(bare.GetTerritoryPoints({C(1, 1)}).empty());
}

TEST_F(Territories, OutlinesLieOnTheMapOverTheirCells) {
  Found(*red, {C(5, 5)}, 1);
  ASSERT_EQ(Count(), 1);
  const auto outline = t->Outlines().front();
  Engine::SplineOutline* ribbon = outline.ribbon.Get();
  ASSERT_NE(ribbon, nullptr);
  EXPECT_EQ(outline.color, (Engine::Color{1, 0.25f, 0, 0.7f})) << "the territory colour";
  ASSERT_EQ(ribbon->Points().size(), 6u);
  EXPECT_EQ(ribbon->Density(), 5);
  EXPECT_EQ(ribbon->BuildCount(), 1);
  for (int k = 0; k < 6; ++k) {
    const Vec3 world = ribbon->GetTransform().TransformPoint(ribbon->Points()[static_cast<std::size_t>(k)].position);
    const Vec3 v = V(C(5, 5), k);
    EXPECT_NEAR(world.x, v.x, 1e-3) << k;
    EXPECT_NEAR(world.z, v.y, 1e-3) << k;
    EXPECT_NEAR(world.y, t->lift, 1e-3) << k;
  }
  // Handles a tenth behind: the in-handle away from the next point, the out-handle away
  // from the previous one, around the closed loop.
  const auto& p = ribbon->Points();
  EXPECT_NEAR(p[0].inHandle.x, p[0].position.x - 0.1f * (p[1].position.x - p[0].position.x), 1e-3);
  EXPECT_NEAR(p[0].outHandle.y, p[0].position.y - 0.1f * (p[5].position.y - p[0].position.y), 1e-3);
  EXPECT_NEAR(p[5].inHandle.x, p[5].position.x - 0.1f * (p[0].position.x - p[5].position.x), 1e-3);
}

TEST_F(Territories, TouchingCitiesOfOnePlayerShareOneOutline) {
  City& a = Found(*red, {C(4, 4), C(5, 4)}, 1);
  City& b = Found(*red, {C(6, 4), C(6, 5)}, 2);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(t->Outlines().front().cells.size(), 4u);
  ExpectBorderLoop(Loop({C(4, 4), C(5, 4), C(6, 4), C(6, 5)}), {C(4, 4), C(5, 4), C(6, 4), C(6, 5)}, "merged");
  EXPECT_EQ(t->CityOutlines(a.id), t->CityOutlines(b.id));
  EXPECT_EQ(t->CellOutline(C(4, 4)->index), t->CellOutline(C(6, 5)->index));
  // Another player's city beside them keeps its own outline, in its own colour.
  Found(*blue, {C(7, 4)}, 3);
  ASSERT_EQ(Count(), 2);
  std::set<std::string> colours;
  for (const auto& o : t->Outlines()) colours.insert(std::to_string(o.color.r) + "," + std::to_string(o.color.b));
  EXPECT_EQ(colours, (std::set<std::string>{"1.000000,0.000000", "0.000000,1.000000"}));
}

TEST_F(Territories, OnlyTheOutlinesAChangeTouchesAreTracedAgain) {
  City& near = Found(*red, {C(3, 3)}, 1);
  Found(*red, {C(12, 12)}, 2);
  auto idOf = [&](HexCell* c) { return t->CellOutline(c->index); };
  // Players meet: a city founded against another player's border leaves that border alone.
  const int first = idOf(C(3, 3));
  Found(*blue, {C(4, 3)}, 3);
  EXPECT_EQ(idOf(C(3, 3)), first);
  const int far = idOf(C(12, 12)), blues = idOf(C(4, 3));
  auto builds = [&](int id) {
    for (const auto& o : t->Outlines())
      if (o.id == id) return o.ribbon.Get() ? o.ribbon->BuildCount() : -1;
    return -1;
  };
  // The border grows: the city's outline is traced again around the new cell, nothing else.
  C(2, 3)->SetTerritory(&near);
  near.territory.emplace_back(C(2, 3));
  const int before = idOf(C(3, 3));
  t->UpdateTerritory(near);
  EXPECT_NE(idOf(C(3, 3)), before);
  EXPECT_EQ(CellsOf(idOf(C(3, 3))), Indices({C(2, 3), C(3, 3)}));
  EXPECT_EQ(idOf(C(12, 12)), far);
  EXPECT_EQ(idOf(C(4, 3)), blues) << "the neighbour of another player is not traced again";
  EXPECT_EQ(builds(far), 1);
  EXPECT_EQ(Count(), 3);
  // A city of another player founded far away leaves them all alone.
  const int grown = idOf(C(3, 3));
  Found(*blue, {C(9, 0)}, 4);
  EXPECT_EQ(idOf(C(3, 3)), grown);
  EXPECT_EQ(idOf(C(4, 3)), blues);
  EXPECT_EQ(Count(), 4);
}

TEST_F(Territories, ACapturedCityJoinsItsCaptorsOutline) {
  Found(*red, {C(3, 5), C(4, 5)}, 1);
  City& taken = Found(*blue, {C(5, 5), C(6, 5)}, 2);
  City& home = Found(*blue, {C(7, 5)}, 3);
  ASSERT_EQ(Count(), 2);
  ASSERT_EQ(t->CityOutlines(2), t->CityOutlines(3)) << "blue's two cities touch";
  // Red takes the city: its cells now count for red.
  taken.player = red;
  t->UpdateTerritory(taken);
  ASSERT_EQ(Count(), 2);
  const int redOutline = t->CellOutline(C(3, 5)->index);
  EXPECT_EQ(CellsOf(redOutline), Indices({C(3, 5), C(4, 5), C(5, 5), C(6, 5)}));
  EXPECT_EQ(t->CityOutlines(1), t->CityOutlines(2));
  const int blueOutline = t->CellOutline(C(7, 5)->index);
  EXPECT_EQ(CellsOf(blueOutline), Indices({C(7, 5)})) << "the former owner's neighbour is drawn again alone";
  for (const auto& o : t->Outlines())
    {
      const Game::Color c = o.id == redOutline ? red->color : blue->color;
      EXPECT_EQ(o.color, TerritoryColor({c.r, c.g, c.b, c.a}));
    }
  EXPECT_EQ(t->CityOutlines(home.id), std::vector<int>{blueOutline});
  // A city never drawn is left undrawn.
  City& undrawn = Found(*blue, {C(10, 10)}, 9, false);
  t->UpdateTerritory(undrawn);
  EXPECT_EQ(t->CellOutline(C(10, 10)->index), 0);
}

// A capture that cuts the former owner's group in two: the cities left on each side
// are drawn again as the groups they now form, the same outlines and groups that
// drawing every city afresh gives.
TEST_F(Territories, ACaptureThatSplitsAGroupLeavesTheOutlinesAFreshDrawingGives) {
  City& captor = Found(*red, {C(5, 8)}, 1);
  std::vector<City*> cities;
  for (int x = 2; x <= 8; ++x) cities.push_back(&Found(*blue, {C(x, 5)}, 10 + x));
  cities.push_back(&Found(*blue, {C(5, 6), C(5, 7)}, 20));  // the bridge's northern arm
  cities.push_back(&Found(*blue, {C(12, 12)}, 21));         // far away, its own group
  ASSERT_EQ(Count(), 3);
  City& bridge = *cities[3];  // (5, 5): the middle of the row, joined to the arm
  bridge.player = red;
  t->UpdateTerritory(bridge);

  // Outlines as cell sets with their colour, and each city's group as the cells of its outlines.
  auto picture = [&] {
    std::set<std::pair<std::set<int>, float>> outlines;
    for (const auto& o : t->Outlines()) outlines.insert({{o.cells.begin(), o.cells.end()}, o.color.b});
    std::map<int, std::set<int>> groups;
    for (const City* c : cities) {
      const std::optional<std::vector<int>> list = t->CityOutlines(c->id);
      EXPECT_TRUE(list) << c->id;
      for (int o : list.value_or(std::vector<int>{})) {
        const std::set<int> cells = CellsOf(o);
        groups[c->id].insert(cells.begin(), cells.end());
      }
    }
    return std::make_pair(outlines, groups);
  };
  std::pair<std::set<std::pair<std::set<int>, float>>, std::map<int, std::set<int>>> afterCapture, fresh;
  afterCapture = picture();
  EXPECT_EQ(afterCapture.first.size(), 5u) << "red's grown group, blue's west, east and arm pieces, the far city";

  t = &w.engine().CreateObject("Fresh Territories").AddComponent<UITerritories>();
  t->InitOutlines();
  t->NewTerritory(captor);
  for (City* c : cities) t->NewTerritory(*c);
  fresh = picture();
  EXPECT_EQ(afterCapture.first, fresh.first);
  EXPECT_EQ(afterCapture.second, fresh.second);
}

TEST_F(Territories, RazedCitiesLeaveTheirOutlines) {
  City& a = Found(*red, {C(3, 3), C(4, 3)}, 1);
  City& b = Found(*red, {C(5, 3), C(6, 3)}, 2);
  ASSERT_EQ(Count(), 1);
  // The world frees the cells before the outline goes.
  for (const auto& h : b.territory) h->SetTerritory(nullptr);
  t->RemoveTerritory(b);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(CellsOf(t->CellOutline(C(3, 3)->index)), Indices({C(3, 3), C(4, 3)}));
  EXPECT_EQ(t->CellOutline(C(5, 3)->index), 0);
  EXPECT_FALSE(t->CityOutlines(b.id));
  // Alone in its group: everything of it goes.
  for (const auto& h : a.territory) h->SetTerritory(nullptr);
  t->RemoveTerritory(a);
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(t->CityOutlines(a.id));
  EXPECT_EQ(t->CellOutline(C(3, 3)->index), 0);
  t->RemoveTerritory(a);  // twice: nothing left to do
  w.RunFrames(1);
  EXPECT_EQ(t->GetObject().Children().size(), 0u) << "the outline objects are destroyed";
}

TEST_F(Territories, SeamRingsAndFloatingCities) {
  // Across the east-west seam: one outline on each side, in one group.
  City& seam = Found(*red, {C(0, 8), C(15, 8)}, 1);
  ASSERT_EQ(Count(), 2);
  ASSERT_TRUE(t->CityOutlines(seam.id));
  EXPECT_EQ(t->CityOutlines(seam.id)->size(), 2u);
  // A ring around another player's cell: the ring's outer border only, and the enclosed
  // city its own outline.
  HexCell* hole = C(6, 6);
  std::vector<HexCell*> ring{C(7, 6)};
  for (HexCell* n : hole->neighbors)
    if (n != ring.front()) ring.push_back(n);
  Found(*blue, {hole}, 2);
  Found(*red, ring, 3);
  ASSERT_EQ(Count(), 4);
  EXPECT_EQ(CellsOf(t->CellOutline(hole->index)), Indices({hole}));
  EXPECT_EQ(CellsOf(t->CellOutline(C(7, 6)->index)), Indices(ring));
}

TEST_F(Territories, FloatingCitiesAreNeverOutlined) {
  // Founded beside a floating city of its owner, a city's outline leaves that cell out.
  City& floating = w.AddCity(*red, {C(4, 3)}, 2);
  floating.territory.emplace_back(C(4, 3));
  floating.isFloating = true;
  t->NewTerritory(floating);
  EXPECT_FALSE(t->CityOutlines(floating.id));
  City& city = Found(*red, {C(3, 3), C(2, 3)}, 1);
  EXPECT_EQ(CellsOf(t->CellOutline(C(3, 3)->index)), Indices({C(3, 3), C(2, 3)}));
  EXPECT_EQ(t->CellOutline(C(4, 3)->index), 0);
  // A cell of the outline handed to a floating city is dropped when the city is redrawn.
  City& second = w.AddCity(*red, {C(2, 3)}, 3);
  second.isFloating = true;
  t->UpdateTerritory(city);
  EXPECT_EQ(CellsOf(t->CellOutline(C(3, 3)->index)), Indices({C(3, 3)}));
}

TEST_F(Territories, OneZoneAtATime) {
  t->HideZone();  // none yet: nothing happens
  EXPECT_FALSE(t->Zone());
  t->ShowZone({Engine::Handle<HexCell>(C(2, 2)), Engine::Handle<HexCell>(C(3, 2))}, Engine::Color::Green());
  const Engine::Handle<Engine::SplineOutline> first = t->Zone();
  ASSERT_TRUE(first);
  t->ShowZone({Engine::Handle<HexCell>(C(9, 9))}, Engine::Color::Red());
  w.RunFrames(1);
  EXPECT_FALSE(first) << "the earlier zone is gone";
  ASSERT_TRUE(t->Zone());
  EXPECT_EQ(t->Zone()->GetColor(), Engine::Color::Red()) << "the colour given, unchanged";
  EXPECT_EQ(t->Zone()->Points().size(), 6u);
  EXPECT_NEAR(t->Zone()->GetTransform().Position().y, t->lift + 0.5f, 1e-4) << "above the territories";
  EXPECT_EQ(Count(), 0) << "a zone is no territory";
  t->ShowZone({}, Engine::Color::Green());
  EXPECT_FALSE(t->Zone()) << "an empty zone leaves none";
}

}  // namespace
}  // namespace Kelvarin::Hex
