#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "model/RecordRead.h"
#include "tests/net/HostTestSupport.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Net {
namespace {

using Codec::JsonValue;
using Game::PlayerControlEnum;
using Testing::CreateRequest;
using Testing::Device;
using Testing::HostTest;
using Testing::SeatOf;

// "device:status:civilization" per member of an S01 or a listed party.
std::vector<std::string> Members(const JsonValue& party) {
  std::vector<std::string> out;
  const JsonValue& players = *party.Find("players");
  for (std::size_t i = 0; i < players.Size(); ++i) {
    const JsonValue& p = players.At(i);
    out.push_back(p.Find("deviceId")->AsString() + ":" + std::to_string(p.Find("status")->AsInt()) + ":" +
                  std::to_string(p.Find("civilization")->AsInt()));
  }
  return out;
}

std::vector<std::string> PushedMembers(Device& d) {
  const JsonValue m = d.Next();
  if (!m.IsObject() || m.At(0).AsString() != "S01") {
    ADD_FAILURE() << "expected S01, got " << (m.IsObject() ? Codec::WriteJson(m) : "nothing");
    return {};
  }
  return Members(*m.Find("party"));
}

using V = std::vector<std::string>;

TEST_F(HostTest, PartyFromCreationToStart) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  auto cid = Join(0, "cid");

  auto model = SeatOf(0, "template");
  model->civilization = Game::GameData::instance->GetCivilization(Game::CivilizationEnum::Greece);
  ann->Send(CreateRequest({model}, 3));
  const JsonValue reply = ann->Next();
  ASSERT_TRUE(reply.IsObject());
  const JsonValue& created = *reply.Find("party");
  const std::string id = created.Find("id")->AsString();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << id;
  EXPECT_EQ(created.Find("status")->AsInt(), 1);
  EXPECT_EQ(Members(created), (V{"ann:1:" + std::to_string(static_cast<int>(Game::CivilizationEnum::Greece))}));
  EXPECT_EQ(created.Find("creator")->Find("deviceId")->AsString(), "ann");
  EXPECT_EQ(created.Find("playerTurn")->Find("deviceId")->AsString(), "ann");

  // Listed to others while waiting; each join is pushed to every member, the joiner too.
  bob->Send("{'cmd':'C03'}");
  const JsonValue listed = bob->Next();
  ASSERT_EQ(listed.Find("parties")->Size(), 1u);
  bob->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*bob, id);
  const std::string greece = std::to_string(static_cast<int>(Game::CivilizationEnum::Greece));
  EXPECT_EQ(PushedMembers(*bob), (V{"ann:1:" + greece, "bob:0:0"}));
  EXPECT_EQ(PushedMembers(*ann), (V{"ann:1:" + greece, "bob:0:0"}));
  cid->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*cid, id);
  for (Device* d : {ann.get(), bob.get(), cid.get()}) EXPECT_EQ(PushedMembers(*d).size(), 3u);

  // Civilizations: one each, the sender counting too; None any number of times.
  const std::string egypt = std::to_string(static_cast<int>(Game::CivilizationEnum::Egypt));
  bob->Send("{'cmd':'C05','civilization':" + egypt + ",'abilities':[]}");
  EXPECT_EQ(bob->Text(), "{'cmd':'C05','status':'OK'}");
  for (Device* d : {ann.get(), bob.get(), cid.get()}) EXPECT_EQ(PushedMembers(*d)[1], "bob:1:" + egypt);
  for (Device* d : {cid.get(), bob.get()}) {
    d->Send("{'cmd':'C05','civilization':" + egypt + ",'abilities':[]}");
    EXPECT_EQ(d->Text(), "{'cmd':'C05','status':'OK','error':'Already choosen'}");
  }
  for (int i = 0; i < 2; ++i) {
    cid->Send("{'cmd':'C05','civilization':0,'abilities':[]}");
    EXPECT_EQ(cid->Text(), "{'cmd':'C05','status':'OK'}");
    for (Device* d : {ann.get(), bob.get(), cid.get()}) EXPECT_EQ(PushedMembers(*d)[2], "cid:1:0");
  }

  // A leaver of a party of humans is taken out; he gets no answer.
  cid->Send("{'cmd':'C06'}");
  for (Device* d : {ann.get(), bob.get()}) EXPECT_EQ(PushedMembers(*d).size(), 2u);
  cid->ExpectNothingBeforeSync();

  // Only the creator starts and sends the game; the others hear of the start.
  bob->Send("{'cmd':'C07'}");
  EXPECT_EQ(bob->Text(), "{'cmd':'C07','status':'ERR','error':'Not allowed','message':''}");
  ann->Send("{'cmd':'C07'}");
  EXPECT_EQ(ann->Text(), "{'cmd':'C07','status':'OK'}");
  const JsonValue starting = bob->Next();
  EXPECT_EQ(starting.Find("party")->Find("status")->AsInt(), 2);
  ann->Send("{'cmd':'C08','party':'U0FWRUQ='}");
  EXPECT_EQ(bob->Text(), "{'cmd':'S02','party':'U0FWRUQ='}");
  ann->ExpectNothingBeforeSync();
  EXPECT_NE(host->PartyJson(id).find("'status':3"), std::string::npos);

  // Under way, the party is no longer listed to strangers.
  cid->Send("{'cmd':'C03'}");
  EXPECT_EQ(cid->Text(), "{'cmd':'C03','status':'OK','parties':[]}");
}

// A party being resumed is listed only to those who hold a seat in it; a party is full
// once its human seats are taken, whatever else it holds.
TEST_F(HostTest, ListingAndJoiningRules) {
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  auto eve = Join(0, "eve");
  auto cid = Join(0, "cid");
  ann->Send(CreateRequest({SeatOf(0, "ann"), SeatOf(0, "bob"), SeatOf(-1, "ai", PlayerControlEnum::AI)}, 2));
  const std::string resumed = Created(*ann);
  cid->Send(CreateRequest({SeatOf(0, "x")}, 2));
  const std::string humans = Created(*cid);

  eve->Send("{'cmd':'C03'}");
  JsonValue listed = eve->Next();
  ASSERT_EQ(listed.Find("parties")->Size(), 1u);
  EXPECT_EQ(listed.Find("parties")->At(0).Find("id")->AsString(), humans);
  bob->Send("{'cmd':'C03'}");
  listed = bob->Next();
  ASSERT_EQ(listed.Find("parties")->Size(), 2u);
  EXPECT_EQ(listed.Find("parties")->At(0).Find("id")->AsString(), resumed);

  // The resumed party's computer player was made ready; bob takes his listed seat.
  bob->Send("{'cmd':'C04','party':'" + resumed + "'}");
  ExpectJoined(*bob, resumed);
  EXPECT_EQ(PushedMembers(*bob), (V{"ann:1:0", "bob:1:0", "ai:1:0"}));

  eve->Send("{'cmd':'C04','party':'nope'}");
  EXPECT_EQ(eve->Text(), "{'cmd':'C04','status':'OK','party':'nope','joined':'False','error':'Party Unknown'}");
  // Three seats, both human ones taken: a stranger would make a fourth member the
  // saved game has no place for.
  eve->Send("{'cmd':'C04','party':'" + resumed + "'}");
  EXPECT_EQ(eve->Text(), "{'cmd':'C04','status':'OK','party':'" + resumed + "','joined':'False','error':'Party Full'}");
  bob->Send("{'cmd':'C04','party':'" + humans + "'}");
  EXPECT_EQ(bob->Text(), "{'cmd':'C04','status':'ERR','message':'Already in Party'}");
  auto dan = Join(0, "dan");
  dan->Send("{'cmd':'C04','party':'" + humans + "'}");
  ExpectJoined(*dan, humans);
  auto fay = Join(0, "fay");
  fay->Send("{'cmd':'C04','party':'" + humans + "'}");
  EXPECT_EQ(fay->Text(), "{'cmd':'C04','status':'OK','party':'" + humans + "','joined':'False','error':'Party Full'}");

  // Leaving a party with computer players leaves a placeholder in the seat.
  bob->Send("{'cmd':'C06'}");
  ann->Next();  // bob's join
  EXPECT_EQ(PushedMembers(*ann), (V{"ann:1:0", "bob:0:0", "ai:1:0"}));
}

// A saved LAN game resumed on a host that still holds the party it was saved from: the
// old party gives way, the joiner finds one row, takes his seat and is handed the game,
// however often the game is resumed.
TEST_F(HostTest, ResumedTwiceOnOneHost) {
  const std::string resume =
      CreateRequest({SeatOf(0, "ann"), SeatOf(0, "bob"), SeatOf(-1, "ai", PlayerControlEnum::AI)}, 2);
  std::string id;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto ann = Join(0, "ann");
    auto bob = Join(0, "bob");
    ann->Send(resume);
    const std::string created = Created(*ann);
    if (round == 0) id = created;
    EXPECT_EQ(created, id) << "a resumed party keeps its saved id";
    bob->Send("{'cmd':'C03'}");
    const JsonValue listed = bob->Next();
    ASSERT_TRUE(listed.IsObject());
    ASSERT_EQ(listed.Find("parties")->Size(), 1u) << Codec::WriteJson(listed);
    EXPECT_EQ(listed.Find("parties")->At(0).Find("status")->AsInt(), 1);
    bob->Send("{'cmd':'C04','party':'" + id + "'}");
    ExpectJoined(*bob, id);
    EXPECT_EQ(PushedMembers(*ann), (V{"ann:1:0", "bob:1:0", "ai:1:0"}));
    bob->Drain();
    ann->Send("{'cmd':'C07'}");
    EXPECT_EQ(ann->Text(), "{'cmd':'C07','status':'OK'}");
    ann->Send("{'cmd':'C08','party':'R0FNRQ=='}");
    EXPECT_EQ(PushedMembers(*bob), (V{"ann:1:0", "bob:1:0", "ai:1:0"}));
    EXPECT_EQ(bob->Text(), "{'cmd':'S02','party':'R0FNRQ=='}") << "the joiner is handed the game";
    EXPECT_EQ(host->PartyCount(), 1u);
    // Both devices go; the party, under way, keeps their seats for them.
    ann.reset();
    bob.reset();
    for (int i = 0; i < 200 && host->RegisteredCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Two parties with one id, the old one still played: a join goes to the one waiting
// for its players, and the list shows one row.
TEST_F(HostTest, JoinPrefersTheWaitingPartyOfAnId) {
  const std::string resume = CreateRequest({SeatOf(0, "ann"), SeatOf(0, "bob")}, 2);
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  ann->Send(resume);
  const std::string id = Created(*ann);
  bob->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*bob, id);
  ann->Send("{'cmd':'C07'}");
  ann->Send("{'cmd':'C08','party':'R0FNRQ=='}");
  ann->Drain();
  bob->Drain();
  // Ann's device resumes the same save on a second connection while bob still plays.
  // The host refuses a user it still sees connected, so the new connection waits until
  // the host has seen the old one close.
  ann.reset();
  for (int i = 0; i < 1000 && host->RegisteredCount() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto ann2 = Join(0, "ann");
  ann2->Send(resume);
  EXPECT_EQ(Created(*ann2), id);
  EXPECT_EQ(host->PartyCount(), 2u);
  auto cid = Join(0, "cid");
  cid->Send("{'cmd':'C03'}");
  const JsonValue listed = cid->Next();
  ASSERT_EQ(listed.Find("parties")->Size(), 1u) << Codec::WriteJson(listed);
  EXPECT_EQ(listed.Find("parties")->At(0).Find("status")->AsInt(), 1);
  bob.reset();
  for (int i = 0; i < 1000 && host->RegisteredCount() > 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto bob2 = Join(0, "bob");
  bob2->Send("{'cmd':'C03'}");
  const JsonValue mine = bob2->Next();
  ASSERT_EQ(mine.Find("parties")->Size(), 1u) << Codec::WriteJson(mine);
  EXPECT_EQ(mine.Find("parties")->At(0).Find("status")->AsInt(), 1);
  bob2->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*bob2, id);
  EXPECT_EQ(PushedMembers(*ann2), (V{"ann:1:0", "bob:1:0"}));
}

// Human seats are counted, not members: a party whose seats are all the computer's or
// that already holds as many players as a party can takes nobody more.
TEST_F(HostTest, PartyFullCountsHumanSeats) {
  struct Case {
    const char* name;
    int numHumans;
    int computers;
    int joinsAccepted;
  };
  const Case cases[] = {
      {"no human seat but the creator's", 0, 0, 0},
      {"two human seats and a computer player", 2, 1, 1},
      {"as many seats as a party holds", Game::detail::kMaxPlayers, 1, Game::detail::kMaxPlayers - 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(host->Start(0));
    auto ann = Join(0, "ann");
    ann->Send(CreateRequest({SeatOf(0, "model")}, k.numHumans));
    const std::string id = Created(*ann);
    if (k.computers > 0) {
      std::string list;
      for (int i = 1; i <= k.computers; ++i)
        list += (i > 1 ? "," : "") + SeatOf(-i, "ai" + std::to_string(i), PlayerControlEnum::AI)->ToJson(false);
      ann->Send("{'cmd':'C11','players':[" + list + "]}");
    }
    int accepted = 0;
    std::vector<std::unique_ptr<Device>> joiners;
    for (int i = 0; i < k.joinsAccepted + 2; ++i) {
      joiners.push_back(Join(0, "j" + std::to_string(i)));
      joiners.back()->Send("{'cmd':'C04','party':'" + id + "'}");
      const std::string reply = joiners.back()->Text();
      if (reply.find("'joined':'True'") != std::string::npos) {
        ++accepted;
      } else {
        EXPECT_NE(reply.find("'error':'Party Full'"), std::string::npos) << reply;
      }
    }
    EXPECT_EQ(accepted, k.joinsAccepted);
    // Every push the members got can be read back as a party.
    const std::string party = host->PartyJson(id);
    ASSERT_FALSE(party.empty());
    EXPECT_NO_THROW(Game::Party::FromJson(Codec::ParseJson(party)));
  }
}

// Failures of the lobby: what is answered, and whether the connection stays.
TEST_F(HostTest, RefusalsAndTheirConnections) {
  struct Case {
    const char* name;
    std::string request;
    std::string reply;  // empty: none; "*": any (a failure's own text)
    bool closes;
  };
  const std::vector<Case> cases = {
      {"empty name", "{'cmd':'C01','id':3,'name':'','deviceId':'d'}",
       "{'cmd':'C01','status':'ERR','error':'Syntax error','message':'name is empty'}", true},
      {"no identity", "{'cmd':'C01','id':0,'name':'n','deviceId':''}",
       "{'cmd':'C01','status':'ERR','error':'Syntax error','message':'id and deviceId = 0'}", true},
      {"id out of range", "{'cmd':'C01','id':2147483647,'name':'n','deviceId':'d'}", "*", true},
      {"not JSON", "hello", "", true},
      {"not an object", "[1,2]", "", true},
      {"unknown code", "{'cmd':'C99'}", "", false},
      {"status out of range", "{'cmd':'C09','status':77}", "*", true},
      {"saved party without the sender",
       CreateRequest({SeatOf(0, "p"), SeatOf(0, "q"), SeatOf(0, "r")}, 3),
       "{'cmd':'C02','status':'ERR','error':'Syntax error','message':'Player not existing in party'}", true},
  };
  for (const std::string code : {"C05", "C06", "C07", "C08", "C10", "C11", "C12", "C13", "C20", "C25", "C46"}) {
    auto d = Connect();
    d->Send("{'cmd':'" + code + "','party':'x','playerId':1,'playerDeviceId':'d'}");
    EXPECT_EQ(d->Text(), "{'cmd':'" + code + "','status':'ERR','message':'Not in Party'}");
    d->ExpectNothingBeforeSync();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Connect();
    d->Send(c.request);
    if (c.reply == "*") {
      EXPECT_NE(d->Text().find("'error':'Syntax error'"), std::string::npos);
    } else if (!c.reply.empty()) {
      EXPECT_EQ(d->Text(), c.reply);
    }
    if (c.closes) {
      EXPECT_TRUE(d->WaitClosed());
      if (c.reply.empty()) {
        EXPECT_EQ(d->in.Size(), 0u);
      }
    } else {
      d->ExpectNothingBeforeSync();
    }
  }
  EXPECT_EQ(host->PartyCount(), 0u);
  EXPECT_EQ(host->RegisteredCount(), 0u);
}

// Who may register, who may take a seat and who may hand out a game.
TEST_F(HostTest, IdentityChecks) {
  const std::string already = "{'cmd':'C01','status':'ERR','error':'Already connected'}";
  auto a = Connect();
  a->Register(0, "ann", "dev-a");
  struct Case {
    const char* name;
    std::string request;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"same device, no id", "{'cmd':'C01','id':0,'name':'x','deviceId':'dev-a'}", false},
      {"same device, other ids", "{'cmd':'C01','id':7,'name':'x','deviceId':'dev-a'}", true},
      {"same id", "{'cmd':'C01','id':7,'name':'y','deviceId':'dev-z'}", false},
      {"new device", "{'cmd':'C01','id':0,'name':'z','deviceId':'dev-b'}", true},
  };
  std::vector<std::unique_ptr<Device>> kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Connect();
    d->Send(c.request);
    EXPECT_EQ(d->Text(), c.accepted ? "{'cmd':'C01','status':'OK'}" : already);
    d->ExpectNothingBeforeSync();  // a refusal keeps the connection
    kept.push_back(std::move(d));
  }
  // A registered connection keeps its identity.
  a->Send("{'cmd':'C01','id':0,'name':'ann','deviceId':'dev-q'}");
  EXPECT_EQ(a->Text(), already);
  EXPECT_EQ(host->RegisteredCount(), 3u);

  // Nor does one that took a seat without registering.
  auto unnamed = Connect();
  unnamed->Send(CreateRequest({SeatOf(0, "t")}, 1));
  Created(*unnamed);
  unnamed->Send("{'cmd':'C01','id':0,'name':'late','deviceId':'dev-late'}");
  EXPECT_EQ(unnamed->Text(), already);

  // A seat held by a live connection is not given to a second device claiming it.
  a->Send(CreateRequest({SeatOf(0, "t")}, 4));
  const std::string id = Created(*a);
  auto b = Connect();
  b->Register(9, "bob", "dev-b2");
  b->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*b, id);
  auto twin = Connect();
  twin->Register(10, "twin", "dev-b2");
  twin->Send("{'cmd':'C04','party':'" + id + "'}");
  EXPECT_EQ(twin->Text(),
            "{'cmd':'C04','status':'OK','party':'" + id + "','joined':'False','error':'Already connected'}");

  // Creating a party leaves the old one as leaving does.
  a->Next();  // bob's join
  b->Next();
  b->Send(CreateRequest({SeatOf(0, "t")}, 2));
  EXPECT_EQ(PushedMembers(*a), (V{"dev-a:1:0"}));
  EXPECT_EQ(Created(*b).size(), 36u);
  EXPECT_EQ(host->PartyCount(), 3u);
}

// Restarting forgets everyone: connections close and the same identities register again.
TEST_F(HostTest, RestartClosesAndForgets) {
  auto a = Join(0, "ann");
  auto b = Join(0, "bob");
  a->Send(CreateRequest({SeatOf(0, "t")}, 2));
  Created(*a);
  ASSERT_TRUE(host->Start(host->Port()));
  EXPECT_TRUE(a->WaitClosed());
  EXPECT_TRUE(b->WaitClosed());
  EXPECT_EQ(host->RegisteredCount(), 0u);
  EXPECT_EQ(host->PartyCount(), 0u);
  auto again = Join(0, "ann");
  auto other = Join(0, "bob");
  EXPECT_EQ(host->RegisteredCount(), 2u);
}

}  // namespace
}  // namespace Kelvarin::Net
