// LAN play through the menus alone, over loopback: a real `vdn host` and two devices,
// each a process of its own (this test binary again) driven by injected clicks and
// typing. The creator hosts and starts, the joiner finds the party by address, and both
// reach the world with the same players; the creator then quits the game and joins it
// again, and the joiner's world hands the game over to him. Under xvfb-run the same
// game runs once more with each device in a window, drawing the program's game scene.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Cli.h"
#include "app/GameScreens.h"
#include "engine/Paths.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "tests/engine/TempDir.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PlayedGame.h"
#include "tests/ui/menus/lobby/LobbyFixture.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIMessageBox.h"
#include "world/HexWorld.h"

namespace Kelvarin::UI::Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Kelvarin::Testing::Env;
using Kelvarin::Testing::Reap;
using Kelvarin::Testing::Slurp;

void Touch(const fs::path& file, const std::string& text = "") { std::ofstream(file) << text; }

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
  MenuDevice() {
    Lobby::LanNet::port = std::atoi(Env("VDN_LOBBY_PORT").c_str());
    // In a window the device plays the program's drawn game scene, as the program does.
    if (window) RegisterPlayedGame(*this);
  }
  // The window as the player sees it, as $VDN_SCREENSHOT_DIR/<name>.png.
  void WindowPicture(const std::string& name) {
    const std::string dir = Env("VDN_SCREENSHOT_DIR");
    if (!window || dir.empty()) return;
    engine->RunFrames(30);
    fs::create_directories(dir);
    EXPECT_TRUE(window->SaveScreenshot(fs::path(dir) / (name + ".png"))) << name;
  }
  // The stack whose child at `path` is shown: the drawn game has the window's and the
  // world menu's.
  ScreenStack* StackShowing(std::string_view path) {
    for (ScreenStack* s : engine->FindComponents<ScreenStack>())
      if (Engine::Object* o = FindPath(s->GetObject(), path); o && o->ActiveSelf()) return s;
    return nullptr;
  }

  bool WaitFile(const std::string& name, double seconds) {
    return Until([&] { return fs::exists(root / name); }, seconds);
  }
  // The game's name, asked of the creator in the world's box once the world is made.
  bool NameTheGame() {
    if (!Until([&] { return StackShowing("InputBox"); }, 10)) return false;
    stack = StackShowing("InputBox");
    Type("Loopback");
    Click("InputBox/Box/Buttons/Ok");
    Rebind();
    return Game::Global::party->name == "Loopback";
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
    ASSERT_TRUE(NameTheGame()) << "the world did not ask for the game's name";
    EXPECT_EQ(world->lastSaveError, "") << "the game sent to the others";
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
    Touch(root / "creator-back");
    WindowPicture("LanCreatorWindow");
    // The joiner's picture is of the world with both devices in it.
    WaitFile("joiner-picture", 60);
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
    Click("UICivilization/Next");
    Game::HexWorld* world = World(240);
    ASSERT_TRUE(world) << "the joiner's world did not start: " << TextAt("MessageBox/Box/Message")
                       << (capture.errors.empty() ? "" : " " + capture.errors.front());
    out << "world " << Players() << std::endl;
    Touch(root / "joiner-in-world");
    // The world stays for the hand-over to the creator.
    WaitFile("creator-back", 300);
    WindowPicture("LanJoinerWindow");
    Touch(root / "joiner-picture");
    WaitFile("creator-done", 60);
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
  Kelvarin::Testing::Environment env{
      {"VDN_LOBBY_ROLE", role}, {"VDN_LOBBY_PORT", std::to_string(port)}, {"VDN_LOBBY_DIR", dir.string()}};
  // The proof run under a display: each device in a window of its own.
  if (role != "host" && !Env("VDN_LOBBY_WINDOWS").empty()) env.emplace_back("VDN_TEST_WINDOW", "vdn " + role);
  return Kelvarin::Testing::SpawnSelf(filter, env, dir / (role + ".log"));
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
  if (HasFailure()) std::cout << "creator:\n" << c << "joiner:\n" << j << "host:\n" << Slurp(root / "host.txt");
}

// The same game on one display of its own (xvfb-run), each device drawing in a window
// as the program does: both windows reach the world, and their pictures are kept in
// $VDN_SCREENSHOT_DIR when it is set.
TEST(LanFromMenus, TwoWindowsOnOneDisplayReachTheSameWorld) {
  if (!Env("VDN_LOBBY_ROLE").empty() || !Env("VDN_LOBBY_WINDOWS").empty()) GTEST_SKIP();
  const fs::path xvfb = "/usr/bin/xvfb-run";
  if (!fs::exists(xvfb)) GTEST_SKIP() << "no xvfb-run here";
#if defined(__SANITIZE_ADDRESS__)
  // Two games drawn in software under the sanitizers take minutes; the run without them
  // is the proof.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  Engine::Testing::TempDir temp;
  const fs::path pictures = Env("VDN_SCREENSHOT_DIR").empty() ? temp.path : fs::path(Env("VDN_SCREENSHOT_DIR"));
  for (const char* name : {"LanCreatorWindow.png", "LanJoinerWindow.png"}) fs::remove(pictures / name);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const fs::path log = temp.path / "windows.log";
  const pid_t pid = fork();
  if (pid == 0) {
    // A group of its own, so that a run out of time takes the display server with it.
    setpgid(0, 0);
    setenv("VDN_LOBBY_WINDOWS", "1", 1);
    setenv("VDN_SCREENSHOT_DIR", pictures.c_str(), 1);
    if (FILE* f = freopen(log.c_str(), "w", stdout)) (void)f;
    if (FILE* f = freopen(log.c_str(), "a", stderr)) (void)f;
    execl(xvfb.c_str(), "xvfb-run", "-a", "-s", "-screen 0 1600x900x24", self.c_str(),
          "--gtest_filter=LanFromMenus.TwoDevicesMeetInTheWorldAndTheCreatorComesBack", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + 300s;
  while (std::chrono::steady_clock::now() < deadline) {
    int s = 0;
    if (waitpid(pid, &s, WNOHANG) == pid) {
      status = WIFEXITED(s) ? WEXITSTATUS(s) : 128;
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  if (status == -1) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(status, 0) << Slurp(log);
  for (const char* name : {"LanCreatorWindow.png", "LanJoinerWindow.png"})
    EXPECT_GT(fs::exists(pictures / name) ? fs::file_size(pictures / name) : 0u, 1000u) << name << "\n" << Slurp(log);
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
