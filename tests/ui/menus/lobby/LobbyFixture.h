#pragma once
// The main menu of a device that plays LAN games: its game port is a LAN host's on
// loopback, and the helpers a player's path through the menus takes.
#include <chrono>
#include <thread>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "model/party/Player.h"
#include "model/services/MainThreadDispatcher.h"
#include "net/VDNClient.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/menus/lobby/LanNet.h"
#include "ui/menus/lobby/LobbyScreens.h"

namespace Kelvarin::UI::Testing {

struct LobbyFixture : MenuFixture {
  int oldMemory = Game::Global::systemMemorySize;
  int oldPort = Lobby::LanNet::port;
  int oldDiscovery = Lobby::LanNet::discoveryPort;

  explicit LobbyFixture(int port = 0) {
    Game::Global::systemMemorySize = 8000;
    if (port) Lobby::LanNet::port = port;
  }
  ~LobbyFixture() override {
    // The main-thread queue is the process's: what this device's network left in it
    // runs here, against this test's scene, not the next test's.
    if (Lobby::LanNet* net = Lobby::LanNet::Current()) {
      net->Client().ResetEvents();
      net->Client().Disconnect();
    }
    for (int i = 0; i < 600 && Utils::MainThreadDispatcher::QueuedCount() > 0; ++i) engine->Frame();
    Lobby::LanNet::port = oldPort;
    Lobby::LanNet::discoveryPort = oldDiscovery;
    Game::Global::systemMemorySize = oldMemory;
  }

  // Frames, with the network given time between them, until `done` or `seconds` ran out.
  template <class Pred>
  bool Until(Pred done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine->Frame();
      Rebind();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool Shown(std::string_view path) {
    Engine::Object* o = FindPath(stack->GetObject(), path);
    return o && o->ActiveSelf();
  }
  bool Interactable(std::string_view path) { return Find(path).GetComponent<Engine::Ui::Button>()->Interactable(); }
  void Choose(std::string_view dropdown, int item) {
    Click(dropdown);
    Click("Dropdown List/Content/Item " + std::to_string(item));
  }
  // Types into a field, emptied first: a click on it, then the text.
  void Fill(std::string_view field, const std::string& text) {
    if (auto* f = Find(field).GetComponent<Engine::Ui::InputField>()) f->SetTextWithoutNotify("");
    Click(field);
    Type(text);
  }
  // New game through the wizard to the party options, for a very small world.
  void ToPartyOptions() {
    Click("UIMainMenu/Buttons/NewGame");
    Click("UIWorldType/Box/Choices/Fractal");
    Click("UIWorldSize/Box/Choices/VerySmall");
    Click("UIWorldClimat/Box/Choices/Wet");
    Click("UIWorldResources/Box/Choices/2");
    Choose("UICivilization/Choice/Civilization", 1);
    Click("UICivilization/Next");
  }
  // The party options' LAN game for two humans and its creator's name: the room opens.
  bool HostLanParty(const std::string& name) {
    ToPartyOptions();
    Choose("UIPartyOptions/Options/Mode/Dropdown", 2);
    Choose("UIPartyOptions/Options/Humans/Dropdown", 1);
    Click("UIPartyOptions/Start");
    Type(name);
    Click("InputBox/Box/Buttons/Ok");
    return Until([&] { return Shown("UINetParty"); });
  }
  // The menu's Load with a file of the saved-games folder.
  void LoadFromDevice(const std::string& file) {
    Click("UIMainMenu/Buttons/Load");
    Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/" + file);
    Click("UIFileBrowser/Box/Buttons/Ok");
  }
  // The menu's LAN join with a name and an address: the parties list opens, or the
  // join screen says why not.
  void JoinByAddress(const std::string& name, const std::string& address) {
    if (!Shown("UILanJoin")) Click("UIMainMenu/Buttons/JoinLan");
    Fill("UILanJoin/Box/Name/Input", name);
    Fill("UILanJoin/Box/Address/Input", address);
    Click("UILanJoin/Box/Buttons/Join");
  }
};

}  // namespace Kelvarin::UI::Testing
