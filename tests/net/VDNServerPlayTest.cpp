#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "net/FrameDecoder.h"
#include "tests/net/HostTestSupport.h"

namespace Kelvarin::Net {
namespace {

using Codec::JsonValue;
using Testing::Device;
using Testing::HostTest;

std::string TurnTo(int id, const std::string& deviceId) {
  return "{'cmd':'C10','status':'OK','playerId':" + std::to_string(id) + ",'playerDeviceId':'" + deviceId + "'}";
}

// Every in-game command reaches the other members as it was sent, in compact JSON; the
// sender gets back exactly those that the relay table returns to him.
TEST_F(HostTest, RelayDirections) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  auto cid = Join(0, "cid");
  Playing({ann.get(), bob.get(), cid.get()});
  // Bob to move, so that what he sends is his to send.
  ann->Send("{'cmd':'C10'}");
  for (Device* d : {ann.get(), bob.get(), cid.get()}) d->Drain();
  const std::string mine =
      "'playerId':0,'playerDeviceId':'bob','fromPlayerId':0,'fromPlayerDeviceId':'bob','newOwnerId':0,"
      "'newOwnerDeviceId':'bob','city':{'playerDeviceId':'bob'},'player':{'deviceId':'bob'},"
      "'offer':{'fromPlayerDeviceId':'bob','toPlayerDeviceId':'bob'},"
      "'tradeRoute':{'playerDeviceId':'bob','withCity':{'playerDeviceId':'bob'}},'spy':{'playerDeviceId':'bob'}";
  const std::string mineRelayed =
      "\"playerId\":0,\"playerDeviceId\":\"bob\",\"fromPlayerId\":0,\"fromPlayerDeviceId\":\"bob\",\"newOwnerId\":0,"
      "\"newOwnerDeviceId\":\"bob\",\"city\":{\"playerDeviceId\":\"bob\"},\"player\":{\"deviceId\":\"bob\"},"
      "\"offer\":{\"fromPlayerDeviceId\":\"bob\",\"toPlayerDeviceId\":\"bob\"},"
      "\"tradeRoute\":{\"playerDeviceId\":\"bob\",\"withCity\":{\"playerDeviceId\":\"bob\"}},\"spy\":{\"playerDeviceId\":\"bob\"}";
  const std::vector<std::pair<std::string, bool>> table = {
      {"C13", true},  {"C21", true},  {"C22", true},  {"C23", true},  {"C24", true},  {"C25", true},
      {"C26", true},  {"C27", true},  {"C28", false}, {"C29", false}, {"C30", false}, {"C31", true},
      {"C32", true},  {"C33", true},  {"C34", true},  {"C35", false}, {"C36", true},  {"C37", true},
      {"C38", false}, {"C39", false}, {"C40", false}, {"C41", false}, {"C42", false}, {"C43", false},
      {"C44", false}, {"C45", false}, {"C46", false}};
  for (const auto& [code, toSender] : table) {
    SCOPED_TRACE(code);
    // Keys in the sender's order, values as sent, a quote inside a text kept.
    bob->Send("{'cmd':'" + code + "','unit':{'z':1,'a':'it\\'s','playerDeviceId':'bob'},'status':'x','n':-3," + mine + "}");
    const std::string relayed = "{\"cmd\":\"" + code +
                                "\",\"unit\":{\"z\":1,\"a\":\"it's\",\"playerDeviceId\":\"bob\"},\"status\":\"x\",\"n\":-3," +
                                mineRelayed + "}";
    EXPECT_EQ(ann->Text(), relayed);
    EXPECT_EQ(cid->Text(), relayed);
    if (toSender) {
      EXPECT_EQ(bob->Text(), relayed);
    }
    bob->ExpectNothingBeforeSync();
  }
}

std::string Ref(const std::string& prefix, const std::string& device) {
  return "'" + prefix + "Id':0,'" + prefix + "DeviceId':'" + device + "'";
}
std::string Owned(const std::string& key, const std::string& device) {
  return "'" + key + "':{'id':5,'playerId':0,'playerDeviceId':'" + device + "'}";
}

// What a device may send about whom. Bob is to move; ann created the party and plays the
// computer player ai1 on her device; cid waits for his turn. A command about a player's
// units, cities, spies or record passes only from the device that plays him, but for
// what the player in turn does to others' (a fight's dead, a struck or taken city, the
// spies of a destroyed city sent home, an elimination), the answers of an offer's or a
// route's addressee, and cells, notifications and the end of a negotiation, which name
// nobody's belongings.
TEST_F(HostTest, WhoMaySendAboutWhom) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  auto cid = Join(0, "cid");
  const std::string id = Playing({ann.get(), bob.get(), cid.get()}, 1);
  ann->Send("{'cmd':'C10'}");
  for (Device* d : {ann.get(), bob.get(), cid.get()}) d->Drain();
  std::map<std::string, Device*> devices{{"ann", ann.get()}, {"bob", bob.get()}, {"cid", cid.get()}};
  const std::map<std::string, std::string> watcher{{"ann", "bob"}, {"bob", "cid"}, {"cid", "ann"}};
  struct Case {
    std::string sender, code, fields;
    bool relayed;
  };
  const std::vector<Case> table = {
      // Moves and the player's record: his own device only.
      {"bob", "C20", Ref("player", "ann") + ",'unitId':3,'path':'1;1;1;2'", false},
      {"bob", "C20", Ref("player", "bob") + ",'unitId':3,'path':'1;1;1;2'", true},
      {"bob", "C27", "'player':{'id':0,'deviceId':'ann','gold':999999}", false},
      {"bob", "C27", "'player':{'id':0,'deviceId':'bob','gold':10}", true},
      {"bob", "C27", "'player':{'id':0,'deviceId':'bob','deviceId':'ann'}", false},  // the last key counts
      {"cid", "C27", "'player':{'id':0,'deviceId':'cid'}", true},                       // out of turn, his own
      {"bob", "C27", "'player':{'id':-1,'deviceId':'ai1'}", false},
      {"ann", "C27", "'player':{'id':-1,'deviceId':'ai1'}", true},  // the creator plays the computer
      {"ann", "C23", Owned("unit", "ai1"), true},
      {"ann", "C22", Ref("player", "bob") + ",'unitId':2", false},  // but not the humans
      {"bob", "C21", Owned("city", "ann"), false},
      {"bob", "C23", Owned("unit", "ann"), false},
      {"bob", "C35", Ref("player", "ann") + ",'unitId':2,'unitType':3", false},
      {"bob", "C35", Ref("player", "bob") + ",'unitId':2,'unitType':3", true},
      {"bob", "C38", Ref("player", "ann") + ",'cityId':2,'cell':'1;1'", false},
      {"bob", "C44", "'unitId':2," + Ref("player", "ann") + ",'targetUnitId':3", false},
      {"bob", "C45", "'unitId':2," + Ref("player", "ann") + ",'target':'1;1'", false},
      {"bob", "C40", Owned("spy", "ann"), false},
      {"bob", "C43", Owned("spy", "ann") + ",'value':5,'discovered':'False'", false},
      {"bob", "C43", Owned("spy", "bob") + ",'value':5,'discovered':'False'", true},
      // Fights: the attacker's device, about its own attacker.
      {"bob", "C29", Ref("fromPlayer", "bob") + "," + Ref("toPlayer", "ann") + ",'fromUnitId':1,'toUnitId':2", true},
      {"bob", "C29", Ref("fromPlayer", "ann") + "," + Ref("toPlayer", "cid") + ",'fromUnitId':1,'toUnitId':2", false},
      // What the player in turn does to others' belongings; from anyone else it is refused.
      {"bob", "C22", Ref("player", "ann") + ",'unitId':2", true},
      {"cid", "C22", Ref("player", "ann") + ",'unitId':2", false},
      {"cid", "C22", Ref("player", "cid") + ",'unitId':2", true},
      {"bob", "C24", Ref("player", "ann") + ",'cityId':2", true},
      {"cid", "C24", Ref("player", "ann") + ",'cityId':2", false},
      {"bob", "C25", Owned("unit", "ann"), true},
      {"cid", "C25", Owned("unit", "ann"), false},
      {"bob", "C26", Owned("city", "ann"), true},
      {"cid", "C26", Owned("city", "ann"), false},
      {"bob", "C41", Owned("spy", "cid"), true},
      {"cid", "C41", Owned("spy", "bob"), false},
      {"bob", "C42", "'spyId':4," + Ref("player", "cid"), true},
      {"cid", "C42", "'spyId':4," + Ref("player", "bob"), false},
      {"bob", "C24", Ref("player", "ai1") + ",'cityId':9", true},  // a village taken
      {"bob", "C30", "'cityId':2," + Ref("player", "ann") + "," + Ref("newOwner", "bob"), true},
      {"bob", "C30", "'cityId':2," + Ref("player", "ann") + "," + Ref("newOwner", "cid"), false},
      {"cid", "C30", "'cityId':2," + Ref("player", "ann") + "," + Ref("newOwner", "cid"), false},
      {"bob", "C46", "'info':{'type':1,'weapons':[]}", true},
      {"cid", "C46", "'info':{'type':1,'weapons':[]}", false},
      {"cid", "C39", Ref("fromPlayer", "cid") + "," + Ref("withPlayer", "bob"), true},
      {"cid", "C39", Ref("fromPlayer", "ann") + "," + Ref("withPlayer", "bob"), false},
      // Offers from the offerer's device, answers from the addressee's, the creator's
      // for the computer.
      {"bob", "C31", "'offer':{" + Ref("fromPlayer", "bob") + "," + Ref("toPlayer", "cid") + "}", true},
      {"cid", "C31", "'offer':{" + Ref("fromPlayer", "ann") + "," + Ref("toPlayer", "cid") + "}", false},
      {"cid", "C32", "'offer':{" + Ref("fromPlayer", "bob") + "," + Ref("toPlayer", "cid") + ",'isAccepted':'True'}", true},
      {"bob", "C32", "'offer':{" + Ref("fromPlayer", "cid") + ",'fromPlayerGold':500," + Ref("toPlayer", "bob") + "}", true},
      {"bob", "C32", "'offer':{" + Ref("fromPlayer", "bob") + "," + Ref("toPlayer", "cid") + ",'isAccepted':'True'}", false},
      {"ann", "C32", "'offer':{" + Ref("fromPlayer", "bob") + "," + Ref("toPlayer", "ai1") + ",'isAccepted':'True'}", true},
      {"bob", "C36", "'tradeRoute':{'unitId':1," + Ref("player", "bob") + ",'withCity':{'cityId':2," + Ref("player", "cid") + "}}", true},
      {"bob", "C36", "'tradeRoute':{'unitId':1," + Ref("player", "ann") + ",'withCity':{'cityId':2," + Ref("player", "cid") + "}}", false},
      {"cid", "C37", "'tradeRoute':{'unitId':1," + Ref("player", "bob") + ",'withCity':{'cityId':2," + Ref("player", "cid") + "}},'result':'True'", true},
      {"bob", "C37", "'tradeRoute':{'unitId':1," + Ref("player", "bob") + ",'withCity':{'cityId':2," + Ref("player", "cid") + "}},'result':'True'", false},
      {"ann", "C37", "'tradeRoute':{'unitId':1," + Ref("player", "bob") + ",'withCity':{'cityId':2," + Ref("player", "ai1") + "}},'result':'True'", true},
      // Nobody's belongings.
      {"cid", "C28", "'xPos':1,'zPos':1,'biome':2", true},
      {"cid", "C33", "", true},
      {"cid", "C34", "'type':6," + Ref("player1", "cid"), true},
      // An elimination comes from the device in turn: cid's naming ann changes nothing.
      {"cid", "C13", Ref("fromPlayer", "cid") + "," + Ref("eliminatedPlayer", "ann"), false},
      {"bob", "C13", Ref("fromPlayer", "bob") + "," + Ref("eliminatedPlayer", "ai1"), true},
  };
  for (const Case& c : table) {
    const std::string text = "{'cmd':'" + c.code + "'" + (c.fields.empty() ? "" : "," + c.fields) + "}";
    SCOPED_TRACE(c.sender + " " + text);
    devices[c.sender]->Send(text);
    Device& w = *devices[watcher.at(c.sender)];
    if (c.relayed) {
      const JsonValue got = w.Next();
      ASSERT_TRUE(got.IsObject());
      EXPECT_EQ(got.At(0).AsString(), c.code);
    } else {
      w.ExpectNothingBeforeSync();
    }
    for (Device* d : {ann.get(), bob.get(), cid.get()}) d->Drain();
  }
  // Ann was named eliminated by a device not in turn: she is still there, with her seat.
  EXPECT_FALSE(ann->closed);
  EXPECT_NE(host->PartyJson(id).find("'deviceId':'ann'"), std::string::npos);
}

// A move is written again by the host, to everyone; an incomplete one goes back alone.
TEST_F(HostTest, UnitMoves) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  Playing({ann.get(), bob.get()});
  const std::string missing = "{'cmd':'C20','status':'ERR','message':'Missing data'}";
  for (const char* request : {
           "{'cmd':'C20','playerId':1,'playerDeviceId':'d','unitId':0,'path':'1;2'}",
           "{'cmd':'C20','playerId':0,'playerDeviceId':'','unitId':4,'path':'1;2'}",
           "{'cmd':'C20','playerId':1,'playerDeviceId':'d','unitId':4,'path':''}",
           "{'cmd':'C20','playerId':1,'playerDeviceId':'d'}",
       }) {
    bob->Send(request);
    EXPECT_EQ(bob->Text(), missing) << request;
  }
  // Unknown keys dropped, the fields in the host's order, a device id's quote escaped (a
  // unit of a player the host does not list: the creator's device plays those).
  ann->Send("{'cmd':'C20','path':'3;4;4;4;5;5','extra':1,'unitId':12,'playerDeviceId':'o\\'k','playerId':0}");
  const std::string move =
      "{'cmd':'C20','status':'OK','playerId':0,'playerDeviceId':'o\\'k','unitId':12,'path':'3;4;4;4;5;5'}";
  EXPECT_EQ(ann->Text(), move);  // and nothing of the refused ones before it
  EXPECT_EQ(bob->Text(), move);
  bob->Send("{'cmd':'C20','playerId':1,'playerDeviceId':'d','unitId':99999999999,'path':'1;2'}");
  EXPECT_NE(bob->Text().find("'error':'Syntax error'"), std::string::npos);
  EXPECT_TRUE(bob->WaitClosed());
}

TEST_F(HostTest, TurnHandOver) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  Playing({ann.get(), bob.get()}, 1);  // seats: ann, bob, ai1
  bob->Send("{'cmd':'C10'}");
  EXPECT_EQ(bob->Text(), "{'cmd':'C10','status':'ERR','error':'Not allowed','message':''}");
  ann->Send("{'cmd':'C10','savedGame':'eA==','partyInfo':'eQ=='}");
  for (Device* d : {ann.get(), bob.get()}) EXPECT_EQ(d->Text(), TurnTo(0, "bob"));
  bob->Send("{'cmd':'C10'}");
  for (Device* d : {ann.get(), bob.get()}) EXPECT_EQ(d->Text(), TurnTo(-1, "ai1"));
  // The creator ends the computer player's turn; the last seat wraps to the first.
  ann->Send("{'cmd':'C10'}");
  for (Device* d : {ann.get(), bob.get()}) EXPECT_EQ(d->Text(), TurnTo(0, "ann"));
  ann->Send("{'cmd':'C10'}");
  for (Device* d : {ann.get(), bob.get()}) EXPECT_EQ(d->Text(), TurnTo(0, "bob"));

  // The player in turn and the creator end a turn at the same moment: the first moves
  // it from bob to the computer player; the second is refused (bob is no longer in
  // turn) or, the creator's, moves it on to ann. Never both from bob.
  const std::string notAllowed = "{'cmd':'C10','status':'ERR','error':'Not allowed','message':''}";
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::thread other([&] { bob->Send("{'cmd':'C10'}"); });
    ann->Send("{'cmd':'C10'}");
    other.join();
    int moves = 0;
    for (int i = 0; i < 2; ++i) moves += bob->Text() == notAllowed ? 0 : 1;
    const std::vector<std::string> order = {TurnTo(-1, "ai1"), TurnTo(0, "ann")};
    std::vector<std::string> got;
    for (int i = 0; i < moves; ++i) got.push_back(ann->Text());
    ASSERT_EQ(got, std::vector<std::string>(order.begin(), order.begin() + moves));
    ann->Drain();
    bob->Drain();
    // The creator hands the turn on until it is bob's again.
    for (int i = moves; i < 3; ++i) {
      ann->Send("{'cmd':'C10'}");
      ann->Text();
      bob->Text();
    }
  }
}

TEST_F(HostTest, EliminationRemovesTheSeat) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  auto cid = Join(0, "cid");
  Playing({ann.get(), bob.get(), cid.get()}, 1);
  // A computer player only leaves the seat list: the turn no longer reaches it.
  ann->Send("{'cmd':'C13','fromPlayerId':0,'fromPlayerDeviceId':'ann','eliminatedPlayerId':-1,'eliminatedPlayerDeviceId':'ai1'}");
  for (Device* d : {ann.get(), bob.get(), cid.get()}) EXPECT_EQ(d->Next().At(0).AsString(), "C13");
  // A human gets the news, then loses his connection; the others see his seat go.
  ann->Send("{'cmd':'C13','fromPlayerId':0,'fromPlayerDeviceId':'ann','eliminatedPlayerId':0,'eliminatedPlayerDeviceId':'cid'}");
  EXPECT_EQ(cid->Next().At(0).AsString(), "C13");
  EXPECT_TRUE(cid->WaitClosed());
  for (Device* d : {ann.get(), bob.get()}) {
    EXPECT_EQ(d->Next().At(0).AsString(), "C13");
    const JsonValue s01 = d->Next();
    ASSERT_TRUE(s01.IsObject());
    EXPECT_EQ(s01.Find("party")->Find("players")->Size(), 2u);
  }
  // ann, bob, ann: neither removed seat gets the turn.
  for (const char* next : {"bob", "ann", "bob"}) {
    ann->Send("{'cmd':'C10'}");
    EXPECT_EQ(bob->Text(), TurnTo(0, next));
    ann->Text();
  }
}

// A member who drops keeps his seat; when he comes back the host asks a device to send
// him the game, and only that device may.
TEST_F(HostTest, DropAndRejoin) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  auto cid = Join(0, "cid");
  const std::string id = Playing({ann.get(), bob.get(), cid.get()});
  ann->Send("{'cmd':'C10'}");  // bob to move
  for (Device* d : {ann.get(), bob.get(), cid.get()}) d->Text();

  bob.reset();
  for (Device* d : {ann.get(), cid.get()}) {
    const JsonValue s01 = d->Next();
    ASSERT_TRUE(s01.IsObject());
    const JsonValue& seat = s01.Find("party")->Find("players")->At(1);
    EXPECT_EQ(seat.Find("deviceId")->AsString(), "bob");
    EXPECT_EQ(seat.Find("status")->AsInt(), 0);
  }
  auto back = Join(0, "bob");
  back->Send("{'cmd':'C03'}");
  const JsonValue listed = back->Next();
  ASSERT_EQ(listed.Find("parties")->Size(), 1u);
  back->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*back, id);
  EXPECT_EQ(ann->Text(), "{'cmd':'S03','playerId':0,'playerDeviceId':'bob'}");

  // cid was not asked: his game goes nowhere. ann's does.
  cid->Send("{'cmd':'C12','party':'Q0lE','playerId':0,'playerDeviceId':'bob'}");
  cid->ExpectNothingBeforeSync();
  ann->Send("{'cmd':'C12','party':'QU5O','playerId':0,'playerDeviceId':'bob'}");
  EXPECT_EQ(back->Text(), "{'cmd':'S02','party':'QU5O'}");
  // An answer is used once.
  ann->Send("{'cmd':'C12','party':'QU5O','playerId':0,'playerDeviceId':'bob'}");
  ann->ExpectNothingBeforeSync();
  back->ExpectNothingBeforeSync();

  // He has his turn back.
  back->Send("{'cmd':'C10'}");
  for (Device* d : {ann.get(), back.get(), cid.get()}) EXPECT_EQ(d->Text(), TurnTo(0, "cid"));

  // The creator comes back as the creator: he may end turns that are not his, and the
  // request for his game goes to the first other connected human.
  ann.reset();
  for (Device* d : {back.get(), cid.get()}) d->Text();
  auto annBack = Join(0, "ann");
  annBack->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*annBack, id);
  EXPECT_EQ(back->Text(), "{'cmd':'S03','playerId':0,'playerDeviceId':'ann'}");
  annBack->Send("{'cmd':'C10'}");
  EXPECT_EQ(annBack->Text(), TurnTo(0, "ann"));
}

// Nobody left to send the game: the returning player cannot play and is let go.
TEST_F(HostTest, RejoinWithNobodyToAsk) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  const std::string id = Playing({ann.get(), bob.get()});
  bob.reset();
  ann.reset();
  for (int i = 0; i < 200 && host->RegisteredCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto back = Join(0, "bob");
  back->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*back, id);
  EXPECT_TRUE(back->WaitClosed());
}

// The largest frames the transport carries pass through: an end of turn with its saved
// game, and the saved game sent to the others at the start and to a returning member.
TEST_F(HostTest, LargestMessagesPassThrough) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  const std::string id = Playing({ann.get(), bob.get()});
  auto fill = [](const std::string& head, const std::string& tail) {
    return head + std::string(kMaxFrameBytes - 1 - head.size() - tail.size(), 'A') + tail;
  };
  const std::string c10 = fill("{'cmd':'C10','savedGame':'", "','partyInfo':'eQ=='}");
  ASSERT_EQ(c10.size() + 1, kMaxFrameBytes);
  ann->Send(c10);
  EXPECT_EQ(bob->Text(), TurnTo(0, "bob"));
  EXPECT_EQ(ann->Text(), TurnTo(0, "bob"));

  bob.reset();
  ann->Text();
  auto back = Join(0, "bob");
  back->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*back, id);
  EXPECT_EQ(ann->Text(), "{'cmd':'S03','playerId':0,'playerDeviceId':'bob'}");
  const std::string tail = "','playerId':0,'playerDeviceId':'bob'}";
  const std::string c12 = fill("{'cmd':'C12','party':'", tail);
  ann->Send(c12);
  const std::string s02 = back->Text(std::chrono::seconds(20));
  EXPECT_EQ(s02.size(), c12.size() - tail.size() + 2);
  EXPECT_EQ(s02.substr(0, 23), "{'cmd':'S02','party':'A");
}

// A member who stops reading is closed by the send time-out, and the others get every
// relay before his connection ends: nobody waits for him.
TEST_F(HostTest, StalledMemberDoesNotHoldTheOthers) {
  host->sendTimeout = std::chrono::seconds(3);
  ASSERT_TRUE(host->Start(0));
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  auto slow = Join(0, "slow");
  Playing({ann.get(), bob.get(), slow.get()});
  // The transport client always reads; to stop a reader, its read thread is held.
  std::atomic<bool> stalled{true};
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = false; }
  } release{stalled};
  slow->client.DataReceived.Reset();
  slow->client.DataReceived.Subscribe([&](const std::string&) {
    while (stalled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  // First fill his socket buffers and the host's (several MB) ...
  const std::string body(64 * 1024, 'x');
  const int big = 100;
  for (int i = 0; i < big; ++i) ann->Send("{'cmd':'C21','n':" + std::to_string(i) + ",'b':'" + body + "'}");
  // ... then, while a write to him is blocked, the others still get everything at once.
  const int small = 50;
  for (int i = big; i < big + small; ++i) ann->Send("{'cmd':'C21','n':" + std::to_string(i) + "}");
  for (int i = 0; i < big + small; ++i) {
    const JsonValue m = bob->Next();
    ASSERT_TRUE(m.IsObject());
    ASSERT_EQ(m.At(0).AsString(), "C21") << i;  // not the S01 of the stalled member's end
    ASSERT_EQ(m.At(1).AsInt(), i);
  }
  const JsonValue s01 = bob->Next(std::chrono::seconds(20));
  ASSERT_TRUE(s01.IsObject());
  EXPECT_EQ(s01.At(0).AsString(), "S01");
  EXPECT_EQ(s01.Find("party")->Find("players")->At(2).Find("status")->AsInt(), 0);
}

}  // namespace
}  // namespace Kelvarin::Net
