// The game port is the player's setting: a device whose preferences name another port
// hosts its LAN party there through the menus, and a device in another process joins it
// on that port.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "model/services/Settings.h"
#include "tests/engine/TempDir.h"
#include "tests/net/HostTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/ui/menus/lobby/LobbyFixture.h"

namespace Kelvarin::UI::Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Kelvarin::Testing::Env;
using Kelvarin::Testing::FreePort;
using Kelvarin::Testing::Slurp;

// Runs a LAN host and its joiner in two processes. The joining test picks two free ports and
// starts this same program again for the hosting test, passing the folder and ports in environment
// variables. The host saves the port as a preference, restarts, opens a room through the menus and
// leaves a file named room in the shared folder. The joiner polls for that file, joins over the
// network, then takes the host's exit status as part of its own result.
struct PortDevice : LobbyFixture {};

// The hosting device, run by the test below in a process of its own.
TEST_F(PortDevice, HostsOnThePortOfItsPreferences) {
  const fs::path dir = Env("VDN_PORT_TEST_DIR");
  if (dir.empty()) GTEST_SKIP() << "run by LobbyPort.AJoinerReachesAHostOnThePortOfItsPreferences";
  const int port = std::atoi(Env("VDN_PORT_TEST_PORT").c_str());
  prefs->SetInt("vdn_game_port", port);
  ASSERT_TRUE(prefs->Save());
  Restart();  // as the program's next start reads them
  ASSERT_EQ(Game::Settings::srvPort, port);
  Lobby::LanNet::discoveryPort = std::atoi(Env("VDN_PORT_TEST_DISCOVERY").c_str());
  ASSERT_TRUE(OpenMenu());
  ASSERT_TRUE(HostLanParty("Ann"));
  ASSERT_TRUE(Lobby::LanNet::Current()->Server().IsStarted());
  EXPECT_EQ(Lobby::LanNet::Current()->Server().Port(), port);
  // Written only once the server is known to listen on the chosen port, so a joiner that sees the
  // file can connect at once.
  std::ofstream(dir / "room") << "";
  // Allows 60 seconds rather than the usual 20, as the joiner only starts after noticing the file.
  ASSERT_TRUE(Until([&] { return Interactable("UINetParty/Buttons/Start"); }, 60)) << "nobody joined";
  EXPECT_EQ(TextAt("UINetParty/Members/Member 1/Name"), "Bob");
}

TEST(LobbyPort, AJoinerReachesAHostOnThePortOfItsPreferences) {
  // Set only for the hosting process, which must not start a further host.
  if (!Env("VDN_PORT_TEST_DIR").empty()) GTEST_SKIP();
  Engine::Testing::TempDir temp;
  const int port = FreePort(SOCK_STREAM);
  const int discovery = FreePort(SOCK_DGRAM);
  ASSERT_GT(port, 0);
  // With the default port, the test would pass even if the preference were ignored.
  ASSERT_NE(port, Game::Global::srvPort);
  const fs::path log = temp.path / "host.log";
  const pid_t pid = Kelvarin::Testing::SpawnSelf("PortDevice.HostsOnThePortOfItsPreferences",
                                                 {{"VDN_PORT_TEST_DIR", temp.path.string()},
                                                  {"VDN_PORT_TEST_PORT", std::to_string(port)},
                                                  {"VDN_PORT_TEST_DISCOVERY", std::to_string(discovery)}},
                                                 log);
  auto reap = [&](std::chrono::seconds limit) { return Kelvarin::Testing::Reap(pid, limit); };
  bool room = false;
  // Up to 1200 waits of 100 ms, about two minutes.
  for (int i = 0; i < 1200 && !room; ++i) {
    room = fs::exists(temp.path / "room");
    if (!room) std::this_thread::sleep_for(100ms);
  }
  if (!room) {
    // FAIL leaves the test, so the child is collected first and its log read afterwards.
    reap(1s);
    FAIL() << "the room did not open\n" << Slurp(log);
  }
  Net::Testing::Device bob(port);
  ASSERT_TRUE(bob.connected) << "nothing listens on port " << port;
  bob.Register(0, "Bob", "dev-bob");
  bob.Send("{'cmd':'C03'}");
  const Codec::JsonValue listed = bob.Next();
  ASSERT_TRUE(listed.IsObject());
  ASSERT_EQ(listed.Find("parties")->Size(), 1u) << Codec::WriteJson(listed);
  const std::string id = listed.Find("parties")->At(0).Find("id")->AsString();
  bob.Send("{'cmd':'C04','party':'" + id + "'}");
  EXPECT_EQ(bob.Text(), "{'cmd':'C04','status':'OK','party':'" + id + "','joined':'True'}");
  bob.Send("{'cmd':'C05','civilization':0,'abilities':[]}");
  // The host's own checks, Bob's name among them, reach this test only through its exit status.
  // The limit outlasts the host's 60-second wait.
  EXPECT_EQ(reap(120s), 0) << Slurp(log);
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
