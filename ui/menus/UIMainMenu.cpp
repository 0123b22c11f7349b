#include "ui/menus/UIMainMenu.h"

#include <algorithm>
#include <exception>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Version.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "generator/SavedGameInfo.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/DevLog.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "model/rules/GameData.h"
#include "ui/common/UIKit.h"
#include "ui/menus/CatalogueTranslation.h"
#include "ui/menus/lobby/LanNet.h"
#include "ui/menus/lobby/LobbyRules.h"
#include "ui/menus/lobby/LobbyScreens.h"
#include "ui/menus/MemInfo.h"
#include "net/web/DropBoxClient.h"
#include "net/web/VDNAPI.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIChatMessage.h"
#include "ui/menus/UIFileBrowser.h"
#include "ui/menus/UIMainMenuSettings.h"
#include "ui/menus/account/AccountScreens.h"
#include "ui/menus/newgame/NewGameScreens.h"
#include "ui/common/ScreenStack.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {

namespace fs = std::filesystem;
namespace Ui = Engine::Ui;
using Game::Global;

Engine::Handle<UIMainMenu> UIMainMenu::instance_;

fs::path AutoSaveFile() { return fs::path(Global::savedGameFolder) / "AutoSave.vdn"; }

namespace {

using Kit::Translated;

// The current party plays the file: the file gives the players and the world, the party
// only carries its name.
void PlaySavedGame(Engine::Engine& engine, Game::Party& party, const fs::path& file) {
  party.mode = Game::PartyModeEnum::Standalone;
  party.worldParam.worldMapFile = file.string();
  party.worldParam.worldType = Hex::HexWorldTypeEnum::Load;
  engine.LoadScene("World");
}

}  // namespace

SavedGameChoice ChooseSavedGame(const std::optional<fs::path>& file, bool fromCloud, const Game::Player& user) {
  SavedGameChoice choice;
  if (!file || file->empty()) return choice;
  const auto refuse = [&](std::string title, std::string text, float seconds) {
    choice.action = SavedGameChoice::Action::Refuse;
    choice.title = std::move(title);
    choice.text = std::move(text);
    choice.seconds = seconds;
    return choice;
  };
  const Hex::SavedGameInfo info = Hex::ReadSavedGameInfo(*file);
  // A newer game has its own refusal; any other unreadable file says why for a while.
  if (info.tooNew) return refuse("", info.error, 3);
  if (!info) return refuse("", "Error: " + info.error, 5);
  switch (info.party->mode) {
    case Game::PartyModeEnum::Lan: {
      const std::shared_ptr<Game::Party> party = info.party;
      // An empty id is no device's: it would take the seat of a player saved without one.
      const std::shared_ptr<Game::Player> seat = user.deviceId.empty() ? nullptr : Lobby::SeatOf(*party, user);
      if (!seat) return refuse(fromCloud ? "" : "Error", Translated("You are not part of this saved game"), 4);
      party->worldParam.worldMapFile = file->string();
      party->worldParam.worldType = Hex::HexWorldTypeEnum::Load;
      party->userPlayer = seat;
      party->creator = seat;
      choice.action = SavedGameChoice::Action::HostLan;
      choice.party = party;
      return choice;
    }
    case Game::PartyModeEnum::Online:
      if (!fromCloud)
        return refuse("", "Error: a saved online game is resumed from the list of your saved games that Play online shows",
                      5);
      choice.action = SavedGameChoice::Action::TakeOnline;
      choice.party = info.party;
      return choice;
    default:
      choice.action = SavedGameChoice::Action::Play;
      return choice;
  }
}

std::string StartSavedGame(Engine::Engine& engine, const std::optional<fs::path>& file) {
  const std::shared_ptr<Game::Party> party = Global::party;
  if (file && !file->empty() && !party) return "Error: there is no party to load the game into";
  const Game::Player none;
  const SavedGameChoice choice = ChooseSavedGame(file, false, party && party->userPlayer ? *party->userPlayer : none);
  switch (choice.action) {
    case SavedGameChoice::Action::None:
      return {};
    case SavedGameChoice::Action::Refuse:
      return choice.text;
    case SavedGameChoice::Action::Play:
      PlaySavedGame(engine, *party, *file);
      return {};
    default:
      // The network is set up from the main menu, not from a running game.
      return "Error: a saved LAN game is hosted again from the main menu's Load a game";
  }
}

void UIMainMenu::OnCreate() { instance_ = this; }

void UIMainMenu::OnDestroy() {
  if (instance_.Get() != this) return;
  instance_.Reset();
  Net::VDNAPI::sessionChanged = nullptr;
}

void UIMainMenu::StartMusic() {
  if (!music) return;
  Engine::AudioSource* source = musicAudio.Get();
  if (!source) {
    // On an object of its own: the menu's object is hidden while another screen shows.
    source = &GetEngine().CreateObject("MenuMusic").AddComponent<Engine::AudioSource>();
    musicAudio = source;
  }
  source->clip = music;
  source->loop = true;
  source->SetVolume(Game::Settings::musicVolume);
  if (!source->IsPlaying()) source->Play();
}

void UIMainMenu::OnStart() { StartRoutine(Init(), "Init"); }

void UIMainMenu::Bind(Bindings& b) {
  txtVersion_ = b.Get<Ui::Text>("Version");
  txtAutoSave_ = b.Get<Ui::Text>("Buttons/AutoSave");
  txtNotice_ = b.Get<Ui::Text>("Notice");
  btnContinue_ = b.Get<Ui::Button>("Buttons/Continue");
  if (auto* c = btnContinue_.Get()) c->onClick.AddListener(*this, [this] { ContinueLastGame(); });
  if (auto* n = b.Get<Ui::Button>("Buttons/NewGame").Get()) n->onClick.AddListener(*this, [this] { NewGame(); });
  if (auto* l = b.Get<Ui::Button>("Buttons/Load").Get()) l->onClick.AddListener(*this, [this] { LoadFile(); });
  if (auto* j = b.Get<Ui::Button>("Buttons/JoinLan").Get())
    j->onClick.AddListener(*this, [this] {
      if (UILanJoin* join = UILanJoin::Current()) join->Show(&GetObject());
    });
  if (auto* o = b.Get<Ui::Button>("Buttons/JoinOnline").Get())
    o->onClick.AddListener(*this, [this] {
      if (UIParties* list = UIParties::Current()) list->JoinOnline(*this);
    });
  if (auto* s = b.Get<Ui::Button>("Buttons/Settings").Get()) s->onClick.AddListener(*this, [this] { ShowSettings(); });
  if (auto* q = b.Get<Ui::Button>("Buttons/Quit").Get()) q->onClick.AddListener(*this, [this] { QuitGame(); });
  if (auto* m = b.Get<Ui::Button>("Buttons/MapEditor").Get()) m->onClick.AddListener(*this, [this] { OpenMapEditor(); });
}

std::string UIMainMenu::AutoSaveText() const { return txtAutoSave_ ? txtAutoSave_->GetText() : std::string(); }

std::string UIMainMenu::Notice() const { return txtNotice_ ? txtNotice_->GetText() : std::string(); }

void UIMainMenu::SetNotice(std::string text) {
  if (txtNotice_) txtNotice_->SetText(std::move(text));
}

Engine::Routine UIMainMenu::Init() {
  initStep = 0;
  InitNewParty();
  initStep = 1;
  co_await Engine::EndOfFrame();
  // The layout's texts were translated as they were built, from the table of the
  // language the preferences chose at start-up; the catalogue's names follow it.
  if (Game::GameData* rules = Game::GameData::instance.get()) TranslateCatalogue(*rules);
  initStep = 2;
  co_await Engine::EndOfFrame();
  // The account service is asked beside the menu, which stays usable meanwhile.
  if (UIUser* badge = UIUser::Instance()) badge->StartRoutine(badge->StartSession(), "StartSession");
  // The account session's login comes with the account screens; the cloud storage's
  // token is read from the protected store.
  Net::DropBoxClient::Init();
  initStep = 3;
  co_await Engine::EndOfFrame();
  CheckFreeMemory();
  initStep = 4;
}

void UIMainMenu::NewParty() {
  // A new seed at each visit, 1 to 2147483646.
  worldParam.worldSeed = static_cast<std::uint32_t>(GetEngine().Random().RangeInt(1, 2147483647));
  if (!Global::party) Global::party = std::make_shared<Game::Party>();
  // The party keeps its own copy: what the new-game screens change later is the
  // party's, and nothing of it lives in this menu's object.
  Global::party->worldParam = worldParam;
  Global::party->Reset();
}

void UIMainMenu::InitNewParty() {
  NewParty();
  try {
    Global::CheckFolders();
  } catch (const std::exception& e) {
    GetEngine().GetLog().Error(std::string("the data folders cannot be made: ") + e.what());
  }
  if (txtVersion_) txtVersion_->SetText(Utils::TranslationManager::GetTranslationOrKey("MenuVersion") + " " + Engine::kVersion);
  StartMusic();
  if (auto* chat = uiChatMessage.Get()) {
    chat->address = Global::apiIP;
    chat->port = Global::chatSrvPort;
    chat->connectedUser = []() -> std::optional<Net::ChatUser> {
      // A failed login keeps the last user's record but no session: nobody to introduce.
      if (!Net::VDNAPI::IsConnected() || !Net::VDNAPI::connectedUser) return std::nullopt;
      const Net::User& u = *Net::VDNAPI::connectedUser;
      return Net::ChatUser{u.id, u.name.value_or(""), u.country.value_or(""), u.language.value_or("")};
    };
    // Each login connects the chat for its user; a dropped session closes it.
    Net::VDNAPI::sessionChanged = [room = Engine::Handle<UIChatMessage>(chat)] {
      if (UIChatMessage* c = room.Get()) c->Connect();
    };
  }
  if (auto* browser = fileBrowser.Get()) {
    browser->root = Global::persistentDataPath;
    browser->startFolder = Global::savedGameFolder;
  }
  Refresh();
}

void UIMainMenu::Refresh() {
  std::error_code ec;
  const bool there = fs::is_regular_file(AutoSaveFile(), ec);
  if (auto* c = btnContinue_.Get()) c->SetInteractable(there);
  if (!txtAutoSave_) return;
  if (!there) {
    txtAutoSave_->SetText(Utils::TranslationManager::GetTranslationOrKey("MenuNoAutoSave"));
    return;
  }
  const Hex::SavedGameInfo info = Hex::ReadSavedGameInfo(AutoSaveFile());
  txtAutoSave_->SetText(info ? Hex::SavedGameSummary(*info.party) : "Error: " + info.error);
}

void UIMainMenu::CheckFreeMemory() {
  Game::DevLog("System Memory: " + std::to_string(Global::systemMemorySize));
  if (!MemInfo::GetMemInfo()) {
    Game::DevLog("Cannot retrieve Memory Info");
    return;
  }
  for (const std::string& line : MemInfo::Lines()) Game::DevLog(line);
  Game::DevLog("Freeing some memory ...");
  MemInfo::GC_Collect();
  if (MemInfo::GetMemInfo())
    for (const std::string& line : MemInfo::Lines()) Game::DevLog(line);
}

void UIMainMenu::NewGame() {
  if (!newGame_)
    if (ScreenStack* stack = ScreenStack::Current()) newGame_ = Engine::Handle<UIWorldType>(OpenNewGameScreens(*stack));
  if (UIWorldType* first = newGame_.Get()) first->Show(&GetObject());
}

void UIMainMenu::ContinueLastGame() { LoadSavedParty(AutoSaveFile()); }

void UIMainMenu::LoadFile() {
  UIFileBrowser* browser = fileBrowser.Get();
  if (!browser) return;
  const Engine::Handle<UIMainMenu> self(this);
  browser->Show(
      [self](const std::optional<fs::path>& file) {
        if (UIMainMenu* menu = self.Get()) menu->LoadSavedParty(file);
      },
      ".vdn", false, [self](const std::string& remote) {
        if (UIMainMenu* menu = self.Get()) menu->LoadCloudParty(remote);
      });
}

void UIMainMenu::LoadCloudParty(const std::string& remotePath) {
  // The copy is downloaded over the last one, then started like a file of the device.
  const std::string local = Global::tempFolder + "/dropboxtemp.vdn";
  const Engine::Handle<UIMainMenu> self(this);
  Net::DropBoxClient::Download(
      remotePath, local, true,
      [self](const std::string& path) {
        if (UIMainMenu* menu = self.Get()) menu->LoadSavedParty(fs::path(path), true);
      },
      [self](const std::string& e) {
        UIMainMenu* menu = self.Get();
        if (!menu) return;
        menu->SetNotice("Error: " + e);
        if (UIMessageBox* box = UIMessageBox::Instance()) box->Show("DropBox Load", "Error: " + e, 3, true, nullptr, false);
      });
}

void UIMainMenu::LoadSavedParty(const std::optional<fs::path>& file, bool fromCloud) {
  if (!file || file->empty()) return;
  const std::shared_ptr<Game::Party> party = Global::party;
  if (!party || !party->userPlayer) {
    SetNotice("Error: there is no party to load the game into");
    return;
  }
  // A saved LAN game knows this device by its id.
  Lobby::LanNet::GiveDeviceId();
  const SavedGameChoice choice = ChooseSavedGame(file, fromCloud, *party->userPlayer);
  SetNotice(choice.action == SavedGameChoice::Action::Refuse ? choice.text : std::string());
  switch (choice.action) {
    case SavedGameChoice::Action::None:
      return;
    case SavedGameChoice::Action::Refuse:
      if (UIMessageBox* box = UIMessageBox::Instance(); box && choice.seconds > 0)
        box->Show(choice.title, choice.text, choice.seconds, true, nullptr, false);
      return;
    case SavedGameChoice::Action::Play:
      PlaySavedGame(GetEngine(), *party, *file);
      return;
    case SavedGameChoice::Action::HostLan:
      if (UINetParty* room = UINetParty::Current()) {
        Global::party = choice.party;
        room->HostSaved(&GetObject());
      }
      return;
    case SavedGameChoice::Action::TakeOnline:
      StopRoutine(takingOnline_);
      takingOnline_ = StartRoutine(LoadOnlineParty(choice.party), "LoadOnlineParty");
      return;
  }
}

Engine::Routine UIMainMenu::LoadOnlineParty(std::shared_ptr<Game::Party> saved) {
  if (!Net::VDNAPI::IsConnected()) {
    const Engine::Handle<UILogin> login(UILogin::Instance());
    if (login) login->Show(&GetObject());
    const auto open = [login] { return login && login->IsShown(); };
    while (open()) co_await Engine::EndOfFrame();
    if (!Net::VDNAPI::IsConnected()) co_return;
  }
  const Game::Party* party = Global::party.get();
  const Game::Player* user = party ? party->userPlayer.get() : nullptr;
  // The account's own seat; an id of 0 is nobody's account.
  if (!user || user->id == 0 || !Lobby::SeatOf(*saved, *user)) {
    if (UIMessageBox* box = UIMessageBox::Instance())
      box->Show("Error", Translated("You are not part of this saved game"), 4, true, nullptr, false);
    co_return;
  }
  // The world server keeps the game: its parties list offers it with the account's other
  // saved games, and resumes it from there.
  if (UIParties* list = UIParties::Current()) list->JoinOnline(*this);
}

void UIMainMenu::ShowSettings() {
  if (auto* s = settings.Get()) s->Show(&GetObject());
}

void UIMainMenu::OpenMapEditor() { GetEngine().LoadScene("MapEditor"); }

void UIMainMenu::QuitGame() { GetEngine().Quit(); }

}  // namespace Kelvarin::UI
