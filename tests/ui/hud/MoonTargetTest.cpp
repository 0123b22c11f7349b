// The orders bar's Ok for a moon building's target chosen on the map.
#include <gtest/gtest.h>

#include <optional>

#include "ai/CombatSystem.h"
#include "engine/ui/Text.h"
#include "model/rules/Records.h"
#include "net/Protocol.h"
#include "tests/ui/hud/UnitPanelsFixture.h"
#include "world/Orders.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::BuildingTypeEnum;
using Game::UnitActionEnum;
using Hex::HexCell;

// The moon building list with one row chosen.
struct ChosenRow : Game::MoonBuildingListSlot {
  BuildingTypeEnum building = BuildingTypeEnum::None;
  int slot = 0;
  std::vector<int> removed;
  // None stands for no row, so a test can clear the choice by setting building alone.
  // OkWithoutAChosenRowCancels does this.
  std::optional<BuildingTypeEnum> SelectedBuilding() const override {
    if (building == BuildingTypeEnum::None) return std::nullopt;
    return building;
  }
  std::optional<int> SelectedSlot() const override { return slot; }
  // Only records the slot and leaves the user's moonBuildings alone, so a test can tell the list's
  // update from the change in the player's own data.
  void RemoveBuilding(int s) override { removed.push_back(s); }
};

struct MoonTarget : Testing::UnitPanelsFixture {
  ChosenRow row;
  // Declared after row because members are destroyed in reverse order: the registration goes
  // first, while the row it was given still exists.
  Engine::Registration registered = Game::MoonBuildingListSlot::Register(row);

  // Brings the game to the point where a target is awaited: the building stands in the user's
  // slot, the list reports the same slot, and the bar has the targeting action selected. The slot
  // must be a valid index of moonBuildings. Calling it again starts another choice in the same
  // game.
  void Choose(BuildingTypeEnum building, int slot) {
    game->party->mode = Game::PartyModeEnum::Lan;
    row.building = building;
    row.slot = slot;
    User().moonBuildings[static_cast<std::size_t>(slot)] = Game::GameData::instance->GetBuildingType(building);
    panels.bar->ShowOkCancelOnly(nullptr);
    panels.bar->SetActionSelected(UnitActionEnum::SelectTargetForSpaceBuilding);
  }
  std::string MessageText() {
    return FindPath(message->GetObject(), "Box/Message")->GetComponent<Engine::Ui::Text>()->GetText();
  }
};

TEST_F(MoonTarget, AnExtractorGoesToTheCentreOfTheZoneTapped) {
  Choose(BuildingTypeEnum::ResourceExtractor, 2);
  HexCell& target = *Land();
  TapCell(target);
  // Stops here if the tap gave no zone, as front() on an empty list would be undefined.
  ASSERT_FALSE(panels.bar->ZoneCells().empty());
  EXPECT_EQ(panels.bar->ZoneCells().front().Get(), &target);
  Click("UnitActions/Grid/Ok");
  EXPECT_EQ(User().resourcesExtractors[2].Get(), &target);
  EXPECT_TRUE(game->world->resourcesExtractors.contains(&target));
  EXPECT_EQ(Sent(Net::Codes::fc_UpdatePlayer), 1);
  EXPECT_FALSE(panels.bar->IsShown());

  // Moved on: the old place is given up; a cell that has one already takes no second.
  Choose(BuildingTypeEnum::ResourceExtractor, 2);
  // Must differ from the first target, or the check that the old place is given up would prove
  // nothing.
  HexCell& next = *FindCell([&](const HexCell& c) { return &c != &target && !c.IsUnderwater() && Empty(c); });
  TapCell(next);
  Click("UnitActions/Grid/Ok");
  EXPECT_EQ(User().resourcesExtractors[2].Get(), &next);
  EXPECT_FALSE(game->world->resourcesExtractors.contains(&target));
  // A second extractor, in slot 3, is sent to the cell that slot 2 now holds. Ok refuses it: slot
  // 3 gets no cell and the bar stays open for another choice.
  Choose(BuildingTypeEnum::ResourceExtractor, 3);
  TapCell(next);
  Click("UnitActions/Grid/Ok");
  EXPECT_FALSE(User().resourcesExtractors[3]);
  EXPECT_TRUE(panels.bar->IsShown());
}

TEST_F(MoonTarget, TheRocketFiresOnlyOnPlayersAtWar) {
  Choose(BuildingTypeEnum::SpaceRocketLauncher, 1);
  HexCell& target = *Land();
  Place(Game::UnitTypeEnum::Warrior, Rival(), target);
  Relate(User(), Rival(), Game::DiplomacyTypeEnum::Ally);
  TapCell(target);
  Click("UnitActions/Grid/Ok");
  ASSERT_TRUE(message->IsShown());
  EXPECT_EQ(MessageText(), "Cannot launch here. You must declare war first.");
  // The refused launch costs nothing: the rocket is still in slot 1 and the bar still waits.
  EXPECT_TRUE(User().moonBuildings[1]);
  EXPECT_TRUE(panels.bar->IsShown());
  message->ForceCloseNoEnd();

  Relate(User(), Rival(), Game::DiplomacyTypeEnum::War);
  // No new tap or Choose comes before this click, so the bar must have kept its target through the
  // refusal. Only the relation has changed.
  Click("UnitActions/Grid/Ok");
  EXPECT_FALSE(User().moonBuildings[1]) << "the rocket is spent";
  EXPECT_EQ(row.removed, std::vector<int>{1});
  EXPECT_EQ(Sent(Net::Codes::fc_UpdatePlayer), 1);
  EXPECT_TRUE(game->world->combatSystem->isAttacking) << "the strike plays";
  EXPECT_FALSE(panels.bar->IsShown());
}

TEST_F(MoonTarget, OkWithoutAChosenRowCancels) {
  Choose(BuildingTypeEnum::ResourceExtractor, 0);
  // Cleared after Choose, so the bar is already open with its action selected when the list stops
  // reporting a building. Ok then has nothing to place and must close the bar and reset the
  // action.
  row.building = BuildingTypeEnum::None;
  Click("UnitActions/Grid/Ok");
  EXPECT_FALSE(panels.bar->IsShown());
  EXPECT_EQ(panels.bar->ActionSelected(), UnitActionEnum::None);
}

}  // namespace
}  // namespace Kelvarin::UI
