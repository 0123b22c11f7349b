// The HUD drawn over the map of a game in progress, off-screen, as the game window
// builds it: in a game of one person, and at the hand-over of a hot-seat turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Renderers.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/ui/Toggle.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "tests/engine/Probe.h"
#include "tests/support/DrawnWorld.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/UIEndOfTurnButton.h"
#include "ui/hud/UITopBar.h"
#include "ui/hud/UIUnitActions.h"
#include "render/HexMapCamera.h"
#include "world/MapPanelSlots.h"
#include "ui/hud/UIWorldWindow.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::UI {
namespace {

namespace fs = std::filesystem;

// The world isn't built in a SetUp, so each test calls Start itself and can first change the party
// or the settings the world is built from.
struct HudPictures : Testing::DrawnWorldFixture {
  Game::HexWorld* world = nullptr;

  void Start() { world = StartWorld(5); }
};

TEST_F(HudPictures, TheHudOverAGameOfOnePerson) {
  Start();
  ASSERT_TRUE(world);
  UITopBar* bar = Screen<UITopBar>();
  ASSERT_TRUE(bar && Screen<UIEndOfTurnButton>());
  Game::Player& user = *party->userPlayer;
  user.gold = 250;
  user.goldPerTurn = 12;
  // Takes the first technology open to research, so the list must not be empty here: front() has
  // no defined result on an empty one.
  user.currentResearch = user.GetTechnologiesToResearch().front();
  // The gold fields were written straight into the player, so the bar is told to read them again
  // before its text is checked. 250 in hand and 12 a turn read as "250 (+12)".
  bar->UpdateResourceBar();
  EXPECT_EQ(bar->Gold(), "250 (+12)");
  if (Game::UIEndOfTurn* button = world->uiEndOfTurn.Get()) button->RequestRefresh(false);
  // The notification's fields go by position: the war notice carries the user in the last one, the
  // other two carry him in the third. Swapping them would still compile, as both places take a
  // player.
  world->AddNotification({Game::NotificationTypeEnum::War, nullptr, nullptr, &user});
  world->AddNotification({Game::NotificationTypeEnum::UnitPromotion, nullptr, &user, nullptr});
  world->AddNotification({Game::NotificationTypeEnum::CityNoFood, nullptr, &user, nullptr});
  Picture("HudStandalone");
}

TEST_F(HudPictures, TheHudAtAHotSeatHandOver) {
  // The mode, the turn time and the second person are set before Start, so the world is built for
  // a hot-seat party from the outset.
  party->mode = Game::PartyModeEnum::LocalMultiplayer;
  party->timePerTurn = 120;
  auto second = std::make_shared<Game::Player>();
  second->name = "Bea";
  second->deviceId = "this-device";
  second->control = Game::PlayerControlEnum::Human;
  party->players.push_back(second);
  Start();
  ASSERT_TRUE(world);
  Game::UIEndOfTurn* button = world->uiEndOfTurn.Get();
  ASSERT_TRUE(button);
  // Kept only to compare addresses after the hand-over, when userPlayer should point to someone
  // else.
  const Game::Player* first = party->userPlayer.get();
  // The first person's new-turn notice closed, he ends his turn at once.
  if (UIMessageBox* box = UIMessageBox::Instance()) box->ForceCloseNoEnd();
  button->ShowEndOfTurn();
  // Done means the order was accepted, not that the turn is over. The turn runs on over later
  // frames, which is why the first picture, one frame on, still catches it ending.
  ASSERT_EQ(Game::Orders::EndTurn(), Game::OrderOutcome::Done);
  engine->Frame();
  Picture("HudHotSeatTurnEnding");
  // Runs frames until the button has counted an ended turn. The wait has a limit, so a turn that
  // gets stuck fails the test here.
  ASSERT_TRUE(engine->RunUntil([&] { return button->turnsEnded > 0; }, 3000));
  // Lists the human players with their device ids, such as "Bea/this-device", so that a failed
  // hand-over shows who could have taken the turn.
  std::string humans;
  for (const auto& p : party->players)
    if (p && p->control == Game::PlayerControlEnum::Human) humans += p->name + "/" + p->deviceId + " ";
  EXPECT_NE(party->userPlayer.get(), first) << "the turn went to the second person; humans: " << humans;
  EXPECT_TRUE(Screen<UIEndOfTurnButton>()->TimerShown());
  Picture("HudHotSeatHandOver");
}

// The resource icons over the drawn map: each seen resource cell shows its shipped icon
// on a quad of its own once the user knows the resource, and the switch takes them off.
TEST_F(HudPictures, TheResourceIconsOverTheMap) {
  // Set before Start, so the world and the top bar are built with the icons switched on.
  Game::Settings::showResOnMap = true;
  Start();
  ASSERT_TRUE(world);
  Game::Player& user = *party->userPlayer;
  // Gives the user each technology that reveals a resource and that he lacks. Those he knows are
  // passed over, so none is added twice.
  for (const Game::TechnologyType& tech : Game::GameData::instance->technologies)
    if (!tech.resourcesRevealed.empty() && !user.KnowsTechnology(tech.type)) user.AddTechnology(tech);
  // Counts the icons that are showing and checks each one on the way. A cell without an icon, or
  // with a renderer of another kind, gives null from the cast and is passed over, as is an icon
  // whose object is inactive.
  auto shown = [&] {
    int n = 0;
    for (const Hex::HexCell* c : Hex::HexGrid::Instance()->cells) {
      const auto* icon = c ? dynamic_cast<const Engine::MeshRenderer*>(c->resourceOnMap.Get()) : nullptr;
      if (!icon || !icon->GetObject().ActiveSelf()) continue;
      const Engine::MeshFilter* quad = icon->GetObject().GetComponent<Engine::MeshFilter>();
      const Engine::Material* m = icon->SharedMaterial().get();
      EXPECT_TRUE(quad && quad->SharedMesh()) << "cell " << c->index;
      EXPECT_TRUE(m && m->MainTexture() && m->MainTexture()->Name() == c->GetResourceTypeForAdmin()->icon)
          << "cell " << c->index << " shows the shipped icon";
      ++n;
    }
    return n;
  };
  // Needed besides the checks in the lambda: with no icon showing, none of them would run and the
  // test would pass without having looked at anything.
  EXPECT_GT(shown(), 0);
  Picture("HudResourceIconsOn");
  Engine::Object* toggle = FindPath(Screen<UITopBar>()->GetObject(), "Toggles/Resources");
  ASSERT_TRUE(toggle);
  // Goes through the toggle itself rather than the setting, so the link from the switch to the map
  // is tested too.
  toggle->GetComponent<Engine::Ui::Toggle>()->SetIsOn(false);
  EXPECT_EQ(shown(), 0);
  Picture("HudResourceIconsOff");
  toggle->GetComponent<Engine::Ui::Toggle>()->SetIsOn(true);
}

// A move onto another player's unit, on the drawn map: the cell is marked red and the
// reason is said over the map.
TEST_F(HudPictures, ARefusedMoveIsMarkedAndSaysWhy) {
  Start();
  ASSERT_TRUE(world);
  Game::Player& user = *party->userPlayer;
  ASSERT_FALSE(user.units.empty());
  Game::Unit& unit = *user.units.front().Get();
  ASSERT_GE(party->players.size(), 2u);
  Game::Player& rival = *party->players[1];
  Hex::HexGrid& grid = *Hex::HexGrid::Instance();
  Hex::HexCell* target = nullptr;
  // There is no break, so the last fitting cell within two steps is kept. Water, cities and
  // occupied cells are left out, so that the rival's unit placed next is what stands in the way.
  for (Hex::HexCell* c : grid.GetCellsInRadius(unit.Location(), 2))
    if (c && c != unit.Location() && !c->IsUnderwater() && c->units.empty() && !c->city) target = c;
  ASSERT_TRUE(target);
  ASSERT_TRUE(world->PlaceUnit(*unit.type, target->xPos, target->zPos, rival, std::nullopt, false));
  // Marks the whole map as seen, so the rival's unit doesn't stand on hidden ground.
  for (int i = 0; i < static_cast<int>(user.visibility.size()); ++i) user.visibility[static_cast<std::size_t>(i)] = true;
  Game::UnitSelectionSlot::Instance()->SelectUnit(unit);
  Frames(3);
  UIUnitActions* bar = Screen<UIUnitActions>();
  ASSERT_TRUE(bar);
  // The unit is selected first and the order chosen on its bar second. The tap further down then
  // counts as the target of that pending move.
  bar->Order(Game::UnitActionEnum::Move);
  Hex::HexMapCamera::Instance()->MoveToPosition(target->Position() + Engine::Vec3{0, 0, -110});
  Frames(60);
  // Hands the tap straight to the map's slot, with no screen position involved. No frame runs
  // before the checks below, so the mark and the message must both appear within this call.
  Hex::MapTapSlot::Instance()->CellTapped(*target);
  EXPECT_TRUE(target->HighlightShown()) << "the target is marked";
  ASSERT_TRUE(UIMessageBox::Instance() && UIMessageBox::Instance()->IsVisible());
  Picture("RefusedMove");
  UIMessageBox::Instance()->ForceCloseNoEnd();
}

}  // namespace
}  // namespace Kelvarin::UI
