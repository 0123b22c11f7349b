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
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/common/UIScreen.h"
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
  // Opens the room over `from` for the party as it stands.
  void ShowRoom(Engine::Object* from);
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
  void Waiting();
  void SavedGame(const std::string& base64);
  static inline Engine::Handle<UIParties> instance_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::function<void()>> unsubscribe_;
  std::vector<std::shared_ptr<Game::Party>> parties_;
  Engine::ObjectHandle list_;
  RowTemplate partyRow_;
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
