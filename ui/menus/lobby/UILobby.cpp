// The LAN lobby screens: joining by announcement or address, the parties list, the
// waiting room of the creator.
#include <algorithm>
#include <filesystem>

#include "codec/Base64.h"
#include "codec/Guid.h"
#include "codec/Json.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "generator/SavedGameInfo.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/DevLog.h"
#include "model/services/Global.h"
#include "model/services/MainThreadDispatcher.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "net/VDNClient.h"
#include "net/VDNNetworkDiscovery.h"
#include "net/VDNServer.h"
#include "net/web/OnlinePlay.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIKit.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIMainMenu.h"
#include "ui/menus/account/AccountScreens.h"
#include "ui/menus/lobby/LanNet.h"
#include "ui/menus/lobby/LobbyScreens.h"
#include "ui/menus/newgame/NewGameScreens.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::Global;
using Lobby::LanNet;
using Utils::TranslationManager;

namespace {

using Kit::Translated;

// What a host's or world server's refusal shows: its text, else its code; an old client
// is told to update.
std::string RefusalText(const std::string& error, const std::string& text) {
  // The text wins over the code, and "too old" is looked for in the winner alone: a code that
  // contains it counts just when the text is empty.
  const std::string shown = text.empty() ? error : text;
  return shown.find("too old") != std::string::npos ? Translated("GameTooOldPleaseUpdate") : shown;
}

void Message(const std::string& title, const std::string& text, float seconds) {
  if (UIMessageBox* box = UIMessageBox::Instance()) box->Show(title, text, seconds, true, nullptr, false);
}
void CloseBoxes() {
  if (UIMessageBox* box = UIMessageBox::Instance()) box->ForceCloseNoEnd();
  if (UIInputBox* box = UIInputBox::Instance()) box->ForceCloseNoEnd();
}

// Work for the main thread, dropped when the screen that asked is gone by then.
void Post(const std::shared_ptr<bool>& alive, std::function<void()> work) {
  // The flag is shared, so it outlives the screen that owns it. It is tested when the work runs,
  // not when it is queued: a screen that unsubscribes or is destroyed in between has set it to
  // false, and the work does nothing.
  Utils::MainThreadDispatcher::Enqueue(std::function<void()>([alive, work = std::move(work)] {
    if (*alive) work();
  }));
}

template <class E, class H>
void On(std::vector<std::function<void()>>& unsubscribe, E& event, H&& handler) {
  // The token identifies this one handler, so undoing it leaves the handlers others have on the
  // same event. The undo holds the event by reference: the event must still exist when Unsubscribe
  // runs the list.
  const auto token = event.Subscribe(std::forward<H>(handler));
  unsubscribe.push_back([&event, token] { event.Unsubscribe(token); });
}

// Who this device is, copied on the main thread for the requests the handshake sends.
std::shared_ptr<Game::Player> UserSnapshot() {
  // A separate object, so a request sent later does not read the live player while a screen
  // changes it. Changes made after this copy are not sent. Without a current party or user the
  // result is a default player, not null.
  auto me = std::make_shared<Game::Player>();
  if (const Game::Party* party = Global::party.get(); party && party->userPlayer) {
    me->id = party->userPlayer->id;
    me->deviceId = party->userPlayer->deviceId;
    me->name = party->userPlayer->name;
    me->civilization = party->userPlayer->civilization;
  }
  return me;
}

std::shared_ptr<Game::Party> ReadParty(const Net::Record& record) {
  if (!record) return nullptr;
  // A record that does not read gives nullptr like an absent one. Callers skip such entries, so
  // one bad party in a list does not lose the others.
  try {
    return Game::Party::FromJson(*record);
  } catch (const std::exception& e) {
    Game::DevLog(std::string("lobby: a party that does not read: ") + e.what(), Engine::LogLevel::Warning);
    return nullptr;
  }
}

using Kit::SetText;

std::string YesNo(bool on) { return Translated(on ? "YES" : "NO"); }

// A message that leaves the lobby for the main menu, the network closed behind it.
void LeaveToMenu(const std::string& text) {
  // The events are reset before the disconnect, so that closing the connection here does not come
  // back to a screen as a lost connection.
  if (LanNet* net = LanNet::Current()) {
    net->Client().ResetEvents();
    net->Client().Disconnect();
  }
  // Closed before the new message is shown at the end; the other way round this would close that
  // message too.
  CloseBoxes();
  UIMainMenu* menu = UIMainMenu::Instance();
  // Hides the screens beside the main menu. The message box is a screen of the same stack and is
  // left out, as the text below is shown in it. Children without a UIScreen are left as they are.
  if (ScreenStack* stack = ScreenStack::Current(); stack && menu)
    for (Engine::Object* screen : stack->GetObject().Children())
      if (screen != &menu->GetObject() && screen->GetComponent<UIScreen>() && !screen->GetComponent<UIMessageBox>())
        screen->SetActive(false);
  if (menu) menu->GetObject().SetActive(true);
  Message("", text, 5);
}

}  // namespace

// --- The waiting room ---------------------------------------------------------------

void UINetParty::OnDestroy() {
  *alive_ = false;
  // The client and the server live on in LanNet across scene loads, so handlers that capture this
  // screen have to leave their events before it goes.
  Unsubscribe();
}

void UINetParty::Bind(Bindings& b) {
  // Bound once, before the first show (the screen's object starts hidden).
  instance_ = Engine::Handle<UINetParty>(this);
  settings_ = Engine::ObjectHandle(b.Object("Settings"));
  members_ = Engine::ObjectHandle(b.Object("Members"));
  settingRow_ = b.Template("Setting");
  memberRow_ = b.Template("Member");
  btnStart_ = b.Get<Ui::Button>("Buttons/Start");
  if (Ui::Button* s = btnStart_.Get()) s->onClick.AddListener(*this, [this] { StartGame(); });
  if (auto* back = b.Get<Ui::Button>("Buttons/Back").Get()) back->onClick.AddListener(*this, [this] { Return(); });
}

void UINetParty::Unsubscribe() {
  for (const auto& u : unsubscribe_) u();
  unsubscribe_.clear();
  // Work the old handlers queued and the main thread has not run yet is dropped.
  *alive_ = false;
  // Handlers copy the flag when they are attached, so old ones keep the false one and new ones get
  // this. A method that subscribes afresh therefore calls Unsubscribe first and copies alive_
  // afterwards; a copy taken earlier would drop all the work of the new handlers.
  alive_ = std::make_shared<bool>(true);
}

void UINetParty::Host(Engine::Object* from) { HostLan(from, false); }

void UINetParty::HostSaved(Engine::Object* from) { HostLan(from, true); }

// Starts a chain that the client's events carry on: connected sends InitPlayer, initialized sends
// CreateParty, and PartyCreated, handled in SubscribeHandshake, opens the room. Each step waits
// for the host's answer to the one before. A resumed game takes the same path; it differs in the
// watch on the server, in the ready status sent once the party exists and in the clean-up after a
// failure.
void UINetParty::HostLan(Engine::Object* from, bool resumed) {
  Unsubscribe();
  LanNet& net = LanNet::For(GetEngine());
  Net::VDNClient& client = net.Client();
  client.ResetEvents();
  // Before the snapshot below, which copies the device id: a LAN host would otherwise get a player
  // without one.
  LanNet::GiveDeviceId();
  const std::shared_ptr<bool> alive = alive_;
  const std::shared_ptr<Game::Player> me = UserSnapshot();
  // Attached before ConnectToOwnHost is called, because the connected event can come on the read
  // thread before that call returns. The snapshot is captured by shared pointer and stays valid
  // until InitPlayer has used it.
  On(unsubscribe_, client.ClientConnected, [alive, &client, me] {
    Post(alive, [&client, me] { client.InitPlayer(*me); });
  });
  On(unsubscribe_, client.ClientInitialized, [alive, &client] { Post(alive, [&client] { client.CreateParty(); }); });
  // Raised on an accept thread; a stop the room asks for unsubscribes first.
  if (resumed)
    On(unsubscribe_, net.Server().ServerStopped, [alive] { Post(alive, [] { Message("Error", Translated("Server stopped"), 3); }); });
  SubscribeHandshake(from, false, resumed);
  Message("Starting", Translated("Starting the server, please wait ..."), 120);
  if (!net.ConnectToOwnHost()) {
    // Handlers go first, so a late event cannot open the room after the failure is shown. In the
    // resumed case the current party is the saved game, so the menu is given a new one. The
    // server's last error is added when there is one.
    Unsubscribe();
    if (UIMainMenu* menu = UIMainMenu::Instance(); menu && resumed) menu->NewParty();
    const std::string why = net.Server().LastError();
    Message("Error", Translated("The host could not be reached") + (why.empty() ? "" : ": " + why), 5);
  }
}

void UINetParty::HostOnline(Engine::Object* from, const Net::WorldServer& server) {
  Unsubscribe();
  LanNet& net = LanNet::For(GetEngine());
  Net::VDNClient& client = net.Client();
  client.ResetEvents();
  // A connection left to a LAN host would take the requests meant for the world server.
  if (client.IsConnected()) client.Disconnect();
  LanNet::GiveDeviceId();
  SubscribeHandshake(from, true);
  Message("Online", Translated("Connection in progress, please wait ..."), 20);
  // Registration and creation go out together; the server answers them in order.
  if (auto error = Net::OnlinePlay::CreateParty(client, server, *UserSnapshot())) {
    // The request did not go out, so no answer is awaited: the handlers attached just above are
    // taken off again and the error replaces the waiting message.
    Unsubscribe();
    client.ResetEvents();
    Message("Error", Translated(*error), 5);
  }
}

// What both network modes wait for once the creation is asked: the host's party, or why not.
void UINetParty::SubscribeHandshake(Engine::Object* from, bool online, bool resumed) {
  LanNet& net = LanNet::For(GetEngine());
  Net::VDNClient& client = net.Client();
  const std::shared_ptr<bool> alive = alive_;
  // The answer can come long after this call, when the screen behind it may be gone; a handle can
  // be asked again then, a plain pointer could not.
  const Engine::ObjectHandle fromHandle(from);
  // Raised on the main thread.
  On(unsubscribe_, client.PartyCreated, [this, fromHandle, online, resumed, &client] {
    // Set before ShowRoom, whose Refresh builds the rows and the start button from the party. In a
    // party for one human the button is thus enabled as soon as the room opens.
    if (Global::party && Global::party->userPlayer) Global::party->userPlayer->status = Game::PlayerStatusEnum::Ready;
    // The world server keeps the party's record under the id it gave.
    if (online) client.SaveOnlinePartyInfo();
    // The saved members are the room's from the start; the others see the user ready.
    if (resumed) client.SetStatus(Game::PlayerStatusEnum::Ready);
    CloseBoxes();
    ShowRoom(fromHandle.Get());
  });
  On(unsubscribe_, client.ErrorReceived, [this, alive, online](const std::string&, const std::string& error,
                                                               const std::string& text) {
    // The strings arrive by reference from the read thread and are copied into the queued work,
    // which runs after the event has returned.
    Post(alive, [this, error, text, online] {
      const std::string shown = RefusalText(error, text);
      // A world server that refused the registration may still answer the creation sent
      // with it: the room must not open on a session the server does not accept.
      if (online && !IsShown()) {
        // The room not being shown means the creation is still under way, so the whole attempt is
        // ended: handlers off, events reset, connection closed. With the room already open, or on
        // the LAN, the message is shown and the connection stays.
        Unsubscribe();
        if (LanNet* net = LanNet::Current()) {
          net->Client().ResetEvents();
          net->Client().Disconnect();
        }
      }
      Message("Error", shown, 3);
    });
  });
  On(unsubscribe_, client.ClientDisconnected, [this, alive, fromHandle] {
    Post(alive, [this, fromHandle] {
      const Engine::Object* options = fromHandle.Get();
      // The message is shown while the player is still on the screen he hosted from or in the
      // room; elsewhere the loss does not concern what he sees. It comes before Return, which
      // hides the room and would make the test fail.
      if ((options && options->ActiveSelf()) || IsShown()) Message("Error", Translated("You have been disconnected from the server"), 5);
      if (IsShown()) Return();
    });
  });
  // Adds the room's own handlers to the same list, so one Unsubscribe takes off both sets. They
  // are attached before the party exists, so a push that follows the creation closely is not
  // missed.
  Subscribe();
}

void UINetParty::Subscribe() {
  // Current, not For: following a party makes sense with a network already made, and this must not
  // create one.
  LanNet* net = LanNet::Current();
  if (!net) return;
  Net::VDNClient& client = net->Client();
  const std::shared_ptr<bool> alive = alive_;
  On(unsubscribe_, client.PartyInfoReceived, [this, alive](const Net::Record& r) {
    // The record is read on the main thread, and one that does not read reaches PartyInfo as
    // nullptr, which ignores it.
    Post(alive, [this, r] { PartyInfo(ReadParty(r)); });
  });
  On(unsubscribe_, client.PartyStarted, [alive] {
    Post(alive, [] {
      CloseBoxes();
      if (UINetParty* room = UINetParty::Current()) {
        // The handlers go but the client stays connected, unlike in Return, as the game goes on
        // over this connection. The room is looked up again through Current because the handler
        // does not capture it.
        room->Unsubscribe();
        room->GetEngine().LoadScene("World");
      }
    });
  });
}

void UINetParty::ShowResumed(Engine::Object* from) {
  // The list screen has done the handshake, so just the pushes and the start are followed here.
  // Subscribing without this call first would handle each event twice.
  Unsubscribe();
  Subscribe();
  ShowRoom(from);
}

void UINetParty::ShowRoom(Engine::Object* from) {
  // Filled before it is shown, so the room does not appear with the rows of an earlier party.
  Refresh();
  UIScreen::Show(from);
}

void UINetParty::Refresh() {
  const Game::Party* party = Global::party.get();
  if (!party) return;
  if (Engine::Object* list = settings_.Get()) {
    // The rows are rebuilt from nothing at each refresh, so no widget has to be matched to a
    // setting or member of the state before.
    for (Engine::Object* c : list->Children()) c->Destroy();
    const Hex::HexWorldParam& w = party->worldParam;
    // A saved game keeps the resources its world was made with, not the chance they were
    // rolled with: a resumed game's amount is unknown, not 0 %.
    const std::string resources =
        w.worldType == Hex::HexWorldTypeEnum::Load ? std::string("\u2014") : std::to_string(w.resourceAmount) + "%";
    // The first text of a pair is both the row's object name and the translation key of its label;
    // the second is the value as shown. A map of 80 x 60 = 4800 cells, for example, gives the
    // translation of "Small".
    const std::pair<const char*, std::string> lines[] = {
        {"NetPartySize", Translated(Lobby::SizeClassKey(w.xSize, w.zSize))},
        {"NetPartyClimate", Translated(std::string(Kelvarin::EnumName(w.climat)))},
        {"NetPartyWorldType", Translated(std::string(Kelvarin::EnumName(w.worldType)))},
        {"NetPartyFogOfWar", YesNo(w.useFogOfWar)},
        {"NetPartyResources", resources},
        {"NetPartyStartGold", std::to_string(party->startGold)},
        {"NetPartyProduction", std::to_string(party->productionSpeed) + "x"},
        {"NetPartyStartTech", Translated(Lobby::StartTechKey(*party))},
        {"NetPartyBarbarians", YesNo(!party->noBarbarians)},
        {"NetPartySpies", YesNo(!party->noSpy)},
        {"NetPartyAlwaysAtWar", YesNo(party->alwaysAtWar)},
        {"NetPartyTurnTime", Lobby::TurnTimeText(party->timePerTurn)},
    };
    for (const auto& [key, value] : lines)
      if (Engine::Object* row = settingRow_.Make(*list)) {
        row->SetName(key);
        SetText(*row, "Label", Translated(key));
        SetText(*row, "Value", value);
      }
  }
  // Cleared outside the test below: if the list is missing no members remain, and StartEnabled
  // does not judge by old ones.
  rows_.clear();
  if (Engine::Object* list = members_.Get()) {
    for (Engine::Object* c : list->Children()) c->Destroy();
    for (const auto& p : party->players) {
      if (!p || p->control != Game::PlayerControlEnum::Human) continue;
      // Recorded before the widget is made, so a member counts for the start even if his row could
      // not be created. The list holds the humans alone; computer players are skipped above.
      rows_.push_back({p->id, p->deviceId, p->name, p->status});
      Engine::Object* row = memberRow_.Make(*list);
      if (!row) continue;
      // The size has already grown by this member, hence the minus one: the first human's row is
      // "Member 0".
      row->SetName("Member " + std::to_string(rows_.size() - 1));
      SetText(*row, "Name", p->name);
      // Any result but "OK" is shown as waiting with a grey mark, including the empty text that
      // StatusIcon gives for an unknown status.
      const std::string icon = Lobby::StatusIcon(p->status);
      SetText(*row, "Status", Translated(icon == "OK" ? "NetPartyReady" : "NetPartyWaiting"));
      if (Engine::Object* mark = FindPath(*row, "Mark"))
        if (auto* img = mark->GetComponent<Ui::Image>())
          img->SetColor(icon == "OK" ? Engine::Color(0, 1, 0) : Engine::Color(0.5f, 0.5f, 0.5f));
    }
  }
  // Last, because StartEnabled judges by rows_, which the loop above has just filled.
  if (Ui::Button* s = btnStart_.Get()) s->SetInteractable(StartEnabled());
}

bool UINetParty::StartEnabled() const {
  const Game::Party* party = Global::party.get();
  // Judged by the rows of the last Refresh, not by the party's players: a changed status counts
  // once Refresh has run. With numHumans 3 and two ready members the answer is false.
  return party && Lobby::CanStart(rows_, party->numHumans);
}

void UINetParty::PartyInfo(const std::shared_ptr<Game::Party>& received) {
  Game::Party* party = Global::party.get();
  if (!received || !party) return;
  // Merged into the current party instead of replacing it, so the settings and the user's object
  // stay. The refresh then shows new members and marks, and may enable or disable the start.
  Lobby::ApplyPartyInfo(*party, *received);
  Refresh();
}

void UINetParty::StartGame() {
  LanNet* net = LanNet::Current();
  // Tested again although the button is disabled meanwhile, since the method is public and can be
  // called without the button.
  if (!net || !StartEnabled()) return;
  // LAN members all register with id 0 (the host knows them by device); the game they
  // will share needs one id per player, given here where it is made. Online members
  // keep their accounts' ids.
  if (Game::Party* party = Global::party.get(); party && party->mode == Game::PartyModeEnum::Lan) {
    // Numbered from 1 in list order: three humans get 1, 2 and 3, and 0 stays the id of a player
    // not yet numbered. Computer players keep theirs. This is done before StartParty is called.
    int id = 0;
    for (const auto& p : party->players)
      if (p && p->control == Game::PlayerControlEnum::Human) p->id = ++id;
  }
  Message("Start", Translated("Start of the game, please wait ..."), 100);
  net->Client().StartParty();
}

void UINetParty::Return() {
  // First of all, so that neither the disconnect nor the server's stop below calls back into a
  // room that is being left.
  Unsubscribe();
  if (Game::Party* party = Global::party.get()) {
    if (party->userPlayer) party->userPlayer->status = Game::PlayerStatusEnum::None;
    // The party gets a new identity, so the object the menu goes on using no longer carries the id
    // of the one left at the host.
    party->id = Codec::NewGuid();
    // Compares the pointers, not the players' data. That works because ApplyPartyInfo makes the
    // user's player the very object in the list whenever the host's party contains him.
    std::erase_if(party->players, [&](const auto& p) { return p != party->userPlayer; });
    // A saved game taken up and left: the menu's next game is a new one, not its rest.
    if (party->worldParam.worldType == Hex::HexWorldTypeEnum::Load)
      if (UIMainMenu* menu = UIMainMenu::Instance()) menu->NewParty();
  }
  if (LanNet* net = LanNet::Current()) {
    // The client leaves before the server it may be connected to is stopped. Resetting the events
    // on each side first keeps a wanted end from being reported as "disconnected" or "Server
    // stopped".
    net->Client().ResetEvents();
    if (net->Client().IsConnected()) net->Client().Disconnect();
    if (net->Server().IsStarted()) {
      net->Server().ResetEvents();
      net->Server().Stop();
    }
    // The announcement ends together with the host, so searching devices are not led to a party
    // that is gone.
    if (net->Discovery().IsRunning()) net->Discovery().Stop();
  }
  Hide();
}

// --- The parties list ---------------------------------------------------------------

void UIParties::OnDestroy() {
  *alive_ = false;
  Unsubscribe();
}

void UIParties::Bind(Bindings& b) {
  instance_ = Engine::Handle<UIParties>(this);
  list_ = Engine::ObjectHandle(b.Object("List"));
  partyRow_ = b.Template("Party");
  savedRow_ = b.Template("Saved");
  headerRow_ = b.Template("Header");
  txtEmpty_ = b.Get<Ui::Text>("Empty");
  if (auto* back = b.Get<Ui::Button>("Back").Get()) back->onClick.AddListener(*this, [this] { Return(); });
}

void UIParties::Unsubscribe() {
  for (const auto& u : unsubscribe_) u();
  unsubscribe_.clear();
  // Work the old handlers queued and the main thread has not run yet is dropped.
  *alive_ = false;
  alive_ = std::make_shared<bool>(true);
}

void UIParties::Show(Engine::Object* from, std::vector<std::shared_ptr<Game::Party>> parties) {
  parties_.clear();
  // Null entries are dropped here, which lets the loops below and the search in Joined dereference
  // each party without a test.
  for (auto& p : parties)
    if (p) parties_.push_back(std::move(p));
  Engine::Object* list = list_.Get();
  if (list) {
    for (Engine::Object* c : list->Children()) c->Destroy();
    const Game::Player* user = Global::party ? Global::party->userPlayer.get() : nullptr;
    int index = 0;
    for (const auto& party : parties_) {
      Engine::Object* row = partyRow_.Make(*list);
      if (!row) continue;
      // The name carries the party's place in the list: the third row is "Party 2". Joined builds
      // the same name to hide the row of a party that refused the player.
      row->SetName("Party " + std::to_string(index++));
      int humans = 0;
      for (const auto& p : party->players)
        if (p && p->control == Game::PlayerControlEnum::Human) ++humans;
      const std::string creator = party->creator ? party->creator->name : std::string();
      SetText(*row, "Creator", creator);
      // Humans present against seats: "2/4" for a party of four with two seats taken.
      SetText(*row, "Humans", std::to_string(humans) + "/" + std::to_string(party->numHumans));
      const Hex::HexWorldParam& w = party->worldParam;
      SetText(*row, "Settings",
              Translated(Lobby::SizeClassKey(w.xSize, w.zSize)) + " - " + std::string(Kelvarin::EnumName(w.worldType)) + " - " +
                  std::to_string(party->numAI) + " AI - " + Lobby::TurnTimeText(party->timePerTurn));
      // Shown when this device already has a seat in the party, which means the others wait for
      // him to come back. Joined makes the same test to tell a returning member from a new one.
      if (Engine::Object* waiting = FindPath(*row, "WaitingOnYou"))
        waiting->SetActive(user && Lobby::SeatOf(*party, *user));
      // The button keeps a copy of the id, not a reference to the party, because a later Show
      // empties parties_.
      if (Engine::Object* join = FindPath(*row, "Join"))
        if (auto* button = join->GetComponent<Ui::Button>())
          button->onClick.AddListener(*this, [this, id = party->id] { Join(id); });
    }
  }
  if (Ui::Text* t = txtEmpty_.Get()) t->GetObject().SetActive(parties_.empty());
  saved_.clear();
  const bool online = Global::party && Global::party->mode == Game::PartyModeEnum::Online;
  // Made for an online list alone and given a fixed name, by which ListSaved finds it again to
  // replace the waiting text.
  if (Engine::Object* header = online && list ? headerRow_.Make(*list) : nullptr) {
    // The account's saved games follow the open parties once the server has listed them.
    header->SetName("SavedHeader");
    SetText(*header, "Text", Translated("Your saved online games") + " " + Translated("Looking for them ..."));
  }
  // Swaps the handlers of the connection phase for those of the list; ConnectOnline keeps its own
  // in the same vector. This comes before GetSavedParties is sent at the end, so that the answer
  // finds its handler.
  Unsubscribe();
  Subscribe();
  UIScreen::Show(from);
  if (online)
    if (LanNet* net = LanNet::Current()) net->Client().GetSavedParties();
}

void UIParties::Subscribe() {
  LanNet* net = LanNet::Current();
  if (!net) return;
  Net::VDNClient& client = net->Client();
  const std::shared_ptr<bool> alive = alive_;
  On(unsubscribe_, client.PartyJoined, [this, alive](const std::string& id, bool joined, const std::string& error) {
    Post(alive, [this, id, joined, error] { Joined(id, joined, error); });
  });
  On(unsubscribe_, client.PartyInfoReceived, [this, alive](const Net::Record& r) {
    Post(alive, [this, r] {
      const std::shared_ptr<Game::Party> received = ReadParty(r);
      Game::Party* party = Global::party.get();
      // Until Joined has taken over the id of the chosen party, the ids differ and a push is
      // ignored. The same test drops a push for any other party.
      if (!received || !party || received->id != party->id) return;
      // What the host pushes is the party the civilization screen and the game start from.
      Lobby::ApplyPartyInfo(*party, *received);
      // The game is being made, so the waiting box with its quit button is closed and a plain
      // message takes its place. The saved game that follows is handled in SavedGame.
      if (received->status == Game::PartyStatusEnum::Starting || received->status == Game::PartyStatusEnum::Playing) {
        CloseBoxes();
        Message("Starting", Translated("Server is genereting the world, please wait ..."), 200);
      }
    });
  });
  On(unsubscribe_, client.CivilizationSet, [this, alive](const std::string& error) {
    Post(alive, [this, error] {
      // A refused choice leaves the status alone and opens no waiting box, so the player is still
      // where he chose.
      if (!error.empty()) {
        Message("", Translated(error), 3);
        return;
      }
      // The host marks an accepted choice ready; its push may come a moment later.
      if (Global::party && Global::party->userPlayer) Global::party->userPlayer->status = Game::PlayerStatusEnum::Ready;
      Waiting();
    });
  });
  On(unsubscribe_, client.SavedPartyReceived, [this, alive](const std::string& data) {
    Post(alive, [this, data] { SavedGame(data); });
  });
  On(unsubscribe_, client.SavedPartiesReceived, [this, alive](const Net::Records& records) {
    Post(alive, [this, records] { ListSaved(records); });
  });
  On(unsubscribe_, client.PartyDataReceived, [this, alive](const std::optional<std::string>& data) {
    Post(alive, [this, data] { SavedOnlineGame(data); });
  });
  // Raised on the main thread; only a resumed saved game creates a party from here.
  On(unsubscribe_, client.PartyCreated, [this] { Resumed(); });
  On(unsubscribe_, client.ClientDisconnected, [alive] {
    Post(alive, [] {
      UIParties* list = UIParties::Current();
      if (!list) return;
      // The list stops listening before LeaveToMenu closes the client, and work still queued for
      // it is dropped with the old flag.
      list->Unsubscribe();
      LeaveToMenu(Translated("You have been disconnected from the server"));
    });
  });
}

void UIParties::Join(const std::string& partyId) {
  LanNet* net = LanNet::Current();
  if (!net) return;
  Message("Join", Translated("Connection in progress, please wait ..."), 20);
  // The answer comes as PartyJoined and goes on in Joined, which closes the message or replaces it
  // with the refusal.
  net->Client().JoinParty(partyId);
}

void UIParties::Joined(const std::string& partyId, bool joined, const std::string& error) {
  // The list may have been filled again since the request; an answer for a party no longer in it
  // is ignored.
  const auto it = std::find_if(parties_.begin(), parties_.end(), [&](const auto& p) { return p->id == partyId; });
  if (it == parties_.end()) return;
  Game::Party* party = Global::party.get();
  if (!party) return;
  if (!joined) {
    Message("Join Party Error", error, 5);
    // The place in the vector gives the row's name: an iterator two past the start finds "Party
    // 2". The row is hidden and the party stays in parties_, so the places of the others do not
    // shift.
    if (Engine::Object* list = list_.Get())
      if (Engine::Object* row = FindPath(*list, "Party " + std::to_string(it - parties_.begin()))) row->SetActive(false);
    return;
  }
  if (UIMessageBox* box = UIMessageBox::Instance()) box->ForceCloseNoEnd();
  const std::shared_ptr<Game::Party> listed = *it;
  // From here on the pushes of this party pass the id test in Subscribe.
  party->id = partyId;
  if (party->mode != Game::PartyModeEnum::Online) party->mode = Game::PartyModeEnum::Lan;
  party->numHumans = listed->numHumans;
  // A returning member has his civilization already, so that screen is skipped. His game arrives
  // through SavedPartyReceived and is loaded in SavedGame.
  if (party->userPlayer && Lobby::SeatOf(*listed, *party->userPlayer)) {
    Waiting();  // a returning member: the game comes from the others
    return;
  }
  // The current party takes over the listed members before the civilization screen opens. The user
  // has no seat among them yet, so his own object stays the user's player.
  Lobby::ApplyPartyInfo(*party, *listed);
  // Opened at the first join and reused through the handle afterwards. The choice comes back by
  // CivilizationChosen; the host's CivilizationSet then either shows the refusal or leads to
  // Waiting.
  if (!uiCivilization)
    if (ScreenStack* stack = ScreenStack::Current())
      uiCivilization = Engine::Handle<UICivilization>(stack->Open<UICivilization>("menus/newgame/Civilization"));
  if (UICivilization* civ = uiCivilization.Get()) civ->Show(&GetObject());
}

void UIParties::CivilizationChosen() {
  LanNet* net = LanNet::Current();
  const Game::Party* party = Global::party.get();
  if (!net || !party || !party->userPlayer) return;
  // Sends the user's player as the civilization screen left it. Nothing is marked ready here: that
  // waits for the host to accept the choice.
  net->Client().SetPlayerCivilization(*party->userPlayer);
}

void UIParties::Waiting() {
  // The answer's kind is ignored, so any button means quitting. The flag is copied into the
  // callback: once the list has unsubscribed, for example because the game is loading, an answer
  // from this box no longer quits the party.
  if (UIInputBox* box = UIInputBox::Instance())
    box->Show("Joined", Translated("Waiting on all players... Click on a button to quit the game."), false, "",
              [this, alive = alive_](UIInputBox::Response, const std::string&) {
                if (*alive) QuitParty();
              });
}

void UIParties::QuitParty() {
  if (LanNet* net = LanNet::Current()) net->Client().QuitParty();
}

void UIParties::SavedGame(const std::string& base64) {
  Game::Party* party = Global::party.get();
  if (!party || !party->userPlayer) return;
  const Codec::Bytes bytes = Codec::DecodeBase64(base64);
  // The same file name is used each time, so a new game replaces the one received before.
  const std::filesystem::path file = std::filesystem::path(Global::tempFolder) / "netparty.vdnn";
  // Text that decodes to nothing and a failed write end the same way. Without the game this device
  // cannot go on in the party, so the player is taken back to the menu and the connection is
  // closed.
  if (bytes.empty() ||
      !Engine::WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    Unsubscribe();
    LeaveToMenu(Translated("The game received could not be read"));
    return;
  }
  // The file is read back and checked before the World scene is asked for, so a damaged game is
  // reported here, with the reader's own reason, while the menu can still be shown.
  const Hex::SavedGameInfo info = Hex::ReadSavedGameInfo(file);
  if (!info) {
    Unsubscribe();
    LeaveToMenu(Translated("The game received could not be read") + ": " + info.error);
    return;
  }
  // Seats are matched the way the party plays: by device on the LAN, by account online.
  info.party->mode = party->mode == Game::PartyModeEnum::Online ? party->mode : Game::PartyModeEnum::Lan;
  if (!Lobby::SeatOf(*info.party, *party->userPlayer)) {
    // Loading it would give this device somebody else's seat.
    Unsubscribe();
    LeaveToMenu(Translated("You are not part of this saved game"));
    return;
  }
  // The current party is changed after all checks have passed. It keeps its user and members and
  // now names the received file as the world to load.
  party->worldParam.worldMapFile = file.string();
  party->worldParam.worldType = Hex::HexWorldTypeEnum::Load;
  party->creator = nullptr;
  CloseBoxes();
  // Takes the list off the client's events but leaves the connection open for the game.
  Unsubscribe();
  GetEngine().LoadScene("World");
}

void UIParties::Return() {
  Unsubscribe();
  if (LanNet* net = LanNet::Current()) {
    // The events are reset first, so the wanted disconnect does not bring up the message of a lost
    // connection.
    net->Client().ResetEvents();
    net->Client().Disconnect();
    net->Discovery().Stop();
  }
  Hide();
}

// --- Online -------------------------------------------------------------------------

void UIParties::JoinOnline(UIScreen& from) {
  // Online seats are matched by account id, so nothing is started without a login.
  if (!Net::VDNAPI::IsConnected()) {
    Message("", Translated("Please log in to play online"), 3);
    return;
  }
  // The routine gets handles instead of references, because the player may take his time over the
  // choice and either screen can be gone when it ends.
  from.StartRoutine(SelectOnlineServer(Engine::Handle<UIParties>(this), Engine::Handle<UIScreen>(&from)),
                    "SelectOnlineServerAndConnect");
}

Engine::Routine UIParties::SelectOnlineServer(Engine::Handle<UIParties> list, Engine::Handle<UIScreen> from) {
  // `from` runs this wait under the chooser.
  std::optional<Net::WorldServer> server;
  co_await UIServers::ChooseOver(from, server);
  // The server is still empty when none was chosen. Both handles are tested after the wait, since
  // what held before the co_await need not hold after it.
  if (!server || !list || !from) co_return;
  list->ConnectOnline(&from->GetObject(), *server);
}

void UIParties::ConnectOnline(Engine::Object* from, const Net::WorldServer& server) {
  Game::Party* party = Global::party.get();
  if (!party || !party->userPlayer) return;
  LanNet& net = LanNet::For(GetEngine());
  Net::VDNClient& client = net.Client();
  // Ahead of the copy of alive_ below, which must be the new flag; work queued by an earlier
  // attempt is dropped with the old one.
  Unsubscribe();
  client.ResetEvents();
  // A connection left to a LAN host would take the requests meant for the world server.
  if (client.IsConnected()) client.Disconnect();
  LanNet::GiveDeviceId();
  // Set before the parties arrive: Show asks for the saved games and Joined keeps the mode when it
  // is Online. SamePlayer then compares account ids instead of devices.
  party->mode = Game::PartyModeEnum::Online;
  // Kept beyond this call because Resumed opens the room over this screen, not over the list.
  onlineFrom_ = Engine::ObjectHandle(from);
  const std::shared_ptr<bool> alive = alive_;
  const Engine::ObjectHandle fromHandle(from);
  // The registration's answer triggers the request for the parties, and their arrival opens the
  // list.
  On(unsubscribe_, client.ClientInitialized, [alive, &client] { Post(alive, [&client] { client.GetParties(); }); });
  On(unsubscribe_, client.GetPartiesReceived, [this, alive, fromHandle](const Net::Records& records) {
    Post(alive, [this, fromHandle, records] {
      std::vector<std::shared_ptr<Game::Party>> parties;
      for (const Net::Record& r : records)
        if (auto p = ReadParty(r)) parties.push_back(std::move(p));
      CloseBoxes();
      // No Unsubscribe is needed before this call: Show itself takes off the handlers of the
      // connection phase and attaches those of the list.
      Show(fromHandle.Get(), std::move(parties));
    });
  });
  On(unsubscribe_, client.ErrorReceived, [this, alive](const std::string&, const std::string& error, const std::string& text) {
    Post(alive, [this, error, text] {
      const std::string shown = RefusalText(error, text);
      // A refusal ends the attempt: the handlers go, so parties that still arrive do not open the
      // list after the error. The text was worked out before this and is shown last.
      Unsubscribe();
      if (LanNet* n = LanNet::Current()) n->Client().ResetEvents();
      Message("Error", shown, 3);
    });
  });
  On(unsubscribe_, client.ClientDisconnected, [this, alive] {
    Post(alive, [this] {
      Unsubscribe();
      Message("", Translated("You have been disconnected from the server"), 5);
    });
  });
  Message("Online", Translated("Connection in progress, please wait ..."), 20);
  if (auto error = Net::OnlinePlay::Open(client, server, *UserSnapshot())) {
    // The opening failed at once, so the handlers are removed and the error takes the place of the
    // progress message.
    Unsubscribe();
    client.ResetEvents();
    Message("Error", Translated(*error), 5);
  }
}

void UIParties::ListSaved(const Net::Records& records) {
  // Emptied first, so each answer of the server replaces the list instead of adding to it. A
  // record that does not read is left out.
  saved_.clear();
  for (const Net::Record& r : records)
    if (auto p = ReadParty(r)) saved_.push_back(std::move(p));
  Engine::Object* list = list_.Get();
  if (!list) return;
  // The header Show made is reused: its "Looking for them ..." text gives way to the result, also
  // when there is none. The rows are made after it in the same list.
  if (Engine::Object* header = FindPath(*list, "SavedHeader"))
    SetText(*header, "Text", Translated(saved_.empty() ? "You have no saved online game" : "Your saved online games"));
  int index = 0;
  for (const auto& party : saved_) {
    Engine::Object* row = savedRow_.Make(*list);
    if (!row) continue;
    row->SetName("Saved " + std::to_string(index++));
    const Lobby::SavedRowTexts texts = Lobby::SavedRowOf(*party);
    SetText(*row, "Name", texts.name);
    SetText(*row, "Date", texts.date);
    SetText(*row, "Turn", Translated("SavedTurn") + " " + texts.turn);
    SetText(*row, "Players", Translated("SavedHumans") + ": " + std::to_string(texts.humans) + " - AI: " +
                                 std::to_string(texts.computers));
    if (Engine::Object* resume = FindPath(*row, "Resume"))
      if (auto* button = resume->GetComponent<Ui::Button>())
        button->onClick.AddListener(*this, [this, id = party->id] { ResumeSaved(id); });
  }
}

void UIParties::ResumeSaved(const std::string& partyId) {
  LanNet* net = LanNet::Current();
  // A party without an id cannot be asked for. The answer comes as PartyDataReceived and goes on
  // in SavedOnlineGame.
  if (!net || partyId.empty()) return;
  Message("", Translated("Loading the saved game, please wait ..."), 10);
  net->Client().GetPartyData(partyId);
}

void UIParties::SavedOnlineGame(const std::optional<std::string>& base64) {
  Game::Party* party = Global::party.get();
  LanNet* net = LanNet::Current();
  if (!party || !party->userPlayer || !net) return;
  // No data from the server becomes an empty buffer, so it takes the same error path as text that
  // does not decode.
  const Codec::Bytes bytes = base64 ? Codec::DecodeBase64(*base64) : Codec::Bytes{};
  const std::filesystem::path file = std::filesystem::path(Global::tempFolder) / "onlinetemp.vdn";
  if (bytes.empty() ||
      !Engine::WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    // Unlike in SavedGame, a failure here leaves the connection and the list as they are, and the
    // player can pick another game. The current party has not been touched yet.
    Message("Error", Translated("The game received could not be read"), 4);
    return;
  }
  const Hex::SavedGameInfo info = Hex::ReadSavedGameInfo(file);
  if (!info) {
    Message("Error", Translated("The game received could not be read") + ": " + info.error, 4);
    return;
  }
  // The account's own seat; a game without one is not this player's to resume.
  const std::shared_ptr<Game::Party> resumed = info.party;
  resumed->mode = Game::PartyModeEnum::Online;
  // An id of 0 belongs to a player without an account id. Without this test a user with 0 would
  // match a saved player with 0 and take his seat.
  const std::shared_ptr<Game::Player> seat =
      party->userPlayer->id != 0 ? Lobby::SeatOf(*resumed, *party->userPlayer) : nullptr;
  if (!seat) {
    Message("Error", Translated("You are not part of this saved game"), 4);
    return;
  }
  // Prepared on the received party while the old one is still current. The seat found becomes both
  // user and creator, since this device is the one that opens the game again.
  resumed->worldParam.worldMapFile = file.string();
  resumed->worldParam.worldType = Hex::HexWorldTypeEnum::Load;
  resumed->userPlayer = seat;
  resumed->creator = seat;
  // The former party may be destroyed by this assignment, so the plain pointer taken from it at
  // the top must not be used below.
  Global::party = resumed;
  // Set before the request, so that Resumed recognises the PartyCreated that answers it.
  resuming_ = true;
  net->Client().CreateParty();
}

void UIParties::Resumed() {
  if (!resuming_) return;
  // Cleared before anything else, so a second PartyCreated does not open the room again, even if
  // one of the tests below ends this call.
  resuming_ = false;
  Game::Party* party = Global::party.get();
  LanNet* net = LanNet::Current();
  UINetParty* room = UINetParty::Current();
  if (!party || !party->userPlayer || !net || !room) return;
  // Set on the local player for the row the room is about to build, and sent to the server for the
  // other members.
  party->userPlayer->status = Game::PlayerStatusEnum::Ready;
  net->Client().SetStatus(Game::PlayerStatusEnum::Ready);
  CloseBoxes();
  Engine::Object* from = onlineFrom_.Get();
  // The list gives up its handlers and hides before the room attaches its own, so a push or a
  // start is handled by one screen. The room opens over the screen the online join began from, and
  // leaving it leads there instead of back to this list.
  Unsubscribe();
  Hide();
  room->ShowResumed(from);
}

// --- Joining ------------------------------------------------------------------------

void UILanJoin::OnDestroy() {
  *alive_ = false;
  Unsubscribe();
}

void UILanJoin::Bind(Bindings& b) {
  instance_ = Engine::Handle<UILanJoin>(this);
  name_ = b.Get<Ui::InputField>("Box/Name/Input");
  address_ = b.Get<Ui::InputField>("Box/Address/Input");
  txtStatus_ = b.Get<Ui::Text>("Box/Status");
  if (auto* s = b.Get<Ui::Button>("Box/Buttons/Search").Get()) s->onClick.AddListener(*this, [this] { Search(); });
  if (auto* j = b.Get<Ui::Button>("Box/Buttons/Join").Get()) j->onClick.AddListener(*this, [this] { JoinByAddress(); });
  if (auto* back = b.Get<Ui::Button>("Box/Buttons/Back").Get()) back->onClick.AddListener(*this, [this] { Return(); });
}

void UILanJoin::Refresh() {
  // Filled from the settings when the field is empty; a name the player has begun to type stays.
  if (Ui::InputField* f = name_.Get(); f && f->GetText().empty()) f->SetTextWithoutNotify(Game::Settings::name);
  SetStatus("");
}

std::string UILanJoin::Status() const { return txtStatus_ ? txtStatus_->GetText() : std::string(); }
void UILanJoin::SetStatus(const std::string& text) {
  if (Ui::Text* t = txtStatus_.Get()) t->SetText(text);
}

void UILanJoin::Unsubscribe() {
  for (const auto& u : unsubscribe_) u();
  unsubscribe_.clear();
  // Work the old handlers queued and the main thread has not run yet is dropped.
  *alive_ = false;
  alive_ = std::make_shared<bool>(true);
}

bool UILanJoin::TakeName() {
  // The cleaned name is what is tested, stored and sent, so a field with nothing but blanks and
  // apostrophes counts as empty.
  const std::string name = Lobby::CleanName(name_ ? name_->GetText() : std::string());
  if (name.empty()) {
    SetStatus(Translated("Name is mandatory"));
    return false;
  }
  Game::Party* party = Global::party.get();
  if (!party || !party->userPlayer) return false;
  party->userPlayer->name = name;
  // Kept for the next visit, as the creator's is.
  if (name != Game::Settings::name) Game::Settings::SetName(name);
  // Both ways of joining pass here, so this also undoes an Online mode left by an earlier visit:
  // players are then compared by device. The device id is given before Connect copies the user for
  // the registration.
  party->mode = Game::PartyModeEnum::Lan;
  LanNet::GiveDeviceId();
  return true;
}

void UILanJoin::Search() {
  // A second press during a search does nothing. The name is checked before listening starts, as
  // the connection follows by itself once a host is found.
  if (searching_ || !TakeName()) return;
  LanNet& net = LanNet::For(GetEngine());
  Net::VDNNetworkDiscovery& discovery = net.Discovery();
  SetStatus(Translated("Looking for a Server, please wait ..."));
  discovery.port = LanNet::discoveryPort;
  const std::shared_ptr<bool> alive = alive_;
  // Reported on the main thread.
  discovery.DataReceived.Subscribe([this, alive](const Utils::IPv4Address& address) {
    // The first announcement wins: it clears searching_, so further ones, from this host or
    // another, are ignored. The time-out and the listening are stopped before the connection is
    // made.
    if (!*alive || !searching_) return;
    searching_ = false;
    StopRoutine(search_);
    if (LanNet* n = LanNet::Current()) n->Discovery().Stop();
    SetStatus(Translated("Server found, connecting ..."));
    Connect(address);
  });
  // searching_ is still false here, so the player can press the button again after this failure.
  if (!discovery.StartDiscovery(false)) {
    SetStatus(Translated("No server found"));
    return;
  }
  searching_ = true;
  // Keeps the handle so that a found host or Return can stop the wait before its ten seconds are
  // over.
  search_ = StartRoutine(SearchTimeOut(), "SearchTimeOut");
}

Engine::Routine UILanJoin::SearchTimeOut() {
  co_await Engine::Seconds(10);
  // The search may have ended during the wait; then the status now belongs to the connection and
  // must not be overwritten.
  if (!searching_) co_return;
  searching_ = false;
  SetStatus(Translated("No server found"));
  if (LanNet* n = LanNet::Current()) n->Discovery().Stop();
}

void UILanJoin::JoinByAddress() {
  if (!TakeName()) return;
  const std::string typed = address_ ? address_->GetText() : std::string();
  const std::optional<Utils::IPv4Address> address = Lobby::ParseAddress(typed);
  // The text is shown as typed, blanks included, so the player sees what was not understood. No
  // connection is tried and the name already taken is kept.
  if (!address) {
    SetStatus(Translated("Not an address") + ": " + typed);
    return;
  }
  Connect(*address);
}

void UILanJoin::Connect(const Utils::IPv4Address& address) {
  LanNet& net = LanNet::For(GetEngine());
  Net::VDNClient& client = net.Client();
  // Ends an earlier attempt and renews the flag before it is copied below, so answers to that
  // attempt do not act on this one.
  Unsubscribe();
  client.ResetEvents();
  // A connection still open is closed first: the host then keeps the seat for this
  // device, and the new connection registers afresh.
  if (client.IsConnected()) client.Disconnect();
  const std::shared_ptr<bool> alive = alive_;
  const std::shared_ptr<Game::Player> me = UserSnapshot();
  // The chain is the joiner's counterpart of hosting: connected sends InitPlayer, initialized
  // sends GetParties, and the parties received open the list. The handlers are in place before
  // client.Connect is called at the end.
  On(unsubscribe_, client.ClientConnected, [alive, &client, me] {
    Post(alive, [&client, me] { client.InitPlayer(*me); });
  });
  On(unsubscribe_, client.ClientInitialized, [alive, &client] { Post(alive, [&client] { client.GetParties(); }); });
  On(unsubscribe_, client.GetPartiesReceived, [this, alive](const Net::Records& records) {
    Post(alive, [this, records] {
      std::vector<std::shared_ptr<Game::Party>> parties;
      for (const Net::Record& r : records)
        if (auto p = ReadParty(r)) parties.push_back(std::move(p));
      // This screen stops listening before the list takes over the same client. The connection
      // stays open, and a later loss of it is the list's to report.
      Unsubscribe();
      SetStatus("");
      if (UIParties* list = uiParties.Get()) list->Show(&GetObject(), std::move(parties));
    });
  });
  On(unsubscribe_, client.ErrorReceived, [this, alive](const std::string&, const std::string& error, const std::string& text) {
    Post(alive, [this, error, text] {
      // The order matters: the reason is shown, the handlers are taken off, and then the
      // connection is closed. Disconnecting first could bring up the disconnected text in place of
      // the host's reason.
      SetStatus(text.empty() ? error : text);
      Unsubscribe();
      if (LanNet* n = LanNet::Current()) n->Client().Disconnect();
    });
  });
  On(unsubscribe_, client.ClientDisconnected, [this, alive] {
    Post(alive, [this] {
      // The text is set just when the screen is visible; the handlers are taken off in either
      // case, as the next attempt attaches new ones.
      if (IsShown()) SetStatus(Translated("You have been disconnected from the server"));
      Unsubscribe();
    });
  });
  if (!client.Connect(address, LanNet::port)) {
    Unsubscribe();
    // The player learns it at once rather than when a wait runs out.
    SetStatus(Translated("The connection failed") + ": " + address.ToString());
  }
}

void UILanJoin::Return() {
  // Cleared before the routine and the discovery are stopped, so an announcement arriving
  // meanwhile does not start a connection from a screen that is closing.
  searching_ = false;
  StopRoutine(search_);
  Unsubscribe();
  if (LanNet* net = LanNet::Current()) {
    if (net->Discovery().IsRunning()) net->Discovery().Stop();
    net->Client().ResetEvents();
    net->Client().Disconnect();
  }
  Hide();
}

void OpenLobbyScreens(ScreenStack& stack) {
  auto* join = stack.Open<UILanJoin>("menus/lobby/LanJoin");
  auto* list = stack.Open<UIParties>("menus/lobby/Parties");
  stack.Open<UINetParty>("menus/lobby/NetParty");
  // The link lets the join screen pass on the parties it receives. The waiting room needs none,
  // because it is found through UINetParty::Current, which its Bind sets. A screen that did not
  // open leaves the link empty, and Connect tests for that.
  if (join && list) join->uiParties = Engine::Handle<UIParties>(list);
}

}  // namespace Kelvarin::UI
