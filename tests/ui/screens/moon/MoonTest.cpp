// The moon panels over a small real game: the list of the user's moon buildings, the
// base's board with its energy, a demolition refused for lack of energy, one asked and
// done, and a launcher's target choice started from the list.
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "model/hex/HexGrid.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "tests/ui/common/ScreenFixture.h"
#include "tests/ui/common/ShownIcons.h"
#include "ui/common/UIMessageBox.h"
#include "ui/screens/moon/MoonBase.h"
#include "ui/screens/moon/UIMoon.h"
#include "world/Orders.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::BuildingTypeEnum;
using Testing::DrawnTexture;
using Testing::ShippedTexture;

// The player's slots hold plain pointers to these local building types, so changing a type's
// energy further down changes the balance without touching the slots. At first slots 0, 4 and 11
// give 10 supplied against 4 + 7 = 11 used, hence -1 over 10.
TEST(MoonBase, TheBalanceIsFreeOverTotalAndAnEnergyBuildingGoesOnlyIfTheRestSuffices) {
  Game::BuildingType plant, lab, dome, small;
  plant.energy = 10;
  lab.energyRequired = 4;
  dome.energyRequired = 7;
  small.energy = 3;
  Game::Player p;
  p.moonBuildings[0] = &plant;
  p.moonBuildings[4] = &lab;
  p.moonBuildings[11] = &dome;
  const MoonEnergy e = MoonEnergyOf(p);
  EXPECT_EQ(MoonEnergyText(e), "-1 / 10");
  EXPECT_EQ(MoonEnergyColour(e), (Engine::Color{1, 0.3f, 0.25f, 1})) << "red below zero";
  // Removal is judged on what would be left: without the plant nothing is supplied against 11
  // used. The lab may go even though the balance is already negative, since removing a consumer
  // can only improve it.
  EXPECT_FALSE(Game::Orders::MoonBuildingRemovable(p, 0));
  EXPECT_TRUE(Game::Orders::MoonBuildingRemovable(p, 4)) << "a consumer always goes";
  p.moonBuildings[11] = nullptr;
  p.moonBuildings[6] = &small;  // 13 supplied, 4 used: the plant leaves 3, less than 4
  EXPECT_FALSE(Game::Orders::MoonBuildingRemovable(p, 0));
  lab.energyRequired = 3;  // exactly enough once the plant goes
  EXPECT_TRUE(Game::Orders::MoonBuildingRemovable(p, 0));
  // Now 13 are supplied and 3 used, so 10 are free and the text colour is the green one.
  EXPECT_EQ(MoonEnergyColour(MoonEnergyOf(p)), (Engine::Color{0.45f, 0.9f, 0.45f, 1}));
  // Slot -1 lies below the range, 1 is empty and 12 is past the highest slot filled here; each
  // must give a plain refusal.
  for (int slot : {-1, 1, 12}) EXPECT_FALSE(Game::Orders::MoonBuildingRemovable(p, slot)) << slot;
}

// Opens the moon list with both boxes and gives the user five moon buildings whose energy balances
// exactly: 4 + 6 supplied, 3 + 5 + 2 used. Slot 4 stays empty, so the tests can tell a slot's
// number from its place in the list.
struct MoonPanels : Testing::ScreenFixture {
  UIMoonBuildings* list = nullptr;
  void SetUp() override {
    ASSERT_TRUE(Game().started);
    // The tests look for refusals and questions through these static instances, so both are set
    // before a demolition is clicked.
    UIMessageBox::SetInstance(stack->Open<UIMessageBox>("MessageBox"));
    UIInputBox::SetInstance(stack->Open<UIInputBox>("InputBox"));
    list = stack->Open<UIMoonBuildings>("screens/moon/MoonBuildings");
    ASSERT_TRUE(list && UIMessageBox::Instance() && UIInputBox::Instance());
    const Game::GameData& rules = *Game::GameData::instance;
    Game::Player& user = Game().User();
    user.moonBuildings[0] = rules.GetBuildingType(BuildingTypeEnum::MoonBase);             // +4
    user.moonBuildings[1] = rules.GetBuildingType(BuildingTypeEnum::EnergyModule);         // +6
    user.moonBuildings[2] = rules.GetBuildingType(BuildingTypeEnum::ResourceExtractor);    // -3
    user.moonBuildings[3] = rules.GetBuildingType(BuildingTypeEnum::SpaceRocketLauncher);  // -5
    user.moonBuildings[5] = rules.GetBuildingType(BuildingTypeEnum::LunarLab);             // -2
  }
  // An object without a text component reads as an empty string, so a comparison fails instead of
  // a null being dereferenced.
  std::string TextAt(std::string_view path) {
    auto* t = Find(path).GetComponent<Engine::Ui::Text>();
    return t ? t->GetText() : std::string();
  }
  // Rows are named after the slot, not their position: the fifth row is Slot5, because slot 4 is
  // empty.
  static constexpr const char* kRows = "UIMoonBuildings/Panel/List/Viewport/Content/";
};

// The steps share one user and build on each other: each demolition changes the balance and the
// slots that the later checks count on.
TEST_F(MoonPanels, TheListShowsTheSlotsAndTheBaseDemolishesWhatTheEnergyAllows) {
  ASSERT_EQ(Game::MoonBuildingsSlot::Instance(), list);
  ASSERT_EQ(Game::MoonBuildingListSlot::Instance(), list);
  Game::MoonBuildingsSlot::Instance()->Show();
  ASSERT_TRUE(list->IsShown());
  EXPECT_EQ(Find("UIMoonBuildings/Panel/List/Viewport/Content").Children().size(), 5u);
  EXPECT_EQ(TextAt(std::string(kRows) + "Slot1/Energy"), "6");
  // FindPath gives a null for an absent object, which is what is expected here.
  EXPECT_EQ(FindPath(stack->GetObject(), std::string(kRows) + "Slot1/Action"), nullptr)
      << "an energy module has no action";
  // Each row and each board cell under its building's shipped icon.
  const auto shipped = [&](int slot) { return ShippedTexture(Game().User().moonBuildings[static_cast<std::size_t>(slot)]->icon); };
  // Slot 4 is left out because its null building would be dereferenced for the icon.
  for (int slot : {0, 1, 2, 3, 5}) {
    // Checked first, since two missing textures would compare equal and the icon check would pass
    // with nothing drawn.
    ASSERT_NE(shipped(slot), nullptr) << Game().User().moonBuildings[static_cast<std::size_t>(slot)]->icon;
    EXPECT_EQ(DrawnTexture(Find(std::string(kRows) + "Slot" + std::to_string(slot) + "/Icon")), shipped(slot)) << slot;
  }
  Picture(*list);

  Click("UIMoonBuildings/Panel/Buttons/ShowMoon");
  UIMoon* moon = list->Moon();
  ASSERT_TRUE(moon && moon->IsShown());
  EXPECT_FALSE(list->IsShown());
  EXPECT_EQ(moon->EnergyText(), "0 / 10");
  EXPECT_FALSE(Find("UIMoon/Box/Board/Slot4/Name").ActiveSelf()) << "an empty slot shows nothing";
  EXPECT_TRUE(Find("UIMoon/Box/Board/Slot2/Pips/Pip3").ActiveSelf());
  EXPECT_FALSE(Find("UIMoon/Box/Board/Slot2/Pips/Pip4").ActiveSelf()) << "three pips for three energy";
  for (int slot : {0, 1, 2, 3, 5})
    EXPECT_EQ(DrawnTexture(Find("UIMoon/Box/Board/Slot" + std::to_string(slot) + "/Icon")), shipped(slot)) << slot;
  EXPECT_FALSE(Find("UIMoon/Box/Board/Slot4/Icon").ActiveSelf());
  Picture(*moon);

  // The energy module cannot go: the base would run short.
  Click("UIMoon/Box/Board/Slot1/Delete");
  // Without the module 4 would be supplied against 10 used, so the click ends in a message, no
  // question is asked and the slot keeps its building.
  EXPECT_TRUE(UIMessageBox::Instance()->IsShown());
  EXPECT_FALSE(UIInputBox::Instance()->IsShown());
  EXPECT_NE(Game().User().moonBuildings[1], nullptr);
  UIMessageBox::Instance()->ForceCloseNoEnd();
  engine->Frame();

  // The lab is asked about, and goes on Ok; its slot is free again.
  Click("UIMoon/Box/Board/Slot5/Delete");
  ASSERT_TRUE(UIInputBox::Instance()->IsShown());
  Click("InputBox/Box/Buttons/Cancel");
  EXPECT_NE(Game().User().moonBuildings[5], nullptr) << "Cancel does nothing";
  Click("UIMoon/Box/Board/Slot5/Delete");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_EQ(Game().User().moonBuildings[5], nullptr);
  // The lab's 2 are released: 10 supplied less 3 + 5 used.
  EXPECT_EQ(moon->EnergyText(), "2 / 10");
  EXPECT_EQ(FindPath(stack->GetObject(), std::string(kRows) + "Slot5"), nullptr) << "its row is gone";
  // A building without a shipped icon in that cell leaves no trace of the lab's.
  Game::BuildingType unpictured;
  unpictured.name = "Unpictured";
  unpictured.icon = "Icons/Buildings/NoSuchPicture";
  Game().User().moonBuildings[5] = &unpictured;
  // The slot was written directly rather than through an order, so the board has to be told to
  // redraw.
  moon->Refresh();
  auto* cellIcon = Find("UIMoon/Box/Board/Slot5/Icon").GetComponent<Engine::Ui::Image>();
  ASSERT_TRUE(cellIcon);
  EXPECT_EQ(cellIcon->GetSprite().texture, nullptr);
  EXPECT_EQ(cellIcon->GetColor(), Engine::Color(0.23f, 0.3f, 0.39f, 1));
  // The slot points at a local of this test, so it is emptied before that local goes away.
  Game().User().moonBuildings[5] = nullptr;
  moon->Refresh();

  // An extractor goes with its place on the map: the slot's next building has none.
  Game::Player& user = Game().User();
  user.resourcesExtractors[2] = Hex::HexGrid::Instance()->GetCell(0);
  // Called directly, the order asks nothing. It must clear both the building and the map cell kept
  // under the same slot number.
  EXPECT_EQ(Game::Orders::DemolishMoonBuilding(2), Game::OrderOutcome::Done);
  EXPECT_EQ(user.moonBuildings[2], nullptr);
  EXPECT_FALSE(user.resourcesExtractors[2]);
  EXPECT_EQ(Game::Orders::DemolishMoonBuilding(2), Game::OrderOutcome::Invalid) << "an empty slot";
}

TEST_F(MoonPanels, ALaunchersActionWaitsForItsTargetOnTheMapAndIsIgnoredWhileBusy) {
  list->Show();
  // While the turn is ending, the click must neither pick a launcher nor hide the list; the same
  // click works once the flag is cleared.
  Game().world->isEndOfTurn = true;
  Click(std::string(kRows) + "Slot3/Action");
  EXPECT_EQ(list->SelectedBuilding(), std::nullopt);
  EXPECT_TRUE(list->IsShown());
  Game().world->isEndOfTurn = false;
  Click(std::string(kRows) + "Slot3/Action");
  EXPECT_EQ(list->SelectedBuilding(), BuildingTypeEnum::SpaceRocketLauncher);
  EXPECT_FALSE(list->IsShown()) << "the list gives way to the map";
  // Opened again (the orders bar's Cancel), no row waits any more.
  list->Show();
  EXPECT_EQ(list->SelectedBuilding(), std::nullopt);
}

}  // namespace
}  // namespace Kelvarin::UI
