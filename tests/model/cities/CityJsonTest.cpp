/*
 * Checks the text a city and a trade route write about themselves, and what happens when such text
 * is read back. The path is ToJson, then ParseJson, then a FromJson that resolves coordinates and
 * ids to live cells, cities and units, and for a city UpdateFromNet, which merges the result into
 * an existing city. Exact expected strings fix key order, quoting and number codes, while other
 * tests cover refused records, cells off the map and player lookup. Where calls are counted, the
 * recorded list is cleared just before the step under test, so that setup does not count.
 */
#include <gtest/gtest.h>

#include "codec/Json.h"
#include "model/cities/NetCity.h"
#include "model/units/Unit.h"
#include "tests/support/TestWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// Works in two stages: text to a JSON value, then the value to a record. The grid turns coordinate
// pairs into cell pointers, so the result refers to cells of that grid and must not be used after
// the grid is gone.
NetCity Parse(const std::string& text, const Hex::HexGrid& grid) {
  return NetCity::FromJson(Codec::ParseJson(text), grid);
}

// The city of the record example: id 4 of the computer player 'd1', at (12,5), owning
// (13,5) too and working only its centre.
City& Ardel(TestWorld& w) {
  w.ai->deviceId = "d1";
  // Founded with radius 0, so the centre is its whole territory at first. The Custom focus leaves
  // the worked cells alone.
  City& city = w.Found(*w.ai, 12, 5, 1, 0, CityManageEnum::Custom);
  city.id = 4;
  city.SetCityName("Ardel");
  // Ownership is held on both sides, the city's list and the cell's back reference, so both are
  // written by hand here.
  city.territory.emplace_back(w.Cell(13, 5));
  w.Cell(13, 5).SetTerritory(Engine::Handle<City>(city));
  // Assigned directly instead of through SetManage, which would choose cells again and could put
  // (13,5) to work. The expected text needs '12;5' alone as the working territory.
  city.manage = CityManageEnum::Balanced;
  return city;
}

TEST(CityJson, TheRecordExample) {
  TestWorld w{WorldOptions::Cities()};
  City& city = Ardel(w);
  // Cell lists are flat x;z pairs, so '12;5;13;5' means (12,5) and (13,5). Booleans are quoted
  // words, and Balanced is written as 3. Buildings, routes and the item under construction have no
  // key here because the city has none.
  EXPECT_EQ(city.ToJson(),
            "{'id':4,'playerId':-1,'playerDeviceId':'d1','name':'Ardel','xPos':12,'zPos':5,'size':1,"
            "'isFloating':'False','movePoints':1,'isAttacked':'False','territory':'12;5;13;5',"
            "'workingTerritory':'12;5','manage':3,'constructionType':0,'totalProduction':0,"
            "'totalFood':0,'totalCulture':0,'isCapital':'True','nbCityExpansions':0,'maxHP':25,"
            "'currentHP':25,'defense':7,'spyDefense':1,'civilDisorderPower':0,'civilDisorderTurnsLeft':0}");
}

TEST(CityJson, OptionalPartsAndQuoting) {
  TestWorld w{WorldOptions::Cities()};
  City& city = Ardel(w);
  // The city stores the addresses of these two, so they must live as long as the city's building
  // list is read.
  BuildingType shrine, barracks;
  shrine.type = B::Shrine;
  barracks.type = B::Barracks;
  city.buildings = {&shrine, &barracks};
  city.StartConstruction(w.UnitKind(U::Warrior));
  // In memory the name ends in one backslash. It holds both characters that need escaping inside a
  // single-quoted string.
  city.SetCityName("O'Brien\\");
  const std::string text = city.ToJson();
  EXPECT_NE(text.find("'name':'O\\'Brien\\\\'"), std::string::npos) << text;
  // The neighbouring keys are part of the searched text, so this also fixes where the optional
  // keys go: the buildings between manage and constructionType, the unit right after
  // constructionType. Type 1 goes with a unit, and then no building key may appear.
  EXPECT_NE(text.find("'manage':3,'buildings':'1;4','constructionType':1,'unitInConstruction':6,'totalProduction'"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("buildingInConstruction"), std::string::npos);
  // Reading must undo the escaping exactly, otherwise a name would gain backslashes with each
  // exchange.
  EXPECT_EQ(Parse(text, w.grid()).cityName, "O'Brien\\");
}

// Merges a record from one city into another, then merges the same content again. The second pass
// must change nothing, since a record can repeat what the receiver already has.
TEST(CityJson, AReceivedRecordIsMergedOnce) {
  TestWorld w{WorldOptions::Cities()};
  City& source = w.Found(*w.human, 3, 3, 4, 1, CityManageEnum::Production);
  source.buildings.push_back(&w.Building(B::Granary));
  source.buildings.push_back(&w.Building(B::Library));
  source.StartConstruction(w.Building(B::Market));
  source.totalProduction = 12;
  source.totalFood = 9;
  source.nbCityExpansions = 2;
  source.civilDisorderTurnsLeft = 3;
  source.SetCityName("Source");
  const std::string text = source.ToJson();

  City& target = w.Found(*w.human, 10, 10, 1, 1);
  // Walls are missing from the record, so this shows that the building list is replaced and not
  // merely added to.
  target.buildings.push_back(&w.Building(B::Walls));
  w.cities->calls.clear();
  NetCity ci = Parse(text, w.grid());
  // The parsed record names the source's cells around (3,3). They are swapped for two cells at the
  // target, one of them its own centre, so the target keeps some cells and gives up others such as
  // (9,10).
  ci.territory = {&w.Cell(10, 10), &w.Cell(11, 10)};
  ci.workingTerritory = {&w.Cell(10, 10), &w.Cell(11, 10)};
  target.UpdateFromNet(ci);
  EXPECT_EQ(target.cityName, "Source");
  EXPECT_EQ(target.size, 4);
  EXPECT_EQ(target.territory.size(), 2u);
  EXPECT_FALSE(w.Cell(9, 10).territory) << "cells given up lose their owner";
  EXPECT_EQ(w.Cell(11, 10).territory.Get(), &target);
  EXPECT_EQ(target.workingTerritory.size(), 2u) << "no selection runs";
  EXPECT_EQ(target.manage, CityManageEnum::Production);
  EXPECT_TRUE(target.HasBuilding(B::Granary));
  EXPECT_TRUE(target.HasBuilding(B::Library));
  EXPECT_FALSE(target.HasBuilding(B::Walls));
  EXPECT_EQ(target.buildingInConstruction, &w.Building(B::Market));
  EXPECT_EQ(target.totalProduction, 12);
  EXPECT_EQ(target.totalFood, 9);
  EXPECT_EQ(target.nbCityExpansions, 2);
  EXPECT_EQ(target.civilDisorderTurnsLeft, 3);
  EXPECT_EQ(w.cities->Count("UpdateTerritory"), 1);

  // Score and buildings are saved because both would grow if the merge added its contents a second
  // time.
  const int score = target.score;
  const auto buildings = target.buildings;
  // Territory is compared as a set of cells. The count below stays at 1 because the call list is
  // not cleared between the two merges.
  std::reverse(ci.territory.begin(), ci.territory.end());
  target.UpdateFromNet(ci);
  EXPECT_EQ(w.cities->Count("UpdateTerritory"), 1) << "the same cells in another order";
  EXPECT_EQ(target.buildings, buildings);
  EXPECT_EQ(target.score, score);
  EXPECT_TRUE(w.cities->sent.empty()) << "nothing is sent back";
}

TEST(CityJson, RoutesAreMatchedByTheirTwoCities) {
  TestWorld w{WorldOptions::Cities()};
  City& city = w.Found(*w.human, 3, 3);
  City& partner = w.Found(*w.ai, 10, 10);
  City& third = w.Found(*w.ai, 12, 3);
  // Builds a route with two ends and five turns but no unit. Which city is "from" and which is
  // "with" matters to the matching below.
  auto route = [&](City& from, City& with) {
    auto r = std::make_shared<TradeRoute>();
    r->fromCity.city = Engine::Handle<City>(from);
    r->withCity.city = Engine::Handle<City>(with);
    r->nbTurns = 5;
    return r;
  };
  // The city is the "from" end of one route and the "with" end of the other, so its record must
  // carry routes of both directions.
  auto kept = route(city, partner);
  auto dropped = route(third, city);
  for (auto& r : {kept, dropped}) w.cities->AddTradeRoute(r);
  w.cities->calls.clear();

  // Parsing creates new route objects but resolves their ends to the live cities, as the pointer
  // checks show.
  NetCity ci = Parse(city.ToJson(), w.grid());
  ASSERT_EQ(ci.tradeRoutes.size(), 2u);
  EXPECT_EQ(ci.tradeRoutes[0]->fromCity.city.Get(), &city);
  EXPECT_EQ(ci.tradeRoutes[1]->fromCity.city.Get(), &third);
  // The record now lacks third-to-city and gains partner-to-city. The new one joins the same two
  // cities as the kept route but in the opposite direction, and it still counts as a different
  // route: one is added, one removed, and two remain.
  ci.tradeRoutes.erase(ci.tradeRoutes.begin() + 1);
  ci.tradeRoutes.push_back(route(partner, city));
  city.UpdateFromNet(ci);
  EXPECT_EQ(w.cities->Count("AddTradeRoute"), 1);
  EXPECT_EQ(w.cities->removedRoutes, std::vector<std::shared_ptr<TradeRoute>>{dropped});
  EXPECT_EQ(city.tradeRoutes.size(), 2u);
  // Compares pointers. The record holds its own copy of this route, so equality here means that
  // the existing object stayed in place.
  EXPECT_EQ(city.tradeRoutes.front(), kept) << "a matching route is kept, not replaced";

  ci.tradeRoutes.clear();
  city.UpdateFromNet(ci);
  EXPECT_TRUE(city.tradeRoutes.empty()) << "a record without routes ends them all";
}

TEST(CityJson, MalformedRecordsAreRefused) {
  TestWorld w{WorldOptions::Cities()};  // 16 x 16 cells
  const std::string good = Ardel(w).ToJson();
  // Returns the good record with one value replaced. The replacement may bring further keys along:
  // "0,'buildings':'1;999'" puts a building list right after the key's own value.
  auto with = [&](const std::string& key, const std::string& value) {
    std::string text = good;
    const std::size_t at = text.find("'" + key + "':");
    EXPECT_NE(at, std::string::npos) << key;
    // Skips the two quotes and the colon around the key. For 'size':1 the value starts 4 + 3 = 7
    // characters after the opening quote.
    const std::size_t start = at + key.size() + 3;
    // The value ends at the next comma or brace. This works because the values replaced here
    // contain neither, as cell lists are separated by semicolons.
    const std::size_t end = text.find_first_of(",}", start);
    return text.replace(start, end - start, value);
  };
  // The unchanged record must parse, so that each refusal below can be put down to the changed
  // value alone.
  EXPECT_NO_THROW(Parse(good, w.grid()));
  // Several values, such as 2147483647, fit a 32-bit integer and are refused by a limit on the
  // field, not by the reading of the number. Routes are attached behind civilDisorderTurnsLeft
  // because it is the last key of the record. The final case is a whole text of its own, a list
  // where a record is expected.
  const std::pair<const char*, std::string> cases[] = {
      {"odd cell list", with("territory", "'12;5;13'")},
      {"not a number", with("territory", "'12;x'")},
      {"unknown focus", with("manage", "9")},
      {"unknown construction", with("constructionType", "3")},
      {"unknown building", with("constructionType", "0,'buildings':'1;999'")},
      {"unknown unit", with("constructionType", "1,'unitInConstruction':500")},
      {"text for a number", with("size", "'big'")},
      {"number out of range", with("totalFood", "99999999999")},
      {"negative size", with("size", "-2")},
      // Numbers no game reaches; each overflowed in the merge or at the next end of turn.
      {"size 0", with("size", "0")},
      {"huge size", with("size", "2147483647")},
      {"huge hit points", with("maxHP", "2147483647")},
      {"negative disorder", with("civilDisorderPower", "-2147483648")},
      {"huge culture", with("totalCulture", "2147483647")},
      {"huge food", with("totalFood", "2147483647")},
      {"huge production", with("totalProduction", "-2147483648")},
      {"negative expansions", with("nbCityExpansions", "-1")},
      {"huge id", with("id", "2147483647")},
      {"route of endless turns",
       with("civilDisorderTurnsLeft", "0,'tradeRoutes':[{'nbTurns':2147483647}]")},
      {"route giving less than nothing",
       with("civilDisorderTurnsLeft", "0,'tradeRoutes':[{'fromCity':{'gold':-5}}]")},
      {"routes not a list", with("civilDisorderTurnsLeft", "0,'tradeRoutes':3")},
      {"route with unknown resource",
       with("civilDisorderTurnsLeft", "0,'tradeRoutes':[{'fromCity':{'resources':'2;77'}}]")},
      {"a route that is no record", with("civilDisorderTurnsLeft", "0,'tradeRoutes':[5]")},
      {"not a record", "[1,2]"},
  };
  for (const auto& [label, text] : cases)
    EXPECT_THROW(Parse(text, w.grid()), Codec::JsonError) << label << ": " << text;
}

// The sender's map can differ from this one at its edge; the cells it names that this
// map has are still right, so the record stays usable.
TEST(CityJson, CellsOffTheMapAreDroppedAndTheRestRead) {
  Engine::Engine engine;
  Hex::HexGrid& grid = engine.CreateObject("Grid").AddComponent<Hex::HexGrid>();
  // The map is built by a routine that advances with engine frames, so the loop below must finish
  // before a cell can be looked up.
  Engine::RoutineHandle h = grid.StartRoutine(grid.CreateMap(96, 80));
  while (h.IsRunning()) engine.Frame();

  // The territory pairs are (3,4), (200,7) and (5,4). Only the middle one is off the map, and the
  // order of the others is kept. The pairs must stay aligned after a dropped one, or 5;4 would be
  // read wrongly.
  const NetCity ci = Parse("{'territory':'3;4;200;7;5;4','workingTerritory':'-1;5;3;4','xPos':100,'zPos':7}", grid);
  EXPECT_EQ(ci.territory, (std::vector<Hex::HexCell*>{grid.GetCell(3, 4), grid.GetCell(5, 4)}));
  EXPECT_EQ(ci.workingTerritory, std::vector<Hex::HexCell*>{grid.GetCell(3, 4)});
  EXPECT_EQ(ci.location, nullptr) << "a centre off the map";
  EXPECT_EQ(Parse("{'xPos':3,'zPos':4}", grid).location, grid.GetCell(3, 4));

  // Keys that are absent take defaults and are no error, unlike keys with bad values.
  const NetCity bare = Parse("{'id':2}", grid);
  EXPECT_EQ(bare.location, nullptr) << "no coordinates, no cell (not the corner)";
  EXPECT_EQ(bare.manage, CityManageEnum::Custom);
  EXPECT_EQ(bare.movePoints, 0);
}

TEST(TradeRouteJson, GoldenTextsAndResolution) {
  TestWorld w{WorldOptions::Cities()};
  w.ai->deviceId = "d1";
  City& from = w.Found(*w.ai, 3, 3);
  City& with = w.Found(*w.human, 10, 10);
  from.id = 3;
  with.id = 8;
  // The route text names its unit only by id and owner, so the carrier gets both and is entered in
  // the owner's unit list.
  Unit& carrier = w.engine().CreateObject("Caravan").AddComponent<Unit>();
  carrier.id = 17;
  carrier.player = w.ai;
  w.ai->units.emplace_back(carrier);

  TradeRoute route;
  route.unit = Engine::Handle<Unit>(carrier);
  route.fromCity.city = Engine::Handle<City>(from);
  route.fromCity.gold = 2;
  route.fromCity.production = 1;
  route.fromCity.resources = {R::Horse, R::Iron};
  route.withCity.city = Engine::Handle<City>(with);
  route.withCity.food = 3;
  route.nbTurns = 10;
  // Resources are written as their numbers, joined by semicolons in list order: Horse is 10 and
  // Iron is 15.
  const std::string fromText =
      "{'cityId':3,'playerId':-1,'playerDeviceId':'d1','gold':2,'food':0,'production':1,'resources':'10;15'}";
  // An empty resource list leaves its key out, whereas amounts of zero are still written.
  const std::string withText = "{'cityId':8,'playerId':1,'playerDeviceId':'human','gold':0,'food':3,'production':0}";
  EXPECT_EQ(route.fromCity.ToJson(), fromText);
  EXPECT_EQ(route.withCity.ToJson(), withText);
  const std::string text = route.ToJson();
  EXPECT_EQ(text, "{'unitId':17,'playerId':-1,'playerDeviceId':'d1','fromCity':" + fromText +
                      ",'withCity':" + withText + ",'nbTurns':10}");

  // FromJson is handed no world, yet it returns the very objects the route was built from, not
  // copies.
  auto back = TradeRoute::FromJson(Codec::ParseJson(text));
  EXPECT_EQ(back->unit.Get(), &carrier);
  EXPECT_EQ(back->fromCity.city.Get(), &from);
  EXPECT_EQ(back->withCity.city.Get(), &with);
  EXPECT_EQ(back->fromCity.resources, route.fromCity.resources);
  EXPECT_TRUE(back->withCity.resources.empty());
  EXPECT_EQ(back->nbTurns, 10);
  EXPECT_TRUE(back->Matches(route));

  // The text still names city 8 after this. The frame lets the engine complete the destruction
  // before the text is read again.
  with.GetObject().Destroy();
  w.engine().Frame();
  auto gone = TradeRoute::FromJson(Codec::ParseJson(text));
  EXPECT_FALSE(gone->withCity.city) << "a destroyed partner reads back as none";
}

TEST(TradeRouteJson, LanPartiesTellPlayersApartByDevice) {
  TestWorld w{WorldOptions::Cities()};
  // The twin shares the user's player id, and the two cities below share a city id, so the device
  // id is the only part of the text that differs.
  Player* twin = &w.AddPlayer(1, "other-device", PlayerControlEnum::Human);  // same id as the user
  City& mine = w.Found(*w.human, 3, 3);
  City& theirs = w.Found(*twin, 10, 10);
  mine.id = theirs.id = 1;
  TradeCity side;
  side.city = Engine::Handle<City>(theirs);
  // Parsed once and resolved twice. Only the party mode changes in between, so the same record
  // leads to two different cities.
  const Codec::JsonValue json = Codec::ParseJson(side.ToJson());
  w.party->mode = PartyModeEnum::Lan;
  EXPECT_EQ(TradeCity::FromJson(json).city.Get(), &theirs);
  w.party->mode = PartyModeEnum::Online;
  EXPECT_EQ(TradeCity::FromJson(json).city.Get(), &mine) << "by id: the first player with it";
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
