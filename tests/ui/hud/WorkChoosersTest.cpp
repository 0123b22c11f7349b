// The improvement and terraforming choosers over the small game: the rows a worker is
// offered, the work and the turns a row sets, and the work it keeps.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/cities/CellYields.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "tests/ui/hud/ChooserFixture.h"
#include "ui/hud/ChooserFigures.h"
#include "world/Orders.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Hex::HexBiomeEnum;
using Hex::HexCell;

const Game::GameData& Rules() { return *Game::GameData::instance; }

// Starts each test with a worker of the user's on an inland cell. The base SetUp has to run first,
// because the cell search and the placing both need the game it makes.
struct Work : Testing::ChooserFixture {
  HexCell* cell = nullptr;
  Game::Unit* worker = nullptr;
  void SetUp() override {
    ChooserFixture::SetUp();
    cell = Inland();
    ASSERT_TRUE(cell);
    worker = &Place(UnitTypeEnum::Worker, User(), *cell);
  }
  const Game::TerrainImprovementType* Catalogue(Game::TerrainImprovementTypeEnum t) {
    return Rules().GetTerrainImprovementType(t);
  }
  // The chooser as the orders bar fills it: copies of the records, and a road kind.
  void ShowChooser() {
    std::vector<std::shared_ptr<Game::TerrainImprovementType>> improvements;
    // The order here fixes the row numbers the tests use: the farm is row 0, the mine row 1 and
    // the roads, passed separately, row 2.
    for (auto t : {Game::TerrainImprovementTypeEnum::Farm, Game::TerrainImprovementTypeEnum::Mine})
      improvements.push_back(Catalogue(t)->GetCopy());
    panels.improvement->Show(improvements, {Rules().GetUrbanImprovementType(Game::UrbanImprovementTypeEnum::Roads)},
                             *worker);
    ASSERT_TRUE(panels.improvement->IsShown());
    ASSERT_EQ(panels.improvement->Rows().size(), 3u);
  }
  // The chooser is shown anew for each choice, because a click on a row closes it.
  void Choose(std::size_t row) {
    ShowChooser();
    ClickOn(panels.improvement->Rows()[row]);
    EXPECT_FALSE(panels.improvement->IsShown());
  }
};

TEST_F(Work, TheOrdersBarOpensTheImprovementsOfTheCell) {
  TapCell(*cell);
  ASSERT_EQ(Selected(), worker);
  Press(UnitActionEnum::Improve);
  ASSERT_TRUE(panels.improvement->IsShown());
  const auto offered = Hex::GetAvailableImprovements(*cell, User());
  const auto roads = Hex::GetAvailableUrbanImprovements(*cell, User());
  // The expected rows come from the same cell and user, with improvements and roads counted
  // together, so the test holds whatever the cell happens to allow.
  ASSERT_EQ(panels.improvement->Rows().size(), offered.size() + roads.size());
  // With no improvement on offer the first row would be a road, so the comparison is made only
  // when there is one.
  if (!offered.empty()) {
    const auto& first = panels.improvement->Rows().front();
    ASSERT_TRUE(first->Improvement());
    EXPECT_EQ(first->Improvement()->type, offered.front());
  }
}

TEST_F(Work, ARowShowsTheBonusesAboveNothing) {
  // This is a copy, so the bonuses set below do not reach the shared rules that the chooser shows
  // later in the test.
  Game::TerrainImprovementType farm = *Catalogue(Game::TerrainImprovementTypeEnum::Farm);
  farm.food = 2;
  farm.production = 0;
  farm.gold = 1;
  farm.search = 3;
  // Food 2 and gold 1 become "+2" and "+1", while production 0 gives an empty text instead of
  // "+0". The search bonus of 3 appears in none of the texts.
  EXPECT_EQ(ImprovementRow(farm), (ImprovementTexts{farm.icon, "Farm", "+2", "", "+1"}));
  const Game::UrbanImprovementType& road = *Rules().GetUrbanImprovementType(Game::UrbanImprovementTypeEnum::Roads);
  EXPECT_EQ(ImprovementRow(road), (ImprovementTexts{road.icon, "Roads", "", "", ""}));
  ShowChooser();
  // This row is made from the catalogue's farm, not from the edited copy above.
  const auto& row = panels.improvement->Rows()[0];
  EXPECT_TRUE(row->imgFood->ActiveSelf());
  EXPECT_FALSE(row->imgProduction->ActiveSelf()) << "a farm makes no production";
  EXPECT_FALSE(panels.improvement->Rows()[2]->imgFood->ActiveSelf()) << "a road row shows no yields";
}

TEST_F(Work, ChoosingAWorkSetsItAndTheSameOneAgainKeepsItsProgress) {
  game->party->mode = Game::PartyModeEnum::Lan;
  const auto farm = Catalogue(Game::TerrainImprovementTypeEnum::Farm);
  const auto mine = Catalogue(Game::TerrainImprovementTypeEnum::Mine);
  const auto roads = Rules().GetUrbanImprovementType(Game::UrbanImprovementTypeEnum::Roads);
  // One step is a click on a row and the state the worker must have after it. The steps share one
  // worker and run in order, so each starts from the work the step before it left.
  struct Step {
    const char* what;
    std::size_t row;
    const Game::TerrainImprovementType* improvement;
    const Game::UrbanImprovementType* road;
    int turns;
    bool sent;
  };
  // A different work starts at 6 turns and is sent. The same work again finds the 2 turns set at
  // the end of the loop, leaves them as they are and sends nothing. Going from the mine to the
  // road also has to clear the improvement, as only one of the two kinds is set at a time.
  const Step steps[] = {
      {"a farm", 0, farm, nullptr, 6, true},
      {"the farm again", 0, farm, nullptr, 2, false},
      {"a mine instead", 1, mine, nullptr, 6, true},
      {"a road instead", 2, nullptr, roads, 6, true},
      {"the road again", 2, nullptr, roads, 2, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The client's list grows over the whole test, so each step compares it with its size just
    // before the click.
    const std::size_t before = client.sent.size();
    Choose(s.row);
    EXPECT_EQ(worker->currentAction, UnitActionEnum::Improve);
    EXPECT_EQ(worker->currentImprovement, s.improvement) << "the catalogue's record, not the chooser's copy";
    EXPECT_EQ(worker->currentUrban, s.road);
    EXPECT_EQ(worker->improvementTime, s.turns);
    EXPECT_EQ(client.sent.size() > before, s.sent);
    EXPECT_EQ(Selected(), nullptr);
    worker->improvementTime = 2;  // work under way
  }
}

TEST_F(Work, TheWorkTimeByWorkerAndChichenItza) {
  struct Case {
    UnitTypeEnum type;
    bool chichenItza;
    int turns;
  };
  // The wonder takes one turn off, from 6 to 5 and from 3 to 2, but the drone worker's single turn
  // stays at 1, so a work does not drop to zero turns.
  const Case cases[] = {
      {UnitTypeEnum::Worker, false, 6},      {UnitTypeEnum::Worker, true, 5},
      {UnitTypeEnum::ModernWorker, false, 3}, {UnitTypeEnum::ModernWorker, true, 2},
      {UnitTypeEnum::DroneWorker, false, 1},  {UnitTypeEnum::DroneWorker, true, 1},
  };
  const Game::BuildingType* wonder = Rules().GetBuildingType(Game::BuildingTypeEnum::ChichenItza);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.type)) + (c.chichenItza ? " with Chichen Itza" : ""));
    // The wonder is taken out before each case, so one case's wonder does not carry over into the
    // next and the list holds it at most once.
    std::erase(User().uniqueBuildings, wonder);
    if (c.chichenItza) User().uniqueBuildings.push_back(wonder);
    EXPECT_EQ(Game::Orders::ImprovementTime(Place(c.type, User(), *cell)), c.turns);
  }
}

// ---- terraforming ----

TEST(TerraformYieldsTable, WhatTheCellWouldYield) {
  struct Case {
    HexBiomeEnum target;
    bool river;
    Yields yields;
  };
  // The first yield is food, and a river adds one to it: a marsh gives -1 without a river and 0
  // with one. The negative value is expected as it is, not raised to zero.
  const Case cases[] = {
      {HexBiomeEnum::Ocean, false, {1, 0, 1}},    {HexBiomeEnum::DeepOcean, false, {1, 0, 1}},
      {HexBiomeEnum::Plain, false, {1, 1, 0}},    {HexBiomeEnum::Forest, true, {2, 1, 0}},
      {HexBiomeEnum::Grassland, false, {2, 0, 0}}, {HexBiomeEnum::Jungle, false, {2, 1, 0}},
      {HexBiomeEnum::Marsh, false, {-1, 0, 0}},   {HexBiomeEnum::Marsh, true, {0, 0, 0}},
      {HexBiomeEnum::Tundra, false, {1, 0, 0}},   {HexBiomeEnum::Lake, false, {2, 0, 1}},
      {HexBiomeEnum::Mountain, false, {0, 0, 0}}, {HexBiomeEnum::Desert, true, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.target)) + (c.river ? " by a river" : ""));
    EXPECT_EQ(TerraformYields(c.target, c.river), c.yields);
  }
}

// The options of a biome replaced for a test, put back after it.
struct ScopedTerraformings {
  // A reference, so that the shared rules themselves are changed. It is declared before the kept
  // list because members are initialised in order of declaration, and the kept list is copied from
  // it.
  Game::TerrainResources& biome;
  std::vector<Game::Terraforming> kept;
  ScopedTerraformings(HexBiomeEnum b, std::vector<Game::Terraforming> options)
      : biome(*Game::GameData::instance->GetTerrainResources(b)), kept(biome.terraformings) {
    biome.terraformings = std::move(options);
  }
  // Running in the destructor, this puts the options back even when a failed ASSERT leaves the
  // test early.
  ~ScopedTerraformings() { biome.terraformings = kept; }
};

struct Terraform : Work {
  HexCell* coast = nullptr;
  void SetUp() override {
    Work::SetUp();
    // Looks for an empty land cell outside any territory with at least one Ocean neighbour among
    // its six. The neighbour's biome must be Ocean itself, so a cell that touches only DeepOcean
    // or a lake does not count.
    coast = FindCell([](const HexCell& c) {
      if (c.IsUnderwater() || !Empty(c) || c.territory) return false;
      // A direction may have no neighbour, so the pointer is tested before its biome is read.
      for (int d = 0; d < 6; ++d)
        if (const HexCell* n = c.GetNeighbor(static_cast<Hex::HexDirection>(d)); n && n->biome == HexBiomeEnum::Ocean)
          return true;
      return false;
    });
    ASSERT_TRUE(coast);
  }
  // Keeps the order in which the options are offered, which the cases below compare as well.
  static std::vector<HexBiomeEnum> Targets(const HexCell& c) {
    std::vector<HexBiomeEnum> out;
    for (const Game::Terraforming* t : TerraformOptions(c)) out.push_back(t->biome);
    return out;
  }
};

TEST_F(Terraform, AnOceanOnlyOnTheCoastAndALakeOnlyWithoutAnOceanBeforeIt) {
  using V = std::vector<HexBiomeEnum>;
  const Game::Terraforming ocean{"ToOcean", HexBiomeEnum::Ocean, 10}, lake{"ToLake", HexBiomeEnum::Lake, 6},
      forest{"ToForest", HexBiomeEnum::Forest, 8};
  struct Case {
    const char* what;
    bool coastal;
    std::vector<Game::Terraforming> options;
    V shown;
  };
  // Only an ocean that is itself shown hides a later lake. On the coast, ocean then lake leaves
  // Ocean and Forest, while lake then ocean shows both. Inland the ocean is dropped, so the lake
  // after it stays.
  const Case cases[] = {
      {"coast, ocean first", true, {ocean, lake, forest}, V{HexBiomeEnum::Ocean, HexBiomeEnum::Forest}},
      {"coast, lake first", true, {lake, ocean, forest}, V{HexBiomeEnum::Lake, HexBiomeEnum::Ocean, HexBiomeEnum::Forest}},
      {"inland", false, {ocean, lake, forest}, V{HexBiomeEnum::Lake, HexBiomeEnum::Forest}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HexCell& at = c.coastal ? *coast : *cell;
    // Made inside the loop, so the biome has its own options back before the next case, which may
    // use the same biome.
    ScopedTerraformings scoped(at.biome, c.options);
    EXPECT_EQ(Targets(at), c.shown);
  }
}

TEST_F(Terraform, ARowSetsTheTargetAndItsTurnsAndTheWorkerStaysSelected) {
  const Game::Terraforming grass{"ToGrassland", HexBiomeEnum::Grassland, 4},
      marsh{"ToMarsh", HexBiomeEnum::Marsh, 7};
  ScopedTerraformings scoped(cell->biome, {grass, marsh});
  TapCell(*cell);
  ASSERT_EQ(Selected(), worker);
  Press(UnitActionEnum::Terraform);
  ASSERT_TRUE(panels.terraforming->IsShown());
  const auto& rows = panels.terraforming->Rows();
  ASSERT_EQ(rows.size(), 2u);
  // The inland cell is found by search and may have a river, which adds one food to both rows; a
  // marsh then shows 0 instead of -1.
  const int riverFood = cell->HasRiver() ? 1 : 0;
  EXPECT_EQ(rows[1]->txtName->GetText(), "Marsh");
  EXPECT_EQ(rows[1]->txtTime->GetText(), "7");
  EXPECT_EQ(rows[1]->txtFood->GetText(), std::to_string(-1 + riverFood));
  EXPECT_EQ(rows[0]->txtFood->GetText(), std::to_string(2 + riverFood));
  const std::size_t before = client.sent.size();
  camera->SelectUnit(*worker);  // the orders bar lets go of it as the chooser opens
  ClickOn(rows[1]);
  EXPECT_FALSE(panels.terraforming->IsShown());
  EXPECT_EQ(worker->currentAction, UnitActionEnum::Terraform);
  EXPECT_EQ(worker->currentTerraforming, HexBiomeEnum::Marsh);
  EXPECT_EQ(worker->improvementTime, 7);
  EXPECT_EQ(Selected(), worker);
  EXPECT_EQ(client.sent.size(), before) << "each device's end of turn carries it out";

  worker->improvementTime = 3;  // under way
  panels.terraforming->Show(*worker);
  // Row 1 is the marsh already under way, so its 3 turns stay. Row 0 further down is another
  // target and starts at its own 4 turns.
  ClickOn(panels.terraforming->Rows()[1]);
  EXPECT_EQ(worker->improvementTime, 3) << "the same target keeps its progress";
  panels.terraforming->Show(*worker);
  ClickOn(panels.terraforming->Rows()[0]);
  EXPECT_EQ(worker->currentTerraforming, HexBiomeEnum::Grassland);
  EXPECT_EQ(worker->improvementTime, 4);
}

TEST_F(Terraform, PicturesOfTheTwoChoosers) {
  ShowChooser();
  Picture(*panels.improvement);
  // Hidden before the other chooser opens, so that the second picture is taken with only that one
  // showing.
  panels.improvement->Hide();
  ScopedTerraformings scoped(cell->biome, {{"ToGrassland", HexBiomeEnum::Grassland, 4},
                                           {"ToForest", HexBiomeEnum::Forest, 8},
                                           {"ToMarsh", HexBiomeEnum::Marsh, 7}});
  panels.terraforming->Show(*worker);
  Picture(*panels.terraforming);
}

}  // namespace
}  // namespace Kelvarin::UI
