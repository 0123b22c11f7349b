// The orders bar over the small game: which buttons a selected unit gets, by its kind,
// its place and its state, and what its orders do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/CombatSystem.h"
#include "model/cities/City.h"
#include "net/Protocol.h"
#include "tests/ui/hud/UnitPanelsFixture.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Hex::HexCell;
using A = UnitActionEnum;

struct OrdersBar : Testing::UnitPanelsFixture {
  // The bar's shown buttons as "Move", or "Move-" for one that cannot be pressed.
  std::vector<std::string> Buttons() const {
    std::vector<std::string> out;
    for (const UIUnitActions::ButtonState& s : panels.bar->ShownOrders())
      out.push_back(std::string(Kelvarin::EnumName(s.order)) + (s.enabled ? "" : "-"));
    if (panels.bar->OkShown()) out.push_back("Ok");
    if (panels.bar->CancelShown()) out.push_back("Cancel");
    return out;
  }
  Game::Unit& Settler() {
    for (const auto& h : User().units)
      if (h && h->type->type == UnitTypeEnum::Settler) return *h.Get();
    throw std::logic_error("no settler");
  }
  // A land cell next to the cell, free of units and cities.
  HexCell* LandBeside(HexCell& cell) {
    for (HexCell* c : grid->GetCellsInRadius(&cell, 1))
      if (c && c != &cell && !c->IsUnderwater() && Empty(*c)) return c;
    return nullptr;
  }
  HexCell* Water() {
    return FindCell([](const HexCell& c) { return c.IsUnderwater() && Empty(c); });
  }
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
    std::function<Game::Unit&(OrdersBar&)> make;
    std::vector<std::string> buttons;
  };
  const std::vector<Case> cases = {
      {"a settler on its start cell", [](OrdersBar& t) -> Game::Unit& { return t.Settler(); },
       {"Move", "City", "Nothing", "Explore", "Disband", "Cancel"}},
      {"a settler with 9 move points: no full step",
       [](OrdersBar& t) -> Game::Unit& {
         Game::Unit& s = t.Settler();
         s.SetCurrentMovePoints(9);
         return s;
       },
       {"Move-", "City-", "Nothing", "Explore", "Disband", "Cancel"}},
      {"a hurt warrior rests; its kind upgrades and joins armies",
       [](OrdersBar& t) -> Game::Unit& {
         t.User().maxArmySize = 2;
         Game::Unit& w = t.Place(UnitTypeEnum::Warrior, t.User(), *t.Land());
         w.SetCurrentHitPoints(w.HitPoints() - 1);
         return w;
       },
       {"Move", "Attack-", "Nothing", "Defend", "Alert", "Rest", "Explore", "Army-", "Upgrade", "Disband", "Cancel"}},
      {"a warrior beside an enemy at war",
       [](OrdersBar& t) -> Game::Unit& {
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
         t.Relate(t.User(), t.Rival(), Game::DiplomacyTypeEnum::Friend);
         return w;
       },
       {"Move", "Attack-", "Nothing", "Defend", "Alert", "Explore", "Upgrade", "Disband", "Cancel"}},
      {"a caravan in the user's city may trade",
       [](OrdersBar& t) -> Game::Unit& {
         HexCell& at = *t.Land();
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
         t.game->world->combatSystem->EmbarkUnit(fighter, carrier, true, false);
         EXPECT_EQ(fighter.transportedInUnit.Get(), &carrier);
         return fighter;
       },
       // Boarding took its move points.
       {"Bombarde-", "Disband", "Cancel"}},
      {"a worker on land, roads known",
       [](OrdersBar& t) -> Game::Unit& {
         t.User().availableUrbans = {Game::UrbanImprovementTypeEnum::Roads};
         return t.Place(UnitTypeEnum::Worker, t.User(), *t.Land());
       },
       {"Move", "Improve", "AutoImprove", "RoadTo", "Terraform", "Nothing", "Upgrade", "Disband", "Cancel"}},
      {"a worker knowing no road has nothing to build on plain land",
       [](OrdersBar& t) -> Game::Unit& {
         t.User().availableUrbans.clear();
         return t.Place(UnitTypeEnum::Worker, t.User(), *t.Land());
       },
       {"Move", "Improve-", "AutoImprove", "RoadTo-", "Terraform", "Nothing", "Upgrade", "Disband", "Cancel"}},
      {"a bomber in a city with an airport is flown on",
       [](OrdersBar& t) -> Game::Unit& {
         HexCell& at = *t.Land();
         t.OwnCity(at).AddBuilding(*Game::GameData::instance->GetBuildingType(Game::BuildingTypeEnum::Airport), false);
         return t.Place(UnitTypeEnum::Bomber, t.User(), at);
       },
       {"Move", "Attack-", "Bombarde", "AirTransport", "Nothing", "Alert", "Upgrade", "Disband", "Cancel"}},
      {"a bomber in the field",
       [](OrdersBar& t) -> Game::Unit& { return t.Place(UnitTypeEnum::Bomber, t.User(), *t.Land()); },
       {"Move", "Attack-", "Bombarde", "Nothing", "Alert", "Upgrade", "Disband", "Cancel"}},
      {"a guided missile",
       [](OrdersBar& t) -> Game::Unit& { return t.Place(UnitTypeEnum::GuidedMissile, t.User(), *t.Land()); },
       {"Attack-", "Nothing", "Disband", "Cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    User().maxArmySize = 1;
    Game::Unit& unit = c.make(*this);
    camera->SelectUnit(unit);
    EXPECT_EQ(Buttons(), c.buttons);
    camera->UnSelectUnit();
    EXPECT_FALSE(panels.bar->IsShown());
  }
}

}  // namespace
}  // namespace Kelvarin::UI
