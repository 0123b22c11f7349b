// The slots of every layer as the assembled program serves them: what the headless game
// scene implements itself, and what it leaves to the game window; then the drawn program
// played from its menu, which must call no slot while nobody is registered on it. A slot
// the program calls that lost its implementer, or a new slot nobody placed, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>

#include "app/GameScreens.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Slot.h"
#include "generator/HeadlessGeneration.h"
#include "model/cities/CellYields.h"
#include "model/hex/HexCell.h"
#include "model/cities/City.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/party/SceneSlots.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/MainThreadDispatcher.h"
#include "model/units/Unit.h"
#include "net/NetworkSession.h"
#include "net/VDNClient.h"
#include "render/HexMapScene.h"
#include "render/UITerritories.h"
#include "tests/support/PlayedGame.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/hud/MapTaps.h"
#include "ui/hud/UIWorldWindow.h"
#include "world/HexWorld.h"
#include "world/MapPanelSlots.h"
#include "world/Orders.h"
#include "world/UIEndOfTurn.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::App {
namespace {

constexpr const char* kImplemented = "implemented";
constexpr const char* kNone = "none";

std::map<std::string, std::string> Served() {
  std::map<std::string, std::string> served;
  for (const Engine::SlotState& s : Engine::Slots())
    served[s.name] = s.implemented ? kImplemented : !s.standIn.empty() ? s.standIn : kNone;
  return served;
}

// The game scene as the layers assemble it: the grid and the world generator, the
// world controller, the map camera and its taps, the protocol client and the dispatcher.
struct GameScene {
  Engine::Engine engine;
  std::unique_ptr<Hex::HeadlessGeneration> gen;
  Game::HexWorld* world = nullptr;
  std::unique_ptr<Net::VDNClient> client;
  std::unique_ptr<Net::NetworkSession> session;

  GameScene() {
    Game::Global::party = std::make_shared<Game::Party>();
    gen = std::make_unique<Hex::HeadlessGeneration>(engine);
    world = &engine.CreateObject("HexWorld").AddComponent<Game::HexWorld>();
    world->computerPlayers = std::make_unique<AI::ComputerPlayerRegistration>();
    Hex::CreateMapCamera(engine, *gen->grid);
    engine.CreateObject("MapTaps").AddComponent<UI::MapTaps>();
    engine.CreateObject("Territories").AddComponent<Hex::UITerritories>();
    engine.CreateObject("Dispatcher").AddComponent<Utils::MainThreadDispatcher>();
    client = std::make_unique<Net::VDNClient>();
    session = std::make_unique<Net::NetworkSession>(*client);
  }
  ~GameScene() {
    session.reset();
    Game::Global::party.reset();
  }
};

TEST(AssembledProgram, EverySlotIsServedOrAListedStandIn) {
  const std::map<std::string, std::string> expected = {
      {"AutomationSlot", kImplemented},
      {"CellInfoSlot", kNone},  // the game window's cell information panel (ui/hud)
      {"CityProtocolSlot", kImplemented},
      {"CityWorldSlot", kImplemented},
      {"CombatPreviewSlot", kNone},  // the game window's unit panels (ui/hud)
      {"CombatProtocolSlot", kImplemented},
      {"CombatSceneSlot", kImplemented},
      {"CombatWorldSlot", kImplemented},
      {"ComputerPlayerSlot", kImplemented},
      {"EmbarkProtocolSlot", kImplemented},
      {"HexMapEditorSlot", kNone},  // the editor's scene only
      {"HexWorldSlot", kImplemented},
      {"MapProtocolSlot", kImplemented},
      {"MapTapSlot", kImplemented},
      {"MapTouchSlot", kImplemented},
      {"MoonBuildingListSlot", kNone},  // the moon building list of the drawn game (ui/screens)
      {"NetworkSlot", kImplemented},
      {"NetworkPanelsSlot", kNone},  // the game window's strip and disconnection box
      {"ResourceBarSlot", kNone},  // the game window's top bar (ui/hud)
      {"ResourceExtractorSlot", kImplemented},
      {"ResourceMapSlot", kImplemented},
      {"SavedGameWorldSlot", kImplemented},
      {"SceneNetworkSlot", kImplemented},
      {"SpyWorldSlot", kImplemented},
      {"StrategySlot", kImplemented},
      {"TreeGrowthSlot", kImplemented},
      {"TurnProtocolSlot", kImplemented},
      {"TerritoryZoneSlot", kImplemented},
      // The game's windows, choosers and list panels (ui/hud, ui/screens; the screens
      // through app/GameScreens, checked by MenuToGameTest) open on the game window's
      // screen stack, which the headless scene has not.
      {"AdvisorSlot", kNone},
      {"ArmyBuilderSlot", kNone},
      {"CitiesListSlot", kNone},
      {"CityListRowsSlot", kNone},
      {"CityPanelSlot", kNone},
      {"DiplomacyWindowSlot", kNone},
      {"ImprovementChooserSlot", kNone},
      {"MoonBuildingsSlot", kNone},
      {"NewTradeRouteSlot", kNone},
      {"PlayersListSlot", kNone},
      {"PromotionChooserSlot", kNone},
      {"SpiesListSlot", kNone},
      {"TechnologyWindowSlot", kNone},
      {"TechnologyDiscoveredSlot", kNone},
      {"TerraformChooserSlot", kNone},
      {"UnitUpgradeSlot", kNone},
      {"UnitsListSlot", kNone},
      {"UnitCardSlot", kNone},
      {"UnitOrdersBarSlot", kNone},
      {"UnitProtocolSlot", kImplemented},
      {"UnitSelectionSlot", kImplemented},
      {"UnitWorldSlot", kImplemented},
      // The game window's (ui/hud/UIWorldWindow): headless the start-up skips them.
      {"WorldDialogsSlot", kNone},
      {"WorldInterfaceStepsSlot", kNone},
      {"WorldLoadingSlot", kNone},
      {"WorldOutlinesSlot", kImplemented},
  };
  {
    GameScene scene;
    EXPECT_EQ(Served(), expected);
    // The world generator grows the trees the model plants during play.
    EXPECT_EQ(Hex::TreeGrowthSlot::Instance(), static_cast<Hex::TreeGrowthSlot*>(scene.gen->generator));
    EXPECT_EQ(Game::ResourceMapSlot::Instance(), static_cast<Game::ResourceMapSlot*>(scene.gen->generator));
  }
  // The scene and the program gone, nothing is left registered.
  for (const auto& [name, state] : Served()) EXPECT_EQ(state, kNone) << name;
}

TEST(AssembledProgram, NoSlotIsLeftToAStandIn) {
  // Every slot answers with its real implementer or nothing: no stand-in anywhere.
  for (const Engine::SlotState& s : Engine::Slots()) EXPECT_TRUE(s.standIn.empty()) << s.name;
  // Without the game window nothing answers a double tap on the map.
  EXPECT_EQ(Game::CellInfoSlot::Instance(), nullptr);
}

// What a game of one person on this device leaves empty by design: the map editor's
// controller, and the protocol client with its session and the players' strip, which
// only a network party makes (without them nothing is sent).
const std::set<std::string> kEmptyInASoloGame = {
    "HexMapEditorSlot",   "CityProtocolSlot", "CombatProtocolSlot", "EmbarkProtocolSlot", "MapProtocolSlot",
    "NetworkPanelsSlot",  "NetworkSlot",      "SceneNetworkSlot",   "TurnProtocolSlot",   "UnitProtocolSlot",
};

// "Name xN" for each slot called while nobody was registered on it, but those a solo
// game leaves empty.
std::string EmptyCalls() {
  std::string out;
  for (const Engine::SlotState& s : Engine::EmptySlotCalls())
    if (!kEmptyInASoloGame.contains(s.name))
      out += (out.empty() ? "" : ", ") + s.name + " x" + std::to_string(s.emptyCalls);
  return out;
}

// The program as a player starts it: its menus, with the drawn game scene it builds.
struct PlayedProgram : UI::Testing::MenuFixture {
  PlayedProgram() {
    // Work steps run in the order of one step a frame, whatever the budget: an ample one
    // plays the same calls while drawing only the frames the waits ask for.
    engine->SetWorkBudget(30.0);
    UI::Testing::RegisterPlayedGame(*this);
  }
};

// A new game from the menu, a city founded, every panel of the top bar opened, the turn
// ended by the end-of-turn button through each decision it asks for: every slot the
// program calls on the way has its implementer, and the drawn scene serves every slot
// but those a solo game leaves empty.
TEST_F(PlayedProgram, PlayingTheDrawnGameCallsNoSlotWhileItIsEmpty) {
  Engine::ForgetEmptySlotCalls();
  ASSERT_TRUE(OpenMenu());
  EXPECT_EQ(EmptyCalls(), "") << "in the main menu";
  Game::HexWorld* world = UI::Testing::PlayNewGameInWindow(*this);
  ASSERT_TRUE(world);
  EXPECT_EQ(EmptyCalls(), "") << "starting a new game";

  for (const auto& [name, state] : Served())
    EXPECT_EQ(state, kEmptyInASoloGame.contains(name) ? kNone : kImplemented) << name << " in the drawn game";

  Game::Player& user = *Game::Global::party->userPlayer;
  bool founded = false;
  const std::vector<Engine::Handle<Game::Unit>> units = user.units;  // founding uses the settler up
  for (const auto& h : units)
    if (Game::Unit* u = h.Get(); u && !founded) founded = Game::Orders::FoundCity(*u) == Game::OrderOutcome::Done;
  EXPECT_TRUE(founded) << "the user's settler founds a city";
  engine->RunFrames(3);

  const std::pair<const char*, Game::ToggledPanel*> panels[] = {
      {"Technology", Game::TechnologyWindowSlot::Instance()}, {"Units", Game::UnitsListSlot::Instance()},
      {"Cities", Game::CitiesListSlot::Instance()},           {"MoonBuildings", Game::MoonBuildingsSlot::Instance()},
      {"Spies", Game::SpiesListSlot::Instance()},             {"Players", Game::PlayersListSlot::Instance()},
  };
  for (const auto& [button, panel] : panels) {
    ASSERT_TRUE(panel) << button;
    Click(std::string("TopBar/Bar/") + button);
    engine->RunFrames(2);
    EXPECT_TRUE(panel->IsShown()) << "the top bar's " << button << " opens its panel";
    panel->Hide();
    engine->RunFrames(1);
  }
  EXPECT_EQ(EmptyCalls(), "") << "opening the top bar's panels";

  // The button asks for each decision of the turn before it ends it: its press opens the
  // research window, the city without construction, the next idle unit; the player then
  // chooses what the window or the city asks for.
  const std::vector<Game::UIEndOfTurn*> buttons = engine->FindComponents<Game::UIEndOfTurn>();
  ASSERT_EQ(buttons.size(), 1u);
  Game::UIEndOfTurn& button = *buttons.front();
  const int turn = Game::Global::party->turnNumber;
  for (int press = 0; press < 40 && Game::Global::party->turnNumber == turn; ++press) {
    if (!world->isEndOfTurn) {
      const Game::UIEndOfTurn::Face face = button.imgButton;
      Game::City* city = button.selectedCity.Get();
      Click("EndOfTurnButton/Panel/Face");
      engine->RunFrames(2);
      if (face == Game::UIEndOfTurn::Face::NoResearch) {
        EXPECT_TRUE(Game::TechnologyWindowSlot::Instance()->IsShown());
        ASSERT_FALSE(user.GetTechnologiesToResearch().empty());
        EXPECT_EQ(Game::Orders::Research(*user.GetTechnologiesToResearch().front()), Game::OrderOutcome::Done);
        Game::TechnologyWindowSlot::Instance()->Hide();
      } else if (face == Game::UIEndOfTurn::Face::CityNoConstruction && city) {
        EXPECT_TRUE(Game::CityPanelSlot::Instance()->IsShown());
        ASSERT_FALSE(city->GetAvailableUnits().empty());
        EXPECT_EQ(Game::Orders::Build(*city, *city->GetAvailableUnits().front()), Game::OrderOutcome::Done);
        Game::CityPanelSlot::Instance()->Hide();
      }
      engine->RunFrames(2);
    }
    engine->RunUntil([&] { return !world->isEndOfTurn; }, 20000);
    engine->RunFrames(2);
  }
  EXPECT_EQ(Game::Global::party->turnNumber, turn + 1) << "the turn ended";
  engine->RunFrames(10);
  EXPECT_EQ(EmptyCalls(), "") << "ending a turn";
}

}  // namespace
}  // namespace Kelvarin::App
