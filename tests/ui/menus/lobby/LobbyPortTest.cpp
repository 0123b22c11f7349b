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
#include "tests/ui/menus/lobby/LobbyFixture.h"

namespace Kelvarin::UI::Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A port nothing listens on now, of the given kind.
int FreePort(int type) {
  const int fd = ::socket(AF_INET, type, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t len = sizeof sa;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
    port = ntohs(sa.sin_port);
  ::close(fd);
  return port;
}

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
  std::ofstream(dir / "room") << "";
  ASSERT_TRUE(Until([&] { return Interactable("UINetParty/Buttons/Start"); }, 60)) << "nobody joined";
  EXPECT_EQ(TextAt("UINetParty/Members/Member 1/Name"), "Bob");
}

TEST(LobbyPort, AJoinerReachesAHostOnThePortOfItsPreferences) {
  if (!Env("VDN_PORT_TEST_DIR").empty()) GTEST_SKIP();
  Engine::Testing::TempDir temp;
  const int port = FreePort(SOCK_STREAM);
  const int discovery = FreePort(SOCK_DGRAM);
  ASSERT_GT(port, 0);
  ASSERT_NE(port, Game::Global::srvPort);
  const fs::path log = temp.path / "host.log";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("VDN_PORT_TEST_DIR", temp.path.c_str(), 1);
    setenv("VDN_PORT_TEST_PORT", std::to_string(port).c_str(), 1);
    setenv("VDN_PORT_TEST_DISCOVERY", std::to_string(discovery).c_str(), 1);
    if (FILE* f = freopen(log.c_str(), "w", stdout)) (void)f;
    if (FILE* f = freopen(log.c_str(), "a", stderr)) (void)f;
    execl(self.c_str(), self.c_str(), "--gtest_filter=PortDevice.HostsOnThePortOfItsPreferences",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  auto reap = [&](std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  };
  bool room = false;
  for (int i = 0; i < 1200 && !room; ++i) {
    room = fs::exists(temp.path / "room");
    if (!room) std::this_thread::sleep_for(100ms);
  }
  if (!room) {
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
  EXPECT_EQ(reap(120s), 0) << Slurp(log);
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
