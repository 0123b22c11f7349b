// What one device, or many connections, can make the host hold or break: sizes of
// requests, names and listings, parties left behind, memory, and seats held by
// connections that died without a word.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "tests/net/HostTestSupport.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Net {
namespace {

using Codec::JsonValue;
using Testing::CreateRequest;
using Testing::Device;
using Testing::HostTest;
using Testing::SeatOf;
using namespace std::chrono_literals;

// The process's resident memory in bytes.
std::size_t Resident() {
  std::ifstream in("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t Listed(Device& d) {
  d.Send("{'cmd':'C03'}");
  const JsonValue m = d.Next();
  if (!m.IsObject() || !m.Find("parties")) {
    ADD_FAILURE() << "no listing";
    return 0;
  }
  return m.Find("parties")->Size();
}

class HostLimitsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host->log = [this](const std::string& line) {
      std::lock_guard g(logLock);
      logged.push_back(line);
    };
  }
  std::vector<std::string> Logged() {
    std::lock_guard g(logLock);
    return logged;
  }
  std::mutex logLock;
  std::vector<std::string> logged;
};

// A party whose last member left is no longer offered to anyone, whether he left by a
// new creation, by leaving or by losing his connection; one a saved game holds seats
// in keeps them while a member is connected.
TEST_F(HostLimitsTest, PartiesNobodyIsLeftInAreNoLongerListed) {
  auto ann = Join(0, "ann");
  auto eve = Join(0, "eve");
  for (int i = 0; i < 5; ++i) {
    ann->Send(CreateRequest({SeatOf(0, "model")}, 2));
    Created(*ann);
  }
  EXPECT_EQ(Listed(*eve), 1u);
  EXPECT_EQ(host->PartyCount(), 1u);
  ann->Send("{'cmd':'C06'}");
  ann->ExpectNothingBeforeSync();
  EXPECT_EQ(Listed(*eve), 0u);

  auto bob = Join(0, "bob");
  bob->Send(CreateRequest({SeatOf(0, "model")}, 2));
  Created(*bob);
  EXPECT_EQ(Listed(*eve), 1u);
  bob.reset();
  for (int i = 0; i < 200 && host->PartyCount() > 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(Listed(*eve), 0u);

  // A saved game with a computer player: the creator's seat waits while eve, who holds
  // the other, is there; once neither is, it goes.
  ann->Send(CreateRequest({SeatOf(0, "ann"), SeatOf(0, "eve"), SeatOf(-1, "ai", Game::PlayerControlEnum::AI)}, 2));
  const std::string resumed = Created(*ann);
  eve->Send("{'cmd':'C04','party':'" + resumed + "'}");
  ExpectJoined(*eve, resumed);
  ann->Send("{'cmd':'C06'}");
  ann->Drain();
  eve->Drain();
  EXPECT_EQ(Listed(*eve), 1u);
  eve->Send("{'cmd':'C06'}");
  EXPECT_EQ(Listed(*eve), 0u);
  EXPECT_EQ(host->PartyCount(), 0u);
}

// Names are cut to what the lists show, identities too long to be true are refused,
// and a name cannot forge a line of the host's log.
TEST_F(HostLimitsTest, NamesAndTheLog) {
  auto ann = Connect();
  const std::string longName(80, 'n');
  ann->Send("{'cmd':'C01','id':0,'name':'" + longName + "\\nregistered \\'admin\\'','deviceId':'ann'}");
  EXPECT_EQ(ann->Text(), "{'cmd':'C01','status':'OK'}");
  ann->Send(CreateRequest({SeatOf(0, "model")}, 2));
  const JsonValue reply = ann->Next();
  ASSERT_TRUE(reply.IsObject());
  EXPECT_EQ(reply.Find("party")->Find("players")->At(0).Find("name")->AsString(), std::string(50, 'n'));

  auto eve = Connect();
  eve->Send("{'cmd':'C01','id':0,'name':'eve\\u00e9\\u00e9','deviceId':'" + std::string(200, 'd') + "'}");
  const JsonValue refused = eve->Next();
  ASSERT_TRUE(refused.IsObject());
  EXPECT_EQ(refused.Find("message")->AsString(), "deviceId is too long");
  EXPECT_TRUE(eve->WaitClosed());

  auto cid = Connect();
  cid->Send("{'cmd':'C01','id':0,'name':'c\\n\\rid','deviceId':'cid'}");
  EXPECT_EQ(cid->Text(), "{'cmd':'C01','status':'OK'}");
  bool sawCid = false;
  for (const std::string& line : Logged()) {
    EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos) << line;
    EXPECT_NE(line.rfind("registered 'admin'", 0), 0u) << line;
    if (line.find("'c\\x0a\\x0did'") != std::string::npos) sawCid = true;
  }
  EXPECT_TRUE(sawCid);
}

// A listing longer than the host sends is cut to the parties that fit, and still reaches
// the asker.
TEST_F(HostLimitsTest, AListingTooLongIsCut) {
  host->maxListingBytes = 4000;
  std::vector<std::unique_ptr<Device>> creators;
  for (int i = 0; i < 12; ++i) {
    creators.push_back(Join(0, "c" + std::to_string(i)));
    creators.back()->Send(CreateRequest({SeatOf(0, "model")}, 2));
    Created(*creators.back());
  }
  auto eve = Join(0, "eve");
  eve->Send("{'cmd':'C03'}");
  const std::string text = eve->Text();
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), 4000u);
  const JsonValue m = Codec::ParseJson(text);
  const std::size_t listed = m.Find("parties")->Size();
  EXPECT_GT(listed, 0u);
  EXPECT_LT(listed, 12u);
  EXPECT_FALSE(eve->closed);
}

// Large requests are looked at by their code before anything is parsed: only a saved
// game from a member is read whole.
TEST_F(HostLimitsTest, LargeRequestsAreCheckedBeforeTheyAreRead) {
  // An unregistered connection sending a frame of numbers: closed long before its end,
  // and the host's memory does not grow by many times its size.
  {
    const std::size_t before = Resident();
    auto stranger = Connect();
    std::string zeros = "[";
    while (zeros.size() < kMaxFrameBytes - 4) zeros += "0,";
    zeros += "0]";
    stranger->client.SendData(zeros);
    EXPECT_TRUE(stranger->WaitClosed());
    EXPECT_LT(Resident(), before + 96u * 1024u * 1024u);
  }
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  Playing({ann.get(), bob.get()});
  // In a party, a change as long as a saved game is refused unread.
  std::string numbers = "{'cmd':'C25','unit':[";
  while (numbers.size() < 2u * 1024u * 1024u) numbers += "0,";
  numbers += "0]}";
  const std::size_t before = Resident();
  bob->Send(numbers);
  const JsonValue refused = bob->Next();
  ASSERT_TRUE(refused.IsObject());
  EXPECT_EQ(refused.Find("error")->AsString(), "Syntax error");
  EXPECT_EQ(refused.Find("message")->AsString(), "message too long");
  EXPECT_TRUE(bob->WaitClosed());
  EXPECT_LT(Resident(), before + 64u * 1024u * 1024u);
  // A saved game of the same size passes.
  ann->Send("{'cmd':'C10','savedGame':'" + std::string(2u * 1024u * 1024u, 'A') + "','partyInfo':'eQ=='}");
  JsonValue turn = ann->Next();
  while (turn.IsObject() && turn.At(0).AsString() == "S01") turn = ann->Next();  // bob's end
  ASSERT_TRUE(turn.IsObject());
  EXPECT_EQ(turn.At(0).AsString(), "C10");
}

// A peer that stops acknowledging (here: its window stays shut) is given up after the
// user time-out, and the same device takes its seat again with a new connection.
TEST_F(HostLimitsTest, ADeadConnectionFreesItsSeat) {
  host->userTimeout = std::chrono::milliseconds(1000);
  host->sendTimeout = std::chrono::seconds(60);
  ASSERT_TRUE(host->Start(0));
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  ann->Send(CreateRequest({SeatOf(0, "model")}, 3));
  const std::string id = Created(*ann);
  bob->Send("{'cmd':'C04','party':'" + id + "'}");
  ExpectJoined(*bob, id);
  // cid joins by a raw socket with a tiny receive buffer that is never read.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int tiny = 1024;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(host->Port()));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  const std::string hello = std::string("{'cmd':'C01','id':0,'name':'cid','deviceId':'cid'}") + '\0' +
                            "{'cmd':'C04','party':'" + id + "'}" + '\0';
  ASSERT_EQ(::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL), static_cast<ssize_t>(hello.size()));
  for (int i = 0; i < 500 && host->PartyJson(id).find("'deviceId':'cid'") == std::string::npos; ++i)
    std::this_thread::sleep_for(5ms);
  ann->Send("{'cmd':'C07'}");
  ann->Send("{'cmd':'C08','party':'R0FNRQ=='}");
  ann->Drain();
  bob->Drain();
  ASSERT_EQ(host->RegisteredCount(), 3u);
  // While his connection stands, his device cannot come in again.
  {
    auto early = Connect();
    early->Send("{'cmd':'C01','id':0,'name':'cid','deviceId':'cid'}");
    EXPECT_EQ(early->Text(), "{'cmd':'C01','status':'ERR','error':'Already connected'}");
  }
  // Shut his window: relays pile up in the host's buffers, which are far larger, so no
  // write of the host blocks and only the time-out can tell.
  const std::string body(4096, 'x');
  for (int i = 0; i < 40; ++i) ann->Send("{'cmd':'C21','n':" + std::to_string(i) + ",'b':'" + body + "'}");
  bool gone = false;
  for (int i = 0; i < 1000 && !gone; ++i) {
    gone = host->RegisteredCount() == 2;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
  // His device comes back into the registry and takes its seat.
  auto back = Connect();
  back->Register(0, "cid", "cid");
  back->Send("{'cmd':'C04','party':'" + id + "'}");
  EXPECT_EQ(back->Text(), "{'cmd':'C04','status':'OK','party':'" + id + "','joined':'True'}");
  ::close(fd);
}

// Connections that never register hold a place of the cap only until the registration
// time-out: 130 idle ones fill the host, are closed when it runs out, and a new device
// gets in, while a registered member plays on throughout.
TEST_F(HostLimitsTest, IdleConnectionsAreClosedAfterTheRegistrationTimeOut) {
  host->registerTimeout = 3s;
  ASSERT_TRUE(host->Start(0));
  auto ann = Join(0, "ann");
  auto bob = Join(0, "bob");
  Playing({ann.get(), bob.get()});
  std::vector<std::unique_ptr<Device>> idle;
  for (int i = 0; i < 130; ++i) idle.push_back(Connect());
  // The cap is full: a device coming now is turned away.
  auto early = Connect();
  EXPECT_EQ(early->Text(), "{'cmd':'C01','status':'ERR','error':'Server Full'}");
  const std::string move = "{'cmd':'C20','status':'OK','playerId':0,'playerDeviceId':'ann','unitId':7,'path':'1;2;1;3'}";
  ann->Send("{'cmd':'C20','playerId':0,'playerDeviceId':'ann','unitId':7,'path':'1;2;1;3'}");
  EXPECT_EQ(bob->Text(), move);
  EXPECT_EQ(ann->Text(), move);
  for (auto& d : idle) EXPECT_TRUE(d->WaitClosed(10s));
  // A member who registered long ago stays; the newcomer registers.
  ann->Send("{'cmd':'C20','playerId':0,'playerDeviceId':'ann','unitId':7,'path':'1;2;1;3'}");
  EXPECT_EQ(bob->Text(), move);
  EXPECT_FALSE(ann->closed);
  EXPECT_FALSE(bob->closed);
  auto cid = Connect();
  cid->Register(0, "cid", "cid");
  EXPECT_EQ(host->RegisteredCount(), 3u);
  const auto log = Logged();
  EXPECT_GE(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("was not taken in in time") != std::string::npos; }),
            126);
}

}  // namespace
}  // namespace Kelvarin::Net
