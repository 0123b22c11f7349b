// The LAN lobby as players meet it: a creator hosts from the party options and waits
// in the room for the others; a joiner finds the host by address or by its
// announcement, picks a party, chooses his civilization and waits for the game. The
// other side of each is a raw connection to a LAN host on loopback.
#include <gtest/gtest.h>

#include <thread>

#include "codec/Base64.h"
#include "engine/Files.h"
#include "generator/HexWorldGenerator.h"
#include "net/VDNClient.h"
#include "net/VDNNetworkDiscovery.h"
#include "net/VDNServer.h"
#include "tests/net/HostTestSupport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ui/menus/lobby/LobbyFixture.h"
#include "tests/ui/menus/lobby/SavedNetworkGames.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/newgame/NewGameScreens.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI::Testing {
namespace {

using Game::Global;
using Game::PlayerStatusEnum;
using Net::Testing::Device;

// Runs a LAN host bound to loopback for the length of a test. The member initializer starts it
// before the constructor's body runs, so its port is known when the lobby is pointed at it. The
// lambda uses EXPECT_TRUE because an ASSERT cannot return from a function that yields a value.
struct LobbyScreens : LobbyFixture {
  std::unique_ptr<Net::VDNServer> host = [] {
    auto h = std::make_unique<Net::VDNServer>(&Net::Testing::LoopbackOnly);
    EXPECT_TRUE(h->Start(0));
    return h;
  }();
  // The host was started with port 0, so the system picked a free one. The lobby has to be told
  // which before a test hosts or joins.
  LobbyScreens() { Lobby::LanNet::port = host->Port(); }

  // Dereferences the current room without a check, so call it only once the room has been opened.
  UINetParty& Room() { return *UINetParty::Current(); }
  std::string BoxText() { return TextAt("MessageBox/Box/Message"); }
  // The id of the one waiting party the host lists.
  static std::string ListedParty(Device& d) {
    // Asks for the list and reads on until the C03 answer. Other messages met on the way are
    // dropped, so a push that arrives in between cannot be read later. An empty result means that
    // the messages ended or that the host lists no party.
    d.Send("{'cmd':'C03'}");
    for (;;) {
      const Codec::JsonValue m = d.Next();
      if (!m.IsObject()) return "";
      if (m.At(0).AsString() != "C03") continue;
      const Codec::JsonValue* parties = m.Find("parties");
      if (!parties || parties->Size() == 0) return "";
      return parties->At(0).Find("id")->AsString();
    }
  }
  // Pushes until one whose party has the status wanted.
  static bool PushedStatus(Device& d, int status) {
    for (;;) {
      const Codec::JsonValue m = d.Next();
      if (!m.IsObject()) return false;
      // The party is looked up only in an S01 message, since the test on the left fails first for
      // others. Pushes with another status are consumed and passed over.
      if (m.At(0).AsString() == "S01" && m.Find("party")->Find("status")->AsInt() == status) return true;
    }
  }
};

TEST_F(LobbyScreens, TheCreatorWaitsForEverySeatAndStartsTheGame) {
  ASSERT_TRUE(OpenMenu());
  ToPartyOptions();
  // Index 2 is the LAN mode. The number of humans is left alone, which is why the first start
  // below asks for nothing.
  Choose("UIPartyOptions/Options/Mode/Dropdown", 2);
  // A LAN game needs a second human.
  Click("UIPartyOptions/Start");
  EXPECT_FALSE(Shown("InputBox"));
  // The list begins at one human, so index 1 means two.
  Choose("UIPartyOptions/Options/Humans/Dropdown", 1);
  Click("UIPartyOptions/Start");
  ASSERT_TRUE(Shown("InputBox"));
  // Confirming an empty name keeps the box open and turns its title into the complaint. The name
  // is then typed into that same box.
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_EQ(TextAt("InputBox/Box/Title"), "Name is mandatory");
  Type("Ann");
  Click("InputBox/Box/Buttons/Ok");
  ASSERT_TRUE(Until([&] { return Shown("UINetParty"); })) << BoxText();
  EXPECT_EQ(Game::Settings::name, "Ann") << "remembered for the next time";
  EXPECT_FALSE(Global::party->userPlayer->deviceId.empty());
  ASSERT_EQ(Room().Rows().size(), 1u);
  EXPECT_EQ(Room().Rows()[0].name, "Ann");
  EXPECT_EQ(Room().Rows()[0].status, PlayerStatusEnum::Ready);
  // Two minutes, that is 120 seconds, in the minutes and seconds form of the room's texts.
  EXPECT_EQ(TextAt("UINetParty/Settings/NetPartyTurnTime/Value"), "02:00");
  EXPECT_EQ(TextAt("UINetParty/Settings/NetPartySize/Value"), "Very Small");
  EXPECT_EQ(TextAt("UINetParty/Settings/NetPartyResources/Value"),
            std::to_string(Global::party->worldParam.resourceAmount) + "%");
  // The only row is Ready, so it is the count, one of two, that holds the button back.
  EXPECT_FALSE(Interactable("UINetParty/Buttons/Start")) << "one seat of two";

  // Bob is a raw connection and has no screens. What he does in the room is the messages sent here
  // by hand.
  Device bob(host->Port());
  bob.Register(0, "Bob", "dev-bob");
  const std::string id = ListedParty(bob);
  ASSERT_EQ(id, Global::party->id) << "the host's id for the party is the device's";
  // Taking the seat and choosing a civilization are separate messages. After C04 alone the row is
  // listed as Waiting; C05 is what makes it Ready and frees the start.
  bob.Send("{'cmd':'C04','party':'" + id + "'}");
  ASSERT_TRUE(Until([&] { return Room().Rows().size() == 2; }));
  EXPECT_EQ(TextAt("UINetParty/Members/Member 1/Name"), "Bob");
  EXPECT_EQ(TextAt("UINetParty/Members/Member 1/Status"), "Waiting");
  EXPECT_FALSE(Interactable("UINetParty/Buttons/Start")) << "Bob has not chosen yet";
  bob.Send("{'cmd':'C05','civilization':0,'abilities':[]}");
  ASSERT_TRUE(Until([&] { return Interactable("UINetParty/Buttons/Start"); }));
  EXPECT_EQ(TextAt("UINetParty/Members/Member 1/Status"), "Ready");
  ASSERT_EQ(Global::party->players.size(), 2u) << "the humans the host seats";
  Picture(Room());

  Click("UINetParty/Buttons/Start");
  // Reads past the pushes about Bob's own arrival and choice until one carries the starting
  // status.
  EXPECT_TRUE(PushedStatus(bob, 2)) << "the others see the party starting";
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  EXPECT_EQ(Global::party->mode, Game::PartyModeEnum::Lan);
  // The started party may also hold players who are not human, so the humans are counted by their
  // control and not by the size of the list.
  int humans = 0;
  for (const auto& p : Global::party->players)
    if (p->control == Game::PlayerControlEnum::Human) ++humans;
  EXPECT_EQ(humans, 2);

  // The creator names the new game in the world's box; the saved game then goes to the
  // others.
  ASSERT_TRUE(Until([&] { return Shown("InputBox"); }, 10)) << "the world asks for the game's name";
  // The same InputBox asked for the player's name earlier. The message shows that this is now the
  // question about the game.
  EXPECT_EQ(TextAt("InputBox/Box/Message"), "Enter a name for your game:");
  PictureAs("LanGameNameBox");
  Type("Bob's Bay");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_FALSE(Shown("InputBox"));
  EXPECT_EQ(Global::party->name, "Bobs Bay") << "a quote would end the name early in the records";
  // Other messages may come before the game, so they are skipped until S02 appears. A message that
  // is not an object ends the loop and leaves the flag false.
  bool received = false;
  for (Codec::JsonValue m = bob.Next(); m.IsObject() && !received; m = bob.Next())
    received = m.At(0).AsString() == "S02";
  EXPECT_TRUE(received) << "the named game reaches the joiner";
}

TEST_F(LobbyScreens, LeavingTheRoomDropsTheOthersAndTheNextPartyIsNew) {
  ASSERT_TRUE(OpenMenu());
  ASSERT_TRUE(HostLanParty("Ann")) << TextAt("InputBox/Box/Title") << " / " << BoxText() << " / " << Shown("InputBox");
  Device bob(host->Port());
  bob.Register(0, "Bob", "dev-bob");
  // The argument is built first, so the whole C03 exchange is over before C04 goes out on the same
  // connection.
  bob.Send("{'cmd':'C04','party':'" + ListedParty(bob) + "'}");
  ASSERT_TRUE(Until([&] { return Room().Rows().size() == 2; }));
  // Kept as a copy, because leaving the room changes the id of the global party.
  const std::string first = Global::party->id;
  Click("UINetParty/Buttons/Back");
  EXPECT_TRUE(Shown("UIPartyOptions"));
  EXPECT_NE(Global::party->id, first);
  // Bob is gone from the list and the user is back to None, although hosting had made him Ready.
  // The party can be set up again as a new one.
  ASSERT_EQ(Global::party->players.size(), 1u);
  EXPECT_EQ(Global::party->userPlayer->status, PlayerStatusEnum::None);
  EXPECT_FALSE(Lobby::LanNet::Current()->Client().IsConnected());
}

TEST_F(LobbyScreens, AWrongAddressSaysSoAtOnce) {
  ASSERT_TRUE(OpenMenu());
  // The text fails to parse, so the status is checked straight after the click without waiting for
  // any answer. The message repeats what was typed.
  JoinByAddress("Cy", "not an address");
  EXPECT_EQ(UILanJoin::Current()->Status(), "Not an address (four numbers joined by dots): not an address");
  // Nothing listens there: the refusal is shown, not a wait that runs out.
  Fill("UILanJoin/Box/Address/Input", "127.0.0.2");
  Click("UILanJoin/Box/Buttons/Join");
  EXPECT_EQ(UILanJoin::Current()->Status(), "No host answered at this address: 127.0.0.2");
  EXPECT_TRUE(Shown("UILanJoin"));
  Picture(*UILanJoin::Current());
  // The name typed is kept in the preferences: a later visit (after a restart the field
  // starts empty) offers it again.
  EXPECT_EQ(Game::Settings::name, "Cy");
  Click("UILanJoin/Box/Buttons/Back");
  // Empties the field without firing its change handlers, so the stored name is not overwritten by
  // the empty text. What the field shows after the next visit can then come only from the
  // settings.
  Find("UILanJoin/Box/Name/Input").GetComponent<Engine::Ui::InputField>()->SetTextWithoutNotify("");
  Click("UIMainMenu/Buttons/JoinLan");
  EXPECT_EQ(Find("UILanJoin/Box/Name/Input").GetComponent<Engine::Ui::InputField>()->GetText(), "Cy");
}

TEST_F(LobbyScreens, AJoinerFindsTheHostByItsAnnouncement) {
  ASSERT_TRUE(OpenMenu());
  Net::VDNNetworkDiscovery listener;  // only to learn a free port for the announcements
  // Port 0 lets the system choose. The listener has to be stopped again before the search starts,
  // so that the lobby can listen on the port learnt here.
  listener.port = 0;
  listener.stopWait = std::chrono::milliseconds(0);
  ASSERT_TRUE(listener.StartDiscovery(false));
  const int port = listener.BoundPort();
  listener.Stop();
  Lobby::LanNet::discoveryPort = port;
  Net::VDNNetworkDiscovery announcer;
  // Announcements go straight to loopback and are repeated every 50 ms, so the search hears one
  // soon after it begins.
  announcer.destination = Utils::IPv4Address{{127, 0, 0, 1}};
  announcer.port = port;
  announcer.interval = std::chrono::milliseconds(50);
  announcer.payload = "VDN2 Server 2.8";
  announcer.stopWait = std::chrono::milliseconds(0);

  Click("UIMainMenu/Buttons/JoinLan");
  Fill("UILanJoin/Box/Name/Input", "Cy");
  // The search starts before the announcer does. That way the waiting text can be checked while
  // there is nothing yet to find.
  Click("UILanJoin/Box/Buttons/Search");
  EXPECT_EQ(UILanJoin::Current()->Status(), "Looking for a server, please wait ...");
  ASSERT_TRUE(announcer.StartDiscovery(true));
  EXPECT_TRUE(Until([&] { return Shown("UIParties"); })) << UILanJoin::Current()->Status();
  EXPECT_TRUE(Shown("UIParties/Empty")) << "the host has no party yet";
  announcer.Stop();
}

TEST_F(LobbyScreens, AJoinerChoosesACivilizationAndWaitsForTheGame) {
  // A saved game that holds nobody of this device.
  const std::filesystem::path saved = data.path / "others.vdn";
  {
    // A second engine writes the saved game. The inner scope ends it, together with its world,
    // before the menu opens.
    Engine::Engine other(Engine::Testing::QuietConfig(capture, 1.0 / 60));
    GameWorld small(other, AsNewGame{});
    ASSERT_TRUE(small.world->AutoSave(saved.string())) << small.world->lastSaveError;
  }
  // The menu opens on the shipped rules and a fresh party, not on what the game just saved may
  // have left in the globals.
  Game::GameData::Install(ShippedRules());
  Global::party = std::make_shared<Game::Party>();
  ASSERT_TRUE(OpenMenu());
  Device cat(host->Port());
  cat.Register(0, "Cat", "dev-cat");
  // One seat is filled out of two humans, which the list below shows as 1/2. Reading the answer
  // first makes sure that the party exists before Dan asks for the list.
  cat.Send(Net::Testing::CreateRequest({Net::Testing::SeatOf(0, "model")}, 2));
  ASSERT_TRUE(cat.Next().IsObject());

  JoinByAddress("Dan", "127.0.0.1");
  ASSERT_TRUE(Until([&] { return Shown("UIParties"); })) << UILanJoin::Current()->Status();
  EXPECT_EQ(TextAt("UIParties/List/Party 0/Humans"), "1/2");
  EXPECT_EQ(TextAt("UIParties/List/Party 0/Creator"), "Cat");
  EXPECT_FALSE(Shown("UIParties/List/Party 0/WaitingOnYou"));
  Picture(*UIParties::Current());
  Click("UIParties/List/Party 0/Join");
  ASSERT_TRUE(Until([&] { return Shown("UICivilization"); })) << BoxText();
  Choose("UICivilization/Choice/Civilization", 2);
  Click("UICivilization/Next");
  // The title is compared too, since the InputBox also serves for questions about names. Its mere
  // presence would not prove that the host accepted the choice.
  ASSERT_TRUE(Until([&] { return Shown("InputBox") && TextAt("InputBox/Box/Title") == "Joined"; }));
  ASSERT_EQ(Global::party->players.size(), 2u) << "Cat and Dan, as the host seats them";
  EXPECT_EQ(Global::party->userPlayer->status, PlayerStatusEnum::Ready);
  PictureAs("LobbyJoinedWaiting");

  // The creator's game comes without a seat for this device: back to the menu.
  cat.Send("{'cmd':'C07'}");
  const std::optional<std::string> bytes = Engine::ReadFile(saved);
  ASSERT_TRUE(bytes);
  cat.Send("{'cmd':'C08','party':'" + Codec::EncodeBase64(*bytes) + "'}");
  ASSERT_TRUE(Until([&] { return Shown("UIMainMenu"); })) << BoxText();
  EXPECT_EQ(BoxText(), "You are not one of the players of this saved game");
  EXPECT_FALSE(Lobby::LanNet::Current()->Client().IsConnected());
  // The seat is looked for before a world is made from the received game, so the refusal leaves no
  // world behind.
  EXPECT_FALSE(Game::HexWorld::Instance());
}

TEST_F(LobbyScreens, AJoinerWithASeatInTheGameReceivedPlaysIt) {
  const std::filesystem::path saved = data.path / "ours.vdn";
  {
    Engine::Engine other(Engine::Testing::QuietConfig(capture, 1.0 / 60));
    GameWorld small(other, AsNewGame{});  // its human is "this-device"
    // The small game is made as a new one, so it is marked as a LAN game before it is saved.
    small.party->mode = Game::PartyModeEnum::Lan;
    ASSERT_TRUE(small.world->AutoSave(saved.string())) << small.world->lastSaveError;
  }
  Game::GameData::Install(ShippedRules());
  Global::party = std::make_shared<Game::Party>();
  ASSERT_TRUE(OpenMenu());
  // Set before joining, so that this device matches the human's seat in the saved file. With
  // another id the game received would be refused, as in the test above.
  Global::party->userPlayer->deviceId = "this-device";
  Device cat(host->Port());
  cat.Register(0, "Cat", "dev-cat");
  cat.Send(Net::Testing::CreateRequest({Net::Testing::SeatOf(0, "model")}, 2));
  ASSERT_TRUE(cat.Next().IsObject());
  JoinByAddress("Dan", "127.0.0.1");
  ASSERT_TRUE(Until([&] { return Shown("UIParties"); }));
  Click("UIParties/List/Party 0/Join");
  ASSERT_TRUE(Until([&] { return Shown("UICivilization"); }));
  // No civilization is picked here: the one offered first is enough to go on.
  Click("UICivilization/Next");
  ASSERT_TRUE(Until([&] { return Shown("InputBox"); }));
  cat.Send("{'cmd':'C07'}");
  const std::optional<std::string> bytes = Engine::ReadFile(saved);
  ASSERT_TRUE(bytes);
  cat.Send("{'cmd':'C08','party':'" + Codec::EncodeBase64(*bytes) + "'}");
  // Filled in by the condition itself, which looks up the instance each time it is tried. The
  // world can exist before it has started, so both are required, within 60 seconds.
  Game::HexWorld* world = nullptr;
  ASSERT_TRUE(Until([&] {
    world = Game::HexWorld::Instance();
    return world && world->isStarted;
  }, 60));
  EXPECT_EQ(Global::party->userPlayer->deviceId, "this-device");
  // The bytes received are written to a file in the temporary folder, and the world is loaded from
  // there.
  EXPECT_EQ(Global::party->worldParam.worldMapFile, (std::filesystem::path(Global::tempFolder) / "netparty.vdnn").string());
}

// A saved LAN game chosen in Load is hosted again from this device: the host resumes it
// with this device's seat as its creator, the room lists the saved members, and the game
// goes on from the file once the others are back in their seats. A game without a seat
// for this device is refused before anything reaches the network.
TEST_F(LobbyScreens, ASavedLanGameIsHostedAgainFromLoadAndGoesOnWhenTheOthersAreBack) {
  const std::filesystem::path saves = Global::savedGameFolder;
  std::filesystem::create_directories(saves);
  const std::string device = Game::DeviceUniqueIdentifier();  // the menu's user is this device
  {
    SavedNetworkGames games(capture);
    // The two files differ only in the device of the first seat: this one's in the first,
    // another's in the second. Everything that follows differently comes from that.
    ASSERT_TRUE(games.Write(saves / "ours.vdn", Game::PartyModeEnum::Lan, 1, device));
    ASSERT_TRUE(games.Write(saves / "theirs.vdn", Game::PartyModeEnum::Lan, 1, "dev-zed"));
  }
  ASSERT_TRUE(OpenMenu());
  // Holding the pointer keeps the old party alive, so the comparison below proves that the refusal
  // left the very same object in place.
  const std::shared_ptr<Game::Party> before = Global::party;
  LoadFromDevice("theirs.vdn");
  EXPECT_EQ(TextAt("MessageBox/Box/Title"), "Error");
  EXPECT_EQ(BoxText(), Utils::TranslationManager::GetTranslationOrKey("You are not part of this saved game"));
  EXPECT_EQ(Global::party, before);
  EXPECT_TRUE(Shown("UIMainMenu"));
  // There may be no network object at all if nothing was ever hosted, so its existence is tested
  // before its client.
  EXPECT_FALSE(Lobby::LanNet::Current() && Lobby::LanNet::Current()->Client().IsConnected());
  PictureAs("LoadNotPartOfTheGame");
  Click("MessageBox/Box/Close");

  LoadFromDevice("ours.vdn");
  EXPECT_EQ(TextAt("MessageBox/Box/Title"), "Starting");
  EXPECT_EQ(BoxText(), "Starting the server, please wait ...");
  ASSERT_TRUE(Until([&] { return Shown("UINetParty"); })) << BoxText();
  EXPECT_FALSE(Shown("UIMainMenu"));
  // This reference holds only as long as the global party stays the same object. The checks after
  // the start read Global::party anew.
  const Game::Party& party = *Global::party;
  EXPECT_EQ(party.mode, Game::PartyModeEnum::Lan);
  EXPECT_EQ(party.turnNumber, 12);
  EXPECT_EQ(party.worldParam.worldType, Hex::HexWorldTypeEnum::Load);
  // The creator loads straight from the chosen file, whereas a joiner loads from a temporary copy.
  EXPECT_EQ(party.worldParam.worldMapFile, (saves / "ours.vdn").string());
  ASSERT_TRUE(party.userPlayer);
  EXPECT_EQ(party.userPlayer->deviceId, device);
  EXPECT_EQ(party.userPlayer->name, "Ann") << "the seat's saved name";
  ASSERT_EQ(Room().Rows().size(), 2u) << "the saved members, before anyone is back";
  EXPECT_EQ(Room().Rows()[0].name, "Ann");
  EXPECT_EQ(Room().Rows()[0].status, PlayerStatusEnum::Ready);
  EXPECT_EQ(TextAt("UINetParty/Members/Member 1/Name"), "Bob");
  EXPECT_EQ(TextAt("UINetParty/Members/Member 1/Status"), "Waiting");
  // Both seats are listed from the start, so the count is already met. Bob's status alone keeps
  // the button closed.
  EXPECT_FALSE(Interactable("UINetParty/Buttons/Start"));
  EXPECT_EQ(TextAt("UINetParty/Settings/NetPartyResources/Value"), "\u2014")
      << "the saved game does not keep the chance its resources were rolled with";

  // Bob's device comes back to his seat; the host lists the resumed party under its id.
  Device bob(host->Port());
  bob.Register(0, "Bob", "dev-bob");
  const std::string id = ListedParty(bob);
  ASSERT_EQ(id, party.id);
  // Taking the saved seat is enough to be ready here: no C05 with a civilization follows, unlike
  // in a new game.
  bob.Send("{'cmd':'C04','party':'" + id + "'}");
  ASSERT_TRUE(Until([&] { return Interactable("UINetParty/Buttons/Start"); })) << "Bob is back and ready";
  EXPECT_EQ(TextAt("UINetParty/Members/Member 1/Status"), "Ready");
  PictureAs("LanRoomResumed");
  // The host of this device stopping under the room is said, as its accept thread reports it.
  std::thread accept([] { Lobby::LanNet::Current()->Server().ServerStopped.Raise(); });
  // The join guarantees that the event has been raised before the wait begins. Only the event is
  // raised and the server itself is not stopped, so the game can still be started below.
  accept.join();
  ASSERT_TRUE(Until([&] { return BoxText() == Utils::TranslationManager::GetTranslationOrKey("Server stopped"); }, 5));
  EXPECT_EQ(TextAt("MessageBox/Box/Title"), "Error");
  Click("MessageBox/Box/Close");

  Click("UINetParty/Buttons/Start");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  // An empty error shows that the world really came from the file. The turn number 12 alone would
  // not, since the party had it before the start.
  EXPECT_EQ(world->worldGenerator->lastError, "");
  EXPECT_EQ(Global::party->turnNumber, 12) << "the saved game goes on";
  EXPECT_EQ(Global::party->userPlayer->deviceId, device);
  EXPECT_EQ(Global::party->players.size(), 2u);
  bool received = false;
  for (Codec::JsonValue m = bob.Next(); m.IsObject() && !received; m = bob.Next())
    received = m.At(0).AsString() == "S02";
  EXPECT_TRUE(received) << "the game reaches Bob";
}

TEST_F(LobbyScreens, AnAnswerOnTheReadThreadChangesNothingBeforeTheMainThreadRuns) {
  ASSERT_TRUE(OpenMenu());
  Device cat(host->Port());
  cat.Register(0, "Cat", "dev-cat");
  cat.Send(Net::Testing::CreateRequest({Net::Testing::SeatOf(0, "model")}, 2));
  ASSERT_TRUE(cat.Next().IsObject());
  JoinByAddress("Dan", "127.0.0.1");
  ASSERT_TRUE(Until([&] { return Shown("UIParties"); }));
  Click("UIParties/List/Party 0/Join");
  ASSERT_TRUE(Until([&] { return Shown("UICivilization"); }));
  // The host's acceptance of a civilization, as its read thread hands it on.
  std::thread read([] { Lobby::LanNet::Current()->Client().OnDataReceived("{'cmd':'C05','status':'OK'}"); });
  // Once the thread has been joined, its handler has returned. The two checks that follow run
  // before any frame does, so a change made on the read thread itself would show up in them.
  read.join();
  EXPECT_EQ(Global::party->userPlayer->status, PlayerStatusEnum::None);
  EXPECT_FALSE(Shown("InputBox"));
  // Waiting runs the main thread, which now applies the answer: the status and the box change
  // together.
  ASSERT_TRUE(Until([&] { return Shown("InputBox"); }));
  EXPECT_EQ(Global::party->userPlayer->status, PlayerStatusEnum::Ready);
  EXPECT_EQ(TextAt("InputBox/Box/Title"), "Joined");
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
