// The in-game commands as the read thread reads them: ids, coordinates, enumeration
// numbers and whole records, nothing looked up in the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/Json.h"
#include "net/VDNClient.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Net {
namespace {

// Writes a player as id/device, so id 3 on device d3 becomes 3/d3.
std::string Ref(const PlayerRef& p) { return std::to_string(p.id) + "/" + p.deviceId; }
std::string Cell(const CellRef& c) { return std::to_string(c.x) + ";" + std::to_string(c.z); }
// An absent record becomes the word none, which keeps an event raised without a record apart from
// no event at all. Records are written back with double quotes, whichever quotes the message used.
std::string Rec(const Record& r) { return r ? Codec::WriteJson(*r) : "none"; }

// Every in-game event, written down as one line each.
struct InGame : ::testing::Test {
  void SetUp() override { Listen(); }
  // Kept apart from SetUp because a close drops all subscriptions, and a test that goes on with
  // the same client has to call this again.
  void Listen() {
    // The handlers outlive this function, so each captures its own copy of put. Capturing it by
    // reference would leave them pointing at a local that is gone.
    auto put = [this](std::string s) { lines.push_back(std::move(s)); };
    // The bars keep empty parts visible: a refusal carrying only one text gives error C20|Missing
    // data| with nothing after the last bar.
    c.ErrorReceived.Subscribe([put](const std::string& f, const std::string& e, const std::string& m) {
      put("error " + f + "|" + e + "|" + m);
    });
    c.EndOfTurnReceived.Subscribe([put](int id, const std::string& d) { put("turn " + std::to_string(id) + "/" + d); });
    c.CivilizationEliminated.Subscribe(
        [put](const PlayerRef& a, const PlayerRef& b) { put("eliminated " + Ref(a) + " " + Ref(b)); });
    // The path is handed on as the text it came in, though its form has been checked by then: an
    // odd count of numbers or a non-number never gets this far.
    c.UnitMoved.Subscribe([put](int id, const std::string& d, int unit, const std::string& path) {
      put("moved " + std::to_string(id) + "/" + d + " " + std::to_string(unit) + " " + path);
    });
    c.CityCreated.Subscribe([put](const Record& r) { put("city+ " + Rec(r)); });
    // The unit id comes before the player here, while UnitMoved gives the player first. Swapped
    // ids would still compile, so the written lines guard the order.
    c.UnitDeleted.Subscribe([put](int unit, int id, const std::string& d) {
      put("unit- " + std::to_string(unit) + " " + std::to_string(id) + "/" + d);
    });
    c.UnitCreated.Subscribe([put](const Record& r) { put("unit+ " + Rec(r)); });
    c.CityDeleted.Subscribe([put](int city, int id, const std::string& d) {
      put("city- " + std::to_string(city) + " " + std::to_string(id) + "/" + d);
    });
    c.UnitUpdated.Subscribe([put](const Record& r) { put("unit " + Rec(r)); });
    c.CityUpdated.Subscribe([put](const Record& r) { put("city " + Rec(r)); });
    c.PlayerUpdated.Subscribe([put](const Record& r) { put("player " + Rec(r)); });
    // Kinds are written as numbers in the order terrain, urban, biome, resource. A message with
    // coordinates only gives cell 3;4 0 0 3 0: an absent biome reads as 3, the other absent kinds
    // as 0.
    c.CellUpdated.Subscribe([put](CellRef cell, Game::TerrainImprovementTypeEnum t, Game::UrbanImprovementTypeEnum u,
                                  Hex::HexBiomeEnum b, Game::ResourceTypeEnum r) {
      put("cell " + Cell(cell) + " " + std::to_string(int(t)) + " " + std::to_string(int(u)) + " " +
          std::to_string(int(b)) + " " + std::to_string(int(r)));
    });
    // The target is a unit or a city, and the one not named arrives as 0: an attack on city 8
    // gives combat 1 1/a 0 8 2/b.
    c.CombatEngaged.Subscribe(
        [put](int from, const PlayerRef& fp, int toUnit, int toCity, const PlayerRef& tp, const Record& info) {
          put("combat " + std::to_string(from) + " " + Ref(fp) + " " + std::to_string(toUnit) + " " +
              std::to_string(toCity) + " " + Ref(tp) + " " + Rec(info));
        });
    c.CityOwnerChanged.Subscribe([put](int city, const PlayerRef& a, const PlayerRef& b) {
      put("owner " + std::to_string(city) + " " + Ref(a) + " " + Ref(b));
    });
    c.DiplomacyOfferReceived.Subscribe([put](const Record& r) { put("offer " + Rec(r)); });
    c.DiplomacyResultReceived.Subscribe([put](const Record& r) { put("answer " + Rec(r)); });
    c.DiplomacyEndReceived.Subscribe([put] { put("end"); });
    // The cell and the second player are optional and appear as a dash when absent, while absent
    // kinds arrive as 0. So type 2 with only a first player gives note 2 - 1/a - 0 0 0.
    c.NotificationReceived.Subscribe([put](Game::NotificationTypeEnum t, const std::optional<CellRef>& cell,
                                           const PlayerRef& p1, const std::optional<PlayerRef>& p2,
                                           Game::BuildingTypeEnum b, Game::TechnologyTypeEnum tt,
                                           Game::UnitTypeEnum u) {
      put("note " + std::to_string(int(t)) + " " + (cell ? Cell(*cell) : "-") + " " + Ref(p1) + " " +
          (p2 ? Ref(*p2) : "-") + " " + std::to_string(int(b)) + " " + std::to_string(int(tt)) + " " +
          std::to_string(int(u)));
    });
    c.UnitUpgraded.Subscribe([put](const PlayerRef& p, int unit, Game::UnitTypeEnum t) {
      put("upgrade " + Ref(p) + " " + std::to_string(unit) + " " + std::to_string(int(t)));
    });
    c.TradeOfferReceived.Subscribe([put](const Record& r) { put("trade " + Rec(r)); });
    // A missing result counts as a refusal and writes no. Text that is neither kind of answer,
    // such as perhaps, closes the connection instead.
    c.TradeResultReceived.Subscribe(
        [put](const Record& r, bool ok) { put(std::string("traded ") + (ok ? "yes " : "no ") + Rec(r)); });
    // A move without a cell still raises the event, with -1;-1 in place of the coordinates, so a
    // receiver must be ready for a cell that is not on the map.
    c.CityMoved.Subscribe([put](int id, const std::string& d, int city, CellRef cell) {
      put("city> " + std::to_string(id) + "/" + d + " " + std::to_string(city) + " " + Cell(cell));
    });
    c.CivilizationMet.Subscribe([put](int a, const std::string& ad, int b, const std::string& bd) {
      put("met " + std::to_string(a) + "/" + ad + " " + std::to_string(b) + "/" + bd);
    });
    // A spy command without its record still raises the event, giving spy+ none, whereas a city
    // creation without its record raises nothing. Receivers of spy events therefore have to check
    // the record.
    c.SpyCreated.Subscribe([put](const Record& r) { put("spy+ " + Rec(r)); });
    c.SpyUpdated.Subscribe([put](const Record& r) { put("spy " + Rec(r)); });
    c.SpyDeleted.Subscribe([put](int spy, int id, const std::string& d) {
      put("spy- " + std::to_string(spy) + " " + std::to_string(id) + "/" + d);
    });
    // The flag is the discovered field of the message, sent as the text True and handed on as a
    // bool.
    c.EndActionSpyReceived.Subscribe([put](const Record& r, int v, bool found) {
      put("mission " + Rec(r) + " " + std::to_string(v) + (found ? " found" : " hidden"));
    });
    c.UnitEmbarked.Subscribe([put](const PlayerRef& p, int unit, int carrier) {
      put("embark " + Ref(p) + " " + std::to_string(unit) + " " + std::to_string(carrier));
    });
    c.UnitDisembarked.Subscribe([put](const PlayerRef& p, int unit, CellRef cell) {
      put("land " + Ref(p) + " " + std::to_string(unit) + " " + Cell(cell));
    });
    c.SpaceCombatEngaged.Subscribe([put](const Record& r) { put("strike " + Rec(r)); });
  }
  // Empties the lines first, so the result belongs to this message alone. OnDataReceived raises
  // its events before it returns, so nothing has to be waited for, and the returned copy is
  // unaffected by later messages.
  std::vector<std::string> Of(const std::string& message) {
    lines.clear();
    c.OnDataReceived(message);
    return lines;
  }
  // Never connected: messages are fed straight into it, and a close shows only in the loss of its
  // subscriptions.
  VDNClient c;
  std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

TEST_F(InGame, EveryCodeIsReadIntoIdsAndRecords) {
  // The events are a full list, so an extra event fails as much as a missing one, and an empty
  // list means the message is accepted but raises nothing.
  struct Case {
    std::string message;
    Lines events;
  };
  // Both quote styles are read. Missing ids have defaults as well: C22 without unitId yields unit
  // -1, which a receiver must not take for a real unit.
  const std::vector<Case> cases = {
      {"{'cmd':'C10','status':'OK','playerId':3,'playerDeviceId':'d3'}", {"turn 3/d3"}},
      {"{'cmd':'C13','fromPlayerId':1,'fromPlayerDeviceId':'a','eliminatedPlayerId':2,'eliminatedPlayerDeviceId':'b'}",
       {"eliminated 1/a 2/b"}},
      {"{'cmd':'C20','status':'OK','playerId':0,'playerDeviceId':'d','unitId':7,'path':'3;4;3;5;4;5'}",
       {"moved 0/d 7 3;4;3;5;4;5"}},
      {"{\"cmd\":\"C21\",\"city\":{\"id\":4}}", {"city+ {\"id\":4}"}},
      {"{'cmd':'C21'}", {}},
      {"{'cmd':'C22','playerId':1,'playerDeviceId':'a'}", {"unit- -1 1/a"}},
      {"{'cmd':'C23','unit':{'id':9}}", {"unit+ {\"id\":9}"}},
      {"{'cmd':'C24','playerId':1,'playerDeviceId':'a','cityId':5}", {"city- 5 1/a"}},
      {"{'cmd':'C25','unit':{'id':9}}", {"unit {\"id\":9}"}},
      {"{'cmd':'C26','city':{'id':4}}", {"city {\"id\":4}"}},
      {"{'cmd':'C27','player':{'id':2}}", {"player {\"id\":2}"}},
      {"{'cmd':'C28','xPos':3,'zPos':4}", {"cell 3;4 0 0 3 0"}},
      {"{'cmd':'C28','xPos':3,'zPos':4,'biome':7,'improvementType':1,'urbanType':1,'resourceType':15}",
       {"cell 3;4 1 1 7 15"}},
      {"{'cmd':'C29','fromUnitId':1,'fromPlayerId':1,'fromPlayerDeviceId':'a','toCityId':8,'toPlayerId':2,"
       "'toPlayerDeviceId':'b','info':{'x':1}}",
       {"combat 1 1/a 0 8 2/b {\"x\":1}"}},
      {"{'cmd':'C29','fromUnitId':1,'toUnitId':2}", {}},  // no result: nothing to replay
      {"{'cmd':'C30','cityId':8,'playerId':2,'playerDeviceId':'b','newOwnerId':1,'newOwnerDeviceId':'a'}",
       {"owner 8 2/b 1/a"}},
      {"{'cmd':'C31','offer':{'a':1}}", {"offer {\"a\":1}"}},
      {"{'cmd':'C32','offer':{'a':1}}", {"answer {\"a\":1}"}},
      {"{'cmd':'C33'}", {"end"}},
      {"{'cmd':'C34','type':2,'player1Id':1,'player1DeviceId':'a'}", {"note 2 - 1/a - 0 0 0"}},
      {"{'cmd':'C34','type':9,'xPos':1,'zPos':2,'player1Id':1,'player1DeviceId':'a','player2Id':2,"
       "'player2DeviceId':'b','buildingType':3,'technologyType':4,'unitType':5}",
       {"note 9 1;2 1/a 2/b 3 4 5"}},
      {"{'cmd':'C35','playerId':1,'playerDeviceId':'a','unitId':6,'unitType':4}", {"upgrade 1/a 6 4"}},
      {"{'cmd':'C36','tradeRoute':{'n':1}}", {"trade {\"n\":1}"}},
      {"{'cmd':'C37','tradeRoute':{'n':1},'result':'True'}", {"traded yes {\"n\":1}"}},
      {"{'cmd':'C37','tradeRoute':{'n':1}}", {"traded no {\"n\":1}"}},
      {"{'cmd':'C38','playerId':1,'playerDeviceId':'a','cityId':5,'cell':'6;7'}", {"city> 1/a 5 6;7"}},
      {"{'cmd':'C38','playerId':1,'playerDeviceId':'a','cityId':5}", {"city> 1/a 5 -1;-1"}},
      {"{'cmd':'C39','fromPlayerId':1,'fromPlayerDeviceId':'a','withPlayerId':2,'withPlayerDeviceId':'b'}",
       {"met 1/a 2/b"}},
      {"{'cmd':'C40'}", {"spy+ none"}},
      {"{'cmd':'C41','spy':{'id':3}}", {"spy {\"id\":3}"}},
      {"{'cmd':'C42','spyId':3,'playerId':1,'playerDeviceId':'a'}", {"spy- 3 1/a"}},
      {"{'cmd':'C43','spy':{'id':3},'value':40,'discovered':'True'}", {"mission {\"id\":3} 40 found"}},
      {"{'cmd':'C44','unitId':2,'playerId':1,'playerDeviceId':'a','targetUnitId':3}", {"embark 1/a 2 3"}},
      {"{'cmd':'C45','unitId':2,'playerId':1,'playerDeviceId':'a','target':'4;5'}", {"land 1/a 2 4;5"}},
      {"{'cmd':'C46','info':{'type':1}}", {"strike {\"type\":1}"}},
      // A refusal of the host raises the error alone.
      {"{'cmd':'C20','status':'ERR','message':'Missing data'}", {"error C20|Missing data|"}},
      {"{'cmd':'C25','status':'ERR','error':'Not in Party','message':''}", {"error C25|Not in Party|"}},
  };
  // All rows go through one client, so none of them may close it; after a close the remaining rows
  // would raise nothing.
  for (const Case& k : cases) EXPECT_EQ(Of(k.message), k.events) << k.message;
  // Catches a close caused by the last row, which no later row would reveal.
  EXPECT_TRUE(c.UnitMoved.HasSubscribers());
}

// A value the read thread cannot take closes the connection (here, with no socket, the
// subscriptions go) and raises nothing.
TEST_F(InGame, UnreadableValuesCloseTheConnection) {
  // Besides wrong types these rows hold values that parse but are refused: 2147483647 fits an int
  // and still is no accepted id, biome 99 and type 77 name no enumeration value, and 3;4;5 leaves
  // an x without its z.
  const std::vector<std::string> faults = {
      "{'cmd':'C20','playerId':1,'unitId':7,'path':'3;4;5'}",            // odd path
      "{'cmd':'C20','playerId':1,'unitId':7,'path':'3;x'}",              // not a number
      "{'cmd':'C22','unitId':'seven'}",
      "{'cmd':'C22','unitId':2147483647}",                               // beyond any id
      "{'cmd':'C25','unit':[1,2]}",                                      // a record must be an object
      "{'cmd':'C28','xPos':1,'zPos':1,'biome':99}",                      // no such biome
      "{'cmd':'C34','type':77}",                                         // no such notification
      "{'cmd':'C35','playerId':1,'playerDeviceId':'a','unitId':6,'unitType':-5}",
      "{'cmd':'C37','tradeRoute':{},'result':'perhaps'}",
      "{'cmd':'C38','playerId':1,'cityId':5,'cell':'6'}",
      "{'cmd':'C45','unitId':2,'target':';'}",
  };
  for (const std::string& f : faults) {
    // No event may come before the fault is noticed, so a message is read in full before anything
    // is raised. Not even ErrorReceived is raised, as that is kept for refusals sent by the host.
    EXPECT_EQ(Of(f), Lines{}) << f;
    // One event stands for all of them here, since a close drops the subscriptions together.
    EXPECT_FALSE(c.UnitMoved.HasSubscribers()) << f;
    // Subscribes again for the next row. Without this the later rows would pass whatever the
    // client did, because nobody would be listening and no subscriber would be left to lose.
    Listen();
  }
}

}  // namespace
}  // namespace Kelvarin::Net
