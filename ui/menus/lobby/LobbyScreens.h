#pragma once
// LAN play from the menus. UILanJoin: a joiner names himself and finds a host by its
// announcement or by its address; UIParties: the host's parties, each with its join
// button (a new member goes on to choose his civilization, a returning one waits for the
// game); UINetParty: the waiting room of the party this device created, its members
// with their ready marks and the creator's start button.
//
// The protocol client's events come on its read thread; every handler here only queues
// its work on the main-thread dispatcher, where statuses, the party and the screens are
// changed and the next request is sent.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/common/UIScreen.h"
#include "net/Protocol.h"
#include "ui/menus/lobby/LobbyRules.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Image;
class InputField;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Game {
class Party;
}
namespace Kelvarin::Net {
struct WorldServer;
}

namespace Kelvarin::UI {

class ScreenStack;
class UICivilization;

class UINetParty : public UIScreen {
 public:
  static UINetParty* Current() { return instance_.Get(); }

  // Names the creator, reaches the host (this device's own, else one started here),
  // registers and creates the party; the room opens when the host has made it. `from`
  // is the party options' object.
  void Host(Engine::Object* from);
  // The same for a saved LAN game the current party was read from, its user the seat of
  // this device: the host resumes it, and the room opens with its saved members, the user
  // ready. `from` is the main menu's object.
  void HostSaved(Engine::Object* from);
  // The same for an online party: created on the chosen world server, which names it
  // with the party's record once made.
  void HostOnline(Engine::Object* from, const Net::WorldServer& server);
  // Opens the room over `from` for the party as it stands.
  void ShowRoom(Engine::Object* from);
  // A saved party taken back to its host: the room follows the host's pushes from now.
  void ShowResumed(Engine::Object* from);
  void StartGame();
  void Return();

  std::vector<Lobby::MemberRow> Rows() const { return rows_; }
  bool StartEnabled() const;
  void Bind(Bindings& b) override;
  void Refresh() override;

 protected:
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();
  void HostLan(Engine::Object* from, bool resumed);
  void SubscribeHandshake(Engine::Object* from, bool online, bool resumed = false);
  void PartyInfo(const std::shared_ptr<Game::Party>& received);
  static inline Engine::Handle<UINetParty> instance_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::function<void()>> unsubscribe_;
  std::vector<Lobby::MemberRow> rows_;
  Engine::ObjectHandle settings_, members_;
  RowTemplate settingRow_, memberRow_;
  Engine::Handle<Engine::Ui::Button> btnStart_;
};

class UIParties : public UIScreen {
 public:
  static UIParties* Current() { return instance_.Get(); }
  Engine::Handle<UICivilization> uiCivilization;

  void Show(Engine::Object* from, std::vector<std::shared_ptr<Game::Party>> parties);
  // The menu's online join: a world server is chosen over `from`, which runs the wait,
  // and its parties are listed with the account's saved online games. Logged out, the
  // player is told to log in first.
  void JoinOnline(UIScreen& from);
  // A saved online game's row: the server sends the game, which is resumed in the room.
  void ResumeSaved(const std::string& partyId);
  const std::vector<std::shared_ptr<Game::Party>>& SavedParties() const { return saved_; }
  // The row's join button.
  void Join(const std::string& partyId);
  // The civilization screen's choice for a new member (sends it; the game follows).
  void CivilizationChosen();
  void QuitParty();
  void Return();
  const std::vector<std::shared_ptr<Game::Party>>& Parties() const { return parties_; }
  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();
  void Joined(const std::string& partyId, bool joined, const std::string& error);
  static Engine::Routine SelectOnlineServer(Engine::Handle<UIParties> list, Engine::Handle<UIScreen> from);
  void ConnectOnline(Engine::Object* from, const Net::WorldServer& server);
  void ListSaved(const Net::Records& records);
  void SavedOnlineGame(const std::optional<std::string>& base64);
  void Resumed();
  void Waiting();
  void SavedGame(const std::string& base64);
  static inline Engine::Handle<UIParties> instance_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::function<void()>> unsubscribe_;
  std::vector<std::shared_ptr<Game::Party>> parties_, saved_;
  Engine::ObjectHandle list_;
  RowTemplate partyRow_, savedRow_, headerRow_;
  // The screen the online join came from: the room of a resumed game returns there.
  Engine::ObjectHandle onlineFrom_;
  bool resuming_ = false;
  Engine::Handle<Engine::Ui::Text> txtEmpty_;
};

class UILanJoin : public UIScreen {
 public:
  static UILanJoin* Current() { return instance_.Get(); }
  Engine::Handle<UIParties> uiParties;

  // Listens for a host's announcement for up to ten seconds.
  void Search();
  // Connects to the address typed.
  void JoinByAddress();
  void Return();
  std::string Status() const;
  void Bind(Bindings& b) override;
  void Refresh() override;

 protected:
  void OnDestroy() override;

 private:
  bool TakeName();
  void Connect(const Utils::IPv4Address& address);
  void Subscribe();
  void Unsubscribe();
  void SetStatus(const std::string& text);
  Engine::Routine SearchTimeOut();
  static inline Engine::Handle<UILanJoin> instance_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::function<void()>> unsubscribe_;
  Engine::Handle<Engine::Ui::InputField> name_, address_;
  Engine::Handle<Engine::Ui::Text> txtStatus_;
  Engine::RoutineHandle search_;
  bool searching_ = false;
};

// Opens the three screens on the menu's stack and links them.
void OpenLobbyScreens(ScreenStack& stack);

}  // namespace Kelvarin::UI
