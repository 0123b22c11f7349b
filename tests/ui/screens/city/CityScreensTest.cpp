// The city panel, its production list, its worked cells and the city list, driven
// through the event system over the small game: each flow checks the model change and
// the command the protocol would send.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "model/hex/HexGrid.h"
#include "model/rules/AdvisorData.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/units/UnitLinks.h"
#include "tests/ui/screens/city/CityFixture.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIWidgets.h"
#include "ui/hud/MapTaps.h"
#include "ui/screens/city/CityTexts.h"
#include "world/AdvisorScene.h"
#include "world/Orders.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI::Testing {
namespace {

namespace Ui = Engine::Ui;
using Game::UICityProductionModeEnum;

// Adds pointer input and production row lookups to the city fixture. In this namespace the name
// hides the UI::CityScreens struct that OpenCityScreens returns, which is why SetUpCity can still
// use that one and the tests here get this one.
struct CityScreens : CityFixture {
  std::string TextAt(std::string_view path) {
    Ui::Text* t = Find(path).GetComponent<Ui::Text>();
    return t ? t->GetText() : std::string();
  }
  // The layout is forced first, since a change made since the last frame would otherwise leave the
  // rectangle out of date.
  Ui::Rect ScreenRect(Engine::Object& o) {
    stack->GetObject().GetComponent<Ui::Canvas>()->ForceUpdateLayout();
    return Ui::RequireRect(o).ScreenRect();
  }
  // A press and a release over the object's centre; a marker on the map is hit through
  // the camera.
  void ClickOn(Engine::Object& o) {
    Engine::Vec2 at = ScreenRect(o).Center();
    // A marker has a canvas of its own, apart from the stack's, so that canvas is laid out as well
    // and the centre is taken from its face.
    if (UICellMarker* marker = o.GetComponent<UICellMarker>()) {
      marker->GetObject().GetComponent<Ui::Canvas>()->ForceUpdateLayout();
      at = Ui::RequireRect(*marker->face.Get()).ScreenRect().Center();
    }
    // The press and the release share one point, so this counts as a click and not as a drag. The
    // frame afterwards lets the screens react before the test checks them.
    events->InjectMove(at);
    events->InjectDown(at);
    events->InjectUp(at);
    engine->Frame();
  }
  // Scrolls the production list until the row stands inside its viewport.
  void ScrollTo(UIProductionRow& row) {
    CustomScrollRect* scroll = panel->ProductionScroll();
    ASSERT_NE(scroll, nullptr);
    // Measured once, because the viewport stays where it is while its content scrolls.
    const Ui::Rect view = ScreenRect(scroll->Viewport()->GetObject());
    // The pass with -1 tests the row where it already is, so a visible row causes no scrolling.
    // The passes from 0 to 200 then move the position from 1 down to 0 in steps of 0.005; for
    // example i = 50 gives 0.75.
    for (int i = -1; i <= 200; ++i) {
      if (i >= 0) scroll->SetNormalizedPosition(1, 1.0f - static_cast<float>(i) / 200.0f);
      const Engine::Vec2 c = ScreenRect(row.GetObject()).Center();
      // The row's centre must lie more than 24 units inside both edges, so that the click does not
      // land on a cut-off row. A viewport from 100 to 500 accepts centres between 124 and 476.
      if (c.y > view.y + 24 && c.y < view.y + view.height - 24) return;
    }
    // This failure is not fatal: the caller goes on and clicks anyway, so later failures in the
    // same test may follow from it.
    ADD_FAILURE() << "the row never came into view";
  }
  // The fatal assertions leave this helper and not the test that called it, so the test carries on
  // after a failed tap. The row must be active, but it may be greyed, which the purchase test
  // relies on.
  void TapRow(const std::string& name) {
    UIProductionRow* row = Row(name);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->GetObject().ActiveInHierarchy()) << name << " is not listed";
    ScrollTo(*row);
    ClickOn(row->GetObject());
  }
  // Changes the party's mode and opens no connection; the commands end up in whatever is
  // registered on the protocol slot. Tests switch it on around the action they examine and back
  // off afterwards, so that the other steps leave nothing in the record.
  void Network() { Game().party->mode = Game::PartyModeEnum::Lan; }
  void Standalone() { Game().party->mode = Game::PartyModeEnum::Standalone; }
};

// Taps are given to MapTaps as cells, without passing through the camera, so this covers what a
// tap means and not how it finds its cell.
TEST_F(CityScreens, ATapOnTheUsersCityOpensThePanelAndOnARivalsCityNothing) {
  SetUpCity();
  MapTaps& taps = engine->CreateObject("MapTaps").AddComponent<MapTaps>();
  engine->Frame();
  Hex::HexCell& centre = *city->location.Get();
  // Whatever stands on the cell, the first tap with nothing chosen opens the city.
  if (Game::UnitSelectionSlot* s = Game::UnitSelectionSlot::Instance()) s->UnSelectUnit();
  taps.CellTapped(centre);
  ASSERT_TRUE(panel->IsShown());
  EXPECT_EQ(panel->ShownCity(), city);
  EXPECT_EQ(TextAt("UICity/Banner/Name"), "Avalon");
  EXPECT_EQ(TextAt("UICity/Banner/Size/Text"), "12");
  // The expected amounts are read from the city, so the test holds whatever the land around the
  // start yields.
  EXPECT_EQ(TextAt("UICity/Info/Food/Value"), std::to_string(city->food));
  EXPECT_EQ(TextAt("UICity/Info/Production/Value"), std::to_string(city->production));
  EXPECT_EQ(TextAt("UICity/Info/Construction/Name"), "Nothing");
  taps.CellTapped(centre);
  EXPECT_FALSE(panel->IsShown()) << "a second tap closes it";

  // The rival's city: the panel refuses it.
  Game::Player& rival = Game().Rival();
  Game::City* theirs = nullptr;
  for (Hex::HexCell* c : Hex::HexGrid::Instance()->GetCellsInRadius(&centre, 5, 12))
    if (c && !c->territory && !c->city && !c->IsUnderwater()) {
      theirs = Game().world->PlaceCity(rival, 3, "Rivalton", c->xPos, c->zPos, Game::CityManageEnum::Balanced, false);
      break;
    }
  ASSERT_NE(theirs, nullptr);
  // Tried first as a tap and then by calling Show directly, which proves that the panel itself
  // turns the rival's city down and does not depend on the tap handler to do so.
  taps.CellTapped(*theirs->location.Get());
  EXPECT_FALSE(panel->IsShown());
  panel->Show(*theirs);
  EXPECT_FALSE(panel->IsShown());
  // Nor does it open while the end of a turn runs.
  Game().world->isEndOfTurn = true;
  // This is the user's own city, which the panel opened before, so the end of turn is what stops
  // it now.
  panel->Show(*city);
  EXPECT_FALSE(panel->IsShown());
  Game().world->isEndOfTurn = false;
}

// Follows the list from opening through sorting to the panel it opens, then checks that a lost
// city is gone when the list is opened again.
TEST_F(CityScreens, TheListShowsEveryCitySortsAndOpensTheOneTapped) {
  SetUpCity();
  Game::City* second = SecondCity("Brest", 3);
  ASSERT_NE(second, nullptr);
  // Opened through the slot instead of the fixture's pointer, so this also shows that the list is
  // registered there.
  Game::CitiesListSlot::Instance()->Show();
  ASSERT_TRUE(list->IsShown());
  ASSERT_EQ(list->Rows().size(), 2u);
  EXPECT_EQ(list->RowOf(*city), list->Rows()[0].Get());
  EXPECT_EQ(list->RowOf(*second), list->Rows()[1].Get());
  // Fetched again on each call, because sorting changes the order of the children and an earlier
  // result would show the old one.
  const auto content = [&] { return FindPath(stack->GetObject(), "UICities/Box/List/Viewport/Content")->Children(); };
  auto nameAt = [&](std::size_t i) {
    return content()[i]->FindChild("Name")->GetComponent<Ui::Text>()->GetText();
  };
  EXPECT_EQ(nameAt(0), "Avalon");
  Ui::Text* hp = content()[0]->FindChild("HP")->GetComponent<Ui::Text>();
  EXPECT_EQ(hp->GetText(), std::to_string(city->currentHP) + " / " + std::to_string(city->maxHP));
  EXPECT_EQ(content()[0]->FindChild("Construction")->GetComponent<Ui::Text>()->GetText(), "Nothing");
  // With nothing under construction there is no number of turns to give, and the tilde takes its
  // place.
  EXPECT_EQ(content()[0]->FindChild("Turns")->GetComponent<Ui::Text>()->GetText(), "~");

  // The names are in order already, so this click leaves Avalon first. The second click, after the
  // renaming, puts Aachen first, which shows that clicking the same header twice does not reverse
  // the order.
  Click("UICities/Box/Header/Name");
  EXPECT_EQ(nameAt(0), "Avalon");
  second->SetCityName("Aachen");
  Click("UICities/Box/Header/Name");
  EXPECT_EQ(nameAt(0), "Aachen") << "the setter rewrote the row, the sort put it first";
  // Larger cities come first here: 12 before 3.
  Click("UICities/Box/Header/Size");
  EXPECT_EQ(nameAt(0), "Avalon");
  PictureAs("UICities");

  // The camera starts over the first city, so that opening the second one has to move it.
  camera().MoveToPosition(city->GetObject().GetTransform().Position());
  // After the sort by size, index 1 is the city of size 3.
  ClickOn(*content()[1]);
  EXPECT_FALSE(list->IsShown());
  ASSERT_TRUE(panel->IsShown());
  EXPECT_EQ(panel->ShownCity(), second);
  // The expected place goes through the camera's own clamping, so the comparison also holds for a
  // city near the edge of the map.
  const Engine::Vec3 onSecond =
      camera().ClampPosition(camera().CentringDestination(second->GetObject().GetTransform().Position()));
  EXPECT_EQ(camera().GetTransform().LocalPosition(), onSecond) << "the camera moves to the city opened from the list";
  EXPECT_FALSE(Find("UICity/Production").ActiveSelf()) << "opened from the list, the production list stays closed";

  // The next and previous controls go round the user's cities.
  Click("UICity/Banner/Next");
  // With two cities the walk is second, first, second, first: Next wraps round at the end, and
  // Prev undoes the last step.
  EXPECT_EQ(panel->ShownCity(), city);
  Click("UICity/Banner/Next");
  EXPECT_EQ(panel->ShownCity(), second);
  Click("UICity/Banner/Prev");
  EXPECT_EQ(panel->ShownCity(), city);

  // A city lost leaves the list the next time it opens.
  panel->Hide();
  Game().world->DestroyCity(*second, false);
  engine->Frame();
  list->Show();
  EXPECT_EQ(list->Rows().size(), 1u);
}

TEST_F(CityScreens, RenamingTrimsTheTypedNameDropsApostrophesAndSendsTheCity) {
  SetUpCity();
  RecordedCityCommands net;
  // Network mode is on from before the panel opens until the name is confirmed, so the single C26
  // also shows that opening the panel and the input box sends nothing.
  Network();
  panel->Show(*city);
  Click("UICity/Banner/Rename");
  ASSERT_TRUE(Find("InputBox").ActiveSelf());
  EXPECT_EQ(TextAt("InputBox/Box/Message"), "Enter the city's name:");
  Click("InputBox/Box/Input");
  // Ten presses for the six letters of Avalon; the extra ones find an empty field and do nothing.
  for (int i = 0; i < 10; ++i) Press(Ui::Key::Backspace);
  // The blanks at both ends and the two apostrophes go, while the blank between the words stays,
  // which leaves "Port Royal".
  Type("  Port 'Royal'  ");
  Click("InputBox/Box/Buttons/Ok");
  Standalone();
  EXPECT_EQ(city->cityName, "Port Royal");
  EXPECT_EQ(TextAt("UICity/Banner/Name"), "Port Royal");
  EXPECT_EQ(net.sent, std::vector<std::string>{"C26"});

  // Cancel or nothing but blanks: the name stays.
  Click("UICity/Banner/Rename");
  Click("InputBox/Box/Input");
  // "Port Royal" has ten characters, so twelve presses empty the field.
  for (int i = 0; i < 12; ++i) Press(Ui::Key::Backspace);
  // Three blanks trim down to an empty name, which is ignored even though Ok is pressed.
  Type("   ");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_EQ(city->cityName, "Port Royal");
}

// Goes through the buttons and then compares model, panel and record, since one click on a focus
// has to change all three.
TEST_F(CityScreens, TheFocusButtonsChangeTheFocusAndTheWorkedCells) {
  SetUpCity();
  RecordedCityCommands net;
  panel->Show(*city);
  Click("UICity/Buttons/Manage");
  ASSERT_TRUE(Find("UICity/Manage").ActiveSelf());
  // Switched on after the focus panel is open, so the one command recorded belongs to the choice
  // of focus.
  Network();
  Click("UICity/Manage/Production");
  Standalone();
  EXPECT_EQ(city->manage, Game::CityManageEnum::Production);
  EXPECT_EQ(net.sent, std::vector<std::string>{"C26"});
  // The city's production is read after the click, so the panel must have been refreshed with the
  // value for the new focus.
  EXPECT_EQ(TextAt("UICity/Info/Production/Value"), std::to_string(city->production));
  // The chosen focus stands out.
  EXPECT_NE(Find("UICity/Manage/Production").GetComponent<Ui::Image>()->GetColor(),
            Find("UICity/Manage/Balanced").GetComponent<Ui::Image>()->GetColor());
  // The same focus again does nothing.
  Click("UICity/Manage/Production");
  EXPECT_EQ(net.sent.size(), 1u);
  // A new focus puts the buy markers away.
  Click("UICity/Buttons/BuyCells");
  ASSERT_TRUE(panel->BuyMarkersShown());
  // The focus panel has to be still open beside the buy markers, or the next click would have no
  // button to hit.
  ASSERT_TRUE(Find("UICity/Manage").ActiveSelf());
  Click("UICity/Manage/Science");
  EXPECT_EQ(city->manage, Game::CityManageEnum::Science);
  EXPECT_FALSE(panel->BuyMarkersShown());
}

// What a young city offers and refuses, and why.
TEST_F(CityScreens, TheProductionListOffersWhatTheRulesAllowAndBuildsTheChosenRow) {
  // Size 2 and no border growth give a city near the start of its life, for which most refusals
  // can be met.
  SetUpCity(2, 0);
  const Game::GameData& rules = *Game::GameData::instance;
  Game::Player& user = Game().User();
  // A unit made obsolete, and a floating cities' building unlocked.
  const Game::UnitType* warrior = rules.GetUnitType(Game::UnitTypeEnum::Warrior);
  ASSERT_NE(warrior, nullptr);
  // The loop has no break, so the last floating-only type is kept; which one it is does not matter
  // here.
  const Game::BuildingType* floating = nullptr;
  for (const Game::BuildingType& b : rules.buildingTypes)
    if (b.onlyForFloatingCity) floating = &b;
  ASSERT_NE(floating, nullptr);
  // Once the building is unlocked, the expected refusal is FloatingOnly. Without this step the
  // type could be refused as NotAvailable and the other rule would go untested.
  user.availableBuildings.push_back(floating);

  panel->Show(*city, false, true);
  ASSERT_TRUE(Find("UICity/Production").ActiveSelf());
  // There is a row for each type in the rules, and the refused ones are merely inactive. That is
  // why Row can find a type that is not offered.
  ASSERT_EQ(panel->BuildingRows().size(), rules.buildingTypes.size());
  ASSERT_EQ(panel->UnitRows().size(), rules.unitTypes.size());

  using R = CityTexts::RowRefusal;
  // The name points into the rules' own strings, which outlive the cases.
  struct Case {
    const char* name;
    bool shown;
    R why;
  };
  // What the city has from its founding; if it has nothing, the AlreadyBuilt case is left out
  // below.
  std::vector<const Game::BuildingType*> owned;
  for (const Game::BuildingType* b : city->buildings) owned.push_back(b);
  const Game::BuildingType* late = rules.GetBuildingType(Game::BuildingTypeEnum::SpaceRocketLauncher);
  const Game::UnitType* lateUnit = rules.GetUnitType(Game::UnitTypeEnum::Spy);
  ASSERT_NE(late, nullptr);
  std::vector<Case> cases = {
      {warrior->name.c_str(), true, R::None},
      {rules.GetUnitType(Game::UnitTypeEnum::Settler)->name.c_str(), true, R::None},
      {late->name.c_str(), false, R::NotAvailable},
      {floating->name.c_str(), false, R::FloatingOnly},
  };
  // The spy is expected to be refused only if the user has not unlocked it, so the test does not
  // depend on the starting units.
  if (std::ranges::find(user.availableUnits, lateUnit) == user.availableUnits.end())
    cases.push_back({lateUnit->name.c_str(), false, R::NotAvailable});
  if (!owned.empty()) cases.push_back({owned.front()->name.c_str(), false, R::AlreadyBuilt});
  for (const Case& c : cases) {
    UIProductionRow* row = Row(c.name);
    ASSERT_NE(row, nullptr);
    // The state is worked out directly from the city and the type and then compared with the row,
    // so a wrong rule and a row that was not refreshed show up as different failures.
    const CityTexts::RowState s =
        row->building ? CityTexts::BuildingRow(*city, *row->building, UICityProductionModeEnum::Construction)
                      : CityTexts::UnitRow(*city, *row->unit, UICityProductionModeEnum::Construction, false);
    EXPECT_EQ(s.shown, c.shown) << c.name;
    EXPECT_EQ(s.why, c.why) << c.name << ": " << CityTexts::RefusalName(s.why);
    EXPECT_EQ(row->GetObject().ActiveSelf(), c.shown) << c.name << " is listed exactly when offered";
  }
  // Obsolete units are hidden until asked for.
  user.obsoleteUnits.push_back(warrior);
  // The player's list was changed directly, without an order, so the rows have to be refreshed by
  // hand.
  panel->UpdateProduction();
  EXPECT_FALSE(Row(warrior->name)->GetObject().ActiveSelf());
  // The button is a switch: the first click lists obsolete units and the second hides them again.
  Click("UICity/Production/Modes/Obsolete");
  EXPECT_TRUE(Row(warrior->name)->GetObject().ActiveSelf());
  Click("UICity/Production/Modes/Obsolete");
  user.obsoleteUnits.clear();
  panel->UpdateProduction();
  PictureAs("UICityProduction");

  // A tap on the warrior's row starts it; the list closes.
  TapRow(warrior->name);
  EXPECT_EQ(city->constructionType, Game::ConstructTypeEnum::Unit);
  EXPECT_EQ(city->unitInConstruction, warrior);
  EXPECT_EQ(TextAt("UICity/Info/Construction/Name"), warrior->name);
  EXPECT_FALSE(Find("UICity/Production").ActiveSelf());
}

// Walks the gold through four amounts: one short of the price, the price and 5 more, twice the
// price, and what one more purchase leaves. The later steps build on the state the earlier ones
// left.
TEST_F(CityScreens, BuyingAUnitCostsFourTimesItsCostOnceATurnAndNothingWithoutTheGold) {
  SetUpCity(2, 0);
  const Game::UnitType* warrior = Game::GameData::instance->GetUnitType(Game::UnitTypeEnum::Warrior);
  Game::Player& user = Game().User();
  // Taken from the rules so that the test follows a change of cost; a unit costing 10 at a ratio
  // of 4 has a price of 40.
  const int price = warrior->constructionCost * Game::Global::constructCostRatio;
  // One coin short is the closest amount that must still be refused.
  user.gold = price - 1;
  panel->Show(*city, false, true);
  Click("UICity/Production/Modes/Buy");
  EXPECT_EQ(panel->Mode(), UICityProductionModeEnum::Buy);
  // In buy mode the field that otherwise gives the time shows the price, with the gold icon beside
  // it.
  EXPECT_EQ(Row(warrior->name)->txtTime->GetText(), std::to_string(price));
  EXPECT_TRUE(Row(warrior->name)->imgTimeGold->GetObject().ActiveSelf());
  for (const auto& h : panel->BuildingRows()) EXPECT_FALSE(h->GetObject().ActiveSelf()) << "no building is bought";
  EXPECT_FALSE(Find("UICity/Production/List/Viewport/Content/BuildingsHeader").ActiveSelf());
  const std::size_t units = user.units.size();

  // Short of gold the row looks it: greyed and not to be pressed; the others the gold
  // pays for stay offered.
  UIButtonUp* warriorButton = Row(warrior->name)->btn.Get();
  // This handle is kept for the whole test, so the later checks look at the same button as the
  // gold changes.
  ASSERT_TRUE(warriorButton);
  EXPECT_FALSE(warriorButton->Interactable());
  PictureAs("UICityBuyShortOfGold");
  // The greyed row is still active and can be reached by the pointer, so this proves that pressing
  // it has no effect.
  TapRow(warrior->name);
  EXPECT_EQ(user.gold, price - 1) << "short of gold: nothing";
  EXPECT_EQ(user.units.size(), units);
  EXPECT_FALSE(city->hasBought);

  user.gold = price + 5;
  // Nothing tells the panel about the new amount; the row takes it up while the frame runs.
  engine->Frame();
  EXPECT_TRUE(warriorButton->Interactable()) << "the row follows the gold";
  TapRow(warrior->name);
  EXPECT_EQ(user.gold, 5);
  ASSERT_EQ(user.units.size(), units + 1);
  const Game::Unit* bought = user.units.back().Get();
  // A new unit is appended to the player's list, so the last entry is the one just bought.
  ASSERT_NE(bought, nullptr);
  EXPECT_EQ(bought->type, warrior);
  EXPECT_EQ(bought->Location(), city->location.Get());
  EXPECT_TRUE(city->hasBought);
  EXPECT_TRUE(Find("UICity/Production").ActiveSelf()) << "the list stays open in buy mode";
  EXPECT_FALSE(warriorButton->Interactable()) << "5 gold left buys no warrior";

  // A second one this turn: the message, nothing bought.
  user.gold = price * 2;
  // The gold now covers two units, so the refusal that follows can come only from the purchase
  // already made this turn.
  engine->Frame();
  TapRow(warrior->name);
  EXPECT_EQ(user.gold, price * 2);
  EXPECT_EQ(user.units.size(), units + 1);
  ASSERT_TRUE(Find("MessageBox").ActiveSelf());
  EXPECT_EQ(TextAt("MessageBox/Box/Message"), "You can buy only one unit a turn in each city");
  PictureAs("UICityBuyRefused");

  // The next turn allows one again, but not while the game is busy.
  city->hasBought = false;
  Game().world->isEndOfTurn = true;
  // The order is called directly from here on, so the refusal comes from the order and not from a
  // greyed button.
  EXPECT_EQ(Game::Orders::Buy(*city, *warrior), Game::OrderOutcome::Refused);
  Game().world->isEndOfTurn = false;
  EXPECT_EQ(user.gold, price * 2);
  EXPECT_EQ(Game::Orders::Buy(*city, *warrior), Game::OrderOutcome::Done);
  // Twice the price less one purchase leaves exactly one price.
  EXPECT_EQ(user.gold, price);
}

TEST_F(CityScreens, RazingAsksThenLeavesASettlerWhereTheCityStood) {
  SetUpCity(3, 0);
  Game::Player& user = Game().User();
  // The cell is remembered before the city goes, because the settler's place is compared with it
  // afterwards.
  const Hex::HexCell* centre = city->location.Get();
  panel->Show(*city);
  Click("UICity/Buttons/Raze");
  ASSERT_TRUE(Find("InputBox").ActiveSelf());
  EXPECT_NE(TextAt("InputBox/Box/Message").find("Avalon"), std::string::npos);
  Click("InputBox/Box/Buttons/Cancel");
  ASSERT_EQ(user.cities.size(), 1u);
  // Counted after the cancelled attempt, so the single new unit must come from the confirmed one.
  const std::size_t units = user.units.size();
  Click("UICity/Buttons/Raze");
  Click("InputBox/Box/Buttons/Ok");
  engine->Frame();
  EXPECT_FALSE(panel->IsShown());
  // A city counts as gone if its handle is empty or if it is marked destroyed, so the check does
  // not depend on when the entry leaves the list.
  EXPECT_TRUE(std::ranges::none_of(user.cities, [](const auto& h) { return h && !h->isDestroyed; }));
  ASSERT_EQ(user.units.size(), units + 1);
  const Game::Unit* settler = user.units.back().Get();
  ASSERT_NE(settler, nullptr);
  EXPECT_EQ(settler->type->type, Game::UnitTypeEnum::Settler);
  EXPECT_EQ(settler->Location(), centre);
}

// Checks the markers first under the automatic focus, where a tap must do nothing, and then under
// the custom one, where a tap takes or releases a cell.
TEST_F(CityScreens, TheWorkedCellsShowTheirYieldsAndTheCustomFocusWorksAndReleasesThem) {
  SetUpCity();
  RecordedCityCommands net;
  panel->Show(*city);
  const std::size_t territory = city->territory.size();
  // There may be more markers than territory cells; the loop relies on the territory's markers
  // coming first.
  ASSERT_GE(panel->Markers().size(), territory);
  // Each territory marker stands over its cell on the map, outside the panel, and shows
  // the cell's yields for the owner, one icon and amount per yield.
  const Engine::Camera* view = engine->GetGraphics().MainCamera();
  ASSERT_NE(view, nullptr);
  for (std::size_t i = 0; i < territory; ++i) {
    UICellMarker* m = panel->Markers()[i].Get();
    ASSERT_TRUE(m && m->cell);
    EXPECT_EQ(m->style, UICellMarker::Style::AutomaticWorking);
    EXPECT_TRUE(m->GetObject().ActiveInHierarchy());
    // No ancestor is the screen stack, so the marker moves with the map and is not laid out with
    // the panel.
    EXPECT_EQ(m->GetObject().GetComponentInParent<ScreenStack>(), nullptr) << "on the map, not in the panel";
    const Engine::Vec3 at = m->GetObject().GetTransform().Position(), cell = m->cell->Position();
    EXPECT_FLOAT_EQ(at.x, cell.x);
    EXPECT_FLOAT_EQ(at.z, cell.z);
    EXPECT_GT(at.y, cell.y);
    const auto yields = CityTexts::YieldIcons(CityTexts::CellYields(*m->cell, Game().User()));
    // The amounts are compared in order. Levels from 4 upwards all read "4+", so yields of 2 and 5
    // are shown as "2" and "4+".
    std::vector<std::string> shown, expected;
    for (const auto& icon : m->icons)
      if (icon && icon->GetObject().ActiveSelf())
        shown.push_back(icon->GetObject().FindChild("Amount")->GetComponent<Ui::Text>()->GetText());
    for (const auto& y : yields) expected.push_back(y.level >= 4 ? "4+" : std::to_string(y.level));
    EXPECT_EQ(shown, expected);
  }
  // The centre's marker is where the camera shows the city's cell.
  const Engine::Vec3 centreOnScreen = view->WorldToScreenPoint(city->location->Position());
  // A positive depth means that the cell lies in front of the camera.
  EXPECT_GT(centreOnScreen.z, 0);
  PictureAs("UICity");
  // Automatic focus: a tap changes nothing.
  const auto worked = city->workingTerritory.size();
  // The marker belongs to a territory cell, so under the custom focus a tap could have changed the
  // worked cells.
  ClickOn(panel->Markers()[1]->GetObject());
  EXPECT_EQ(city->workingTerritory.size(), worked);

  Click("UICity/Buttons/Manage");
  Click("UICity/Manage/Custom");
  ASSERT_EQ(city->manage, Game::CityManageEnum::Custom);
  // Finds the first active marker with the wanted state, or null. A marker counts as the centre
  // when its cell holds a city. It is searched for again before a click, because the previous
  // click may have changed which markers are worked.
  auto markerOf = [&](bool working, bool centre) -> UICellMarker* {
    for (const auto& h : panel->Markers())
      if (UICellMarker* m = h.Get(); m && m->GetObject().ActiveSelf() && m->style == UICellMarker::Style::CustomWorking &&
                                     m->isWorking == working && (m->cell->city.Get() != nullptr) == centre)
        return m;
    return nullptr;
  };
  // The centre stays worked.
  UICellMarker* centre = markerOf(true, true);
  ASSERT_NE(centre, nullptr);
  Network();
  ClickOn(centre->GetObject());
  // The count was taken under the automatic focus, so this also shows that changing to the custom
  // focus kept the number of worked cells.
  EXPECT_EQ(city->workingTerritory.size(), worked);
  EXPECT_TRUE(net.sent.empty());
  // Releasing a worked cell, then working another.
  UICellMarker* released = markerOf(true, false);
  ASSERT_NE(released, nullptr);
  // Read before the click, so the check does not depend on what the refresh does with the marker.
  Hex::HexCell* releasedCell = released->cell.Get();
  ClickOn(released->GetObject());
  EXPECT_EQ(city->workingTerritory.size(), worked - 1);
  EXPECT_TRUE(std::ranges::none_of(city->workingTerritory, [&](const auto& h) { return h.Get() == releasedCell; }));
  // After the release at least one cell is idle, and it may be the very one just released; the
  // checks hold in either case.
  UICellMarker* idle = markerOf(false, false);
  ASSERT_NE(idle, nullptr);
  Hex::HexCell* idleCell = idle->cell.Get();
  ClickOn(idle->GetObject());
  Standalone();
  EXPECT_TRUE(std::ranges::any_of(city->workingTerritory, [&](const auto& h) { return h.Get() == idleCell; }));
  // One command for the release and one for the cell taken; the tap on the centre added none.
  EXPECT_EQ(net.sent, (std::vector<std::string>{"C26", "C26"}));
  EXPECT_EQ(TextAt("UICity/Info/Food/Value"), std::to_string(city->food));
  // At size + 1 cells no more is taken.
  if (city->workingTerritory.size() == static_cast<std::size_t>(city->size) + 1)
    if (UICellMarker* more = markerOf(false, false)) {
      // Reached only when the city is at its limit and an idle marker is left. At size 12 the
      // limit is 13 cells, the centre among them.
      ClickOn(more->GetObject());
      EXPECT_EQ(city->workingTerritory.size(), static_cast<std::size_t>(city->size) + 1);
    }
}

// Compares the price of each offered cell with its distance from the centre, then tries the
// dearest with too little gold and with enough.
TEST_F(CityScreens, ACellNextToTheTerritoryIsBoughtAtItsDistancesPrice) {
  SetUpCity(4, 0);
  Game::Player& user = Game().User();
  panel->Show(*city);
  Click("UICity/Buttons/BuyCells");
  ASSERT_TRUE(panel->BuyMarkersShown());
  std::vector<UICellMarker*> buy;
  for (const auto& h : panel->Markers())
    if (UICellMarker* m = h.Get(); m && m->style == UICellMarker::Style::Buy && m->GetObject().ActiveSelf()) buy.push_back(m);
  ASSERT_FALSE(buy.empty());
  const Hex::HexGrid& grid = *Hex::HexGrid::Instance();
  for (UICellMarker* m : buy) {
    const int d = grid.Distance(city->location->coordinates, m->cell->coordinates);
    // The price rises by 40 with each step: distance 1 costs 0, distance 2 costs 40 and distance 3
    // costs 80. The maximum keeps it from going below zero.
    EXPECT_EQ(m->price, std::max(0, 40 * d - 40)) << "distance " << d;
    EXPECT_EQ(m->face->FindChild("Price")->GetComponent<Ui::Text>()->GetText(), std::to_string(m->price));
  }
  PictureAs("UICityBuyCells");
  // The dearest one, first without the gold, then with it.
  UICellMarker* dear = *std::ranges::max_element(buy, {}, [](const UICellMarker* m) { return m->price; });
  // The price must be above zero, since a free cell could not show a refusal for lack of gold.
  ASSERT_GT(dear->price, 0);
  // The cell and the price are copied now, because the purchase brings new buy markers and this
  // one may then stand for something else.
  Hex::HexCell* cell = dear->cell.Get();
  const int price = dear->price;
  user.gold = price - 1;
  ClickOn(dear->GetObject());
  EXPECT_FALSE(cell->territory);
  EXPECT_EQ(user.gold, price - 1);
  user.gold = price + 3;
  ClickOn(dear->GetObject());
  EXPECT_EQ(cell->territory.Get(), city);
  // A bought cell is added at the end of the city's territory.
  EXPECT_EQ(city->territory.back().Get(), cell);
  EXPECT_EQ(user.gold, 3);
  EXPECT_TRUE(panel->BuyMarkersShown()) << "the buy markers stay for the next purchase";
  // The cell bought opens cells further out, at their dearer prices.
  bool further = false;
  for (const auto& h : panel->Markers())
    if (const UICellMarker* m = h.Get(); m && m->style == UICellMarker::Style::Buy && m->GetObject().ActiveSelf()) {
      const int d = grid.Distance(city->location->coordinates, m->cell->coordinates);
      EXPECT_EQ(m->price, std::max(0, 40 * d - 40)) << "distance " << d;
      // One marker at distance 3 or more is enough; such a cell costs at least 80.
      further = further || d >= 3;
    }
  EXPECT_TRUE(further);
}

// Uses one building for the whole round: owned, offered for demolition, kept on Cancel, demolished
// on Ok and then listed for building again.
TEST_F(CityScreens, TheHomeListDemolishesAfterAskingAndTheInfoPopupsShowTheType) {
  SetUpCity(3, 0);
  const Game::GameData& rules = *Game::GameData::instance;
  // A building the user may build again once demolished.
  const Game::BuildingType* granary = nullptr;
  // Takes the first type that is not unique, not limited to floating cities and can be built here,
  // so that it can be listed again after its demolition. Despite the variable's name it need not
  // be a granary.
  for (const Game::BuildingType* b : Game().User().availableBuildings)
    if (b && !b->isUniqueInWorld && !b->isUniqueInCivilization && !b->onlyForFloatingCity && city->CanConstructBuilding(*b)) {
      granary = b;
      break;
    }
  ASSERT_NE(granary, nullptr);
  (void)rules;
  // Added straight to the city before the panel opens, so the home list has something to show
  // without any turns passing.
  city->AddBuilding(*granary, false);
  panel->Show(*city, false, true);
  Click("UICity/Production/Modes/Home");
  UIProductionRow* row = Row(granary->name);
  ASSERT_TRUE(row->GetObject().ActiveSelf());
  for (const auto& h : panel->UnitRows()) EXPECT_FALSE(h->GetObject().ActiveSelf());
  TapRow(granary->name);
  EXPECT_TRUE(city->HasBuilding(granary->type)) << "it asks first";
  Click("InputBox/Box/Buttons/Cancel");
  EXPECT_TRUE(city->HasBuilding(granary->type));
  TapRow(granary->name);
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_FALSE(city->HasBuilding(granary->type));
  // The home list shows what the city owns, so the row goes with the building.
  EXPECT_FALSE(row->GetObject().ActiveSelf());
  // Home then Build lists the buildable buildings again.
  Click("UICity/Production/Modes/Build");
  // The same row object serves both modes; only whether it is active changes.
  EXPECT_TRUE(row->GetObject().ActiveSelf());

  // Changing the mode changes which rows are listed, so this row may have moved out of view since
  // the last tap.
  ScrollTo(*row);
  // Aimed at the small Info object inside the row, since a click on the row's centre would choose
  // the building instead.
  ClickOn(*row->GetObject().FindChild("Info"));
  ASSERT_TRUE(Find("UICity/InfoPopup").ActiveSelf());
  EXPECT_EQ(TextAt("UICity/InfoPopup/Name"), granary->name);
  // The food amount is formatted by the same function as the popup's text, so the check follows
  // the wording and the percent sign.
  EXPECT_NE(TextAt("UICity/InfoPopup/Body").find(CityTexts::Amount(granary->food, granary->foodIsPercent)),
            std::string::npos);
  PictureAs("UICityBuildingInfo");
  Click("UICity/InfoPopup/Close");
  EXPECT_FALSE(Find("UICity/InfoPopup").ActiveSelf());
}

TEST_F(CityScreens, TheLongProductionListOfALateCityScrollsByDragAndADragTapsNoRow) {
  SetUpCity();
  const Game::GameData& rules = *Game::GameData::instance;
  Game::Player& user = Game().User();
  // A late city: everything unlocked.
  user.availableBuildings.clear();
  // The pointers refer to entries in the rules' own lists, which must not be changed while the
  // player holds them.
  for (const Game::BuildingType& b : rules.buildingTypes) user.availableBuildings.push_back(&b);
  user.availableUnits.clear();
  for (const Game::UnitType& u : rules.unitTypes) user.availableUnits.push_back(&u);
  panel->Show(*city, false, true);
  std::size_t shown = 0;
  // Each active row adds 1, as a bool converts to 0 or 1.
  for (const auto* rows : {&panel->BuildingRows(), &panel->UnitRows()})
    for (const auto& h : *rows) shown += h->GetObject().ActiveSelf();
  // With this many rows the content is far longer than the viewport, which the drag needs to have
  // room to move.
  EXPECT_GT(shown, 150u);
  CustomScrollRect* scroll = panel->ProductionScroll();
  ASSERT_NE(scroll, nullptr);
  // The content's offset is the measure of scrolling; it grows as the list moves on towards its
  // end.
  const float before = Ui::RequireRect(*FindPath(stack->GetObject(), "UICity/Production/List/Viewport/Content"))
                           .AnchoredPosition()
                           .y;
  const Game::ConstructTypeEnum building = city->constructionType;
  Drag("UICity/Production/List", {0, 300});
  const float after = Ui::RequireRect(*FindPath(stack->GetObject(), "UICity/Production/List/Viewport/Content"))
                          .AnchoredPosition()
                          .y;
  // Asks for just 100 of the 300 units dragged, so the check does not depend on the exact response
  // of the scrolling.
  EXPECT_GT(after, before + 100) << "the list followed the finger";
  // A drag taken for a tap at its release would have started whatever row lay under the pointer.
  EXPECT_EQ(city->constructionType, building) << "the drag chose nothing";
  Wheel("UICity/Production/List", {0, -5});
  PictureAs("UICityLateProduction");
  // The button that opens the list also closes it.
  Click("UICity/Buttons/Production");
  EXPECT_FALSE(Find("UICity/Production").ActiveSelf());
}

TEST_F(CityScreens, TheTradesCostsAndHappinessPanelsReadTheCity) {
  SetUpCity();
  // Set directly and before Show, as the panel's texts are made from it: -3 reads "Unhappy" and
  // becomes "-30%", ten percent a point.
  city->happy = -3;
  panel->Show(*city);
  EXPECT_EQ(TextAt("UICity/Info/Happiness/Mood/Text"), "Unhappy");
  Click("UICity/Buttons/Costs");
  ASSERT_TRUE(Find("UICity/Costs").ActiveSelf());
  EXPECT_EQ(TextAt("UICity/Costs/Happiness/Value"), "-30%");
  const auto lines = CityTexts::Costs(*city);
  // The first line of the computed costs is the one for land.
  EXPECT_EQ(TextAt("UICity/Costs/Land/Value"), lines[0].text);
  PictureAs("UICityCosts");
  Click("UICity/Buttons/Trades");
  ASSERT_TRUE(Find("UICity/Trades").ActiveSelf());
  // A city without trade routes shows a dash.
  EXPECT_EQ(TextAt("UICity/Trades/Routes"), "-");
  Click("UICity/Banner/Close");
  EXPECT_FALSE(panel->IsShown());
}

}  // namespace
}  // namespace Kelvarin::UI::Testing

namespace Kelvarin::UI::Testing {
namespace {

using CityMapFlows = CityScreens;

// Tells apart two taps with the panel open: one on another city changes what it shows, and one on
// the city shown closes it.
TEST_F(CityMapFlows, ATapOnAnotherOfTheUsersCitiesTurnsTheOpenPanelToIt) {
  SetUpCity();
  Game::City* second = SecondCity("Brest", 3);
  ASSERT_NE(second, nullptr);
  MapTaps& taps = engine->CreateObject("MapTaps").AddComponent<MapTaps>();
  engine->Frame();
  if (Game::UnitSelectionSlot* s = Game::UnitSelectionSlot::Instance()) s->UnSelectUnit();
  taps.CellTapped(*city->location.Get());
  ASSERT_EQ(panel->ShownCity(), city);
  taps.CellTapped(*second->location.Get());
  ASSERT_TRUE(panel->IsShown()) << "the panel stays open";
  EXPECT_EQ(panel->ShownCity(), second);
  EXPECT_EQ(TextAt("UICity/Banner/Name"), "Brest");
  // The markers follow: every one in use stands in the second city's territory.
  for (const auto& h : panel->Markers())
    if (const UICellMarker* m = h.Get(); m && m->GetObject().ActiveSelf() && m->style != UICellMarker::Style::Buy) {
      // Buy markers are left out of this check because they stand on cells the city does not own
      // yet.
      EXPECT_EQ(m->cell->territory.Get(), second);
    }
  taps.CellTapped(*second->location.Get());
  EXPECT_FALSE(panel->IsShown()) << "a tap on the city shown closes it";
  for (const auto& h : panel->Markers()) EXPECT_FALSE(h->GetObject().ActiveSelf()) << "the markers go with it";
}

// The list stays open throughout, so the rows have to follow the world's changes without the
// rebuilding that a new opening would bring.
TEST_F(CityMapFlows, TheOpenListFollowsCitiesFoundedAndLost) {
  SetUpCity();
  RecordedCityCommands net;
  list->Show();
  ASSERT_EQ(list->Rows().size(), 1u);
  Network();
  Game::City* second = SecondCity("Brest", 3);
  Standalone();
  ASSERT_NE(second, nullptr);
  // Founding sends a single command, although SecondCity also claims territory for the new city.
  EXPECT_EQ(net.sent, std::vector<std::string>{"C21"});
  ASSERT_EQ(list->Rows().size(), 2u) << "a row at once, the list still open";
  EXPECT_EQ(list->RowOf(*second), list->Rows()[1].Get());
  EXPECT_EQ(list->Rows()[1]->txtName->GetText(), "Brest");
  // A rival's city gets no row.
  for (Hex::HexCell* c : Hex::HexGrid::Instance()->GetCellsInRadius(second->location.Get(), 4, 9))
    if (c && !c->territory && !c->city && !c->IsUnderwater()) {
      ASSERT_TRUE(Game().world->PlaceCity(Game().Rival(), 3, "Rivalton", c->xPos, c->zPos,
                                          Game::CityManageEnum::Balanced, false));
      break;
    }
  EXPECT_EQ(list->Rows().size(), 2u);
  Game().world->DestroyCity(*second, false);
  ASSERT_EQ(list->Rows().size(), 1u) << "the row goes at once";
  EXPECT_EQ(list->Rows()[0]->city.Get(), city);
  EXPECT_EQ(list->RowOf(*second), nullptr);
  // The row's handle is gone from the list at once, but its object is counted among the children
  // only after a frame has run.
  engine->Frame();
  EXPECT_EQ(FindPath(stack->GetObject(), "UICities/Box/List/Viewport/Content")->Children().size(), 1u);
}

// The advisor's bubble as the panel reaches it: the chains offered, by their events' names.
struct RecordedAdvisor : Game::AdvisorSlot {
  std::vector<std::string> shown;
  // Declared after the names, so it is destroyed before them and the slot does not outlive the
  // list it writes to.
  Engine::Registration registration = Register(*this);
  // Only the names are noted. Nothing marks the events as displayed, so the test decides for
  // itself when a lesson counts as seen.
  void ShowAdvisorEvents(std::vector<Game::AdvisorEventType*> events) override {
    for (const Game::AdvisorEventType* e : events) shown.push_back(e->name);
  }
};

TEST_F(CityMapFlows, ATutorialPartyIsTaughtTheProductionListAndThenTheEndOfTurn) {
  SetUpCity();
  RecordedAdvisor advisor;
  panel->Show(*city);
  Click("UICity/Buttons/Production");
  Click("UICity/Buttons/Production");
  // The two clicks opened and closed the list, so both places where a lesson could be offered have
  // been passed.
  EXPECT_TRUE(advisor.shown.empty()) << "outside a tutorial no lesson";
  Game().party->tutorial = true;
  Click("UICity/Buttons/Production");
  ASSERT_TRUE(Find("UICity/Production").ActiveSelf());
  // Opening the list offers the first chain, and closing it offers the second, in the order in
  // which each is to be shown.
  EXPECT_EQ(advisor.shown, (std::vector<std::string>{"FirstCityProduction1", "FirstCityProduction2"}));
  advisor.shown.clear();
  Click("UICity/Buttons/Production");
  EXPECT_EQ(advisor.shown, (std::vector<std::string>{"EndOfTurnButton1", "EndOfTurnButton2"}));
  // A lesson once on screen is not offered again.
  Game::AdvisorData::instance->GetEvent("FirstCityProduction1")->alreadyDisplayed = true;
  advisor.shown.clear();
  Click("UICity/Buttons/Production");
  // Just the first event of the chain was marked, yet the second is held back too: the chain is
  // offered whole or not at all.
  EXPECT_TRUE(advisor.shown.empty());
  Game().party->tutorial = false;
}

TEST_F(CityMapFlows, AFloatingCityWithAJetMovesByItsMarkers) {
  SetUpCity(3, 0);
  Hex::HexGrid& grid = *Hex::HexGrid::Instance();
  // Neighbours can be null at the edge of the map, so the test for null has to come first.
  auto deep = [](const Hex::HexCell* c) {
    return c && c->biome == Hex::HexBiomeEnum::DeepOcean && !c->city && c->units.empty();
  };
  Hex::HexCell* sea = nullptr;
  // Looks for a free deep cell with at least three free deep neighbours, so that the city has
  // somewhere to go.
  for (Hex::HexCell* c : grid.cells)
    if (deep(c) && std::ranges::count_if(c->neighbors, deep) >= 3) {
      sea = c;
      break;
    }
  // Skipped and not failed, since whether such water exists depends on the map.
  if (!sea) GTEST_SKIP() << "the small world has no open deep ocean";
  Game::City* floating = Game().world->PlaceFloatingCity(Game().User(), 3, "Nautilus", sea->xPos, sea->zPos);
  ASSERT_NE(floating, nullptr);
  // The marker is later clicked through the camera, so the camera has to stand over the city
  // first.
  camera().MoveToPosition(sea->Position());
  for (int i = 0; i < 5; ++i) engine->Frame();

  // Without a jet it cannot move: no marker.
  panel->Show(*floating);
  for (const auto& h : panel->Markers()) EXPECT_FALSE(h->GetObject().ActiveSelf());
  panel->Hide();

  floating->AddBuilding(*Game::GameData::instance->GetBuildingType(Game::BuildingTypeEnum::CityJet), false);
  panel->Show(*floating);
  // The orders say where the city may go. The markers must match that list: the same number, and
  // each on one of its cells.
  const std::vector<Hex::HexCell*> targets = Game::Orders::CityMoveCells(*floating);
  ASSERT_GE(targets.size(), 1u);
  std::vector<UICellMarker*> shown;
  for (const auto& h : panel->Markers())
    if (UICellMarker* m = h.Get(); m && m->GetObject().ActiveSelf()) shown.push_back(m);
  ASSERT_EQ(shown.size(), targets.size());
  for (const UICellMarker* m : shown) {
    EXPECT_EQ(m->style, UICellMarker::Style::MoveFloatingCity);
    EXPECT_TRUE(m->face->FindChild("Arrow")->ActiveSelf());
    EXPECT_NE(std::ranges::find(targets, m->cell.Get()), targets.end());
  }
  PictureAs("UICityFloatingMoves");
  RecordedCityCommands net;
  Network();
  // Read before the click, because the move takes the markers away.
  Hex::HexCell* to = shown.front()->cell.Get();
  ClickOn(shown.front()->GetObject());
  Standalone();
  // The city's location changes at once, even though it is still marked as moving.
  EXPECT_EQ(floating->location.Get(), to);
  EXPECT_TRUE(floating->isMoving);
  EXPECT_EQ(floating->movePoints, 0);
  ASSERT_FALSE(net.sent.empty());
  // Only the first command is fixed; others may follow the move.
  EXPECT_EQ(net.sent.front(), "C38");
  engine->Frame();
  for (const auto& h : panel->Markers()) EXPECT_FALSE(h->GetObject().ActiveSelf()) << "the move takes the markers away";
  // Under way it has nowhere more to go this turn.
  EXPECT_TRUE(Game::Orders::CityMoveCells(*floating).empty());
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
