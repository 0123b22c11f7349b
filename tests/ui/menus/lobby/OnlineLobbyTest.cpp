// Online play from the menus as a player meets it: the party options' online game goes
// through the server chooser (and the login it asks for) to a party on the world server
// and its waiting room. The account service and the world server are stand-ins on
// loopback.
#include <gtest/gtest.h>

#include "codec/Base64.h"
#include "engine/Files.h"
#include "engine/ui/Button.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Settings.h"
#include "net/web/OnlinePlay.h"
#include "net/web/VDNAPI.h"
#include "net/web/DropBoxClient.h"
#include "tests/net/web/AccountStandIn.h"
#include "tests/net/web/CloudStandIn.h"
#include "tests/net/web/WorldServerStandIn.h"
#include "tests/support/GameWorld.h"
#include "tests/ui/menus/lobby/LobbyFixture.h"
#include "tests/ui/menus/lobby/SavedNetworkGames.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/account/AccountScreens.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI::Testing {
namespace {

using Game::Global;
using Net::VDNAPI;

// Joins the menus to an account service and a world server, both on loopback. The world server's
// answers are scripted by message code, and the log is collected so that a test can search it for
// secrets.
struct OnlineLobby : LobbyFixture {
  TestWeb::AccountStandIn service;
  TestWeb::WorldServerStandIn world;
  int account = 0;
  std::vector<std::string> logLines;

  OnlineLobby() {
    // The sink stores a copy of each line, since the view it receives need not outlive the call.
    capture.log.AddSink([this](Engine::LogLevel, std::string_view m) { logLines.emplace_back(m); });
    Net::WebAPI::SetCaBundle(service.CaFile());
    VDNAPI::Reset();
    VDNAPI::baseUrl = service.Base();
    VDNAPI::timeOutMs = 15000;
    Game::Settings::apiKey = TestWeb::kTestApiKey;
    // The port can be read only once the server has started. The server entry below gives an
    // address without a port, and gamePort supplies it.
    EXPECT_TRUE(world.Start());
    Net::OnlinePlay::gamePort = world.Port();
    // The id the service gives is kept, because seats in online parties are compared with it.
    account = service.AddAccount("Nia", "nia@example.test", "pw-nia");
    service.AddServer("{\"id\":1,\"name\":\"Harbour\",\"ipV4\":\"127.0.0.1\",\"status\":1,\"message\":\"Open\"}");
  }
  // These settings are static and outlive the fixture, so they are put back for the tests that
  // follow.
  ~OnlineLobby() override {
    Net::OnlinePlay::gamePort = Global::srvPort;
    Net::WebAPI::SetCaBundle("");
    VDNAPI::Reset();
    Game::Settings::apiKey.clear();
  }

  // Title and message in one string, for comparing both at once. A box without a title gives a
  // text that begins with " / ".
  std::string Box() { return TextAt("MessageBox/Box/Title") + " / " + TextAt("MessageBox/Box/Message"); }
  void CloseBox() {
    // Does nothing when no box was ever made or none is visible, so it can be called without
    // knowing whether one came up.
    if (UIMessageBox* box = UIMessageBox::Instance(); box && box->IsVisible()) Click("MessageBox/Box/Close");
  }
  // The party options of a new game for two humans in the mode chosen, and its start.
  void StartOnlineParty() {
    ToPartyOptions();
    // Index 3 is the online mode, the same number that the creation message carries. Index 1 of
    // the humans gives the two that an online party needs at least.
    Choose("UIPartyOptions/Options/Mode/Dropdown", 3);
    Choose("UIPartyOptions/Options/Humans/Dropdown", 1);
    Click("UIPartyOptions/Start");
  }
  void LogIn() {
    // Needs the login screen to be open. It does not check that the login succeeded; callers wait
    // for what should follow it.
    Fill("UILogin/Box/Email", "nia@example.test");
    Fill("UILogin/Box/Password", "pw-nia");
    Click("UILogin/Box/Buttons/Login");
    CloseBox();
  }
  bool LoginOffered() {
    // The button exists from the start but may not be clickable yet, so it is polled for up to
    // five seconds.
    return Until([this] { return Find("UIMainMenu/User/Buttons/Login").GetComponent<Engine::Ui::Button>()->Interactable(); }, 5);
  }
  // A party the world server lists: made by another account, one seat of two taken.
  static std::string OpenParty(const std::string& id, const std::string& creatorName) {
    // Id 77 is not the fixture's account, so the party belongs to a stranger. Two humans with one
    // player seated is what the list shows as 1/2.
    Game::Party p;
    p.Reset();
    p.id = id;
    p.mode = Game::PartyModeEnum::Online;
    p.numHumans = 2;
    p.userPlayer->id = 77;
    p.userPlayer->name = creatorName;
    p.userPlayer->control = Game::PlayerControlEnum::Human;
    p.creator = p.userPlayer;
    // The creator is added only if Reset left the list empty. Otherwise he would hold two seats
    // and the party would look full.
    if (p.players.empty()) p.players.push_back(p.userPlayer);
    return p.ToJson();
  }
  // The account's saved game as the world server lists it.
  std::string SavedParty() const {
    // Describes the saved game for the list only; the game's bytes are answered separately by C92.
    // One human and three AI players become "Humans: 1 - AI: 3".
    Game::Party saved;
    saved.Reset();
    saved.id = "saved-4";
    saved.name = "Long war";
    saved.turnNumber = 42;
    saved.numAI = 3;
    saved.userPlayer->id = account;
    saved.userPlayer->control = Game::PlayerControlEnum::Human;
    saved.creator = saved.userPlayer;
    if (saved.players.empty()) saved.players.push_back(saved.userPlayer);
    return saved.ToJson();
  }
  // From the menu's online button through the login and the chooser to the list.
  bool ToOnlineParties() {
    // Each step returns false instead of failing, so the calling test can assert on it and print
    // the box on the screen.
    if (!LoginOffered()) return false;
    Click("UIMainMenu/User/Buttons/Login");
    LogIn();
    Click("UIMainMenu/Buttons/JoinOnline");
    if (!ChooserListed()) return false;
    Click("UIServers/Box/List/Server0");
    Click("UIServers/Box/Buttons/Validate");
    // The open parties and the saved ones come in separate answers, so the screen being shown is
    // not enough. The test must have scripted C91 with exactly one saved game, or this wait runs
    // out.
    return Until([&] { return Shown("UIParties") && UIParties::Current()->SavedParties().size() == 1; });
  }
  bool ChooserListed() {
    // The chooser can be open while it is still empty, so a row is what counts as listed.
    return Until([] { return UIServers::Instance() && UIServers::Instance()->RowCount() > 0; }, 5);
  }
};

TEST_F(OnlineLobby, ACreatorLogsInChoosesAServerAndWaitsInTheRoom) {
  ASSERT_TRUE(OpenMenu());
  StartOnlineParty();
  ASSERT_TRUE(Until([&] { return Shown("UILogin"); }, 5)) << "logged out: the chooser asks for the login first";
  LogIn();
  ASSERT_TRUE(ChooserListed());
  EXPECT_TRUE(Shown("UIPartyOptions")) << "the chooser opens over the options";
  // Choosing a row only selects it. The connection is made when Validate is clicked.
  Click("UIServers/Box/List/Server0");
  PictureAs("OnlineServerChosen");
  Click("UIServers/Box/Buttons/Validate");
  ASSERT_TRUE(Until([&] { return Shown("UINetParty"); })) << Box();

  std::string created, naming;
  // The codes are read in the order in which the world server received them, and the argument
  // takes the whole message.
  EXPECT_EQ(world.NextCode(&created), "C02");
  EXPECT_NE(created.find("'mode':3"), std::string::npos) << created;
  // The party is sent again once the server has given its id, and it then carries that id. A LAN
  // party keeps the id it was made with.
  EXPECT_EQ(world.NextCode(&naming), "C90");
  EXPECT_NE(naming.find("online-7"), std::string::npos) << "the party goes with the id the server gave: " << naming;
  const Game::Party& party = *Global::party;
  EXPECT_EQ(party.id, "online-7");
  EXPECT_EQ(party.mode, Game::PartyModeEnum::Online);
  EXPECT_EQ(party.userPlayer->id, account);
  EXPECT_EQ(party.userPlayer->name, "Nia") << "the account's name is the player's";
  EXPECT_EQ(party.userPlayer->status, Game::PlayerStatusEnum::Ready);
  ASSERT_EQ(UINetParty::Current()->Rows().size(), 1u);
  EXPECT_EQ(UINetParty::Current()->Rows()[0].name, "Nia");
  EXPECT_FALSE(Interactable("UINetParty/Buttons/Start")) << "the second seat is still empty";
  PictureAs("OnlineRoomCreated");

  // The server seats a second account; both ready, the creator starts, and every
  // member keeps his account's id.
  Game::Party pushed;
  // A push describes the whole party, so the account's own seat has to be in it as well as the new
  // one. It repeats this device's id and the account's id, so that the seat can be recognised as
  // the user's.
  pushed.Reset();
  pushed.id = "online-7";
  pushed.mode = Game::PartyModeEnum::Online;
  pushed.numHumans = 2;
  pushed.userPlayer->id = account;
  pushed.userPlayer->name = "Nia";
  pushed.userPlayer->deviceId = party.userPlayer->deviceId;
  pushed.userPlayer->control = Game::PlayerControlEnum::Human;
  pushed.userPlayer->status = Game::PlayerStatusEnum::Ready;
  pushed.creator = pushed.userPlayer;
  if (pushed.players.empty()) pushed.players.push_back(pushed.userPlayer);
  auto oda = std::make_shared<Game::Player>();
  oda->id = 88;
  oda->name = "Oda";
  oda->deviceId = "oda-device";
  oda->control = Game::PlayerControlEnum::Human;
  oda->status = Game::PlayerStatusEnum::Ready;
  pushed.players.push_back(oda);
  ASSERT_TRUE(world.Push("{'cmd':'S01','party':" + pushed.ToJson() + "}"));
  // Two of two seats are taken and both members are Ready, so the button opens without the creator
  // doing anything.
  ASSERT_TRUE(Until([&] { return Interactable("UINetParty/Buttons/Start"); }, 5));
  Click("UINetParty/Buttons/Start");
  EXPECT_EQ(world.NextCode(), "C07");
  ASSERT_EQ(Global::party->players.size(), 2u);
  // The account's id and 88 are unchanged after the start, so seats are not renumbered by their
  // position in the list.
  EXPECT_EQ(Global::party->players[0]->id, account);
  EXPECT_EQ(Global::party->players[1]->id, 88);
  CloseBox();

  // Back in the options, another start goes to the chooser at once: the login holds.
  Click("UINetParty/Buttons/Back");
  ASSERT_TRUE(Until([&] { return Shown("UIPartyOptions"); }, 5));
  Click("UIPartyOptions/Start");
  ASSERT_TRUE(ChooserListed());
  EXPECT_FALSE(Shown("UILogin"));

  // Read after the login, when the service has issued it. Neither the password nor the token may
  // appear in any line logged during the whole test.
  const std::string token = service.Find("nia@example.test")->token;
  for (const std::string& line : logLines) {
    EXPECT_EQ(line.find("pw-nia"), std::string::npos) << line;
    EXPECT_EQ(line.find(token), std::string::npos) << line;
  }
}

TEST_F(OnlineLobby, WithoutALoginOrAServerNothingIsSentAndTheOptionsStay) {
  ASSERT_TRUE(OpenMenu());
  StartOnlineParty();
  ASSERT_TRUE(Until([&] { return Shown("UILogin"); }, 5));
  Click("UILogin/Box/Buttons/Close");
  // A few frames run first, so that a step put off until later would have happened before the
  // screens are checked.
  RunSeconds(0.05);
  EXPECT_TRUE(Shown("UIServers")) << "an abandoned login leaves the chooser open and empty";
  EXPECT_EQ(UIServers::Instance()->RowCount(), 0);
  Click("UIServers/Box/Buttons/Close");
  RunSeconds(0.05);
  EXPECT_TRUE(Shown("UIPartyOptions"));
  EXPECT_FALSE(Shown("UINetParty"));

  // Logged in, but closing the chooser without a choice: nothing either.
  Click("UIPartyOptions/Start");
  ASSERT_TRUE(Until([&] { return Shown("UILogin"); }, 5));
  LogIn();
  ASSERT_TRUE(ChooserListed());
  // A row is selected but not validated. Closing must drop the selection, and the check below
  // gives a connection 100 ms to appear.
  Click("UIServers/Box/List/Server0");
  Click("UIServers/Box/Buttons/Close");
  RunSeconds(0.1);
  EXPECT_TRUE(Shown("UIPartyOptions"));
  EXPECT_FALSE(world.connections.Take(std::chrono::milliseconds(100)));

  // A server that refuses this version: the player reads why, and the options stay.
  world.Say("C01", "{'cmd':'C01','status':'KO','error':'Version','message':'Your game is too old'}");
  Click("UIPartyOptions/Start");
  ASSERT_TRUE(ChooserListed());
  Click("UIServers/Box/List/Server0");
  Click("UIServers/Box/Buttons/Validate");
  // A search from the end limited to position 0 tests whether the text begins with "Error / ".
  ASSERT_TRUE(Until([&] { return Box().rfind("Error / ", 0) == 0; }, 5)) << Box();
  // The player reads the game's own translated text for the error code Version, not the message
  // the server sent along.
  EXPECT_EQ(Box(), "Error / " + Utils::TranslationManager::GetTranslationOrKey("GameTooOldPleaseUpdate"));
  // The server still answers the creation after its refusal. The time given here lets that answer
  // arrive, so a room opened by it would be seen.
  RunSeconds(0.3);
  EXPECT_TRUE(Shown("UIPartyOptions")) << "the creation the server answered anyway opens no room";
  EXPECT_FALSE(Shown("UINetParty"));

  // One human is no online party: the start does nothing.
  CloseBox();
  // Index 0 is a single human. The login still holds, so the count alone keeps the chooser from
  // opening.
  Choose("UIPartyOptions/Options/Humans/Dropdown", 0);
  Click("UIPartyOptions/Start");
  RunSeconds(0.1);
  EXPECT_FALSE(Shown("UIServers"));
}

TEST_F(OnlineLobby, AJoinerListsTheServersPartiesAndTakesASeat) {
  // The answers are scripted before the menu opens, because the list is asked for as soon as the
  // server has been chosen.
  world.Say("C03", "{'cmd':'C03','status':'OK','parties':[" + OpenParty("online-7", "Oda") + "]}");
  world.Say("C91", "{'cmd':'C91','status':'OK','parties':[" + SavedParty() + "]}");
  ASSERT_TRUE(OpenMenu());

  // Logged out, the button says what is missing and the menu goes on.
  Click("UIMainMenu/Buttons/JoinOnline");
  // This box has no title, hence the text begins with the separator.
  EXPECT_EQ(Box(), " / Please log in to play online");
  CloseBox();
  EXPECT_TRUE(Shown("UIMainMenu"));
  EXPECT_FALSE(world.connections.Take(std::chrono::milliseconds(50)));

  ASSERT_TRUE(ToOnlineParties()) << Box();
  // The open parties are requested before the saved ones, and each request arrives once.
  EXPECT_EQ(world.NextCode(), "C03");
  EXPECT_EQ(world.NextCode(), "C91");
  EXPECT_EQ(TextAt("UIParties/List/Party 0/Creator"), "Oda");
  EXPECT_EQ(TextAt("UIParties/List/Party 0/Humans"), "1/2");
  EXPECT_EQ(TextAt("UIParties/List/SavedHeader/Text"), "Your saved online games");
  EXPECT_EQ(TextAt("UIParties/List/Saved 0/Name"), "Long war");
  EXPECT_EQ(TextAt("UIParties/List/Saved 0/Turn"), "Turn 42");
  EXPECT_EQ(TextAt("UIParties/List/Saved 0/Players"), "Humans: 1 - AI: 3");
  PictureAs("OnlineParties");

  Click("UIParties/List/Party 0/Join");
  ASSERT_TRUE(Until([&] { return Shown("UICivilization"); })) << Box();
  EXPECT_EQ(world.NextCode(), "C04");
  EXPECT_EQ(Global::party->id, "online-7");
  EXPECT_EQ(Global::party->mode, Game::PartyModeEnum::Online) << "an online seat stays online";
  // The seat carries the account's id and not the stranger's 77, although the party was made by
  // him.
  EXPECT_EQ(Global::party->userPlayer->id, account);
}

TEST_F(OnlineLobby, ASavedOnlineGameIsFetchedAndResumedInTheRoom) {
  // The account's game as the world server keeps it: the account holds the first seat.
  const std::filesystem::path file = data.path / "online.vdn";
  {
    Engine::Engine other(Engine::Testing::QuietConfig(capture, 1.0 / 60));
    GameWorld small(other, AsNewGame{});
    small.party->mode = Game::PartyModeEnum::Online;
    // Set before saving, so the file holds a seat that belongs to the account. Without it the game
    // could not be resumed as the account's own.
    small.party->userPlayer->id = account;
    small.party->userPlayer->name = "Nia";
    ASSERT_TRUE(small.world->AutoSave(file.string())) << small.world->lastSaveError;
  }
  Game::GameData::Install(ShippedRules());
  Global::party = std::make_shared<Game::Party>();
  const std::optional<std::string> bytes = Engine::ReadFile(file);
  ASSERT_TRUE(bytes);
  world.Say("C91", "{'cmd':'C91','status':'OK','parties':[" + SavedParty() + "]}");
  world.Say("C92", "{'cmd':'C92','status':'OK','data':'" + Codec::EncodeBase64(*bytes) + "'}");
  // The server answers the resumed creation with the saved game's id, so the party goes on under
  // saved-4 instead of a new id.
  world.Say("C02", "{'cmd':'C02','status':'OK','party':{'id':'saved-4'}}");
  ASSERT_TRUE(OpenMenu());
  ASSERT_TRUE(ToOnlineParties()) << Box();

  // What does not read as a saved game is refused, and the list stays.
  world.Say("C92", "{'cmd':'C92','status':'OK','data':'" + Codec::EncodeBase64(std::string("not a saved game")) + "'}");
  Click("UIParties/List/Saved 0/Resume");
  ASSERT_TRUE(Until([&] { return Box().rfind("Error / ", 0) == 0; }, 5)) << Box();
  // Only part of the text is looked for, so the message may say more around it.
  EXPECT_NE(Box().find("The game received could not be read"), std::string::npos) << Box();
  EXPECT_TRUE(Shown("UIParties"));
  CloseBox();

  // A later answer for the same code replaces the earlier one, so this second attempt receives the
  // real file.
  world.Say("C92", "{'cmd':'C92','status':'OK','data':'" + Codec::EncodeBase64(*bytes) + "'}");
  Click("UIParties/List/Saved 0/Resume");
  ASSERT_TRUE(Until([&] { return Shown("UINetParty"); })) << Box();
  std::string code, status;
  // The two C92 are the refused attempt and the good one. There is a single C02 and it comes after
  // both, so unreadable data never gets as far as creating a party.
  for (const char* expected : {"C03", "C91", "C92", "C92", "C02"}) {
    code = world.NextCode();
    EXPECT_EQ(code, expected);
  }
  EXPECT_EQ(world.NextCode(&status), "C09") << "the creator is ready at once";
  const Game::Party& party = *Global::party;
  EXPECT_EQ(party.id, "saved-4");
  EXPECT_EQ(party.mode, Game::PartyModeEnum::Online);
  EXPECT_EQ(party.worldParam.worldType, Hex::HexWorldTypeEnum::Load);
  // The bytes fetched are kept in a temporary file, which the world is to be loaded from at the
  // start.
  EXPECT_EQ(party.worldParam.worldMapFile, (std::filesystem::path(Global::tempFolder) / "onlinetemp.vdn").string());
  ASSERT_TRUE(party.userPlayer);
  EXPECT_EQ(party.userPlayer->id, account);
  // Compares pointers: the creator and the user are one object, so a change of status shows in
  // both.
  EXPECT_EQ(party.creator, party.userPlayer);
  EXPECT_EQ(party.userPlayer->status, Game::PlayerStatusEnum::Ready);
  EXPECT_FALSE(Shown("UIParties"));
  PictureAs("OnlineRoomResumed");

  // The room's back button leaves the server and returns to the menu, whose next game
  // is a new one: nothing of the saved game is left in the party.
  Click("UINetParty/Buttons/Back");
  EXPECT_TRUE(Until([&] { return Shown("UIMainMenu"); }, 5));
  EXPECT_NE(Global::party->worldParam.worldType, Hex::HexWorldTypeEnum::Load);
  // The global party is read anew here, because the reference taken above need not survive leaving
  // the room.
  EXPECT_EQ(Global::party->worldParam.worldMapFile, "");
  EXPECT_EQ(Global::party->mode, Game::PartyModeEnum::Standalone);
  EXPECT_EQ(Global::party->turnNumber, 1);
  EXPECT_EQ(Global::party->players.size(), 1u);
  EXPECT_NE(Global::party->id, "saved-4");
}

// A saved online game downloaded from the cloud is taken back to a world server: the
// login first, then the account's seat, the chooser and the server's parties list, where
// the account's saved games are resumed. A game without the account's seat stops before
// any server is asked.
TEST_F(OnlineLobby, ASavedOnlineGameFromTheCloudLeadsToTheWorldServersParties) {
  TestWeb::CloudStandIn cloud;
  struct CloudSettings {
    explicit CloudSettings(const std::string& base) {
      Net::DropBoxClient::authorizeHost = Net::DropBoxClient::apiHost = Net::DropBoxClient::contentHost = base;
    }
    ~CloudSettings() {
      Net::DropBoxClient::authorizeHost = Net::DropBoxClient::apiHost = Net::DropBoxClient::contentHost = "";
      Net::DropBoxClient::token.clear();
    }
  } settings(cloud.Base());
  {
    SavedNetworkGames games(capture);
    // Both files name the same device and differ only in the id of the seat, so an online seat has
    // to be found by account and not by device.
    ASSERT_TRUE(games.Write(data.path / "ours.vdn", Game::PartyModeEnum::Online, account, "dev-ann"));
    ASSERT_TRUE(games.Write(data.path / "theirs.vdn", Game::PartyModeEnum::Online, account + 100, "dev-ann"));
  }
  for (const char* name : {"ours.vdn", "theirs.vdn"}) {
    const std::optional<std::string> bytes = Engine::ReadFile(data.path / name);
    ASSERT_TRUE(bytes);
    // The key is the full cloud path, such as /games/ours.vdn, and it has to agree with the folder
    // listed below.
    cloud.files[std::string("/games/") + name] = *bytes;
  }
  cloud.folders = {"/games"};
  world.Say("C03", "{'cmd':'C03','status':'OK','parties':[" + OpenParty("online-7", "Oda") + "]}");
  world.Say("C91", "{'cmd':'C91','status':'OK','parties':[" + SavedParty() + "]}");
  ASSERT_TRUE(OpenMenu());
  ASSERT_TRUE(LoginOffered());
  Net::DropBoxClient::token = cloud.accessToken;  // the cloud storage approved earlier
  // Walks the file browser from the menu: the cloud, the folder, the file, then Ok. The download
  // goes on after the last click, so callers wait for what it leads to.
  const auto loadFromCloud = [&](const std::string& name) {
    Click("UIMainMenu/Buttons/Load");
    Click("UIFileBrowser/Box/Buttons/Cloud");
    Click("UIFileBrowser/Box/Lists/Folders/Viewport/Content/games");
    Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/" + name);
    Click("UIFileBrowser/Box/Buttons/Ok");
  };

  // Logged out, the login comes first; closed without one, nothing follows.
  loadFromCloud("ours.vdn");
  ASSERT_TRUE(Until([&] { return Shown("UILogin"); }, 10)) << Box();
  Click("UILogin/Box/Buttons/Close");
  RunSeconds(0.1);
  EXPECT_FALSE(Shown("UIServers"));
  EXPECT_TRUE(Shown("UIMainMenu"));

  loadFromCloud("theirs.vdn");
  ASSERT_TRUE(Until([&] { return Shown("UILogin"); }, 10)) << Box();
  LogIn();
  // Whose seat it is can be told only once the account is known, so the refusal comes after the
  // login and not before it.
  ASSERT_TRUE(Until([&] { return Box().rfind("Error / ", 0) == 0; }, 5)) << Box();
  EXPECT_EQ(Box(), "Error / " + Utils::TranslationManager::GetTranslationOrKey("You are not part of this saved game"));
  RunSeconds(0.1);
  EXPECT_FALSE(Shown("UIServers"));
  EXPECT_TRUE(Shown("UIMainMenu"));
  // The refusal comes before the choice of a server, so no connection reaches the world server.
  EXPECT_FALSE(world.connections.Take(std::chrono::milliseconds(50)));
  CloseBox();

  loadFromCloud("ours.vdn");
  ASSERT_TRUE(ChooserListed()) << Box();
  EXPECT_FALSE(Shown("UILogin")) << "the login holds";
  Click("UIServers/Box/List/Server0");
  Click("UIServers/Box/Buttons/Validate");
  ASSERT_TRUE(Until([&] { return Shown("UIParties") && UIParties::Current()->SavedParties().size() == 1; })) << Box();
  // These are the first codes the world server has seen, so the two earlier attempts sent it
  // nothing. The file leads to the list, and nothing is created by opening it.
  EXPECT_EQ(world.NextCode(), "C03");
  EXPECT_EQ(world.NextCode(), "C91");
  EXPECT_EQ(TextAt("UIParties/List/Party 0/Creator"), "Oda");
  EXPECT_EQ(TextAt("UIParties/List/Saved 0/Name"), "Long war");
  // The party is already online and has the account's id while only the list is open, before any
  // seat is taken.
  EXPECT_EQ(Global::party->mode, Game::PartyModeEnum::Online);
  EXPECT_EQ(Global::party->userPlayer->id, account);
  PictureAs("OnlinePartiesFromCloud");
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
