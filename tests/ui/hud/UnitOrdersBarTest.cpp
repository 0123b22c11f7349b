// The orders bar over the small game: which buttons a selected unit gets, by its kind,
// its place and its state, and what its orders do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/CombatSystem.h"
#include "model/cities/CellYields.h"
#include "model/cities/City.h"
#include "engine/ui/Text.h"
#include "model/services/TranslationManager.h"
#include "model/units/PathSearch.h"
#include "net/Protocol.h"
#include "world/Orders.h"
#include "tests/ui/hud/UnitPanelsFixture.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Hex::HexCell;
using A = UnitActionEnum;

// Drives the orders bar as a player would: a test places units on a small map, selects one by tap
// or through the camera, presses an order, and reads back the buttons, the unit's state, the
// message and question windows and the count of sent messages. The base fixture brings the game,
// the map, the panels and the tap helpers; this one adds a text form of the bar and finders for
// cells and a city. Tests that count sent messages put the party in Lan mode before giving orders.
struct OrdersBar : Testing::UnitPanelsFixture {
  // The bar's shown buttons as "Move", or "Move-" for one that cannot be pressed.
  std::vector<std::string> Buttons() const {
    // The order of ShownOrders is kept and Ok and Cancel come last, so comparing with an expected
    // list checks the sequence of the buttons as well as their presence.
    std::vector<std::string> out;
    for (const UIUnitActions::ButtonState& s : panels.bar->ShownOrders())
      out.push_back(std::string(Kelvarin::EnumName(s.order)) + (s.enabled ? "" : "-"));
    if (panels.bar->OkShown()) out.push_back("Ok");
    if (panels.bar->CancelShown()) out.push_back("Cancel");
    return out;
  }
  Game::Unit& Settler() {
    // Empty handles in the unit list are skipped before the type is read. With no settler the
    // helper throws, since a reference cannot stand for "none".
    for (const auto& h : User().units)
      if (h && h->type->type == UnitTypeEnum::Settler) return *h.Get();
    throw std::logic_error("no settler");
  }
  // A land cell next to the cell, free of units and cities.
  HexCell* LandBeside(HexCell& cell) {
    // The radius list may hold null entries and the centre cell itself, so both are filtered out.
    // The result is nullptr when no neighbour fits, and callers dereference it at once, so the
    // start cell must have a free land neighbour.
    for (HexCell* c : grid->GetCellsInRadius(&cell, 1))
      if (c && c != &cell && !c->IsUnderwater() && Empty(*c)) return c;
    return nullptr;
  }
  HexCell* Water() {
    // Only a free cell qualifies, so once a ship stands on the result a second call finds another
    // cell. Cases that put two units on one sea cell therefore store it first.
    return FindCell([](const HexCell& c) { return c.IsUnderwater() && Empty(c); });
  }
  // Puts the city down directly, with no settler and no City order, for cases that only need a
  // city to be there.
  Game::City& OwnCity(HexCell& at) {
    Game::City* city = game->world->PlaceCity(User(), 1, "Harbour", at.xPos, at.zPos, Game::CityManageEnum::Balanced,
                                              false);
    EXPECT_TRUE(city);
    return *city;
  }
};

TEST_F(OrdersBar, TheBarOffersTheOrdersOfTheUnitsKindPlaceAndState) {
  struct Case {
    const char* name;
    // Run inside the loop, not when the table is built, so each unit is made in the world as the
    // earlier cases left it: their units, cities and relations are still there.
    std::function<Game::Unit&(OrdersBar&)> make;
    std::vector<std::string> buttons;
    // Names a picture to take while the bar is up; the default null takes none.
    const char* picture = nullptr;
  };
  const std::vector<Case> cases = {
      {"a settler on its start cell", [](OrdersBar& t) -> Game::Unit& { return t.Settler(); },
       {"Move", "City", "Nothing", "Explore", "Disband", "Cancel"}},
      {"a settler with 9 move points: no full step",
       [](OrdersBar& t) -> Game::Unit& {
         Game::Unit& s = t.Settler();
         // This is the same settler as in the case before, and its points stay lowered. Later
         // cases place units of their own, so they are not touched by it.
         s.SetCurrentMovePoints(9);
         return s;
       },
       {"Move-", "City-", "Nothing", "Explore", "Disband", "Cancel"}},
      {"a hurt warrior rests; its kind upgrades and joins armies",
       [](OrdersBar& t) -> Game::Unit& {
         // An army size above 1 is what brings up the Army button: the other warrior cases run
         // with 1 and do not list it. The single hit point taken below likewise brings up Rest.
         t.User().maxArmySize = 2;
         Game::Unit& w = t.Place(UnitTypeEnum::Warrior, t.User(), *t.Land());
         w.SetCurrentHitPoints(w.HitPoints() - 1);
         return w;
       },
       {"Move", "Attack-", "Nothing", "Defend", "Alert", "Rest", "Explore", "Army-", "Upgrade", "Disband", "Cancel"}},
      {"a warrior beside an enemy at war",
       [](OrdersBar& t) -> Game::Unit& {
         // The cell is kept in a variable because the rival must stand beside this very warrior,
         // and asking for land again after placing it could give a different cell.
         HexCell& at = *t.Land();
         Game::Unit& w = t.Place(UnitTypeEnum::Warrior, t.User(), at);
         t.Place(UnitTypeEnum::Warrior, t.Rival(), *t.LandBeside(at));
         t.Relate(t.User(), t.Rival(), Game::DiplomacyTypeEnum::War);
         return w;
       },
       {"Move", "Attack", "Nothing", "Defend", "Alert", "Explore", "Upgrade", "Disband", "Cancel"}},
      {"a warrior beside a foreign unit at peace",
       [](OrdersBar& t) -> Game::Unit& {
         HexCell& at = *t.Land();
         Game::Unit& w = t.Place(UnitTypeEnum::Warrior, t.User(), at);
         t.Place(UnitTypeEnum::Warrior, t.Rival(), *t.LandBeside(at));
         // Units stand as in the case before and only the relation differs, which turns "Attack"
         // into "Attack-". Nothing in the loop resets the relation, so it also holds for the cases
         // after this one.
         t.Relate(t.User(), t.Rival(), Game::DiplomacyTypeEnum::Friend);
         return w;
       },
       {"Move", "Attack-", "Nothing", "Defend", "Alert", "Explore", "Upgrade", "Disband", "Cancel"}},
      {"a caravan in the user's city may trade",
       [](OrdersBar& t) -> Game::Unit& {
         HexCell& at = *t.Land();
         // The city must stand on the cell before the caravan is placed there. The next case
         // leaves the city out and gets "Trade-" instead of "Trade".
         t.OwnCity(at);
         return t.Place(UnitTypeEnum::Caravan, t.User(), at);
       },
       {"Move", "Trade", "Nothing", "Disband", "Cancel"}},
      {"a caravan outside a city may not",
       [](OrdersBar& t) -> Game::Unit& { return t.Place(UnitTypeEnum::Caravan, t.User(), *t.Land()); },
       {"Move", "Trade-", "Nothing", "Disband", "Cancel"}},
      {"a spy", [](OrdersBar& t) -> Game::Unit& { return t.Place(UnitTypeEnum::Spy, t.User(), *t.Land()); },
       {"Move", "Nothing", "Disband", "Cancel"}},
      {"a galley at sea never shows Repair",
       [](OrdersBar& t) -> Game::Unit& { return t.Place(UnitTypeEnum::Galley, t.User(), *t.Water()); },
       {"Move", "Attack-", "Nothing", "Alert", "Explore", "Upgrade", "Disband", "Cancel"}},
      {"a carrier with a fighter aboard has no upgrade",
       [](OrdersBar& t) -> Game::Unit& {
         HexCell& sea = *t.Water();
         Game::Unit& carrier = t.Place(UnitTypeEnum::Carrier, t.User(), sea);
         t.Place(UnitTypeEnum::Fighter, t.User(), sea);
         return carrier;
       },
       {"Move", "Nothing", "Alert", "Explore", "Disband", "Cancel"}},
      {"a fighter carried by the carrier bombards and disbands only",
       [](OrdersBar& t) -> Game::Unit& {
         HexCell& sea = *t.Water();
         Game::Unit& carrier = t.Place(UnitTypeEnum::Carrier, t.User(), sea);
         Game::Unit& fighter = t.Place(UnitTypeEnum::Fighter, t.User(), sea);
         // Boarding is done explicitly here, and the check after it confirms the link to the
         // carrier, so a failed setup is not mistaken for a wrong button list.
         t.game->world->combatSystem->EmbarkUnit(fighter, carrier, true, false);
         EXPECT_EQ(fighter.transportedInUnit.Get(), &carrier);
         return fighter;
       },
       // Boarding took its move points.
       {"Bombarde-", "Disband", "Cancel"}},
      {"a worker on land, roads known",
       [](OrdersBar& t) -> Game::Unit& {
         // The list is replaced, not extended, so Roads is the only improvement known whatever
         // came before.
         t.User().availableUrbans = {Game::UrbanImprovementTypeEnum::Roads};
         return t.Place(UnitTypeEnum::Worker, t.User(), *t.Land());
       },
       {"Move", "Improve", "AutoImprove", "RoadTo", "Terraform", "Nothing", "Upgrade", "Disband", "Cancel"},
       "OrdersBarWorker"},
      {"a worker knowing no road has nothing to build on plain land",
       [](OrdersBar& t) -> Game::Unit& {
         // The case before left Roads known to the same user, so the list has to be emptied.
         // Improve and RoadTo then go grey, while AutoImprove and Terraform stay pressable.
         t.User().availableUrbans.clear();
         return t.Place(UnitTypeEnum::Worker, t.User(), *t.Land());
       },
       {"Move", "Improve-", "AutoImprove", "RoadTo-", "Terraform", "Nothing", "Upgrade", "Disband", "Cancel"}},
      {"a bomber in a city with an airport is flown on",
       [](OrdersBar& t) -> Game::Unit& {
         HexCell& at = *t.Land();
         // The airport is what adds AirTransport: the bomber in the field, with no city under it,
         // gets the same list without that button.
         t.OwnCity(at).AddBuilding(*Game::GameData::instance->GetBuildingType(Game::BuildingTypeEnum::Airport), false);
         return t.Place(UnitTypeEnum::Bomber, t.User(), at);
       },
       {"Move", "Attack-", "Bombarde", "AirTransport", "Nothing", "Alert", "Upgrade", "Disband", "Cancel"},
       "OrdersBarBomber"},
      {"a bomber in the field",
       [](OrdersBar& t) -> Game::Unit& { return t.Place(UnitTypeEnum::Bomber, t.User(), *t.Land()); },
       {"Move", "Attack-", "Bombarde", "Nothing", "Alert", "Upgrade", "Disband", "Cancel"}},
      {"a guided missile",
       [](OrdersBar& t) -> Game::Unit& { return t.Place(UnitTypeEnum::GuidedMissile, t.User(), *t.Land()); },
       {"Attack-", "Nothing", "Disband", "Cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the army size of 2 that one case sets. It has to come before make, or it would
    // overwrite that case's own value.
    User().maxArmySize = 1;
    Game::Unit& unit = c.make(*this);
    camera->SelectUnit(unit);
    // An EXPECT rather than an ASSERT, so one wrong list does not stop the remaining cases; the
    // trace above names the one that failed.
    EXPECT_EQ(Buttons(), c.buttons);
    if (c.picture) PictureAs(c.picture);
    // Each case ends with nothing selected, so the next bar is built from a hidden one.
    camera->UnSelectUnit();
    EXPECT_FALSE(panels.bar->IsShown());
  }
}

TEST_F(OrdersBar, ASettlerSelectedByTapFoundsItsCity) {
  game->party->mode = Game::PartyModeEnum::Lan;
  Game::Unit& settler = Settler();
  // Taken before the order because founding removes the settler. After the City press only the
  // cell and the city are read, no longer the settler.
  HexCell& cell = *settler.Location();
  TapCell(cell);
  ASSERT_EQ(Selected(), &settler);
  ASSERT_TRUE(panels.card->IsShown());
  Press(A::City);
  Game::City* city = cell.city.Get();
  ASSERT_TRUE(city);
  EXPECT_EQ(city->player, &User());
  EXPECT_EQ(city->size, 1);
  EXPECT_TRUE(cell.units.empty()) << "the settler went into the city";
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_FALSE(panels.bar->IsShown());
  EXPECT_FALSE(panels.card->IsShown());
  // A new city must join the list the end of turn looks through, so that the player is asked about
  // it.
  const auto& waiting = game->world->uiEndOfTurn->citiesToCheck;
  EXPECT_TRUE(std::ranges::any_of(waiting, [&](const auto& h) { return h.Get() == city; }));
  // Founding is sent as two messages, one for the new city and one for the settler that is gone.
  // Exact counts also catch either being sent twice.
  EXPECT_EQ(Sent(Net::Codes::fc_NewCity), 1);
  EXPECT_EQ(Sent(Net::Codes::fc_DeleteUnit), 1);
}

TEST_F(OrdersBar, MoveWaitsForTwoTapsOnTheTarget) {
  game->party->mode = Game::PartyModeEnum::Lan;
  HexCell& from = *Land();
  Game::Unit& warrior = Place(UnitTypeEnum::Warrior, User(), from);
  HexCell& to = *LandBeside(from);
  TapCell(from);
  ASSERT_EQ(Selected(), &warrior);
  Press(A::Move);
  EXPECT_EQ(panels.bar->ActionSelected(), A::Move);
  // While a move waits for its target the other orders are hidden and only the way out remains.
  EXPECT_EQ(Buttons(), std::vector<std::string>{"Cancel"});
  TapCell(to);
  // The first tap only draws the path; nothing is ordered or sent until the same cell is tapped
  // again.
  EXPECT_TRUE(Hex::HasPath(*grid));
  EXPECT_EQ(Sent(Net::Codes::fc_MoveUnit), 0);
  // Lets time pass so that the second tap stands apart from the first.
  RunSeconds(0.6);
  TapCell(to);
  // The order and its target are set at once, but the unit walks over the following frames, which
  // is why its location is checked only after 3 more seconds.
  EXPECT_EQ(warrior.currentAction, A::Move);
  EXPECT_EQ(warrior.targetCell.Get(), &to);
  EXPECT_EQ(Sent(Net::Codes::fc_MoveUnit), 1);
  EXPECT_EQ(Selected(), nullptr);
  RunSeconds(3);
  EXPECT_EQ(warrior.Location(), &to);
}

// A move the map cannot draw says why, and the move can always be left: by Cancel or,
// as any waiting order, by Escape.
TEST_F(OrdersBar, AMoveThatCannotBeMadeSaysWhyAndEscapeLeavesIt) {
  HexCell& from = *Land();
  Game::Unit& warrior = Place(UnitTypeEnum::Warrior, User(), from);
  HexCell& enemyCell = *LandBeside(from);
  Place(UnitTypeEnum::Warrior, Rival(), enemyCell);
  Relate(User(), Rival(), Game::DiplomacyTypeEnum::War);
  // Reads the window anew at each call. A hidden window gives a marker text, so old text left in
  // it cannot pass for a fresh message.
  const auto said = [&] {
    return message->IsShown() ? FindPath(message->GetObject(), "Box/Message")->GetComponent<Engine::Ui::Text>()->GetText()
                              : std::string("<no message>");
  };
  const auto tr = [](const char* key) { return Utils::TranslationManager::GetTranslationOrKey(key); };

  TapCell(from);
  ASSERT_EQ(Selected(), &warrior);
  Press(A::Move);
  TapCell(enemyCell);
  EXPECT_FALSE(Hex::HasPath(*grid));
  EXPECT_EQ(said(), tr("MoveRefusedEnemyThere"));
  // A missing translation gives back the key on both sides of the check above, which would then
  // pass; this one fails in that case.
  EXPECT_NE(said(), "MoveRefusedEnemyThere") << "the text comes from the translation table";
  PictureAs("RefusedMoveOrdersBar");
  EXPECT_EQ(panels.bar->ActionSelected(), A::Move) << "the player may tap elsewhere";

  // Escape closes the message, then leaves the move; the unit keeps its orders bar.
  ScreenFixture::Press(Engine::Ui::Key::Escape);
  EXPECT_FALSE(message->IsShown());
  // Each press closes one layer: the first went to the message and left the move pending, this one
  // ends the move without dropping the selection.
  ScreenFixture::Press(Engine::Ui::Key::Escape);
  EXPECT_EQ(panels.bar->ActionSelected(), A::None);
  EXPECT_EQ(Selected(), &warrior);
  EXPECT_NE(Buttons(), std::vector<std::string>{"Cancel"});

  // Without a pending move, a tap beyond reach says why too.
  warrior.SetCurrentMovePoints(0);
  // The earlier message is closed by now, so this text can only come from a new refusal.
  TapCell(*Land());
  EXPECT_EQ(said(), tr("MoveRefusedNoMovesLeft"));
}

// Each reason a unit gets no path, as the orders give it.
TEST_F(OrdersBar, EachRefusedMoveHasItsReason) {
  // Asks for the refusal directly, without the bar. The state is changed step by step on the same
  // cells, so the order of the steps matters.
  HexCell& from = *Land();
  Game::Unit& warrior = Place(UnitTypeEnum::Warrior, User(), from);
  HexCell& beside = *LandBeside(from);
  Game::Unit& rival = Place(UnitTypeEnum::Warrior, Rival(), beside);
  // The rival stays where it is and only the relation changes: with None it counts as others in
  // the way, with War as an enemy.
  Relate(User(), Rival(), Game::DiplomacyTypeEnum::None);
  EXPECT_STREQ(Game::Orders::MoveRefusal(warrior, beside), "MoveRefusedOthersThere");
  Relate(User(), Rival(), Game::DiplomacyTypeEnum::War);
  EXPECT_STREQ(Game::Orders::MoveRefusal(warrior, beside), "MoveRefusedEnemyThere");
  // Clears the neighbour cell, so that the galley below is refused for the terrain and not for a
  // unit standing there. The rival reference must not be used after this.
  game->world->DestroyUnit(rival, false);
  engine->Frame();
  EXPECT_STREQ(Game::Orders::MoveRefusal(warrior, *Water()), "MoveRefusedNoWay") << "no boat takes it there";
  Game::Unit& galley = Place(UnitTypeEnum::Galley, User(), *Water());
  EXPECT_STREQ(Game::Orders::MoveRefusal(galley, beside), "MoveRefusedTerrain") << "a ship on dry land";
  // The neighbour is now free land one step away, so the lack of points is the only reason left.
  // This comes last because the points stay at 0.
  warrior.SetCurrentMovePoints(0);
  EXPECT_STREQ(Game::Orders::MoveRefusal(warrior, beside), "MoveRefusedNoMovesLeft");
}

TEST_F(OrdersBar, StandingOrdersAreGivenAtOnceAndSentWhereTheyShow) {
  game->party->mode = Game::PartyModeEnum::Lan;
  struct Case {
    UnitActionEnum order;
    // How much the count of unit records grows with this one order; 0 means that the order is
    // given without sending a record.
    long sent;  // unit records sent
  } cases[] = {{A::Nothing, 1}, {A::Defend, 1}, {A::Alert, 1}, {A::Explore, 0}, {A::Rest, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Kelvarin::EnumName(c.order)));
    Game::Unit& warrior = Place(UnitTypeEnum::Warrior, User(), *Land());
    // Hurt, so that it is offered a rest.
    warrior.SetCurrentHitPoints(warrior.HitPoints() - 2);
    camera->SelectUnit(warrior);
    // The warrior is queued by hand as still waiting for orders, so that its removal from the list
    // by the order can be seen.
    game->world->uiEndOfTurn->unitsToCheck.emplace_back(&warrior);
    // The count runs on through the whole loop, so it is read right before the press and only the
    // difference is compared. After three orders that send one record each, Explore must still
    // give 0.
    const long before = Sent(Net::Codes::fc_UpdateUnit);
    Press(c.order);
    EXPECT_EQ(warrior.currentAction, c.order);
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_FALSE(panels.bar->IsShown());
    const auto& pending = game->world->uiEndOfTurn->unitsToCheck;
    EXPECT_TRUE(std::ranges::none_of(pending, [&](const auto& h) { return h.Get() == &warrior; }));
    EXPECT_EQ(Sent(Net::Codes::fc_UpdateUnit) - before, c.sent);
  }
}

TEST_F(OrdersBar, OrdersWaitWhileTheGameIsBusy) {
  Game::Unit& warrior = Place(UnitTypeEnum::Warrior, User(), *Land());
  camera->SelectUnit(warrior);
  // A fight anywhere blocks both kinds of order: Defend, which would take effect at once, and
  // Move, which would wait for a target. The selection is kept.
  game->world->combatSystem->isAttacking = true;
  Press(A::Defend);
  Press(A::Move);
  EXPECT_EQ(warrior.currentAction, A::None);
  EXPECT_EQ(panels.bar->ActionSelected(), A::None);
  EXPECT_EQ(Selected(), &warrior);
  // The fight is ended before the unit is set walking, so that the second block is tested by
  // itself.
  game->world->combatSystem->isAttacking = false;
  warrior.isMoving = true;
  Press(A::Defend);
  EXPECT_EQ(warrior.currentAction, A::None) << "a walking unit takes no order";
  warrior.isMoving = false;
  // The same press now works, which shows that the flags held it back and not a missing button.
  Press(A::Defend);
  EXPECT_EQ(warrior.currentAction, A::Defend);
}

TEST_F(OrdersBar, AutomatedWorkersLookForWorkThemselves) {
  game->party->mode = Game::PartyModeEnum::Lan;
  // Farms and mines known.
  for (const Game::TechnologyType& t : Game::GameData::instance->technologies) User().technologies.push_back(&t);
  // A worker far from the user's cities finds no work in reach.
  Game::Unit& worker = Place(UnitTypeEnum::Worker, User(), *Land());
  camera->SelectUnit(worker);
  Press(A::AutoImprove);
  EXPECT_TRUE(message->IsShown());
  EXPECT_EQ(FindPath(message->GetObject(), "Box/Message")->GetComponent<Engine::Ui::Text>()->GetText(),
            "No improvement available");
  // A search that finds nothing leaves the worker without an order and still selected, so the
  // player can give another.
  EXPECT_EQ(worker.currentAction, A::None);
  EXPECT_EQ(Selected(), &worker);
  // Closed here so that the last check of the test, that no message is shown, speaks for the
  // second worker only.
  message->ForceCloseNoEnd();

  // Beside a city of the user's, on land that can be worked.
  HexCell* farm = nullptr;
  // Looks for a free land cell for a city that has a free land neighbour with something to build.
  // The neighbour is handed out through farm as a side effect of the search.
  HexCell* site = FindCell([&](const HexCell& c) {
    if (c.IsUnderwater() || !Empty(c) || c.index == worker.Location()->index) return false;
    // The cast is needed because the radius search takes a non-const pointer; the cell itself is
    // not changed here.
    for (HexCell* n : grid->GetCellsInRadius(const_cast<HexCell*>(&c), 1))
      if (n && n != &c && !n->IsUnderwater() && Empty(*n) && !Hex::GetAvailableImprovements(*n, User()).empty()) {
        farm = n;
        return true;
      }
    return false;
  });
  ASSERT_TRUE(site && farm);
  // The city comes before the worker's order because the target is expected to lie in this city's
  // territory.
  Game::City& city = OwnCity(*site);
  Game::Unit& automated = Place(UnitTypeEnum::Worker, User(), *farm);
  const long sentBefore = Sent(Net::Codes::fc_UpdateUnit);
  camera->SelectUnit(automated);
  Press(A::AutoImprove);
  EXPECT_EQ(automated.currentAction, A::AutoImprove);
  ASSERT_TRUE(automated.targetCell);
  EXPECT_EQ(automated.targetCell->territory.Get(), &city);
  // The worker is also entered in the user's list of automated units, not just given the action.
  EXPECT_TRUE(std::ranges::any_of(User().autoImproveUnits, [&](const auto& h) { return h.Get() == &automated; }));
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_EQ(Sent(Net::Codes::fc_UpdateUnit), sentBefore) << "each device's end of turn carries it out";
  EXPECT_FALSE(message->IsShown());
}

TEST_F(OrdersBar, ADisbandAnsweredLaterDeletesTheUnitItAskedAbout) {
  game->party->mode = Game::PartyModeEnum::Lan;
  HexCell& at = *Land();
  Game::Unit& asked = Place(UnitTypeEnum::Warrior, User(), at);
  Game::Unit& other = Place(UnitTypeEnum::Warrior, User(), *LandBeside(at));
  // Handles become empty once their unit is destroyed, so they can be asked after the deletion,
  // when a plain reference could not.
  const Engine::Handle<Game::Unit> askedHandle(&asked), otherHandle(&other);
  camera->SelectUnit(asked);
  Press(A::Disband);
  ASSERT_TRUE(question->IsShown());
  // Cancel keeps the unit.
  Click("InputBox/Box/Buttons/Cancel");
  EXPECT_TRUE(askedHandle);
  Press(A::Disband);
  ASSERT_TRUE(question->IsShown());
  // Another unit is selected before the answer comes.
  camera->SelectUnit(other);
  // The answer applies to the unit the question was opened for, although the other one is selected
  // by now.
  Click("InputBox/Box/Buttons/Ok");
  engine->Frame();
  EXPECT_FALSE(askedHandle);
  ASSERT_TRUE(otherHandle);
  // One message for two questions: the cancelled one sent nothing.
  EXPECT_EQ(Sent(Net::Codes::fc_DeleteUnit), 1);
  EXPECT_EQ(Selected(), nullptr);
}

TEST_F(OrdersBar, ABombardmentWithoutTargetsSaysSoAndKeepsItsZone) {
  Game::Unit& archer = Place(UnitTypeEnum::Archer, User(), *Land());
  camera->SelectUnit(archer);
  // Kept to show at the end that the bar offers the same buttons as before the failed order.
  const std::vector<std::string> full = Buttons();
  Press(A::Bombarde);
  ASSERT_TRUE(message->IsShown());
  EXPECT_EQ(FindPath(message->GetObject(), "Box/Message")->GetComponent<Engine::Ui::Text>()->GetText(), "No target");
  // The zone is still filled in although no cell in it is a target. The order itself is dropped,
  // so no bombardment is left waiting for a tap.
  EXPECT_FALSE(panels.bar->ZoneCells().empty());
  EXPECT_TRUE(panels.bar->TargetCells().empty());
  EXPECT_EQ(panels.bar->ActionSelected(), A::None);
  EXPECT_EQ(Buttons(), full);
}

}  // namespace
}  // namespace Kelvarin::UI
