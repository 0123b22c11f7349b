// The hooks of every layer as the assembled program serves them: what the headless game
// scene implements itself, and what it leaves to the game window. A hook the scene calls
// that lost its implementer, or a new hook nobody placed, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/Engine.h"
#include "engine/Slot.h"
#include "generator/HeadlessGeneration.h"
#include "model/cities/CellYields.h"
#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/party/SceneSlots.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/MainThreadDispatcher.h"
#include "net/NetworkSession.h"
#include "net/VDNClient.h"
#include "render/HexMapScene.h"
#include "render/UITerritories.h"
#include "ui/hud/MapTaps.h"
#include "world/HexWorld.h"
#include "world/MapPanelSlots.h"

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

TEST(AssembledProgram, EveryHookIsServedOrAListedStandIn) {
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
      {"TerritoryZoneSlot", kImplemented},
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

TEST(AssembledProgram, NoHookIsLeftToAStandIn) {
  // Every slot answers with its real implementer or nothing: no stand-in anywhere.
  for (const Engine::SlotState& s : Engine::Slots()) EXPECT_TRUE(s.standIn.empty()) << s.name;
  // Without the game window nothing answers a double tap on the map.
  EXPECT_EQ(Game::CellInfoSlot::Instance(), nullptr);
}

}  // namespace
}  // namespace Kelvarin::App
