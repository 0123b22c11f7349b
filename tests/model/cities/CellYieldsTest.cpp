/*
 * Tests what a map cell gives to a player and what may be built on it. Yields are read through
 * YieldOf, which asks for the cell's food, production, gold and search on behalf of a given
 * player. Further tests cover the lists of possible improvements, the sort orders for cell yields,
 * and the removal of resources and forests. Each test builds its own TestWorld and then edits
 * cells, cities and players directly, so its checks depend on the order of those edits. Expected
 * yields are sums: the biome first, then whatever river, city, improvement, resource, building or
 * ability the test has added.
 */
#include <gtest/gtest.h>

#include "model/cities/CellYields.h"
#include "engine/Renderers.h"
#include "model/hex/HexGridChunk.h"
#include "tests/support/TestWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

struct Yield {
  int food, production, gold, search;
  // Comparing all four amounts means that an expected value also pins the yields that must stay
  // unchanged.
  bool operator==(const Yield&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Yield& y) {
  return os << "{food " << y.food << ", production " << y.production << ", gold " << y.gold
            << ", search " << y.search << "}";
}

// The amounts come back through four reference parameters. The Yield starts zeroed, so an amount
// that the call leaves alone reads as 0 and not as an indeterminate value.
Yield YieldOf(const HexCell& cell, const Player& player) {
  Yield y{};
  Hex::GetResourceProduction(cell, y.food, y.production, y.gold, y.search, player);
  return y;
}

TEST(CellYield, BaseYieldsByBiome) {
  TestWorld w{WorldOptions::Cities()};
  struct Case {
    HexBiomeEnum biome;
    Yield yield;
  };
  const Case cases[] = {
      {HexBiomeEnum::Ocean, {1, 0, 1, 0}},     {HexBiomeEnum::DeepOcean, {1, 0, 1, 0}},
      {HexBiomeEnum::Plain, {1, 1, 0, 0}},     {HexBiomeEnum::Grassland, {2, 0, 0, 0}},
      {HexBiomeEnum::Forest, {1, 1, 0, 0}},    {HexBiomeEnum::Jungle, {2, 1, 0, 0}},
      {HexBiomeEnum::Marsh, {-1, 0, 0, 0}},    {HexBiomeEnum::Mountain, {0, 0, 0, 0}},
      {HexBiomeEnum::Tundra, {1, 0, 0, 0}},    {HexBiomeEnum::Ice, {0, 0, 0, 0}},
      {HexBiomeEnum::Lake, {2, 0, 1, 0}},      {HexBiomeEnum::Desert, {0, 0, 0, 0}},
      {HexBiomeEnum::Snow, {0, 0, 0, 0}},      {HexBiomeEnum::None, {0, 0, 0, 0}},
  };
  HexCell& cell = w.Cell(3, 3);
  for (const Case& c : cases) {
    // One cell serves all cases, so the biome is the sole difference between them, and an amount
    // left over from the previous biome would show up as a mismatch.
    cell.SetBiome(c.biome);
    EXPECT_EQ(YieldOf(cell, *w.human), c.yield) << EnumName(c.biome);
  }
}

TEST(CellYield, RiverAndCityAddToTheBiome) {
  TestWorld w{WorldOptions::Cities()};
  HexCell& cell = w.Cell(3, 3);
  cell.hasOutgoingRiver = true;
  // Grassland gives 2 food and the river 1 more.
  EXPECT_EQ(YieldOf(cell, *w.human), (Yield{3, 0, 0, 0}));
  w.Found(*w.human, 3, 3);
  EXPECT_EQ(YieldOf(cell, *w.human), (Yield{4, 1, 0, 0})) << "grassland, river and city";
  HexCell& marsh = w.Cell(8, 8);
  marsh.SetBiome(HexBiomeEnum::Marsh);
  // The marsh's negative food is passed on as it is, not raised to zero, so code that adds up
  // yields has to cope with a cell that costs food.
  EXPECT_EQ(YieldOf(marsh, *w.human).food, -1);
}

TEST(CellYield, ExploitedResourceGivesOneGoldAndItsBuildingBonuses) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.human, 3, 3, 1, 1);
  HexCell& cell = w.Cell(4, 3);
  cell.SetBiome(HexBiomeEnum::Plain);
  cell.SetResourceType(w.Resource(R::Iron));
  cell.improvementType = w.Improvement(I::Mine);
  // Plain gives 1 food and 1 production and the mine adds 2 production, which makes {1, 3, 0, 0}
  // while the iron does not count yet.
  EXPECT_EQ(YieldOf(cell, *w.human), (Yield{1, 3, 0, 0})) << "an unseen resource gives nothing";
  w.Reveal(*w.human, R::Iron);
  EXPECT_EQ(YieldOf(cell, *w.human), (Yield{1, 3, 1, 0}));
  // The building sits in the city but acts on the iron cell in its territory: one Forge takes
  // production from 3 to 4, a second one to 5.
  city.buildings.push_back(&w.Building(B::Forge));
  EXPECT_EQ(YieldOf(cell, *w.human), (Yield{1, 4, 1, 0}));
  city.buildings.push_back(&w.Building(B::Forge));
  EXPECT_EQ(YieldOf(cell, *w.human).production, 5) << "each copy of a building counts";
}

TEST(CellYield, LighthouseFeedsWaterCellsAndFishTwice) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.human, 3, 3);
  HexCell& sea = w.Cell(4, 3);
  w.SetWater(sea);
  sea.SetResourceType(w.Resource(R::Fish));
  w.Reveal(*w.human, R::Fish);
  // Taken after the fish is revealed, so the resource's own yield is already included and the
  // difference measures the Lighthouse alone.
  const Yield before = YieldOf(sea, *w.human);
  city.buildings.push_back(&w.Building(B::Lighthouse));
  // The 2 food are two separate bonuses of 1: one for a water cell and one for the fish on it.
  EXPECT_EQ(YieldOf(sea, *w.human).food, before.food + 2);
}

TEST(CellYield, ExtractorRaisesOnlyPositiveYields) {
  TestWorld w{WorldOptions::Cities()};
  HexCell& cell = w.Cell(3, 3);
  cell.SetBiome(HexBiomeEnum::Desert);
  // The mine is changed on a copy because the catalogue entry is shared by all cells that use it.
  // The cell holds a plain pointer, so the copy has to stay alive while yields are read.
  auto mine = w.Improvement(I::Mine)->GetCopy();
  mine->gold = 1;
  mine->search = 1;
  cell.improvementType = mine.get();
  EXPECT_EQ(YieldOf(cell, *w.human), (Yield{0, 2, 1, 1}));
  cell.resExtract = 1;
  // Production goes from 2 to 3 and gold from 1 to 2. Food stays at 0 because there is nothing to
  // raise, and search keeps its 1 although it is positive.
  EXPECT_EQ(YieldOf(cell, *w.human), (Yield{0, 3, 2, 1}));
}

TEST(CellYield, AbilitiesOnImprovedAndDesertCells) {
  TestWorld w{WorldOptions::Cities()};
  HexCell& cell = w.Cell(3, 3);
  cell.SetBiome(HexBiomeEnum::Forest);
  auto forest = Ability(CivilizationAbilityEnum::ForestJungleBonus);
  forest->production = 2;
  auto post = Ability(CivilizationAbilityEnum::CityBonus);
  post->improvementType = I::TradingPost;
  post->gold = 3;
  auto thought = Ability(CivilizationAbilityEnum::CustomFreeThought);
  thought->search = 2;
  w.human->abilities = {forest, post, thought};
  EXPECT_EQ(YieldOf(cell, *w.human), (Yield{1, 1, 0, 0})) << "only improved cells take these";
  cell.improvementType = w.Improvement(I::TradingPost);
  // The forest's {1, 1, 0, 0} gains 2 production from the first ability, 3 gold from the second
  // plus 1 from the trading post itself, and 2 search from the third. CityBonus applies here
  // because its improvementType matches the one on the cell.
  EXPECT_EQ(YieldOf(cell, *w.human), (Yield{1, 3, 4, 2}));

  HexCell& desert = w.Cell(6, 6);
  desert.SetBiome(HexBiomeEnum::Desert);
  desert.SetResourceType(w.Resource(R::Oil));
  w.Reveal(*w.human, R::Oil);
  w.human->abilities = {Ability(CivilizationAbilityEnum::DesertMaster)};
  // This cell has no improvement, yet it yields: 1 gold comes from the revealed oil and 1
  // production from DesertMaster.
  EXPECT_EQ(YieldOf(desert, *w.human), (Yield{0, 1, 1, 0}));
}

TEST(CellYield, VerticalFarmingFeedsFarmsOfItsKnowerOnly) {
  TestWorld w{WorldOptions::Cities()};
  // The type is set on the stored element, and the player later keeps a pointer to that element.
  // Adding another technology after that could move the vector's contents and leave the pointer
  // dangling.
  w.rules->technologies.push_back({});
  w.rules->technologies.back().type = TechnologyTypeEnum::Vertical_Farming;
  w.Found(*w.ai, 3, 3);
  HexCell& farm = w.Cell(4, 3);
  farm.improvementType = w.Improvement(I::Farm);
  // Grassland's 2 food plus 1 from the farm. The asking player is the human although the AI's city
  // holds the cell.
  EXPECT_EQ(YieldOf(farm, *w.human).food, 3);
  w.ai->technologies.push_back(&w.rules->technologies.back());
  // The human still does not know the technology; the extra food follows from the owner of the
  // city, not from the player passed in.
  EXPECT_EQ(YieldOf(farm, *w.human).food, 4) << "the owning city's owner knows it";
}

TEST(CellImprovements, BiomeThenResourceListFilteredByPlayer) {
  TestWorld w{WorldOptions::Cities()};
  HexCell& cell = w.Cell(3, 3);
  cell.SetBiome(HexBiomeEnum::Grassland);
  cell.SetResourceType(w.Resource(R::Horse));
  w.human->availableImprovements = {I::Farm, I::Pasture};
  using List = std::vector<I>;
  EXPECT_EQ(Hex::GetAvailableImprovements(cell, *w.human), (List{I::Farm, I::Pasture}))
      << "the resource's improvements are offered whether or not it is seen";
  w.human->availableImprovements.push_back(I::TradingPost);
  // The order is that of the cell and not of the player's list: the biome's improvements come
  // first, then the resource's, so TradingPost lands before Pasture although it was added last.
  EXPECT_EQ(Hex::GetAvailableImprovements(cell, *w.human), (List{I::Farm, I::TradingPost, I::Pasture}));
  cell.improvementType = w.Improvement(I::Farm);
  // The improvement already standing on the cell is left out, since building it again would change
  // nothing.
  EXPECT_EQ(Hex::GetAvailableImprovements(cell, *w.human), (List{I::TradingPost, I::Pasture}));

  HexCell& sea = w.Cell(5, 5);
  w.SetWater(sea);
  w.human->availableImprovements = {I::OffshorePlatform, I::OilWell};
  // Both types are open to the player, so the missing OilWell is the cell's doing: water takes the
  // platform, and the land cell below takes the well.
  EXPECT_EQ(Hex::GetAvailableImprovements(sea, *w.human), (List{I::OffshorePlatform}));
  HexCell& plain = w.Cell(6, 6);
  plain.SetBiome(HexBiomeEnum::Ocean);  // an ocean record on a cell above the water
  EXPECT_EQ(Hex::GetAvailableImprovements(plain, *w.human), (List{I::OilWell}));
}

TEST(CellImprovements, RoadKinds) {
  TestWorld w{WorldOptions::Cities()};
  UrbanImprovementType road;
  road.type = UrbanImprovementTypeEnum::Roads;
  w.human->availableUrbans = {UrbanImprovementTypeEnum::Roads, UrbanImprovementTypeEnum::Railroads};
  HexCell& cell = w.Cell(3, 3);
  using List = std::vector<UrbanImprovementTypeEnum>;
  EXPECT_EQ(Hex::GetAvailableUrbanImprovements(cell, *w.human), w.human->availableUrbans);
  cell._urbanType = &road;
  // With a road in place the remaining choice is the upgrade to Railroads.
  EXPECT_EQ(Hex::GetAvailableUrbanImprovements(cell, *w.human), (List{UrbanImprovementTypeEnum::Railroads}));
  for (HexBiomeEnum b : {HexBiomeEnum::Mountain, HexBiomeEnum::Snow}) {
    cell.SetBiome(b);
    EXPECT_TRUE(Hex::GetAvailableUrbanImprovements(cell, *w.human).empty());
  }
  w.SetWater(cell);
  EXPECT_TRUE(Hex::GetAvailableUrbanImprovements(cell, *w.human).empty());
}

TEST(CellImprovements, GeneratedCopiesCarryTheResourceBonus) {
  TestWorld w{WorldOptions::Cities()};
  // The result keeps the order of the requested types, which is why the mine is looked up at index
  // 1.
  auto list = Utils::GenerateImprovementTypes({I::Farm, I::Mine}, R::Iron);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->type, I::Mine);
  // The catalogue's mine has 2 production and the iron adds 1. The sum is stored in the generated
  // copy, so the same mine without a resource, further down, is back at 2.
  EXPECT_EQ(list[1]->production, 3);
  EXPECT_EQ(list[1]->gold, 2);
  EXPECT_EQ(w.Improvement(I::Mine)->production, 2) << "the catalogue stays as it was";
  auto plain = Utils::GenerateImprovementTypes({I::Mine}, R::None);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0]->production, 2);
}

TEST(CellOrderings, EachSortsByItsThreeKeys) {
  using Hex::HexCellProductionInfo;
  TestWorld w{WorldOptions::Cities()};
  // food, gold, prod per cell, chosen so that each ordering gives its own order.
  const std::vector<HexCellProductionInfo> cells = {
      {&w.Cell(0, 0), 2, 1, 0, 0}, {&w.Cell(1, 0), 2, 0, 3, 0}, {&w.Cell(2, 0), 1, 3, 1, 0},
      {&w.Cell(3, 0), 0, 3, 2, 0}, {&w.Cell(4, 0), 2, 1, 1, 0}};
  // Every cell lies in row 0 and differs in column, so xPos serves as the cell's identity in the
  // expected orders.
  auto order = [](const std::vector<HexCellProductionInfo>& sorted) {
    std::vector<int> xs;
    for (const auto& i : sorted) xs.push_back(i.hex->xPos);
    return xs;
  };
  struct Case {
    const char* name;
    Utils::CellInfos (*sort)(const Utils::CellInfos&);
    std::vector<int> expected;
  };
  // Later keys break ties of earlier ones. For FoodGoldProd, cells 0, 1 and 4 tie at 2 food; gold
  // puts 0 and 4 ahead of 1, and production puts 4 before 0. No two cells agree in all three
  // amounts, so the result does not depend on the sort being stable.
  const Case cases[] = {
      {"FoodGoldProd", Utils::SortDescendingFoodGoldProd, {4, 0, 1, 2, 3}},
      {"GoldFoodProd", Utils::SortDescendingGoldFoodProd, {2, 3, 4, 0, 1}},
      {"FoodProdGold", Utils::SortDescendingFoodProdGold, {1, 4, 0, 2, 3}},
      {"ProdFoodGold", Utils::SortDescendingProdFoodGold, {1, 3, 4, 2, 0}},
      {"GoldProdFood", Utils::SortDescendingGoldProdFood, {3, 2, 4, 0, 1}},
      {"ProdGoldFood", Utils::SortDescendingProdGoldFood, {1, 3, 2, 4, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(order(c.sort(cells)), c.expected) << c.name;
  EXPECT_EQ(cells[0].hex->xPos, 0) << "the input is left as it was";
}

TEST(CellResource, DestroyingTakesAWorkingImprovementButNotAFarm) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.human, 3, 3, 1, 1, CityManageEnum::Custom);
  HexCell& cell = w.Cell(4, 3);
  // The cell is entered by hand among the worked cells, so that UpdateNumbers counts its gold and
  // the loss can be measured afterwards.
  city.workingTerritory.emplace_back(cell);
  cell.SetBiome(HexBiomeEnum::Plain);
  cell.SetResourceType(w.Resource(R::Iron));
  w.Reveal(*w.human, R::Iron);
  cell.improvementType = w.Improvement(I::Mine);
  city.UpdateNumbers();
  const int goldBefore = city.gold;
  // No UpdateNumbers call follows, so the lower gold shows that DestroyResource refreshes the city
  // itself. The gold lost is the 1 that the exploited iron gave.
  Hex::DestroyResource(cell);
  EXPECT_EQ(cell.resourceType(), nullptr);
  EXPECT_EQ(cell.improvementType, nullptr);
  EXPECT_EQ(city.gold, goldBefore - 1) << "the city's numbers no longer count the resource";

  HexCell& farm = w.Cell(2, 3);
  farm.SetResourceType(w.Resource(R::Wheat));
  farm.improvementType = w.Improvement(I::Farm);
  Hex::DestroyResource(farm);
  EXPECT_EQ(farm.improvementType, w.Improvement(I::Farm));
  Hex::DestroyResource(farm);  // nothing left to remove
  EXPECT_EQ(farm.resourceType(), nullptr);
}

TEST(CellForest, CuttingTreesShiftsTheLaterSpans) {
  TestWorld w{WorldOptions::Cities()};
  HexCell& a = w.Cell(0, 0);
  HexCell& b = w.Cell(1, 0);
  HexCell& c = w.Cell(2, 0);
  for (HexCell* cell : {&a, &b, &c}) cell->SetBiome(HexBiomeEnum::Forest);
  a.treeVertexIndex = 0;
  a.treeVertexCount = 4;
  b.treeVertexIndex = 4;
  b.treeVertexCount = 8;
  c.treeVertexIndex = 12;
  c.treeVertexCount = 4;
  // The chunk's combined forest: three runs of quads, cell b's eight vertices in the
  // middle; each quad's six indices name its own four vertices.
  ASSERT_NE(a.chunk, nullptr);
  // The tree spans are offsets into a mesh shared by the whole chunk, so the shift can be seen
  // only among cells of the same chunk.
  ASSERT_EQ(b.chunk, a.chunk);
  Engine::Object& forest = w.engine().CreateObject("All Forests");
  auto mesh = std::make_shared<Engine::Mesh>();
  std::vector<Engine::Vec3> vertices;
  std::vector<Engine::Vec2> uv;
  for (int i = 0; i < 16; ++i) {
    // Each vertex stores its original position in x, and its uv does the same, so the checks can
    // tell which vertices survived and where they went.
    vertices.push_back({static_cast<float>(i), 0, 0});
    uv.push_back({static_cast<float>(i), 0});
  }
  mesh->SetVertices(vertices);
  mesh->SetUv(0, uv);
  std::vector<std::uint32_t> quads;
  // Quad 1, for example, becomes 4, 5, 6, 6, 5, 7. Cell b owns quads 1 and 2, so cutting it has to
  // drop 12 of the 24 indices and lower those of quad 3 by 8.
  for (std::uint32_t q = 0; q < 4; ++q)
    for (std::uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) quads.push_back(q * 4 + k);
  ASSERT_TRUE(mesh->SetIndices(quads));
  forest.AddComponent<Engine::MeshFilter>().SetSharedMesh(mesh);
  a.chunk->allForestsObj = forest;
  const std::uint64_t uvBefore = mesh->ChannelVersion(Engine::MeshChannel::Uv0);

  Hex::DestroyForest(b);
  EXPECT_EQ(mesh->VertexCount(), 8u);
  ASSERT_EQ(mesh->Indices().size(), 12u);
  EXPECT_EQ(a.treeVertexIndex, 0);
  // The start moves down by the eight vertices removed, 12 - 8 = 4. Without this, a later cut of c
  // would take the wrong vertices or run past the end.
  EXPECT_EQ(c.treeVertexIndex, 4);
  // The last quad was c's (vertices 12..15), now 4..7 and still its own.
  EXPECT_EQ(mesh->Indices().back(), 7u);
  // Vertices and uvs have to be cut in step: old vertex 12 is now at 4, and the uv of old vertex
  // 15 at 7.
  EXPECT_EQ(mesh->Vertices()[4].x, 12.0f);
  EXPECT_EQ(mesh->Uv(0)[7].x, 15.0f);
  EXPECT_NE(mesh->ChannelVersion(Engine::MeshChannel::Uv0), uvBefore);  // sent again
  // Cut a second time, the cell has no trees left to give: c keeps its own.
  Hex::DestroyForest(b);
  EXPECT_EQ(mesh->VertexCount(), 8u);
  EXPECT_EQ(c.treeVertexIndex, 4);

  HexCell& grass = w.Cell(3, 0);
  Hex::DestroyForest(grass);  // not a forest: nothing to cut, no mesh asked for
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
