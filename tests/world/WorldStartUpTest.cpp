// The game scene's start-up as its window sees it: the loading overlay's texts, the
// dialogs, the interface steps and the outlines, and a saved game started in a fresh
// scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/Base64.h"
#include "engine/Files.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/AdvisorData.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "tests/engine/TempDir.h"
#include "tests/world/WorldInStep.h"
#include "world/HexWorld.h"
#include "world/LoadingProgress.h"
#include "world/NetReplay.h"
#include "world/TurnProtocolSlots.h"
#include "world/WindowSlots.h"
#include "world/WorldScene.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/PartyEnums.h"
#include "engine/Engine.h"

namespace Kelvarin::Game {
namespace {

// The phases in the order the generator runs them; each row of the table says which
// texts a new and a loaded game show as the phases run one after the other.
TEST(LoadingProgress, TheTextsRunInThePhasesOrderForANewAndALoadedGame) {
  // The last two rows expect the same list: a loaded game shows no performance text even with the
  // flag set, and neither the resources nor the rivers get a line of their own.
  struct Row {
    bool loaded;
    bool testPerformances;
    std::vector<std::string> texts;
  };
  const std::vector<Row> rows = {
      {false, false,
       {"Preparing Chunks ...", "Creating Hexagons ...", "Generating Islands ...", "Placing Forests ...",
        "Placing Resources ...", "Creating Rivers ..."}},
      {false, true,
       {"Preparing Chunks ...", "Creating Hexagons ...", "Generating Islands ...", "Placing Forests ...",
        "Placing Resources ...", "Creating Rivers ...", "Performance Test in Progress ..."}},
      {true, false,
       {"Preparing Chunks ...", "Creating Hexagons ...", "Generating Islands ...", "Placing Cities and Troops ...",
        "Placing Forests ..."}},
      {true, true,
       {"Preparing Chunks ...", "Creating Hexagons ...", "Generating Islands ...", "Placing Cities and Troops ...",
        "Placing Forests ..."}},
  };
  for (const Row& row : rows) {
    // The fields are filled by position, so a field added to or moved in GenerationProgress shifts
    // the two flags here. The seven phases start at 0 on purpose, because a default
    // GenerationProgress counts as finished.
    GenerationProgress p{0, 0, 0, 0, 0, 0, 0, row.loaded, row.testPerformances, 0};
    // Pointers let the loop below push the phases forward one after the other, as a running
    // generation would, while p stays one and the same progress.
    float* phases[] = {&p.chunks, &p.cells, &p.islands, &p.players, &p.forests, &p.resources, &p.rivers};
    std::vector<std::string> shown;
    // Keeps a text only when it differs from the one before it, so a phase looked at several times
    // counts once. A progress without a line adds nothing.
    auto look = [&] {
      if (std::optional<LoadingLine> line = LoadingLineOf(p))
        if (shown.empty() || shown.back() != line->key) shown.push_back(line->key);
    };
    // 0.5 stands for a phase under way and 1 for one that is done. Looking after both steps also
    // catches the text that takes over at the moment a phase ends.
    for (float* phase : phases) {
      *phase = 0.5f;
      look();
      *phase = 1;
      look();
    }
    // The performance test's count makes its bar: 650 cities and units in all.
    p.perfGenDone = 325;
    // 325 of 650 gives 0.5. A row with no line left at this point skips these checks, so it is the
    // list comparison below that proves whether the performance text came up.
    if (std::optional<LoadingLine> last = LoadingLineOf(p)) {
      EXPECT_FLOAT_EQ(last->value, 0.5f);
      EXPECT_FALSE(last->translate) << "shown as it is";
    }
    EXPECT_EQ(shown, row.texts) << (row.loaded ? "loaded" : "new") << (row.testPerformances ? " with test" : "");
  }
  // Setting islands alone to 0.25 makes it the one unfinished phase, so the line's value has to be
  // that number and nothing mixed from the others.
  GenerationProgress half;
  half.islands = 0.25f;
  EXPECT_FLOAT_EQ(LoadingLineOf(half)->value, 0.25f);
  EXPECT_TRUE(LoadingLineOf(half)->translate);
  EXPECT_FALSE(LoadingLineOf(GenerationProgress{}).has_value()) << "all done: nothing changes";
}

// The window's side of the start-up, written down in order.
struct Window : WorldDialogsSlot, WorldLoadingSlot, WorldInterfaceStepsSlot, WorldOutlinesSlot {
  // Notes from all four slots go into this one list, which is what lets a test compare the order
  // of steps across them.
  std::vector<std::string> calls;
  std::vector<std::string> texts;
  // Counted apart from calls, since Note would merge two ShowLoading calls made in a row with the
  // same arguments.
  int loadingShown = 0;
  bool mustRun = false;
  // Kept instead of run, so that a test decides when the box closes by calling it. A later message
  // replaces it, along with mustRun.
  std::function<void()> endAction;
  // From here on the four slots lead to this object, so where a test declares its Window decides
  // which calls are written down.
  Window() {
    WorldDialogsSlot::SetInstance(*this);
    WorldLoadingSlot::SetInstance(*this);
    WorldInterfaceStepsSlot::SetInstance(*this);
    WorldOutlinesSlot::SetInstance(*this);
  }
  // The slots outlive the test, so each is released here; otherwise the next test would call into
  // a destroyed window.
  ~Window() {
    WorldDialogsSlot::ClearInstance(this);
    WorldLoadingSlot::ClearInstance(this);
    WorldInterfaceStepsSlot::ClearInstance(this);
    WorldOutlinesSlot::ClearInstance(this);
  }
  // Only neighbours are merged: a run of Refresh notes becomes one entry, while Refresh,
  // HideLoading, Refresh stays three.
  void Note(std::string c) {
    if (calls.empty() || calls.back() != c) calls.push_back(std::move(c));
  }
  void InstallDialogs() override { Note("InstallDialogs"); }
  void ShowMessage(const std::string&, const std::string& text, float, bool, std::function<void()> end, bool,
                   bool must) override {
    Note("Message " + text);
    mustRun = must;
    endAction = std::move(end);
  }
  void ForceCloseMessage() override { Note("ForceCloseMessage"); }
  // The answer callback is dropped, so a question asked in a test stays unanswered and can still
  // be found among the world's open boxes.
  void AskInput(const std::string& title, const std::string&, bool withField, const std::string&,
                std::function<void(UI::InputBoxResponseEnum, const std::string&)>) override {
    Note("Ask " + title + (withField ? " with field" : ""));
  }
  // The suffix appears only if all three flags are set, so one expected string checks the bar, the
  // sprite and the blocking together.
  void ShowLoading(const std::string& text, bool bar, bool sprite, bool block) override {
    ++loadingShown;
    Note("ShowLoading " + text + (bar && sprite && block ? " bar sprite blocking" : ""));
  }
  // A refresh without a text moves only the bar; it is noted as a call but leaves the list of
  // texts alone.
  void RefreshLoading(float, const std::optional<std::string>& text) override {
    Note("Refresh");
    if (text && (texts.empty() || texts.back() != *text)) texts.push_back(*text);
  }
  void HideLoading() override { Note("HideLoading"); }
  void InitTranslation() override { Note("InitTranslation"); }
  void InitUI(bool network) override { Note(network ? "InitUI network" : "InitUI"); }
  void InitOutlines() override { Note("InitOutlines"); }
  void NewTerritory(City&) override { Note("NewTerritory"); }
};

// The order of the members matters. The translations are loaded before the engine exists, and the
// engine, declared last, is destroyed first, while the log it points to and the error list that
// the log's sink fills are still alive.
struct Session {
  // The loading texts are shown translated.
  struct English {
    English() {
      Utils::TranslationManager::SetAssets(Engine::Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
      Utils::TranslationManager::LoadJson("en");
    }
    // The translation table is static, so it is emptied here to keep one test's language out of
    // the next. For the same reason two Sessions must not overlap: the first to end would clear
    // the texts of the other.
    ~English() {
      Utils::TranslationManager::translations.clear();
      Utils::TranslationManager::SetAssets(Engine::Assets());
    }
  } english;
  Engine::Log log{Engine::Log::Silent{}};
  std::vector<std::string> errors;
  std::unique_ptr<Engine::Engine> engine;
  Session() {
    // The sink holds this, so a Session must stay where it was built. Collecting the errors lets a
    // test end by demanding that there were none.
    log.AddSink([this](Engine::LogLevel level, std::string_view m) {
      if (level == Engine::LogLevel::Error) errors.emplace_back(m);
    });
    Engine::EngineConfig config;
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
  }
};

// The steps that show which parts ran, in the order they ran.
std::vector<std::string> Steps(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  // How often these two are noted depends on the frames and the cities, not on the start-up's
  // order. They go after Note has merged neighbours, so a step repeated around a Refresh still
  // shows up twice.
  for (const std::string& c : calls)
    if (c != "Refresh" && c != "NewTerritory") out.push_back(c);
  return out;
}

TEST(WorldStartUp, ANewGameShowsTheLoadingTextsThenTheInterfaceAndAsksTheTutorialQuestion) {
  Session s;
  // Declared before Start, so that the very first step, InstallDialogs, is already written down.
  Window window;
  AutoplayGame game(*s.engine, Testing::Rules(), AutoplaySetup{.seed = 3, .players = 2});
  // A person is there to answer the question.
  game.party->onlyAI = false;
  ASSERT_TRUE(game.Start());
  // The whole list is compared, so an extra, missing or swapped step fails. The question is asked
  // while the loading overlay is still up, and the interface comes only after the overlay is
  // hidden.
  EXPECT_EQ(Steps(window.calls),
            (std::vector<std::string>{"InstallDialogs", "ShowLoading Loading ... bar sprite blocking", "InitOutlines",
                                      "Ask Tutorial", "InitTranslation", "HideLoading", "InitUI"}));
  EXPECT_EQ(window.loadingShown, 1);
  // Each text the generation shows comes in its phase's order.
  const std::vector<std::string> order = {"Preparing Chunks ...", "Creating Hexagons ...", "Generating Islands ...",
                                          "Placing Forests ...", "Placing Resources ...", "Creating Rivers ..."};
  ASSERT_FALSE(window.texts.empty());
  // Each search starts where the last text was found, so texts may be skipped but not go back.
  // After "Placing Forests ..." at 3, a "Creating Hexagons ..." at 1 is no longer found.
  std::size_t at = 0;
  for (const std::string& t : window.texts) {
    auto found = std::find(order.begin() + static_cast<std::ptrdiff_t>(at), order.end(), t);
    ASSERT_NE(found, order.end()) << t << " out of order";
    at = static_cast<std::size_t>(found - order.begin());
  }
  ASSERT_EQ(game.world->Boxes().questions.size(), 1u);
  EXPECT_EQ(game.world->Boxes().questions[0].message,
            Utils::TranslationManager::GetTranslationOrKey("Do you want to activate the tutorial ?"));
  EXPECT_EQ(game.world->Boxes().questions[0].title, "Tutorial");
  EXPECT_FALSE(game.world->Boxes().questions[0].withField);
  // Compared with an empty list rather than tested with empty(), so a failure prints the messages
  // themselves.
  EXPECT_EQ(s.errors, std::vector<std::string>{});
}

TEST(WorldStartUp, NothingBreaksWithoutAWindowAndAComputerPartyIsAskedNothing) {
  Session s;
  // No Window is declared, so the start-up has to get through with nobody behind its slots. onlyAI
  // is left as the setup made it, unlike in the test above, and that keeps the question away.
  AutoplayGame game(*s.engine, Testing::Rules(), AutoplaySetup{.seed = 3, .players = 2});
  ASSERT_TRUE(game.Start());
  EXPECT_TRUE(game.world->Boxes().questions.empty());
  EXPECT_EQ(s.errors, std::vector<std::string>{});
}

TEST(WorldStartUp, LoadingASavedGameStartsAFreshSceneFromTheFileWithItsAdvisorEvents) {
  Engine::Testing::TempDir dir;
  const std::filesystem::path file = dir / "continued.vdn";
  Session s;
  // Loading replaces the scene, so the engine has to know how to make a new one.
  RegisterWorldScene(*s.engine);
  AutoplayGame game(*s.engine, Testing::Rules(), AutoplaySetup{.seed = 5, .players = 2});
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.PlayTurn());
  ASSERT_NE(AdvisorData::instance, nullptr) << "the scene's advisor events are the instance";
  ASSERT_FALSE(AdvisorData::instance->events.empty());
  // Copied by value, because the events belong to the scene that is about to go.
  const std::string shown = AdvisorData::instance->events.front().name;
  // A mark set by hand that the file must carry over; after loading, it tells a restored event
  // from a fresh one.
  AdvisorData::instance->events.front().alreadyDisplayed = true;
  game.party->tutorial = true;
  game.world->SaveParty(file.string());
  std::size_t units = 0;
  for (const auto& p : game.party->players) units += p->units.size();
  // Without this, the comparison after loading could pass as 0 against 0.
  ASSERT_GT(units, 0u);

  // Declared only now, so its lists hold the calls of the reload and none from the first start.
  Window window;
  // The handle turns empty when the old scene is destroyed. From LoadParty on, game.world and
  // game.party belong to that old scene, which is why the checks below go through Global::party
  // and HexWorld::Instance().
  const Engine::Handle<HexWorld> before(game.world);
  game.world->LoadParty(file.string());
  // The old scene must be gone first: it has an instance and is started too, so without !before
  // the wait would end at once on the wrong scene.
  auto started = [&before] { return !before && HexWorld::Instance() && HexWorld::Instance()->isStarted; };
  ASSERT_TRUE(s.engine->RunUntil(started, 20000)) << "the scene is made anew";
  std::size_t loadedUnits = 0;
  for (const auto& p : Global::party->players) loadedUnits += p->units.size();
  EXPECT_EQ(loadedUnits, units) << "the file's units, none left over from the scene before";
  ASSERT_NE(AdvisorData::instance, nullptr);
  const AdvisorEventType* e = AdvisorData::instance->GetEvent(shown);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->alreadyDisplayed) << "the saved game recorded the event shown";
  // A loaded game places each city's outline and asks nothing.
  EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "NewTerritory"), window.calls.end());
  // rfind with position 0 matches only at the start of the note, which is where AskInput writes
  // "Ask".
  EXPECT_EQ(std::count_if(window.calls.begin(), window.calls.end(),
                          [](const std::string& c) { return c.rfind("Ask", 0) == 0; }),
            0);
  EXPECT_EQ(s.errors, std::vector<std::string>{});
}

// The protocol commands a start-up sends, written down.
struct Protocol : TurnProtocolSlot {
  std::vector<PlayerStatusEnum> statuses;
  std::vector<std::string> savedParties;
  Protocol() { SetInstance(*this); }
  ~Protocol() { ClearInstance(this); }
  void EndOfTurn(std::string_view, std::string_view) override {}
  // Copied into a string, since the view is good only for the length of the call.
  void SendSavedParty(std::string_view base64) override { savedParties.emplace_back(base64); }
  void SetAI() override {}
  void SetStatus(PlayerStatusEnum status) override { statuses.push_back(status); }
  void SaveOnlinePartyInfo() override {}
  void SendDiplomacyOffer(const DiplomacyProposition&) override {}
  // Fixed answers: the start-up finds itself connected, with no diplomacy round open to wait for.
  bool IsDiplomacyEnded() const override { return true; }
  bool IsConnected() const override { return true; }
  void SendDiplomacyResult(const DiplomacyProposition&) override {}
  void SendDiplomacyEnd() override {}
  void SendTradeResult(const TradeRoute&, bool) override {}
  void SendTradeOffer(const TradeRoute&) override {}
  bool IsDiplomacySent() const override { return false; }
  void SetDiplomacySent(bool) override {}
  void SetDiplomacyEnded(bool) override {}
};

TEST(WorldStartUp, ASavedNetworkGameSaysItPlaysAndTheCreatorsDeviceSendsTheFile) {
  Engine::Testing::TempDir dir;
  const std::filesystem::path file = dir / "lan.vdn";
  {
    // The inner block ends this session, its engine and its translations before the second one
    // begins, as if the program had been closed in between.
    Session s;
    AutoplayGame game(*s.engine, Testing::Rules(), AutoplaySetup{.seed = 5, .players = 2});
    ASSERT_TRUE(game.Start());
    // Saved as a LAN game this device created.
    game.party->mode = PartyModeEnum::Lan;
    game.world->SaveParty(file.string());
  }
  // Read before the game is loaded, to be held against what is sent at the end. An unreadable file
  // becomes an empty string and stops the test at the next check.
  const std::string bytes = Engine::ReadFile(file).value_or("");
  ASSERT_FALSE(bytes.empty());
  Session s;
  // Both are declared before the game, so they hear its start and are still there when it is
  // destroyed.
  Protocol protocol;
  Window window;
  AutoplayGame game(*s.engine, Testing::Rules(), AutoplayLoad{file.string()});
  ASSERT_TRUE(game.Start());
  ASSERT_EQ(game.party->mode, PartyModeEnum::Lan);
  EXPECT_EQ(protocol.statuses, std::vector<PlayerStatusEnum>{PlayerStatusEnum::Playing});
  EXPECT_TRUE(game.world->isEndOfTurn) << "the host hands out the turn";
  EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "InitUI network"), window.calls.end());
  EXPECT_TRUE(game.world->Boxes().questions.empty()) << "a continued game has its name";
  // The file's creator is a player of another device: this one sends no file.
  ASSERT_NE(game.party->creator, game.party->userPlayer);
  EXPECT_TRUE(protocol.savedParties.empty());
  // On the creator's device the step sends the file the others wait for.
  game.party->creator = game.party->userPlayer;
  game.world->JoinLoadedNetworkGame(*game.party);
  // Comparing the whole list shows that the file went out exactly once, byte for byte as it was
  // saved.
  EXPECT_EQ(protocol.savedParties, std::vector<std::string>{Codec::EncodeBase64(std::string_view(bytes))});
}

TEST(WorldStartUp, TheLostConnectionsBoxKeepsItsWayOutUnderLaterNotices) {
  Session s;
  bool menu = false;
  // Stands in for the menu: making the scene sets the flag and builds nothing.
  s.engine->RegisterScene("MainMenu", [&menu](Engine::Engine&) { menu = true; });
  AutoplayGame game(*s.engine, Testing::Rules(), AutoplaySetup{.seed = 3, .players = 2});
  ASSERT_TRUE(game.Start());
  // Declared after the start, so the end action found below can come only from the disconnection.
  Window window;
  NetReplay::Disconnected();
  // Calling an empty std::function throws, so the test stops here if the box came without an
  // action.
  ASSERT_TRUE(window.endAction);
  EXPECT_TRUE(window.mustRun) << "a notice shown over the box must not drop the return to the menu";
  // Plays the part of the player closing the box. The frame that follows gives the engine the
  // chance to make the scene asked for.
  window.endAction();
  s.engine->Frame();
  EXPECT_TRUE(menu);
}

}  // namespace
}  // namespace Kelvarin::Game
