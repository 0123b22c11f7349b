// The city panel in the drawn game: the played scene's window over a generated world,
// the panel opened on a size-12 city, its markers standing over the drawn cells and
// tapped through the real input, as a player's finger does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "render/HexMapCamera.h"
#include "tests/engine/Probe.h"
#include "tests/support/DrawnWorld.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/UIWorldWindow.h"
#include "ui/screens/city/CityScreens.h"
#include "ui/screens/city/UICity.h"
#include "world/HexWorld.h"
#include "model/enums/CityEnums.h"

namespace Kelvarin::UI {
namespace {

namespace fs = std::filesystem;

struct CityOnTheDrawnMap : Testing::DrawnWorldFixture {
  Engine::Vec2 OnScreen(UICellMarker& m) {
    m.GetObject().GetComponent<Engine::Ui::Canvas>()->ForceUpdateLayout();
    return Engine::Ui::RequireRect(*m.face.Get()).ScreenRect().Center();
  }
  // A finger's tap, as the window hands it on.
  void Tap(Engine::Vec2 at) {
    engine->GetInput().FingerDown(1, at);
    engine->Frame();
    engine->GetInput().FingerUp(1, at);
    Frames(2);
  }
};

TEST_F(CityOnTheDrawnMap, TheMarkersStandOverTheCellsAndATapBuysOne) {
  Game::HexWorld* started = StartWorld();
  ASSERT_NE(started, nullptr);
  Game::HexWorld& world = *started;
  ScreenStack* stack = ScreenStack::Current();
  ASSERT_NE(stack, nullptr);
  const CityScreens screens = OpenCityScreens(*stack);
  ASSERT_NE(screens.panel, nullptr);

  Game::Player& user = *party->userPlayer;
  Hex::HexCell* cell = nullptr;
  for (const auto& h : user.units)
    if (const Game::Unit* u = h.Get(); u && u->Location()) cell = u->Location();
  ASSERT_NE(cell, nullptr);
  Game::City* city =
      world.PlaceCity(user, 12, "Avalon", cell->xPos, cell->zPos, Game::CityManageEnum::Balanced, false);
  ASSERT_NE(city, nullptr);
  for (int i = 0; i < 3; ++i) city->ExpandBorders();
  city->SetManage(Game::CityManageEnum::Balanced);
  Hex::HexMapCamera* camera = Hex::HexMapCamera::Instance();
  ASSERT_NE(camera, nullptr);
  camera->AdjustZoom(0.9f - camera->zoom);
  Frames(3);

  UICity& panel = *screens.panel;
  panel.Show(*city, true, false);
  // Close over the city.
  camera->MoveToPosition(cell->Position());
  Frames(40);
  ASSERT_TRUE(panel.IsShown());
  // Every territory marker is drawn where the camera shows its cell.
  const Engine::Camera* view = engine->GetGraphics().MainCamera();
  ASSERT_NE(view, nullptr);
  std::size_t shown = 0;
  for (const auto& h : panel.Markers())
    if (UICellMarker* m = h.Get(); m && m->GetObject().ActiveSelf()) {
      ++shown;
      const Engine::Vec3 p = m->cell->Position();
      const Engine::Vec3 under = view->WorldToScreenPoint(p);
      const Engine::Vec2 at = OnScreen(*m);
      EXPECT_NEAR(at.x, under.x, 40) << "over its cell";
      EXPECT_GT(at.y, under.y - 10) << "standing above its cell";
    }
  EXPECT_EQ(shown, city->territory.size());
  Picture("UICityOnTheMap");
  // In the custom focus the markers are buttons, green where the cell is worked.
  panel.SetManage(Game::CityManageEnum::Custom);
  Frames(2);
  Picture("UICityOnTheMapCustom");

  // The buy markers, and one bought by a finger's tap on the map.
  panel.ShowHideBuyingTerrains();
  Frames(2);
  UICellMarker* buy = nullptr;
  for (const auto& h : panel.Markers())
    if (UICellMarker* m = h.Get(); m && m->GetObject().ActiveSelf() && m->style == UICellMarker::Style::Buy) {
      const Engine::Vec2 at = OnScreen(*m);
      if (at.x > 340 && at.x < 1200 && at.y > 80 && at.y < 640 && (!buy || m->price < buy->price)) buy = m;
    }
  ASSERT_NE(buy, nullptr) << "a buy marker in the open part of the screen";
  Picture("UICityOnTheMapBuying");
  Hex::HexCell* bought = buy->cell.Get();
  user.gold = buy->price + 5;
  Tap(OnScreen(*buy));
  EXPECT_EQ(bought->territory.Get(), city);
  EXPECT_EQ(user.gold, 5);

  panel.Hide();
  Frames(1);
  for (const auto& h : panel.Markers()) EXPECT_FALSE(h->GetObject().ActiveSelf()) << "gone with the panel";
}

}  // namespace
}  // namespace Kelvarin::UI
