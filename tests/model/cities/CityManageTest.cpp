/*
 * Checks how a city chooses the cells its citizens work under each focus, and which cell it takes
 * when its borders grow. Two fixtures surround a city with barren mountains and give chosen
 * neighbours known yields, so that each choice has one expected answer. Changing the focus or the
 * size triggers the choice, and the tests then read the worked cells, the territory or the
 * messages sent. Messages are checked in a LAN party, where an empty list tells something.
 */
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// A size-3 city on a mountain (centre food 1, production 1) whose six neighbours are
// mountains improved to exact yields, named A to F in the map's ring order.
struct RingCity {
  TestWorld w{WorldOptions::Cities()};
  City* city = nullptr;
  std::vector<HexCell*> ring;
  // The ring cells hold pointers into this vector, so it must not be resized once they are set.
  std::vector<TerrainImprovementType> yields;

  RingCity() {
    HexCell& centre = w.Cell(5, 5);
    ring = w.grid().GetCellsInRadius(&centre, 1);
    // The search returns the centre first. Removing it leaves the six neighbours, with ring[0] as
    // A and ring[5] as F.
    ring.erase(ring.begin());
    for (HexCell* c : w.grid().GetCellsInRadius(&centre, 2)) c->SetBiome(HexBiomeEnum::Mountain);
    // food, production, gold
    const int table[6][3] = {{3, 0, 0}, {2, 1, 0}, {0, 0, 3}, {0, 4, 0}, {1, 1, 1}, {0, 2, 1}};
    // Sized before the loop takes addresses, because growing the vector inside it could move the
    // elements.
    yields.resize(6);
    for (int i = 0; i < 6; ++i) {
      yields[i].food = table[i][0];
      yields[i].production = table[i][1];
      yields[i].gold = table[i][2];
      ring[i]->improvementType = &yields[i];
    }
    // Custom keeps the founding from filling the citizens, so the first real choice is the one a
    // test asks for.
    city = &w.Found(*w.human, 5, 5, 3, 1, CityManageEnum::Custom);
    city->isCapital = false;
  }
  HexCell* Cell(char name) { return ring[static_cast<std::size_t>(name - 'A')]; }
  // Gives the worked cells as letters in the order they were chosen. It starts at index 1 to leave
  // out the centre, and a cell outside the ring shows as '?'. Centre, ring[0], ring[3], ring[1]
  // reads "ADB".
  std::string Worked() const {
    std::string out;
    for (std::size_t i = 1; i < city->workingTerritory.size(); ++i) {
      const HexCell* c = city->workingTerritory[i].Get();
      auto it = std::find(ring.begin(), ring.end(), c);
      out += it == ring.end() ? '?' : static_cast<char>('A' + (it - ring.begin()));
    }
    return out;
  }
};

TEST(CityManage, EachFocusFillsTheCitizensByItsPhases) {
  struct Case {
    const char* label;
    CityManageEnum focus;
    int foodComm, prodComm;
    bool barracks;
    const char* worked;
  };
  // Three citizens eat 6 food. The centre's 1 plus A's 3 and B's 2 just cover that, which leaves
  // the third citizen to the focus: D for production, C for gold, E for food. With 2 food sent
  // away the need is 8, so Balanced takes E as well. With 4 food bought in and 3 production owed,
  // A is enough for food, D then lifts production from -2 to 2, and B comes last.
  const Case cases[] = {
      {"balanced", CityManageEnum::Balanced, 0, 0, false, "ABD"},
      {"balanced, gold to find", CityManageEnum::Balanced, 0, 0, true, "ABC"},
      {"expansion", CityManageEnum::Expansion, 0, 0, false, "ABE"},
      {"gold", CityManageEnum::Gold, 0, 0, false, "ABC"},
      {"production", CityManageEnum::Production, 0, 0, false, "ABD"},
      {"food bought in", CityManageEnum::Expansion, 4, 0, false, "ABE"},
      {"food sent away", CityManageEnum::Balanced, -2, 0, false, "ABE"},
      {"production owed", CityManageEnum::Expansion, 4, -3, false, "ADB"},
  };
  for (const Case& c : cases) {
    RingCity r;
    r.city->foodComm = c.foodComm;
    r.city->prodComm = c.prodComm;
    if (c.barracks) r.city->buildings.push_back(&r.w.Building(B::Barracks));
    // The balances and the building were set directly, so the city's figures are brought up to
    // date before the focus is applied.
    r.city->UpdateNumbers();
    r.city->SetManage(c.focus);
    EXPECT_EQ(r.Worked(), c.worked) << c.label;
    EXPECT_EQ(r.city->workingTerritory.front().Get(), r.city->location.Get()) << c.label;
  }
}

TEST(CityManage, ACityWorksAsManyCellsAsItsSize) {
  for (CityManageEnum focus : {CityManageEnum::Expansion, CityManageEnum::Production,
                               CityManageEnum::Balanced, CityManageEnum::Gold}) {
    TestWorld w{WorldOptions::Cities()};
    City& city = w.Found(*w.human, 6, 6, 3, 2, focus);
    // Radius 2 covers 1 + 6 + 12 = 19 cells, more than the citizens can fill. The worked count is
    // the size plus one, because the centre is worked without a citizen.
    EXPECT_EQ(city.territory.size(), 19u);
    EXPECT_EQ(city.workingTerritory.size(), 4u) << EnumName(focus);
    city.SetSize(5);
    EXPECT_EQ(city.workingTerritory.size(), 6u) << "growing re-chooses the cells";
  }
}

TEST(CityManage, CustomAndScienceKeepTheCellsWorked) {
  RingCity r;
  // Set so that the focus changes and growth below could send messages at all.
  r.w.party->mode = PartyModeEnum::Lan;
  r.city->SetManage(CityManageEnum::Balanced);
  const std::string before = r.Worked();
  r.w.cities->sent.clear();
  r.city->SetSize(4);  // under Balanced this picks a fourth cell
  EXPECT_EQ(r.Worked().size(), 4u);

  r.city->SetManage(CityManageEnum::Custom);
  // Cleared after the change to Custom, so the check covers only the growth that follows.
  r.w.cities->sent.clear();
  r.city->SetSize(5);
  EXPECT_EQ(r.Worked().size(), 4u);
  EXPECT_TRUE(r.w.cities->sent.empty()) << "Custom sends nothing";

  // Science leaves the cells as they are, like Custom, but the change itself is sent once.
  r.city->SetManage(CityManageEnum::Science);
  EXPECT_EQ(r.Worked().size(), 4u);
  EXPECT_EQ(r.w.cities->Sent("C26"), 1);
}

TEST(CityManage, ACentreAloneIsWorkedAlone) {
  TestWorld w{WorldOptions::Cities()};
  w.party->mode = PartyModeEnum::Lan;
  // With radius 0 there is no cell for the three citizens. The choice ends with the centre alone
  // and sends no message.
  City& city = w.Found(*w.human, 6, 6, 3, 0, CityManageEnum::Balanced);
  w.cities->sent.clear();
  city.SetManage(CityManageEnum::Production);
  ASSERT_EQ(city.workingTerritory.size(), 1u);
  EXPECT_TRUE(w.cities->sent.empty());
}

TEST(CityManage, AFloatingCityWorksTheSeaAroundIt) {
  TestWorld w{WorldOptions::Cities()};
  HexCell& centre = w.Cell(6, 6);
  std::vector<HexCell*> ring = w.grid().GetCellsInRadius(&centre, 1);
  ring.erase(ring.begin());
  w.SetWater(centre, HexBiomeEnum::DeepOcean);
  for (HexCell* c : ring) w.SetWater(*c, HexBiomeEnum::DeepOcean);
  w.SetWater(*ring[1], HexBiomeEnum::Ocean);
  w.SetWater(*ring[2], HexBiomeEnum::Ocean);
  ring[3]->SetBiome(HexBiomeEnum::Grassland);
  // Puts another city on one of the two ocean cells, which makes that cell unavailable while
  // ring[1] stays usable.
  w.Found(*w.ai, ring[2]->xPos, ring[2]->zPos, 1, 0);
  City& city = w.Found(*w.human, 6, 6, 1, 0);
  // Must be set before SetManage, since the flag decides which way the cells are chosen.
  city.isFloating = true;
  city.SetManage(CityManageEnum::Balanced);
  // The centre, then deep ocean and city-free ocean in direction order; not the land,
  // not the ocean under another city; the size plays no part.
  ASSERT_EQ(city.workingTerritory.size(), 5u);
  EXPECT_EQ(city.workingTerritory[0].Get(), &centre);
  // Six neighbours less the occupied ocean and the grassland leave four, and the centre makes
  // five. That is well above size 1, and the neighbours were not part of its radius-0 territory.
  for (const auto& h : city.workingTerritory) {
    EXPECT_NE(h.Get(), ring[2]);
    EXPECT_NE(h.Get(), ring[3]);
  }
}

// Border growth: a city whose centre alone is its territory, among mountains (no yield).
struct GrowingCity {
  TestWorld w{WorldOptions::Cities()};
  City* city = nullptr;
  std::vector<HexCell*> ring;

  GrowingCity() {
    HexCell& centre = w.Cell(6, 6);
    for (HexCell* c : w.grid().GetCellsInRadius(&centre, 5)) c->SetBiome(HexBiomeEnum::Mountain);
    ring = w.grid().GetCellsInRadius(&centre, 1);
    ring.erase(ring.begin());
    city = &w.Found(*w.human, 6, 6, 1, 0);
    // Stands for an expansion that was already counted. ExpandBorders takes this back when it
    // finds no cell.
    city->nbCityExpansions = 1;
  }
};

TEST(CityBorders, MoreFoodWinsOverAResource) {
  GrowingCity g;
  g.ring[1]->SetBiome(HexBiomeEnum::Tundra);  // 1 food, with a resource
  g.ring[1]->SetResourceType(g.w.Resource(R::Wheat));
  // Without the reveal the wheat would not count for this player, and the test would not set food
  // against a resource.
  g.w.Reveal(*g.w.human, R::Wheat);
  g.ring[3]->SetBiome(HexBiomeEnum::Grassland);  // 2 food
  const int score = g.city->score;
  g.city->ExpandBorders();
  ASSERT_EQ(g.city->territory.size(), 2u);
  EXPECT_EQ(g.city->territory.back().Get(), g.ring[3]);
  EXPECT_EQ(g.ring[3]->territory.Get(), g.city);
  // One new cell is worth 10 points.
  EXPECT_EQ(g.city->score, score + 10);
  EXPECT_EQ(g.w.cities->Count("UpdateTerritory"), 1);
  EXPECT_TRUE(g.w.human->visibility[static_cast<std::size_t>(g.ring[3]->index)]);
}

TEST(CityBorders, AtEqualFoodTheFirstResourceCellBeatsARicherOne) {
  GrowingCity g;
  // First in ring order and with production besides, so ring[1] can beat it only through its
  // resource.
  g.ring[0]->SetBiome(HexBiomeEnum::Forest);  // 1 food, 1 production
  g.ring[1]->SetBiome(HexBiomeEnum::Tundra);  // 1 food, a revealed resource
  g.ring[1]->SetResourceType(g.w.Resource(R::Wheat));
  g.w.Reveal(*g.w.human, R::Wheat);
  g.ring[2]->SetBiome(HexBiomeEnum::Plain);   // 1 food, 1 production: no resource, passed over
  g.city->ExpandBorders();
  EXPECT_EQ(g.city->territory.back().Get(), g.ring[1]);
  EXPECT_EQ(g.city->score, 10 + 10 + 10 + 10) << "size, centre, new cell and its resource";
}

TEST(CityBorders, BarrenCellsAreTakenOnlyAsFallback) {
  GrowingCity g;
  // No neighbour yields anything, so the first free cell in ring order is taken instead of none.
  g.city->ExpandBorders();
  EXPECT_EQ(g.city->territory.back().Get(), g.ring[0]);
}

TEST(CityBorders, NoFreeCellUndoesTheExpansionCount) {
  GrowingCity g;
  City& other = g.w.Found(*g.w.ai, 0, 0, 1, 0);
  // Only the cells' owner is set. That is enough to make all six neighbours unavailable.
  for (HexCell* c : g.ring) c->SetTerritory(Engine::Handle<City>(other));
  g.city->ExpandBorders();
  EXPECT_EQ(g.city->territory.size(), 1u);
  // The count falls from 1 back to 0.
  EXPECT_EQ(g.city->nbCityExpansions, 0);
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
