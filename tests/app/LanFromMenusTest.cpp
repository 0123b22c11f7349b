// LAN play through the menus alone, over loopback: a real `vdn host` and two devices,
// each a process of its own (this test binary again) driven by injected clicks and
// typing. The creator hosts and starts, the joiner finds the party by address, and both
// reach the world with the same players; the creator then quits the game and joins it
// again, and the joiner's world hands the game over to him.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Cli.h"
#include "engine/Paths.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "tests/engine/TempDir.h"
#include "tests/ui/menus/lobby/LobbyFixture.h"
#include "ui/common/UIMessageBox.h"
#include "world/HexWorld.h"

namespace Kelvarin::UI::Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void Touch(const fs::path& file, const std::string& text = "") { std::ofstream(file) << text; }
std::string Slurp(const fs::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Who plays in the world of this device, the same on every device of the party.
std::string Players() {
  std::vector<std::string> seats;
  for (const auto& p : Game::Global::party->players)
    if (p) seats.push_back(std::to_string(static_cast<int>(p->control)) + ":" + p->deviceId + ":" + p->name);
  std::sort(seats.begin(), seats.end());
  std::string out;
  for (const auto& s : seats) out += s + ";";
  return out;
}

struct MenuDevice : LobbyFixture {
  fs::path root = Env("VDN_LOBBY_DIR");
  // Only a device the loopback test started writes its log: run by itself the fixture
  // leaves nothing in the working folder.
  std::ofstream out = Env("VDN_LOBBY_ROLE").empty() ? std::ofstream{}
                                                    : std::ofstream{root / (Env("VDN_LOBBY_ROLE") + ".txt")};
  MenuDevice() { Lobby::LanNet::port = std::atoi(Env("VDN_LOBBY_PORT").c_str()); }

  bool WaitFile(const std::string& name, double seconds) {
    return Until([&] { return fs::exists(root / name); }, seconds);
  }
  // The game's name, asked of the creator once the world is made.
  void NameTheGame(Game::HexWorld& world) {
    // The box comes up in the frames after the world is made.
    Until([&] { return Shown("InputBox"); }, 5);
    out << "name-asked " << (Shown("InputBox") ? "in-box" : "no-box") << std::endl;
    if (Shown("InputBox")) {
      Type("Loopback");
      Click("InputBox/Box/Buttons/Ok");
    } else {
      world.PartyNameEntered(InputBoxResponseEnum::Ok, "Loopback");
    }
  }
  Game::HexWorld* World(double seconds) {
    Game::HexWorld* w = nullptr;
    Until([&] {
      w = Game::HexWorld::Instance();
      return w && w->isStarted;
    }, seconds);
    return w && w->isStarted ? w : nullptr;
  }

  void Creator() {
    ASSERT_TRUE(OpenMenu());
    ASSERT_TRUE(HostLanParty("Ann")) << TextAt("MessageBox/Box/Message");
    Touch(root / "room");
    ASSERT_TRUE(Until([&] { return Interactable("UINetParty/Buttons/Start"); }, 120)) << "nobody joined";
    Click("UINetParty/Buttons/Start");
    Game::HexWorld* world = World(120);
    ASSERT_TRUE(world) << "the creator's world did not start";
    NameTheGame(*world);
    if (!world->lastSaveError.empty()) out << "save-error " << world->lastSaveError << std::endl;
    out << "world " << Players() << std::endl;
    ASSERT_TRUE(WaitFile("joiner-in-world", 180)) << "the joiner never reached the world";
    // The creator leaves the game and comes back to it by the menus.
    world->QuitGame();
    ASSERT_TRUE(MenuStarted());
    JoinByAddress("Ann", "127.0.0.1");
    ASSERT_TRUE(Until([&] { return Shown("UIParties"); }, 30)) << UILanJoin::Current()->Status();
    out << "listed " << (Shown("UIParties/List/Party 0/WaitingOnYou") ? "waiting-on-you" : "not-waiting") << std::endl;
    Click("UIParties/List/Party 0/Join");
    world = World(120);
    ASSERT_TRUE(world) << "the game was not handed over: " << TextAt("MessageBox/Box/Message");
    out << "rejoined " << Players() << std::endl;
    Touch(root / "creator-done");
  }

  void Joiner() {
    ASSERT_TRUE(WaitFile("room", 120));
    ASSERT_TRUE(OpenMenu());
    JoinByAddress("Bob", "127.0.0.2");
    out << "wrong-address " << UILanJoin::Current()->Status() << std::endl;
    JoinByAddress("Bob", "127.0.0.1");
    ASSERT_TRUE(Until([&] { return Shown("UIParties"); }, 30)) << UILanJoin::Current()->Status();
    Click("UIParties/List/Party 0/Join");
    ASSERT_TRUE(Until([&] { return Shown("UICivilization"); }, 30));
    Choose("UICivilization/Choice/Civilization", 3);
    static std::atomic<long> s02{-1};
    Lobby::LanNet::Current()->Client().SavedPartyReceived.Subscribe([](const std::string& d) { s02 = static_cast<long>(d.size()); });
    Click("UICivilization/Next");
    Game::HexWorld* world = World(240);
    if (!world) {
      const Game::HexWorld* w = Game::HexWorld::Instance();
      out << "no-world s02=" << s02.load() << " instance=" << (w != nullptr) << " generating=" << (w && w->isGenerating)
          << " queued=" << Utils::MainThreadDispatcher::QueuedCount() << " map=" << Game::Global::party->worldParam.worldMapFile
          << " box=" << TextAt("MessageBox/Box/Message") << " errors=" << capture.errors.size() << (capture.errors.empty() ? "" : " " + capture.errors.front()) << std::endl;
    }
    ASSERT_TRUE(world) << "the joiner's world did not start: " << TextAt("MessageBox/Box/Message");
    out << "world " << Players() << std::endl;
    Touch(root / "joiner-in-world");
    // The world stays for the hand-over to the creator.
    WaitFile("creator-done", 300);
  }
};

TEST_F(MenuDevice, PlaysThroughTheMenus) {
  const std::string role = Env("VDN_LOBBY_ROLE");
  if (role.empty()) GTEST_SKIP() << "run by LanFromMenus.TwoDevicesMeetInTheWorldAndTheCreatorComesBack";
  if (role == "creator") Creator();
  else Joiner();
}

// `vdn host` as the program runs it, until SIGTERM.
TEST(LanHostProcess, Hosts) {
  if (Env("VDN_LOBBY_ROLE") != "host") GTEST_SKIP() << "run by LanFromMenus.TwoDevicesMeetInTheWorldAndTheCreatorComesBack";
  std::ofstream log(fs::path(Env("VDN_LOBBY_DIR")) / "host.txt");
  const std::string assets = (fs::path(VDN_SOURCE_DIR) / "data").string();
  EXPECT_EQ(App::Main({"--assets-dir", assets, "host", "--port", "0", "--no-announce"}, Engine::SystemEnvironment(), log, log), 0);
}

pid_t Spawn(const std::string& role, const std::string& filter, int port, const fs::path& dir) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("VDN_LOBBY_ROLE", role.c_str(), 1);
    setenv("VDN_LOBBY_PORT", std::to_string(port).c_str(), 1);
    setenv("VDN_LOBBY_DIR", dir.c_str(), 1);
    const std::string log = (dir / (role + ".log")).string();
    if (FILE* f = freopen(log.c_str(), "w", stdout)) (void)f;
    if (FILE* f = freopen(log.c_str(), "a", stderr)) (void)f;
    execl(self.c_str(), self.c_str(), ("--gtest_filter=" + filter).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int Reap(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(100ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(LanFromMenus, TwoDevicesMeetInTheWorldAndTheCreatorComesBack) {
  if (!Env("VDN_LOBBY_ROLE").empty()) GTEST_SKIP();
  Engine::Testing::TempDir temp;
  const fs::path root = temp.path;
  const pid_t host = Spawn("host", "LanHostProcess.Hosts", 0, root);
  int port = 0;
  for (int i = 0; i < 200 && !port; ++i) {
    std::istringstream log(Slurp(root / "host.txt"));
    std::string line;
    while (std::getline(log, line))
      if (const auto at = line.find(" port "); line.rfind("hosting on ", 0) == 0 && at != std::string::npos)
        port = std::atoi(line.c_str() + at + 6);
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_GT(port, 0) << Slurp(root / "host.txt") << Slurp(root / "host.log");
  const pid_t creator = Spawn("creator", "MenuDevice.PlaysThroughTheMenus", port, root);
  const pid_t joiner = Spawn("joiner", "MenuDevice.PlaysThroughTheMenus", port, root);
  const int creatorStatus = Reap(creator, 600s);
  const int joinerStatus = Reap(joiner, 60s);
  kill(host, SIGTERM);
  const int hostStatus = Reap(host, 20s);
  const std::string c = Slurp(root / "creator.txt"), j = Slurp(root / "joiner.txt");
  EXPECT_EQ(creatorStatus, 0) << c << Slurp(root / "creator.log");
  EXPECT_EQ(joinerStatus, 0) << j << Slurp(root / "joiner.log");
  EXPECT_EQ(hostStatus, 0) << Slurp(root / "host.txt");

  auto line = [](const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
      if (l.rfind(key + " ", 0) == 0) return l.substr(key.size() + 1);
    return std::string("(none)");
  };
  const std::string players = line(c, "world");
  EXPECT_NE(players.find(":Ann;"), std::string::npos) << players;
  EXPECT_NE(players.find(":Bob;"), std::string::npos) << players;
  EXPECT_EQ(line(j, "world"), players) << "both devices play the same party";
  EXPECT_EQ(line(c, "rejoined"), players) << "the creator is back in the same party";
  EXPECT_EQ(line(c, "listed"), "waiting-on-you");
  EXPECT_EQ(line(j, "wrong-address"), "No host answered at this address: 127.0.0.2");
  std::cout << "creator:\n" << c << "joiner:\n" << j << "host:\n" << Slurp(root / "host.txt");
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
