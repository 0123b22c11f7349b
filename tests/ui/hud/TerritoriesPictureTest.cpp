// Computer players' borders after sixty turns, drawn off-screen over the map with the
// minimap in its corner, and the big map open: pictures for a person to look at, with
// the checks a picture cannot make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/ui/EventSystem.h"
#include "model/cities/City.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "render/HexMapCamera.h"
#include "render/HexMapMaterials.h"
#include "render/HexMapScene.h"
#include "render/UITerritories.h"
#include "tests/engine/Probe.h"
#include "ui/common/ScreenStack.h"
#include "ui/hud/UIMiniMap.h"
#include "world/WorldScene.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

namespace fs = std::filesystem;

TEST(TerritoriesPicture, SixtyTurnsOfComputerPlayShowEveryPlayersBorders) {
  // Drawn only when the pictures are wanted: a drawn map rebuilds its chunks as the
  // players explore, which multiplies the sixty turns' time.
  const char* dir = std::getenv("VDN_SCREENSHOT_DIR");
  const bool pictures = dir && *dir && Engine::OffscreenBackend::Available();
  Engine::Testing::LogCapture capture;
  Engine::EngineConfig config = Engine::Testing::QuietConfig(capture, 1.0 / 60);
  Engine::OffscreenBackend* offscreen = nullptr;
  if (pictures)
    if (auto backend = Engine::OffscreenBackend::Create(capture.log, 1280, 720, nullptr, 1.0 / 60)) {
      offscreen = backend.get();
      config.backend = std::move(backend);
    }
  Engine::Engine engine(std::move(config));
  const fs::path data = fs::path(VDN_SOURCE_DIR) / "data";
  engine.GetGraphics().SetScreenSize(1280, 720);
  engine.GetGraphics().SetAssets(Engine::Assets(data));
  Engine::Assets assets(data);
  Utils::TranslationManager::SetAssets(assets);
  Utils::TranslationManager::LoadJson("en");

  // The game scene as the program builds it: map drawing, the outlines, then the world.
  std::shared_ptr<Hex::HexMapMaterials> mats;
  if (offscreen) {
    mats = Hex::HexMapMaterials::Create(engine);
    Hex::PrepareMapDrawing(engine, mats);
  }
  Hex::UITerritories& territories = engine.CreateObject("Territories").AddComponent<Hex::UITerritories>();
  Game::AutoplayGame game(engine, Game::InstallRules(data / "rules"),
                          Game::AutoplaySetup{.seed = 3, .players = 4, .size = Hex::HexWorldSizeEnum::VerySmall});
  if (mats) Hex::UseMapNoise(mats);
  ASSERT_TRUE(game.Start());
  for (int turn = 0; turn < 60; ++turn) ASSERT_TRUE(game.PlayTurn()) << "turn " << game.TurnNumber();

  // Every city's cells stand in an outline of its owner's colour, one group per city.
  std::set<const Game::Player*> owners;
  for (const auto& p : game.party->players)
    for (const auto& h : p->cities) {
      const Game::City* city = h.Get();
      if (!city || city->isFloating || p->control == Game::PlayerControlEnum::Barbarian) continue;
      owners.insert(p.get());
      ASSERT_TRUE(territories.CityOutlines(city->id)) << city->cityName;
      for (const auto& cell : city->territory) {
        if (!cell) continue;
        EXPECT_NE(territories.CellOutline(cell->index), 0) << city->cityName;
      }
    }
  EXPECT_GE(owners.size(), 3u) << "most players founded cities";

  // The user is an observer: let him see the whole map for the minimap.
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  ASSERT_TRUE(grid);
  game.party->userPlayer->visibility.assign(grid->cells.size(), true);
  Hex::HexMapCamera& camera = Hex::CreateMapCamera(engine, *grid);
  if (!Engine::Ui::EventSystem::Current()) engine.CreateObject("EventSystem").AddComponent<Engine::Ui::EventSystem>();
  ScreenStack& stack = engine.CreateObject("Screens").AddComponent<ScreenStack>();
  stack.options.assets = &assets;
  UIMiniMap* map = stack.Open<UIMiniMap>("hud/MiniMap");
  ASSERT_TRUE(map);
  map->Show();
  map->ShowBigMap();
  map->HideBigMap();
  // Over the busiest part of the map: the first city of the first player with one.
  for (const auto& p : game.party->players)
    if (!p->cities.empty() && p->cities.front()) {
      camera.MoveToPosition(p->cities.front()->GetTransform().Position());
      break;
    }
  camera.AdjustZoom(0.4f);
  engine.RunFrames(3);

  if (offscreen) {
    fs::create_directories(dir);
    EXPECT_TRUE(offscreen->SaveScreenshot(fs::path(dir) / "TerritoriesAfterSixtyTurns.png"));
    map->ShowBigMap();
    engine.RunFrames(2);
    EXPECT_TRUE(offscreen->SaveScreenshot(fs::path(dir) / "BigMapAfterSixtyTurns.png"));
  }
  EXPECT_TRUE(capture.errors.empty()) << capture.errors.front();
}

}  // namespace
}  // namespace Kelvarin::UI
