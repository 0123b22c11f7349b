/*
 * Checks the host command's option parser, then runs a real host on a second thread and talks to
 * it as two network clients. The host reports its address and port through a callback, which a
 * promise carries to the test thread. After both clients have registered and gone, the stop flag
 * ends the host, and its log is searched for each stage of the run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/HostCommand.h"
#include "engine/Paths.h"
#include "model/services/Global.h"
#include "net/Transport.h"
#include "tests/net/NetTestSupport.h"

namespace Kelvarin::App {
namespace {

using namespace std::chrono_literals;

TEST(HostCommand, Options) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // substring; nullptr: accepted
    // Compared only for accepted rows; the refused ones carry a filler 0.
    int port;
  };
  // The empty list shows the default port. 0 and 65536 test the edges of the range: the first is
  // accepted, the second is one too many.
  const Case cases[] = {
      {{}, nullptr, 42495},
      {{"--port", "5000", "--no-announce"}, nullptr, 5000},
      {{"--port", "0"}, nullptr, 0},
      {{"--port", "65536"}, "from 0 to 65535", 0},
      {{"--port", "-1"}, "from 0 to 65535", 0},
      {{"--port", "12a"}, "from 0 to 65535", 0},
      {{"--port"}, "needs a port", 0},
      {{"--players", "4"}, "unknown option", 0},
  };
  for (const Case& c : cases) {
    HostOptions o;
    const std::optional<std::string> error = ParseHostOptions(c.args, o);
    if (!c.error) {
      EXPECT_FALSE(error) << *error;
      EXPECT_EQ(o.port, c.port);
    } else {
      ASSERT_TRUE(error);
      EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
  }
}

// A stream that another thread writes while the test reads it.
struct SharedOut : std::stringbuf {
  std::mutex lock;
  int sync() override {
    std::lock_guard g(lock);
    return std::stringbuf::sync();
  }
  std::string Text() {
    std::lock_guard g(lock);
    return str();
  }
};

TEST(HostCommand, HostsUntilAskedToStop) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  // As after another command in the same process (vdn generate drops its party).
  Game::Global::party.reset();
  SharedOut buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  std::atomic<bool> stop{false};
  std::promise<std::pair<Utils::IPv4Address, int>> where;
  HostOptions o;
  o.port = 0;
  o.announce = false;
  std::thread host([&] {
    const int rc = RunHost(o, out, err, [&] { return stop.load(); },
                           [&](const Utils::IPv4Address& a, int p) { where.set_value({a, p}); });
    EXPECT_EQ(rc, 0);
  });
  // A failed ASSERT returns from the test early, and destroying a thread that is still joinable
  // would terminate the process. The flag is set before the join, or the join would wait on a host
  // nobody had stopped.
  struct Join {
    std::atomic<bool>& stop;
    std::thread& t;
    ~Join() {
      stop = true;
      if (t.joinable()) t.join();
    }
  } joined{stop, host};
  std::future<std::pair<Utils::IPv4Address, int>> got = where.get_future();
  // The wait is bounded so that a host that never starts fails the test with its error text
  // instead of hanging it.
  ASSERT_EQ(got.wait_for(10s), std::future_status::ready) << err.str();
  const auto [address, port] = got.get();
  {
    // Declared before its client, so it is destroyed after it and the handler's reference stays
    // valid.
    Net::Testing::Inbox<std::string> in;
    Net::Client client;
    client.DataReceived.Subscribe([&](const std::string& m) { in.Put(m); });
    ASSERT_TRUE(client.Connect(address, port));
    client.SendData("{'cmd':'C01','id':0,'name':'ann','deviceId':'dev-a','version':'2.5'}");
    EXPECT_EQ(in.Take(), "{'cmd':'C01','status':'OK'}");
    // A second program on this device meets the host on loopback.
    Net::Testing::Inbox<std::string> local;
    Net::Client here;
    here.DataReceived.Subscribe([&](const std::string& m) { local.Put(m); });
    ASSERT_TRUE(here.Connect(Net::Testing::Loopback(), port));
    here.SendData("{'cmd':'C01','id':0,'name':'bob','deviceId':'dev-b','version':'2.5'}");
    EXPECT_EQ(local.Take(), "{'cmd':'C01','status':'OK'}");
  }
  // The clients closed at the end of the block above, but the host notices on its own thread. Up
  // to 200 waits of 10 ms, about two seconds, let it log that before it is told to stop.
  for (int i = 0; i < 200 && buffer.Text().find("connection closed") == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  stop = true;
  // Joining first means the host has written its last line before the log is read.
  host.join();
  const std::string log = buffer.Text();
  for (const char* expected : {"hosting on ", "connection from ", "registered 'ann'",
                               "connection closed", "stopped"})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << " in\n" << log;
  Engine::SetAssetsRoot(std::nullopt);
}

}  // namespace
}  // namespace Kelvarin::App
