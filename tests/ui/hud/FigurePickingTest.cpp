// Pointing at units on the drawn map with the mouse: a click on a unit's figure (its
// card floats over the cell behind it) selects that unit and opens its panel, and the
// yellow tapped mark goes to the unit's own cell; choosing a unit in the units list or
// centring on it moves the mark to its cell too.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Renderers.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/units/Unit.h"
#include "render/CellLabels.h"
#include "render/HexMapCamera.h"
#include "tests/support/DrawnWorld.h"
#include "ui/common/ScreenStack.h"
#include "ui/hud/UIUnit.h"
#include "ui/hud/UIUnitsList.h"
#include "world/HexWorld.h"
#include "world/UIEndOfTurn.h"

namespace Kelvarin::UI {
namespace {

using Hex::HexCell;

struct FigurePicking : Testing::DrawnWorldFixture {
  Hex::HexMapCamera* camera = nullptr;

  Engine::Vec2 ScreenOf(Engine::Vec3 world) {
    const Engine::Vec3 s = engine->GetGraphics().MainCamera()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // A left click of the mouse, held for two frames, as a player makes it.
  void Click(Engine::Vec2 at) {
    Engine::Input& input = engine->GetInput();
    input.MouseMoved(at);
    engine->Frame();
    input.MouseButtonChanged(Engine::MouseButton::Left, true);
    Frames(2);
    input.MouseButtonChanged(Engine::MouseButton::Left, false);
    Frames(3);
  }
  void Click(Engine::Object& widget) {
    const Engine::Ui::Rect r = Engine::Ui::RequireRect(widget).ScreenRect();
    Click({r.x + r.width / 2, r.y + r.height / 2});
  }
  // The cells showing the yellow mark of a tap.
  std::vector<const HexCell*> Marked() {
    std::vector<const HexCell*> out;
    for (const HexCell* c : Hex::HexGrid::Instance()->cells)
      if (c->HighlightShown() && c->imgHighlight == Hex::CellLabel::kTapped) out.push_back(c);
    return out;
  }
};

TEST_F(FigurePicking, AClickOnAUnitsFigureSelectsItAndTheListAndCentreMarkItsCell) {
  Game::HexWorld* world = StartWorld(5);
  ASSERT_TRUE(world);
  camera = Hex::HexMapCamera::Instance();
  ASSERT_TRUE(camera);
  Game::Player& user = *party->userPlayer;
  ASSERT_FALSE(user.units.empty());
  Game::Unit& unit = *user.units.front().Get();
  HexCell& cell = *unit.Location();
  // Zoomed in, as a player looks at his units: the view is tilted most.
  camera->AdjustZoom(1 - camera->zoom);
  camera->MoveToHexCell(cell);
  Frames(3);

  // The card floats over the ground of another cell: the ground alone names that one.
  Engine::Object* card = unit.unitSymbolObject.Get();
  ASSERT_TRUE(card);
  const Engine::Renderer* drawn = card->GetComponent<Engine::Renderer>();
  ASSERT_TRUE(drawn);
  const Engine::Vec2 onCard = ScreenOf(drawn->WorldBounds().center);
  ASSERT_NE(camera->GetCell(onCard), &cell) << "the card stands over its own cell; the test shows nothing";
  Click(onCard);
  EXPECT_EQ(camera->SelectedUnit(), &unit) << "the click on the card did not select its unit";
  UIUnit* panel = Screen<UIUnit>();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->IsShown()) << "the unit's panel did not open";
  EXPECT_EQ(Marked(), std::vector<const HexCell*>{&cell});

  // The mark elsewhere (a tap on an empty far cell), then Centre brings it back.
  HexCell* far = nullptr;
  for (HexCell* c : Hex::HexGrid::Instance()->GetCellsInRadius(&cell, 3))
    if (c->units.empty() && !c->city && camera->IsCellVisibleOnScreen(*c)) far = c;
  ASSERT_TRUE(far);
  camera->UnSelectUnit();
  Click(ScreenOf(far->Position()));
  ASSERT_EQ(Marked(), std::vector<const HexCell*>{far});
  camera->SelectUnit(unit);
  Frames(2);
  EXPECT_EQ(Marked(), std::vector<const HexCell*>{&cell}) << "selecting the unit left the mark elsewhere";
  Hex::MapTapSlot::Instance()->MarkCell(*far);
  ASSERT_EQ(Marked(), std::vector<const HexCell*>{far});
  Engine::Object* centre = panel->GetObject().FindChild("Center");
  ASSERT_TRUE(centre);
  Click(*centre);
  EXPECT_EQ(Marked(), std::vector<const HexCell*>{&cell}) << "Centre left the mark elsewhere";

  // The same from the units list.
  camera->UnSelectUnit();
  Click(ScreenOf(far->Position()));
  ASSERT_EQ(Marked(), std::vector<const HexCell*>{far});
  UIUnitsList* list = Screen<UIUnitsList>();
  ASSERT_TRUE(list);
  list->Show();
  Frames(2);
  UIUnitInList* row = nullptr;
  for (const auto& h : list->Rows())
    if (h && h->RowUnit() == &unit) row = h.Get();
  ASSERT_TRUE(row);
  Click(row->GetObject());
  EXPECT_EQ(camera->SelectedUnit(), &unit);
  EXPECT_EQ(Marked(), std::vector<const HexCell*>{&cell}) << "the list left the mark elsewhere";

  // The same when the end-of-turn button brings up the next unit waiting for orders.
  list->Hide();
  camera->UnSelectUnit();
  Click(ScreenOf(far->Position()));
  ASSERT_EQ(Marked(), std::vector<const HexCell*>{far});
  Game::UIEndOfTurn* button = world->uiEndOfTurn.Get();
  ASSERT_TRUE(button);
  button->ShowUnitNoAction(unit, true);
  Frames(2);
  EXPECT_EQ(camera->SelectedUnit(), &unit);
  EXPECT_EQ(Marked(), std::vector<const HexCell*>{&cell}) << "the end-of-turn button left the mark elsewhere";
}

}  // namespace
}  // namespace Kelvarin::UI
