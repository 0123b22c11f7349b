// The main menu as a player meets it: start-up, settings that hold across a restart,
// Continue and Load of saved games, and the refusal of files that cannot be played.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/Version.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "generator/HexWorldGenerator.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "net/web/DropBoxClient.h"
#include "net/web/VDNAPI.h"
#include "tests/net/ChatServiceStandIn.h"
#include "ui/menus/UIChatMessage.h"
#include "tests/net/web/CloudStandIn.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIFileBrowser.h"
#include "ui/menus/UIMainMenuSettings.h"
#include "ui/menus/UIWorldSettings.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

namespace fs = std::filesystem;
namespace Ui = Engine::Ui;
using Game::Global;
using Testing::MenuFixture;

// Plays the menus by clicking and checks the shared state behind them: Global::party,
// Game::Settings, the web clients' static fields and the saved games on disk. A test opens the
// menu with OpenMenu, enters a game by loading the World scene and waiting in WorldStarted, and
// comes back through QuitGame and MenuStarted. Screens and worlds go with their scene, so pointers
// to them are fetched again after each change. NewGame fills in the party before the world is
// loaded, and Look reduces a party to a few values, so that a game can be compared with the one
// loaded from its save.
bool Interactable(Engine::Object& o) { return o.GetComponent<Ui::Button>()->Interactable(); }
std::string TextOf(Engine::Object& o) { return o.GetComponent<Ui::Text>()->GetText(); }

TEST_F(MenuFixture, StartUpOpensTheMenuOnANewPartyAndQuitEndsTheGame) {
  UIMainMenu* menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(stack->Top(), menu);
  EXPECT_TRUE(fs::is_directory(Global::savedGameFolder)) << "the data folders are made at start-up";
  EXPECT_FALSE(Interactable(Find("UIMainMenu/Buttons/Continue"))) << "nothing to continue yet";
  EXPECT_EQ(TextOf(Find("UIMainMenu/Buttons/AutoSave")), "No autosave yet");
  EXPECT_NE(TextOf(Find("UIMainMenu/Version")).find(Engine::kVersion), std::string::npos);
  PictureAs("UIMainMenu");

  // Each visit resets the party and draws a new seed within 1 to 2147483646.
  const std::uint32_t seed = Global::party->worldParam.worldSeed;
  EXPECT_GE(seed, 1u);
  EXPECT_LE(seed, 2147483646u);
  EXPECT_EQ(Global::party->players.size(), 1u) << "only the user is left";
  // Added so that the reset can be seen: without a stray player the count would be 1 on the second
  // visit whether or not the party was reset.
  Global::party->players.push_back(std::make_shared<Game::Player>());
  menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(Global::party->players.size(), 1u);

  Click("UIMainMenu/Buttons/Quit");
  EXPECT_TRUE(engine->QuitRequested());
}

// Changes the text it is given a second after it starts, as a countdown on a screen does.
class TextTimer : public Engine::Component {
 public:
  // A handle and not a pointer, because the text may be destroyed while the routine is waiting.
  Engine::Handle<Ui::Text> text;

 protected:
  void OnStart() override { StartRoutine(Run(this)); }

 private:
  static Engine::Routine Run(TextTimer* self) {
    co_await Engine::Seconds(1);
    // Looked up after the wait and not before it. If the text has gone by then, Get gives null and
    // the routine ends without touching it.
    if (Ui::Text* t = self->text.Get()) t->SetText("Continue in 5");
  }
};

TEST_F(MenuFixture, AStillMainMenuIsNotDrawnAgainUntilInputOrATextChanges) {
  // The test counts drawn frames, so without drawing a count of 0 would prove nothing.
  if (!offscreen) GTEST_SKIP() << "no off-screen drawing here";
  ASSERT_TRUE(OpenMenu());
  // Lets the drawing that comes with opening the menu finish before the counting starts.
  engine->RunFrames(10);
  auto drawnOverTwoSeconds = [&] {
    // Compares the count of drawn frames before and after 120 frames are run, which is two seconds
    // at 60 a second. A menu drawn all the time would give 120 here.
    const std::uint64_t before = engine->GetGraphics().DrawnFrameCount();
    engine->RunFrames(120);
    return engine->GetGraphics().DrawnFrameCount() - before;
  };
  EXPECT_EQ(drawnOverTwoSeconds(), 0u) << "a menu standing still draws no frame";

  engine->GetInput().MouseMoved({400, 300});
  EXPECT_EQ(drawnOverTwoSeconds(), 1u) << "a move of the mouse draws one frame";

  Engine::Object& timer = engine->CreateObject("Timer");
  // The routine waits one second, so its change falls about halfway through the two seconds
  // measured next. The single frame drawn there can only come from the text.
  timer.AddComponent<TextTimer>().text = Engine::Handle<Ui::Text>(Find("UIMainMenu/Buttons/AutoSave").GetComponent<Ui::Text>());
  EXPECT_EQ(drawnOverTwoSeconds(), 1u) << "the text a timer changes draws one frame";
  EXPECT_EQ(TextOf(Find("UIMainMenu/Buttons/AutoSave")), "Continue in 5");
  PictureAs("StillMainMenuAfterItsTimer");
}

// The party holds its own world parameters: the menu's defaults are copied into it,
// and what becomes of the menu object afterwards never reaches the party.
TEST_F(MenuFixture, ThePartyOwnsItsWorldParametersNotTheMenus) {
  UIMainMenu* menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(Global::party->worldParam.worldSeed, menu->worldParam.worldSeed);
  // Changed after the party took its copy. If the two shared one object, 800 and the file name
  // would show up in the party below.
  menu->worldParam.xSize = 800;
  menu->worldParam.worldMapFile = "elsewhere.vdnm";
  EXPECT_NE(Global::party->worldParam.xSize, 800);
  EXPECT_EQ(Global::party->worldParam.worldMapFile, "");
  Global::party->worldParam.zSize = 64;
  engine->LoadScene("World");  // the menu's object goes with its scene
  engine->Frame();
  // A null instance shows that the menu is really gone, so the next check reads the party's own
  // parameters and not those of a menu still alive.
  EXPECT_EQ(UIMainMenu::Instance(), nullptr);
  EXPECT_EQ(Global::party->worldParam.zSize, 64) << "the party's parameters outlive the menu";
}

TEST_F(MenuFixture, ASettingChangedInTheMenuHoldsAfterARestart) {
  ASSERT_TRUE(OpenMenu());
  Click("UIMainMenu/Buttons/Settings");
  auto* settings = dynamic_cast<UIMainMenuSettings*>(stack->Top());
  ASSERT_TRUE(settings);
  EXPECT_FALSE(Find("UIMainMenu").ActiveSelf()) << "the settings replace the menu";
  // The click below flips the switch, so the value expected after the restart is only right if the
  // grid starts out on.
  ASSERT_TRUE(Game::Settings::showGrid);
  Click("UIMainMenuSettings/Box/Display/Grid");
  Click("UIMainMenuSettings/Box/Display/AntiAliasing");
  Click("UIMainMenuSettings/Box/AutoSave/Options/10");
  // The music slider pressed a quarter of the way along.
  Centre("UIMainMenuSettings/Box/Music/Slider");  // lays the screen out
  Ui::Rect bar = Ui::RequireRect(Find("UIMainMenuSettings/Box/Music/Slider")).ScreenRect();
  // A bar that begins at x 100 and is 400 wide is pressed at x 200, halfway down its height. The
  // volume should then be about 0.25, and the checks allow 0.05 either way.
  Engine::Vec2 at{bar.x + bar.width * 0.25f, bar.y + bar.height * 0.5f};
  events->InjectMove(at);
  events->InjectDown(at);
  events->InjectUp(at);
  engine->Frame();
  PictureAs("UIMainMenuSettings");
  // The menu's music follows the slider at once.
  const Engine::AudioSource* music = UIMainMenu::Instance()->musicAudio.Get();
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(music->loop);
  EXPECT_NEAR(music->Volume(), 0.25f, 0.05f);
  Click("UIMainMenuSettings/Box/Close");
  EXPECT_EQ(stack->Top(), UIMainMenu::Instance());

  Game::Settings::Attach(nullptr, nullptr);  // the program ends
  Restart();
  EXPECT_FALSE(Game::Settings::showGrid);
  EXPECT_TRUE(Game::Settings::antiAliasing);
  EXPECT_EQ(Game::Settings::autoSave, 10);
  EXPECT_NEAR(Game::Settings::musicVolume, 0.25f, 0.05f);
  EXPECT_FLOAT_EQ(Game::Settings::soundVolume, 1.0f) << "untouched";

  // The next visit's screen shows what is stored.
  ASSERT_TRUE(OpenMenu());
  Click("UIMainMenu/Buttons/Settings");
  EXPECT_FALSE(Find("UIMainMenuSettings/Box/Display/Grid").GetComponent<Ui::Toggle>()->IsOn());
  EXPECT_TRUE(Find("UIMainMenuSettings/Box/Display/LowPoly").GetComponent<Ui::Toggle>()->IsOn());
  EXPECT_NEAR(Find("UIMainMenuSettings/Box/Music/Slider").GetComponent<Ui::Slider>()->Value(), 0.25f, 0.05f);
  // Filling the controls stores their values just as a click does, so opening the screen has to
  // write back what it read. A control filled wrongly would overwrite the player's preference
  // without a click.
  EXPECT_FALSE(Game::Settings::showGrid) << "setting the controls stores the same values again";
  ASSERT_TRUE(UIMainMenu::Instance()->musicAudio);
  EXPECT_NEAR(UIMainMenu::Instance()->musicAudio->Volume(), 0.25f, 0.05f) << "the next visit plays at the stored volume";
}

// A data folder whose translations are English and French.
struct FrenchAssets {
  Engine::Testing::TempDir menuAssets;
  FrenchAssets() {
    const fs::path shipped = fs::path(VDN_SOURCE_DIR) / "data";
    fs::create_directories(menuAssets / "Translations");
    // The fixture gets this folder in place of the shipped one, so the screen layouts have to be
    // in it as well as the translations.
    fs::copy(shipped / "ui", menuAssets / "ui", fs::copy_options::recursive);
    fs::copy_file(shipped / "Translations/en.json", menuAssets / "Translations/en.json");
    // One key is enough for the language to be offered, since the choice depends on the file being
    // there and not on how complete it is.
    std::ofstream(menuAssets / "Translations/fr.json") << R"([{"key": "MenuContinue", "value": "Continuer"}])";
    // Not a .json file, so it must not turn up as a third language.
    std::ofstream(menuAssets / "Translations/notes.txt") << "not a table";
  }
};
// FrenchAssets has to stay first in this list. Bases are built in order, so the folder is filled
// before MenuFixture receives its path, and it is destroyed only after the fixture.
struct TwoLanguages : FrenchAssets, MenuFixture {
  TwoLanguages() : MenuFixture(menuAssets.path) {}
};

TEST_F(TwoLanguages, TheLanguageIsChosenAmongTheShippedTablesAndUsedFromTheNextStart) {
  EXPECT_EQ(ShippedLanguages(menuAssets.path), (std::vector<std::string>{"en", "fr"}));
  ASSERT_TRUE(OpenMenu());
  Click("UIMainMenu/Buttons/Settings");
  auto* settings = dynamic_cast<UIMainMenuSettings*>(stack->Top());
  ASSERT_TRUE(settings);
  EXPECT_EQ(TextOf(Find("UIMainMenuSettings/Box/Language/Options/fr/Label")), "Français");
  Click("UIMainMenuSettings/Box/Language/Options/en");
  EXPECT_EQ(settings->Notice(), "") << "the language in use changes nothing";
  Click("UIMainMenuSettings/Box/Language/Options/fr");
  EXPECT_EQ(settings->Notice(), "Restart the game to apply the change.");
  EXPECT_EQ(Utils::TranslationManager::language, "en") << "the table is not reloaded now";
  Restart();
  // Until the restart only the preference had changed, while the table in use stayed English.
  EXPECT_EQ(Game::Settings::language, "fr");
}

// A new game of the user and two computer players on a very small world.
void NewGame(Game::Party& party) {
  const auto rules = Game::GameData::instance;
  // Only the number is set here. The players appear once the world has started, which makes four
  // with the user and the barbarians.
  party.numAI = 2;
  Hex::HexWorldParam& p = party.worldParam;
  const Hex::HexWorldSize* size = rules->GetWorldSize(Hex::HexWorldSizeEnum::VerySmall);
  p.xSize = size->xSize;
  p.zSize = size->zSize;
  p.worldType = Hex::HexWorldTypeEnum::Continents;
  p.climat = Hex::HexWorldClimatEnum::Normal;
  p.resourceAmount = 25;
  // The island counts are drawn at random from the engine, so one has to be running when this
  // function is called.
  p.SetNewGameIslandCounts(Engine::Engine::Current()->Random(), rules->islandTypes);
}

// The defaulted comparison covers each member, so a field added here is compared as soon as Look
// fills it. units is a total over the players, so a unit that changed its owner would go
// unnoticed.
struct Seen {
  int turn = 0;
  std::vector<std::string> players;
  int xSize = 0, zSize = 0;
  std::size_t units = 0;
  bool operator==(const Seen&) const = default;
};
Seen Look(const Game::Party& party) {
  // The braces fill Seen by position, so this line has to follow any change in the order of its
  // members. The players and the unit count start empty and are gathered below.
  Seen s{party.turnNumber, {}, party.worldParam.xSize, party.worldParam.zSize, 0};
  for (const auto& p : party.players) {
    s.players.push_back(std::to_string(p->id) + " " + p->name);
    s.units += p->units.size();
  }
  return s;
}

TEST_F(MenuFixture, ContinueTakesUpTheLastAutosaveWithItsWorldTurnAndPlayers) {
  ASSERT_TRUE(OpenMenu());
  NewGame(*Global::party);
  engine->LoadScene("World");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  // A turn that a new game would not have, so a Continue that started afresh would be noticed.
  Global::party->turnNumber = 7;
  ASSERT_TRUE(world->AutoSave(AutoSaveFile().string())) << world->lastSaveError;
  // Taken straight after the save with no frame run in between, so it describes the same moment as
  // the file.
  const Seen saved = Look(*Global::party);
  ASSERT_EQ(saved.players.size(), 4u) << "the user, two computer players and the barbarians";
  // The world goes with its scene, so the pointer is not used again until WorldStarted supplies
  // the new one.
  world->QuitGame();
  ASSERT_TRUE(MenuStarted());
  EXPECT_TRUE(Interactable(Find("UIMainMenu/Buttons/Continue")));
  EXPECT_EQ(TextOf(Find("UIMainMenu/Buttons/AutoSave")), "Turn 7 - 4 players - Standalone");

  Click("UIMainMenu/Buttons/Continue");
  world = WorldStarted();
  ASSERT_TRUE(world);
  EXPECT_EQ(world->worldGenerator->lastError, "");
  EXPECT_EQ(Look(*Global::party), saved);
  EXPECT_EQ(Global::party->mode, Game::PartyModeEnum::Standalone);
}

// Files the menu must not start: each shows its "Error: ..." in the browser and on the
// menu, and the current party and scene stay as they were.
TEST_F(MenuFixture, ADamagedOrNewerFileShowsItsErrorAndChangesNothing) {
  UIMainMenu* menu = OpenMenu();
  ASSERT_TRUE(menu);
  const fs::path saves = Global::savedGameFolder;
  struct Case {
    const char* file;
    std::string bytes;
    const char* error;
    // What the menu then says, in a box shown for `seconds`.
    std::string said;
    float seconds;
  };
  // Read from the translation table, so the test keeps up with changes to the wording.
  const std::string tooNew = Utils::TranslationManager::GetTranslationOrKey("GameTooOldPleaseUpdate");
  // A saved game begins with a line holding its version. 2.8 is not taken for a newer game, so
  // that file fails on what follows; 9.4 is refused for its version alone; and the empty file has
  // no version to read.
  const Case cases[] = {
      {"damaged.vdn", "2.8\nnot a saved game at all\n", "Error: ", "Error: ", 5},
      // A newer game is asked to update, with no "Error" about it.
      {"newer.vdn", "9.4\nwhatever a later version writes\n", "Error: A newer version of the game is needed", tooNew, 3},
      {"empty.vdn", "", "Error: ", "Error: ", 5},
  };
  // Holding the old party keeps its address from being used again, so the comparison below proves
  // it is still the same object. The id then shows that its contents were not replaced either.
  const std::shared_ptr<Game::Party> before = Global::party;
  const std::string partyId = before->id;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // browser opens. Binary mode keeps each newline as the single byte given in the table.
    std::ofstream(saves / c.file, std::ios::binary) << c.bytes;
    Click("UIMainMenu/Buttons/Load");
    auto* browser = dynamic_cast<UIFileBrowser*>(stack->Top());
    ASSERT_TRUE(browser);
    Click(std::string("UIFileBrowser/Box/Lists/Files/Viewport/Content/") + c.file);
    // Picking a file already reads it and puts the reason in the browser. Ok hands it to the menu
    // all the same, which gives its own message, worded differently for the newer game.
    EXPECT_EQ(browser->Notice().rfind(c.error, 0), 0u) << browser->Notice();
    if (std::string(c.file) == "newer.vdn") PictureAs("UIFileBrowser");
    Click("UIFileBrowser/Box/Buttons/Ok");
    EXPECT_EQ(menu->Notice().rfind(c.said, 0), 0u) << menu->Notice();
    UIMessageBox* box = UIMessageBox::Instance();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(TextAt("MessageBox/Box/Title"), "");
    EXPECT_EQ(TextAt("MessageBox/Box/Message").rfind(c.said, 0), 0u) << TextAt("MessageBox/Box/Message");
    EXPECT_EQ(box->TimeToWait(), c.seconds);
    if (std::string(c.file) == "newer.vdn") PictureAs("LoadNewerGame");
    box->ForceCloseNoEnd();
    EXPECT_EQ(stack->Top(), menu) << "the box stood over the menu";
    // A scene change may take effect only on a later frame, so an immediate check could pass just
    // before it happens.
    engine->RunFrames(3);
    EXPECT_EQ(UIMainMenu::Instance(), menu) << "no scene was loaded";
    EXPECT_EQ(Global::party, before);
    EXPECT_EQ(Global::party->id, partyId);
    EXPECT_EQ(Global::party->worldParam.worldType, menu->worldParam.worldType);
    EXPECT_EQ(Global::party->worldParam.worldMapFile, "");
  }
  // Drops the errors gathered from files that were damaged on purpose.
  capture.errors.clear();
}

// The game's own Load replaces the running game by the chosen one; a file that cannot be
// played leaves the game running as it was.
TEST_F(MenuFixture, LoadInTheGameLoadsTheChosenGame) {
  ASSERT_TRUE(OpenMenu());
  NewGame(*Global::party);
  engine->LoadScene("World");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  // A new game first offers the tutorial, in the world menu's box of this scene.
  ASSERT_TRUE(Find("InputBox").ActiveSelf());
  EXPECT_EQ(TextAt("InputBox/Box/Title"), "Tutorial");
  Click("InputBox/Box/Buttons/Cancel");
  EXPECT_FALSE(Global::party->tutorial);
  Global::party->turnNumber = 5;
  // Holds turn 5, the state that goes into the save below and has to come back from it.
  const Seen saved = Look(*Global::party);

  Click("UIMenuButton/Open");
  auto* panel = dynamic_cast<UIWorldSettings*>(stack->Top());
  ASSERT_TRUE(panel);
  // The display switches start from the preferences and apply to the running game.
  const bool grid = Game::Settings::showGrid, resources = Game::Settings::showResOnMap;
  EXPECT_EQ(Find("UIWorldSettings/Box/Grid").GetComponent<Ui::Toggle>()->IsOn(), grid);
  Click("UIWorldSettings/Box/Grid");
  EXPECT_EQ(Game::Settings::showGrid, !grid);
  // The preference and the running world are checked separately: the switch has to store the value
  // and also reach the map already on the screen.
  EXPECT_EQ(world->worldGenerator->gridLinesOn, !grid);
  Click("UIWorldSettings/Box/ResourcesOnMap");
  EXPECT_EQ(Game::Settings::showResOnMap, !resources);
  Click("UIWorldSettings/Box/AntiAliasing");
  // The engine keeps a number and the settings a flag, so any number above zero counts as on.
  EXPECT_EQ(engine->Switches().antiAliasing > 0, Game::Settings::antiAliasing);
  // A second click puts the grid back as the test found it, which also shows that the switch works
  // both ways.
  Click("UIWorldSettings/Box/Grid");
  EXPECT_EQ(Game::Settings::showGrid, grid);

  Click("UIWorldSettings/Box/Save");
  Click("UIFileBrowser/Box/Name");
  Type("first");
  Click("UIFileBrowser/Box/Buttons/Ok");
  // Said as the player reads it: a box titled "Party Save" that says "Success".
  EXPECT_EQ(panel->Notice(), "Success");
  ASSERT_TRUE(UIMessageBox::Instance());
  EXPECT_TRUE(UIMessageBox::Instance()->IsVisible());
  EXPECT_EQ(TextAt("MessageBox/Box/Title"), "Party Save");
  EXPECT_EQ(TextAt("MessageBox/Box/Message"), "Success");
  EXPECT_EQ(UIMessageBox::Instance()->TimeToWait(), 3.0f);
  UIMessageBox::Instance()->ForceCloseNoEnd();
  ASSERT_TRUE(fs::is_regular_file(fs::path(Global::savedGameFolder) / "first.vdn")) << "the extension is forced";
  PictureAs("UIWorldSettings");

  // The save holds turn 5 and the game now stands at 9, so the number tells them apart: 9 after
  // the refused file, and 5 again once first.vdn is loaded.
  Global::party->turnNumber = 9;  // the game went on
  std::ofstream(fs::path(Global::savedGameFolder) / "broken.vdn") << "2.8\nbroken\n";
  Click("UIWorldSettings/Box/Load");
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/broken.vdn");
  Click("UIFileBrowser/Box/Buttons/Ok");
  EXPECT_EQ(panel->Notice().rfind("Error: ", 0), 0u) << panel->Notice();
  engine->RunFrames(3);
  EXPECT_EQ(Game::HexWorld::Instance(), world) << "the running game goes on";
  EXPECT_EQ(Global::party->turnNumber, 9);

  Click("UIWorldSettings/Box/Load");
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/first.vdn");
  auto* browser = dynamic_cast<UIFileBrowser*>(stack->Top());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->Notice(), "Turn 5 - 4 players - Standalone") << "the header of the picked game";
  // A world is already running here, so waiting for just any world would end at once with the old
  // one. The handle tells WorldStarted which world not to accept.
  const Engine::Handle<Game::HexWorld> running(world);
  Click("UIFileBrowser/Box/Buttons/Ok");
  world = WorldStarted(running);
  ASSERT_TRUE(world);
  EXPECT_EQ(world->worldGenerator->lastError, "");
  EXPECT_EQ(Look(*Global::party), saved);

  // And the panel leads back to the main menu, once the user confirms.
  Click("UIMenuButton/Open");
  Click("UIWorldSettings/Box/MainMenu");
  ASSERT_TRUE(Find("InputBox").ActiveSelf());
  EXPECT_EQ(TextAt("InputBox/Box/Message"), "Are you sure you want to quit the game?");
  PictureAs("UIWorldSettingsQuit");
  Click("InputBox/Box/Buttons/Cancel");
  // Gives a change of scene time to happen, so that a Cancel which quit the game after all would
  // be caught.
  engine->RunFrames(3);
  EXPECT_EQ(Game::HexWorld::Instance(), world) << "the game goes on";
  Click("UIWorldSettings/Box/MainMenu");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_TRUE(MenuStarted());
  capture.errors.clear();
}

TEST(QuitQuestion, TheHostAndConnectedPlayersAreWarnedOfWhatLeavingDoes) {
  using Game::PartyModeEnum;
  struct Case {
    bool host, connected;
    PartyModeEnum mode;
    // A key into the translation table, not the text shown. The first one has a space before its
    // question mark, which the sentence the player reads in the quit box does not.
    const char* key;
  };
  const Case cases[] = {
      {false, false, PartyModeEnum::Standalone, "Are you sure you want to quit the game ?"},
      {false, false, PartyModeEnum::LocalMultiplayer, "Are you sure you want to quit the game ?"},
      {false, true, PartyModeEnum::Lan, "ConnectedSureToQuit"},
      {false, true, PartyModeEnum::Online, "ConnectedSureToQuit"},
      {false, false, PartyModeEnum::Lan, "Are you sure you want to quit the game ?"},
      {true, true, PartyModeEnum::Lan, "YouServerDisconnect"},
  };
  // The host's row has connected set as well, so the host's warning has to win over that of a
  // connected player. A Lan party without a connection gets the plain question, so the mode alone
  // does not decide.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(QuitQuestionKey(c.host, c.connected, c.mode), c.key);
  }
}

TEST(SavedGameNames, TheExtensionIsForcedToVdn) {
  // No ending, a lone dot, a foreign ending and the right one all give the same file, so a foreign
  // ending is replaced and not added to.
  for (const char* name : {"mygame", "mygame.", "mygame.txt", "mygame.vdn"}) EXPECT_EQ(SavedGameName(name), "mygame.vdn") << name;
  // Only the part after the last dot is replaced, so earlier dots in a name survive.
  EXPECT_EQ(SavedGameName("a.b.vdnm"), "a.b.vdn");
}

// A saved game kept in the player's cloud storage: approved in the system browser (the
// code pasted into the game), its folder listed, the game downloaded and played.
TEST_F(MenuFixture, ASavedGameInTheCloudIsApprovedListedDownloadedAndPlayed) {
  TestWeb::CloudStandIn service;
  std::vector<std::string> opened;
  struct CloudSettings {
    explicit CloudSettings(const std::string& base, std::vector<std::string>& opened) {
      Net::DropBoxClient::authorizeHost = Net::DropBoxClient::apiHost = Net::DropBoxClient::contentHost = base;
      Net::DropBoxClient::appKey = "appkey123";
      // Takes the place of the system browser: the address is recorded for the test to read, and
      // true reports that it was opened.
      Net::DropBoxClient::openBrowser = [&opened](const std::string& url) {
        opened.push_back(url);
        return true;
      };
    }
    ~CloudSettings() {
      Net::DropBoxClient::authorizeHost = Net::DropBoxClient::apiHost = Net::DropBoxClient::contentHost = "";
      Net::DropBoxClient::openBrowser = nullptr;
      Net::DropBoxClient::token.clear();
    }
  } settings(service.Base(), opened);

  ASSERT_TRUE(OpenMenu());
  NewGame(*Global::party);
  engine->LoadScene("World");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  Global::party->turnNumber = 6;
  const fs::path local = fs::path(Global::savedGameFolder) / "cloud.vdn";
  ASSERT_TRUE(world->AutoSave(local.string())) << world->lastSaveError;
  const Seen saved = Look(*Global::party);
  {
    // The inner block closes the stream before the file is removed further down, because some
    // systems refuse to delete a file that is still open.
    std::ifstream in(local, std::ios::binary);
    service.files["/games/cloud.vdn"].assign(std::istreambuf_iterator<char>(in), {});
  }
  service.files["/games/notes.txt"] = "not a game";
  service.folders = {"/games"};
  // With the local copy gone, the game played at the end can only have come from the service.
  fs::remove(local);
  world->QuitGame();
  ASSERT_TRUE(MenuStarted());

  Click("UIMainMenu/Buttons/Load");
  Click("UIFileBrowser/Box/Buttons/Cloud");
  ASSERT_EQ(opened.size(), 1u);
  const std::string marker = "code_challenge=";
  const std::size_t at = opened[0].find(marker) + marker.size();
  service.expectedChallenge = opened[0].substr(at, opened[0].find('&', at) - at);
  EXPECT_EQ(TextAt("InputBox/Box/Title"), "DropBox Authorization");
  Click("InputBox/Box/Input");
  // Stands for the player pasting the code that the approval page showed.
  Type(service.code);
  Click("InputBox/Box/Buttons/Ok");
  ASSERT_TRUE(Net::DropBoxClient::IsAuthorized());
  auto* browser = dynamic_cast<UIFileBrowser*>(stack->Top());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->CloudPath(), "/");
  EXPECT_EQ(TextAt("UIFileBrowser/Box/Path"), "/");
  Click("UIFileBrowser/Box/Lists/Folders/Viewport/Content/games");
  EXPECT_EQ(browser->CloudPath(), "/games");
  std::vector<std::string> files;
  for (Engine::Object* row : Find("UIFileBrowser/Box/Lists/Files/Viewport/Content").Children())
    if (row->ActiveSelf()) files.push_back(row->Name());
  EXPECT_EQ(files, std::vector<std::string>{"cloud.vdn"}) << "only saved games are offered";
  PictureAs("UIFileBrowserCloud");

  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/cloud.vdn");
  Click("UIFileBrowser/Box/Buttons/Ok");
  world = WorldStarted();
  ASSERT_TRUE(world);
  EXPECT_EQ(world->worldGenerator->lastError, "");
  EXPECT_EQ(Look(*Global::party), saved);
  // The download is kept under a fixed name in the temporary folder and not among the player's
  // saved games.
  EXPECT_TRUE(fs::is_regular_file(fs::path(Global::tempFolder) / "dropboxtemp.vdn"));
}

// The menu's chat room introduces the account user who is logged in, and nobody else.
TEST_F(MenuFixture, TheChatRoomIntroducesTheLoggedInAccountUser) {
  Net::Testing::ChatServiceStandIn service;
  UIMainMenu* menu = OpenMenu();
  ASSERT_TRUE(menu);
  UIChatMessage* chat = menu->uiChatMessage.Get();
  ASSERT_TRUE(chat);
  chat->address = "127.0.0.1";
  chat->port = service.Port();
  // Tried first with the service already listening, so a failure to connect can only be due to the
  // missing user.
  chat->Connect();
  EXPECT_FALSE(chat->Chat().IsConnected()) << "nobody is logged in";

  Net::User user;
  user.id = 12;
  // The accent and the quotes are there on purpose. The message puts its values between single
  // quotes, so those within the name need a backslash, while the accented letter goes through as
  // it is.
  user.name = "Zoé 'Z'";
  user.country = "fr";
  user.language = "Français";
  // Logged out, the badge's Chat button opens nothing.
  Click("UIMainMenu/User/Buttons/Chat");
  EXPECT_FALSE(chat->IsShown());
  Net::VDNAPI::connectedUser = user;
  Net::VDNAPI::tokenId = {12, "session"};
  // Login state is static, so it is cleared even when an assertion ends the test early; otherwise
  // a later test would start with this user logged in.
  struct LogOut {
    ~LogOut() {
      Net::VDNAPI::connectedUser.reset();
      Net::VDNAPI::tokenId = {};
    }
  } logOut;
  // As a login does once it has the session.
  ASSERT_TRUE(Net::VDNAPI::sessionChanged);
  // Setting the two fields tells nobody about it, so the callback is run by hand to let the menu
  // take notice of the new user.
  Net::VDNAPI::sessionChanged();
  Click("UIMainMenu/User/Buttons/Chat");
  EXPECT_TRUE(chat->IsShown());
  // The whole message is compared, so the order of its fields and the escaping are fixed as well
  // as the values.
  EXPECT_EQ(service.received.Take(), "{'cmd':'C01','id':12,'name':'Zoé \\'Z\\'','country':'fr','language':'Français'}");
}

}  // namespace
}  // namespace Kelvarin::UI
