// The tree's placement and the technology screens' lists, without widgets, over the
// shipped catalogue and a few made-up technologies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/rules/RulesLoader.h"
#include "ui/screens/technology/TechTree.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::TechnologyType;
using Game::TechnologyTypeEnum;

// One catalogue is loaded on first use and shared by the tests of this file. It is const, so a
// test that wants to alter the rules has to take a copy first.
const Game::GameData& Shipped() {
  static const std::shared_ptr<Game::GameData> rules =
      Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  return *rules;
}

// The comparisons are strict, so nodes that merely touch do not count as overlapping: with a at x
// 0 and b at exactly one node width, b.x < a.x + width is false.
bool Overlap(Engine::Vec2 a, Engine::Vec2 b) {
  // Top-left corners, y up: a node spans x .. x + w and y - h .. y.
  return a.x < b.x + kTreeNodeSize.x && b.x < a.x + kTreeNodeSize.x && a.y - kTreeNodeSize.y < b.y &&
         b.y - kTreeNodeSize.y < a.y;
}

TEST(TechTree, TheShippedTreePlacesEveryTechnologyApartAndLinksEachPrerequisiteToWhatItOpens) {
  const Game::GameData& rules = Shipped();
  const TechTreeLayout layout = LayOutTechTree(rules.technologies);
  // This has to stop the test when it fails, because the loop below uses one index for both lists.
  ASSERT_EQ(layout.nodes.size(), rules.technologies.size());
  // The catalogue places its technologies by column and row, a screenful of rows high.
  EXPECT_LE(layout.contentSize.x, 30 * kTreeColumn);
  EXPECT_LE(layout.contentSize.y, 12 * kTreeRow);
  for (std::size_t i = 0; i < layout.nodes.size(); ++i) {
    const TechTreeNode& n = layout.nodes[i];
    // The address is compared, not the contents: a node points into the list handed to
    // LayOutTechTree, so a layout can be used only as long as that list stays alive and in place.
    EXPECT_EQ(n.tech, &rules.technologies[i]) << "catalogue order";
    // Inside the content: from its top-left corner rightwards and downwards.
    EXPECT_GE(n.position.x, 0);
    EXPECT_LE(n.position.x + kTreeNodeSize.x, layout.contentSize.x) << Kelvarin::EnumName(n.tech->type);
    EXPECT_LE(n.position.y, 0);
    // y falls below zero going down, so -y plus the node's height is how far its bottom edge lies
    // beneath the top of the content.
    EXPECT_LE(-n.position.y + kTreeNodeSize.y, layout.contentSize.y) << Kelvarin::EnumName(n.tech->type);
    // Starting at i + 1 checks each pair once and never a node against itself.
    for (std::size_t j = i + 1; j < layout.nodes.size(); ++j)
      EXPECT_FALSE(Overlap(n.position, layout.nodes[j].position))
          << Kelvarin::EnumName(n.tech->type) << " and " << Kelvarin::EnumName(layout.nodes[j].tech->type);
  }
  std::size_t leads = 0;
  for (const TechnologyType& t : rules.technologies) leads += t.leadsTo.size();
  // A link is made for each entry of leadsTo whose target has a node. Equal counts therefore also
  // show that no shipped technology leads to one that is absent from the tree.
  ASSERT_EQ(layout.links.size(), leads);
  for (const TechTreeLink& l : layout.links) {
    ASSERT_TRUE(l.from && l.to);
    // Links are made from leadsTo, while this looks in requiredTechs of the technology at the
    // other end. The catalogue holds the relation in both directions, and the two must agree.
    EXPECT_NE(std::find(l.to->requiredTechs.begin(), l.to->requiredTechs.end(), l.from->type), l.to->requiredTechs.end())
        << Kelvarin::EnumName(l.from->type) << " -> " << Kelvarin::EnumName(l.to->type);
    const TechTreeNode* from = layout.Find(l.from->type);
    const TechTreeNode* to = layout.Find(l.to->type);
    ASSERT_TRUE(from && to);
    // From the prerequisite's right edge to the next one's left edge, at mid-height.
    EXPECT_FLOAT_EQ(l.start.x, from->position.x + 190);
    EXPECT_FLOAT_EQ(l.start.y, from->position.y - 40);
    EXPECT_FLOAT_EQ(l.end.x, to->position.x + 10);
    EXPECT_FLOAT_EQ(l.end.y, to->position.y - 40);
    // With the start 190 and the end 10 to the right of their nodes' left edges, this holds only
    // if the opened technology stands more than 180 further right, so a prerequisite may not share
    // its column.
    EXPECT_LT(l.start.x, l.end.x) << "links run left to right";
  }
}

// Two nodes are worked through by hand. Column 2, row 3 lies at 2 * 250 = 500 and 3 * -100 = -300;
// column 3, row 1 lies at 750 and -100. The link between them starts at 500 + 190, -300 - 40 and
// ends at 750 + 10, -100 - 40.
TEST(TechTree, APositionIsColumnsAndRowsAndALinkToAMissingTechnologyIsNotDrawn) {
  std::vector<TechnologyType> techs(3);
  techs[0].type = TechnologyTypeEnum::Pottery;
  techs[0].techTreePos = {2, 3};
  // Flight is named as a target but is not among the three records, so of these two entries only
  // Writing can give a link.
  techs[0].leadsTo = {TechnologyTypeEnum::Writing, TechnologyTypeEnum::Flight};
  techs[1].type = TechnologyTypeEnum::Writing;
  techs[1].techTreePos = {3, 1};
  techs[2].type = TechnologyTypeEnum::None;  // never placed
  const TechTreeLayout layout = LayOutTechTree(techs);
  ASSERT_EQ(layout.nodes.size(), 2u);
  EXPECT_EQ(layout.nodes[0].position, Engine::Vec2(500, -300));
  ASSERT_EQ(layout.links.size(), 1u) << "Flight has no node";
  EXPECT_EQ(layout.links[0].start, Engine::Vec2(690, -340));
  EXPECT_EQ(layout.links[0].end, Engine::Vec2(760, -140));
  // The width reaches from the left edge to the far side of the rightmost node, at 750, and the
  // height runs 140 past the top of the lowest one, at 300. The two extremes come from different
  // nodes.
  EXPECT_EQ(layout.contentSize, Engine::Vec2(750 + kTreeNodeSize.x, 300 + 140));
}

TEST(TechTree, ColoursFollowTheUsersProgressAndTheResearchListPutsTheCurrentFirst) {
  const Game::GameData& rules = Shipped();
  // A copy is installed as the current rules, and the technologies below are fetched from that
  // copy. The rows are compared by address later, so a reference into Shipped() would never match.
  Game::GameData::Install(std::make_shared<Game::GameData>(rules));
  Game::Player p;
  p.AddTechnology(*Game::GameData::instance->GetTechnology(TechnologyTypeEnum::Agriculture));
  const TechnologyType& pottery = *Game::GameData::instance->GetTechnology(TechnologyTypeEnum::Pottery);
  const TechnologyType& archery = *Game::GameData::instance->GetTechnology(TechnologyTypeEnum::Archery);
  const TechnologyType& agriculture = *Game::GameData::instance->GetTechnology(TechnologyTypeEnum::Agriculture);
  const TechnologyType& writing = *Game::GameData::instance->GetTechnology(TechnologyTypeEnum::Writing);
  p.StartResearch(pottery);
  // Points always belong to the research that is current when they are set. These 3 are pottery's,
  // and the switch to archery on the next step puts them aside; the 6 set after it are archery's.
  // Another order would give the points to the wrong technology.
  p.searchPoints = 3;
  p.StartResearch(archery);  // pottery's points are parked
  p.searchPoints = 6;
  EXPECT_EQ(ProgressOf(p, agriculture), TechProgress::Known);
  EXPECT_EQ(ProgressOf(p, pottery), TechProgress::Parked);
  EXPECT_EQ(ProgressOf(p, archery), TechProgress::Current);
  EXPECT_EQ(ProgressOf(p, writing), TechProgress::Open);
  EXPECT_EQ(TreeColour(TechProgress::Known), Engine::Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(TreeColour(TechProgress::Parked), Engine::Color(1, 1, 0.5f, 1));
  EXPECT_EQ(TreeColour(TechProgress::Current), Engine::Color(0.5f, 1, 1, 1));
  EXPECT_EQ(TreeColour(TechProgress::Open), Engine::Color::White());

  const std::vector<ResearchRow> rows = ResearchRows(p);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].tech, &archery);
  // The bar is filled by the points gathered over the cost. The cast keeps the division from
  // dropping its fraction.
  EXPECT_FLOAT_EQ(rows[0].fill, 6.0f / static_cast<float>(archery.cost));
  // The current research moves to the front instead of being repeated at its usual place.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const ResearchRow& r) { return r.tech == &archery; }), 1);
  auto potteryRow = std::find_if(rows.begin(), rows.end(), [&](const ResearchRow& r) { return r.tech == &pottery; });
  ASSERT_NE(potteryRow, rows.end());
  // A parked technology keeps its partly filled bar, from the 3 points set aside when the research
  // changed.
  EXPECT_FLOAT_EQ(potteryRow->fill, 3.0f / static_cast<float>(pottery.cost));
  // No research gathered: every time reads "~".
  for (const ResearchRow& r : rows) EXPECT_EQ(r.time, "~") << Kelvarin::EnumName(r.tech->type);
  EXPECT_EQ(ResearchTimeText(4), "4");
  // The installed rules are dropped so that later tests do not find them. The references taken
  // above may not be used after this.
  Game::GameData::instance.reset();
}

TEST(TechTree, EachScreenListsItsShareOfWhatATechnologyUnlocks) {
  // Taken by value, because the building records are edited below and the shared catalogue must
  // stay as it was loaded.
  Game::GameData rules = Shipped();
  // Two buildings (one replacing the other, one only for another civilization), three
  // units and one improvement.
  Game::TechnologyType t;
  t.type = TechnologyTypeEnum::Pottery;
  t.buildings = {Game::BuildingTypeEnum::Granary, Game::BuildingTypeEnum::Monument};
  t.units = {Game::UnitTypeEnum::Settler, Game::UnitTypeEnum::Worker, Game::UnitTypeEnum::Warrior};
  t.improvements = {Game::TerrainImprovementTypeEnum::Farm};
  for (Game::BuildingType& b : rules.buildingTypes)
    if (b.type == Game::BuildingTypeEnum::Granary) b.replaceBuilding = Game::BuildingTypeEnum::Monument;
  // Reducing the unlocks to their kinds lets one comparison check both how many there are and in
  // which order they come.
  auto kinds = [](const std::vector<Unlock>& u) {
    std::vector<UnlockKind> k;
    for (const Unlock& x : u) k.push_back(x.kind);
    return k;
  };
  using K = UnlockKind;
  // Two buildings, three units and one improvement make six, and a research row has room for five.
  // The list is cut from the end, and the replaced monument still counts here.
  EXPECT_EQ(kinds(ResearchRowUnlocks(rules, t)), (std::vector{K::Building, K::Building, K::Unit, K::Unit, K::Unit}))
      << "five, the improvement dropped";
  // A tree node holds four, so the third unit is cut as well as the improvement.
  EXPECT_EQ(kinds(TreeNodeUnlocks(rules, t, Game::CivilizationEnum::None)),
            (std::vector{K::Building, K::Building, K::Unit, K::Unit}));
  const std::vector<Unlock> discovered = DiscoveredUnlocks(rules, t, Game::CivilizationEnum::None);
  // With the monument gone five are left, and the improvement is listed.
  EXPECT_EQ(kinds(discovered), (std::vector{K::Building, K::Unit, K::Unit, K::Unit, K::Improvement}))
      << "the replaced monument left out";
  EXPECT_EQ(kinds(DetailUnlocks(rules, t, Game::CivilizationEnum::None)),
            (std::vector{K::Unit, K::Unit, K::Unit, K::Building, K::Improvement}))
      << "the detail window lists the units first";
  // Buildings of another civilization only: the node starts with the units.
  for (Game::BuildingType& b : rules.buildingTypes)
    if (b.type == Game::BuildingTypeEnum::Granary || b.type == Game::BuildingTypeEnum::Monument)
      b.onlyForCivilization = Game::CivilizationEnum::America;
  // Both buildings belong to America now, so for Arabia neither takes a place. Three units and the
  // improvement fill the node's four places exactly: the filter runs before the list is cut.
  EXPECT_EQ(kinds(TreeNodeUnlocks(rules, t, Game::CivilizationEnum::Arabia)),
            (std::vector{K::Unit, K::Unit, K::Unit, K::Improvement}));
  // A technology that unlocks nothing gives an empty list.
  EXPECT_TRUE(DiscoveredUnlocks(rules, {}, Game::CivilizationEnum::None).empty());
}

}  // namespace
}  // namespace Kelvarin::UI
