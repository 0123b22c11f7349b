// Trade routes set up in the trade window as a player would, over the small game: from a
// caravan in one of the user's cities to another of his cities (made at once) and to the
// computer player's city (answered at once, applied only when accepted); a route offered
// to the user answered in the window; a carrier outside a city opens nothing.
#include <gtest/gtest.h>

#include "engine/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "model/cities/TradeRoute.h"
#include "net/Protocol.h"
#include "net/VDNClient.h"
#include "model/rules/Records.h"
#include "tests/ui/screens/OtherPlayersFixture.h"
#include "ui/common/Sprites.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::DiplomacyTypeEnum;
using Game::UnitTypeEnum;

// The user gets two cities, Avalon at his start and Camelot a few steps off, and the rival gets
// Brug. Tests put a carrier in a city, open the window, click and drag by path as a player would,
// then read the result from the cities' route lists and the message box.
struct Trading : Testing::OtherPlayersFixture {
  Game::City* home = nullptr;
  Game::City* second = nullptr;
  Game::City* theirs = nullptr;
  Trading() {
    SeeEverything(*user);
    // A relation of None is peace, which the window shows beside Brug. Under war the city would
    // not be listed at all.
    Relate(*user, *rival, DiplomacyTypeEnum::None);
    Hex::HexCell& start = StartOf(*user);
    home = &CityAt(*user, start, "Avalon");
    theirs = &CityAt(*rival, StartOf(*rival), "Brug");
    // Another city of the user's a few steps away, on land.
    Hex::HexGrid& grid = *Hex::HexGrid::Instance();
    for (Hex::HexCell* c : grid.cells) {
      // Three to six steps is well inside the caravan's reach of 20. The count takes the map's
      // wrap into account, and the first free land cell in grid order is taken.
      const int steps = start.coordinates.StepsTo(c->coordinates, grid.Wrap());
      if (steps >= 3 && steps <= 6 && !c->IsUnderwater() && !c->city && !c->territory) {
        second = &CityAt(*user, *c, "Camelot");
        break;
      }
    }
    // Thrown because a gtest ASSERT cannot be used in a constructor. Without it the tests would go
    // on with a null city.
    if (!second) throw std::runtime_error("no land for a second city");
  }
  // Each call places another caravan in Avalon, so a test that needs two carriers calls it twice.
  Game::Unit& Caravan() { return UnitAt(*user, *home->location.Get(), UnitTypeEnum::Caravan); }
  // Place every unit and city before calling this, or the yields set here are lost. They fix the
  // slider limits the tests expect: home offers 2 food, no production and 4 of its 10 gold, and
  // Camelot 4 of its 5 food.
  void Open(Game::Unit& carrier) {
    // The yields as the window reads them (placing units and cities works them out again).
    home->food = 2;
    home->production = 0;
    home->gold = 10;
    second->food = 5;
    theirs->gold = 3;
    Game::NewTradeRouteSlot::Instance()->Show(carrier);
    engine->Frame();
  }
  // Takes the path of the row without its Slider part, unlike Drag, which wants the whole path.
  const Engine::Ui::Slider* SliderOf(std::string_view row) {
    return Find(std::string(row) + "/Slider").GetComponent<Engine::Ui::Slider>();
  }
};

// Follows one route from the list of cities through the editor to the finished route, then opens
// the window again to see the list shrink.
TEST_F(Trading, ARouteBetweenTheUsersOwnCitiesIsMadeAtOnce) {
  Game::Unit& caravan = Caravan();
  Open(caravan);
  ASSERT_TRUE(trade->IsShown());
  // The origin is the city the carrier stands in; nobody passes it to the window.
  EXPECT_EQ(trade->Origin(), home);
  const std::vector<std::string> rows = Rows("UITrade/Box/Candidates/List");
  EXPECT_NE(std::ranges::find(rows, "Camelot"), rows.end());
  EXPECT_NE(std::ranges::find(rows, "Brug"), rows.end());
  EXPECT_EQ(TextAt("UITrade/Box/Yields"), "Food 2    Production 0    Gold 10");
  EXPECT_EQ(TextAt("UITrade/Box/Candidates/List/Brug/Relation"), "Peace");
  EXPECT_EQ(TextAt("UITrade/Box/Candidates/List/Camelot/Relation"), "") << "a city of the user's shows no relation";
  Picture(*trade);

  Click("UITrade/Box/Candidates/List/Camelot");
  ASSERT_TRUE(trade->EditorShown());
  // 2 food and 10 gold: a food slider up to 2, a gold one up to 4, none for production.
  EXPECT_EQ(Rows("UITrade/Editor/Box/YourSide/List"), (std::vector<std::string>{"Food", "Gold"}));
  EXPECT_EQ(SliderOf("UITrade/Editor/Box/YourSide/List/Food")->MaxValue(), 2);
  EXPECT_EQ(SliderOf("UITrade/Editor/Box/YourSide/List/Gold")->MaxValue(), 4);
  EXPECT_EQ(trade->Turns(), 10);
  // Accept belongs to offers made to the user. Here he is the one proposing.
  EXPECT_FALSE(Shown("UITrade/Editor/Box/Buttons/Accept"));

  // Nothing given either way: sending does nothing.
  Click("UITrade/Editor/Box/Buttons/Send");
  EXPECT_TRUE(trade->EditorShown());
  EXPECT_TRUE(home->tradeRoutes.empty());

  // Food goes one way: moving the partner's food slider takes the origin's back to 0.
  Drag("UITrade/Editor/Box/YourSide/List/Food/Slider", {400, 0});
  // A drag of 400 to the right runs past the slider's end, so the value stops at the maximum of 2.
  EXPECT_EQ(trade->Gift(true).food, 2);
  Drag("UITrade/Editor/Box/OtherSide/List/Food/Slider", {400, 0});
  EXPECT_EQ(trade->Gift(true).food, 0);
  EXPECT_EQ(TextAt("UITrade/Editor/Box/YourSide/List/Food/Value"), "0");
  // Camelot makes 5 food but a side sends at most four of a yield.
  EXPECT_EQ(trade->Gift(false).food, 4);
  Drag("UITrade/Editor/Box/YourSide/List/Gold/Slider", {400, 0});
  Click("UITrade/Editor/Box/Turns/T15");
  EXPECT_EQ(trade->Turns(), 15);
  PictureAs("UITrade-Editor");
  Click("UITrade/Editor/Box/Buttons/Send");

  EXPECT_FALSE(trade->IsShown());
  EXPECT_FALSE(box->IsShown()) << "no message between the user's own cities";
  ASSERT_EQ(home->tradeRoutes.size(), 1u);
  const Game::TradeRoute& r = *home->tradeRoutes.front();
  // The route's fromCity side is the carrier's origin and its withCity side the partner. Avalon
  // therefore gives the 4 gold and Camelot the 4 food.
  EXPECT_EQ(r.withCity.city.Get(), second);
  EXPECT_EQ(r.fromCity.gold, 4);
  EXPECT_EQ(r.withCity.food, 4);
  EXPECT_EQ(r.nbTurns, 15);
  // The one route is listed by both of its cities.
  EXPECT_EQ(second->tradeRoutes.size(), 1u);
  EXPECT_EQ(caravan.currentAction, Game::UnitActionEnum::Trade);
  EXPECT_FALSE(caravan.GetObject().ActiveSelf()) << "the carrier leaves the map with its route";

  // Linked now: Camelot is no longer offered.
  Game::Unit& next = Caravan();
  // Opened from Avalon again, with a new caravan because the first left with its route.
  Open(next);
  EXPECT_EQ(Rows("UITrade/Box/Candidates/List"), std::vector<std::string>{"Brug"});
  EXPECT_EQ(Labels("UITrade/Box/Routes/List").size(), 1u);
}

// The computer player may refuse, so the offer is repeated up to 40 times until one is accepted.
// Every refusal on the way is checked as well: no route made and the carrier still on the map.
TEST_F(Trading, TheComputerPlayerAnswersAtOnceAndOnlyAnAcceptedRouteIsMade) {
  int rejected = 0;
  bool made = false;
  for (int attempt = 0; attempt < 40 && !made; ++attempt) {
    Game::Unit& caravan = Caravan();
    Open(caravan);
    Click("UITrade/Box/Candidates/List/Brug");
    ASSERT_TRUE(trade->EditorShown());
    if (attempt == 0) {
      // Each side under its owner's shipped civilization flag.
      for (auto [path, owner] : {std::pair{"UITrade/Editor/Box/YourFlag", user}, std::pair{"UITrade/Editor/Box/OtherFlag", rival}}) {
        // These checks stop the test before an empty civilization or a missing sprite is read.
        ASSERT_TRUE(owner->civilization);
        const std::optional<Engine::Ui::Sprite> flag = IconSprite(owner->civilization->countryIcon);
        ASSERT_TRUE(flag) << owner->civilization->countryIcon;
        EXPECT_EQ(Find(path).GetComponent<Engine::Ui::Image>()->GetSprite().texture, flag->texture) << path;
      }
    }
    // The same 4 gold each time, the most Avalon may send, with nothing asked in return.
    Drag("UITrade/Editor/Box/YourSide/List/Gold/Slider", {400, 0});
    Click("UITrade/Editor/Box/Buttons/Send");
    EXPECT_FALSE(trade->IsShown());
    ASSERT_TRUE(box->IsShown());
    // Read before the box is closed further down. Anything other than the two known answers fails
    // the test.
    const std::string answer = TextAt("MessageBox/Box/Message");
    made = answer == "Accepted";
    if (!made) {
      EXPECT_EQ(answer, "Rejected");
      ++rejected;
      EXPECT_TRUE(home->tradeRoutes.empty());
      EXPECT_TRUE(caravan.GetObject().ActiveSelf()) << "a refused carrier stays";
    }
    // The box has to be gone, and a frame run, before the next round opens the window again.
    box->ForceCloseNoEnd();
    engine->Frame();
  }
  // Must hold before the route is read below, as front on an empty list is undefined.
  ASSERT_TRUE(made) << "refused " << rejected << " times";
  ASSERT_EQ(home->tradeRoutes.size(), 1u);
  EXPECT_EQ(theirs->tradeRoutes.size(), 1u);
  EXPECT_EQ(home->tradeRoutes.front()->fromCity.gold, 4);
}

// The route is built by hand and shown directly, as an offer coming from the rival's caravan in
// Brug. The user can accept it or close the window, but not change it.
TEST_F(Trading, ARouteOfferedToTheUserIsShownFixedAndAnsweredInTheWindow) {
  Game::Unit& carrier = UnitAt(*rival, *theirs->location.Get(), UnitTypeEnum::Caravan);
  auto offer = std::make_shared<Game::TradeRoute>();
  offer->unit = &carrier;
  offer->fromCity.city = theirs;
  offer->fromCity.gold = 3;
  offer->withCity.city = home;
  offer->withCity.food = 1;
  offer->nbTurns = 5;
  // This Show takes a finished route instead of a carrier, so the window goes straight to the
  // editor without a choice of city.
  trade->Show(offer);
  engine->Frame();
  ASSERT_TRUE(trade->EditorShown());
  EXPECT_TRUE(Shown("UITrade/Editor/Box/Buttons/Accept"));
  EXPECT_FALSE(Shown("UITrade/Editor/Box/Buttons/Send"));
  EXPECT_FALSE(Shown("UITrade/Editor/Box/Turns"));
  EXPECT_TRUE(Shown("UITrade/Editor/Box/Block"));
  EXPECT_EQ(trade->Turns(), 5);
  const Engine::Ui::Slider* gold = SliderOf("UITrade/Editor/Box/YourSide/List/Gold");
  // A slider whose lowest and highest values are equal has nowhere to go, which is how the row is
  // fixed.
  EXPECT_EQ(gold->MinValue(), gold->MaxValue()) << "an offer's rows cannot move";
  // In an offer, YourSide is the side of the city that sends it, so it carries the rival's Brug
  // and not a city of the user's.
  EXPECT_EQ(TextAt("UITrade/Editor/Box/YourCity"), "Brug");
  Click("UITrade/Editor/Box/Buttons/Accept");
  EXPECT_FALSE(trade->IsShown());
  ASSERT_EQ(home->tradeRoutes.size(), 1u);
  // The very route that was shown goes into the city's list, not a copy of it.
  EXPECT_EQ(home->tradeRoutes.front(), offer);

  // Closed without an answer: refused, nothing made.
  auto other = std::make_shared<Game::TradeRoute>(*offer);
  other->withCity.city = second;
  trade->Show(other);
  engine->Frame();
  Click("UITrade/Editor/Box/Buttons/Close");
  EXPECT_FALSE(trade->IsShown());
  EXPECT_TRUE(second->tradeRoutes.empty());
}

// Two ways to have no origin: a carrier in the open, and one in a city that is not its owner's.
TEST_F(Trading, ACarrierOutsideACityOpensNothing) {
  Hex::HexGrid& grid = *Hex::HexGrid::Instance();
  Hex::HexCell* field = nullptr;
  for (Hex::HexCell* c : grid.cells)
    if (!c->IsUnderwater() && !c->city) {
      field = c;
      break;
    }
  // Guards the dereference below in case the map has no free land cell.
  ASSERT_TRUE(field);
  Game::Unit& caravan = UnitAt(*user, *field, UnitTypeEnum::Caravan);
  Open(caravan);
  EXPECT_FALSE(trade->IsShown());
  EXPECT_TRUE(Rows("UITrade/Box/Candidates/List").empty());
  // Nor does one of the user's carriers in another player's city.
  Game::Unit& visitor = UnitAt(*user, *theirs->location.Get(), UnitTypeEnum::Caravan);
  // Being in a city is not enough. This caravan is the user's but Brug is the rival's, so the
  // window stays closed.
  Open(visitor);
  EXPECT_FALSE(trade->IsShown());
}

TEST_F(Trading, InANetworkGameTheOfferIsSentAndTheTurnTimerPauses) {
  // Nothing here hands the client to the window, yet the commands land in its sent list, so it has
  // to be alive before Send is clicked.
  Net::VDNClient client;
  game->party->mode = Game::PartyModeEnum::Lan;
  Game::Unit& caravan = Caravan();
  Open(caravan);
  Click("UITrade/Box/Candidates/List/Brug");
  Drag("UITrade/Editor/Box/YourSide/List/Gold/Slider", {400, 0});
  Click("UITrade/Editor/Box/Buttons/Send");
  // Exactly one command with the trade offer's code; a second would mean the offer went out twice.
  EXPECT_EQ(std::ranges::count_if(client.sent, [](const Net::SentCommand& c) { return c.code == Net::Codes::fc_SendTradeOffer; }),
            1);
  // The turn timer stands still while the other player's answer is awaited.
  EXPECT_TRUE(world->uiEndOfTurn->isPaused);
  EXPECT_TRUE(box->IsShown());
  EXPECT_TRUE(home->tradeRoutes.empty()) << "the route is made when the answer comes";
  // Put back before the fixture is taken down. The checks above are all EXPECTs, so a failed one
  // does not skip this line.
  game->party->mode = Game::PartyModeEnum::Standalone;
}

}  // namespace
}  // namespace Kelvarin::UI
