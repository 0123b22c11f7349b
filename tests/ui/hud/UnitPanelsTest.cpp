/*
 * Taps the cell of the user's first unit and expects that unit to be selected and the orders bar
 * to show. On the way it prints the user's units, the cell found under the tap and the orders
 * offered.
 */
#include <gtest/gtest.h>

#include "tests/ui/hud/UnitPanelsFixture.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Hex::HexCell;

struct UnitPanels : Testing::UnitPanelsFixture {};

TEST_F(UnitPanels, Probe) {
  for (const auto& h : User().units) {
    Game::Unit* u = h.Get();
    std::printf("%s at %d,%d mp %d\n", u->type->name.c_str(), u->Location()->xPos, u->Location()->zPos, u->CurrentMovePoints());
  }
  Game::Unit& first = *User().units.front().Get();
  TapCell(*first.Location());
  {
    // Projected at height 0 as TapCell does, so the printed hit is for the point that was tapped.
    const Engine::Vec3 sp = engine->GetGraphics().MainCamera()->WorldToScreenPoint({first.Location()->Position().x, 0, first.Location()->Position().z});
    Hex::HexCell* hit = camera->GetCell({sp.x, sp.y});
    std::printf("screen %f %f hit %p want %p\n", sp.x, sp.y, (void*)hit, (void*)first.Location());
  }
  EXPECT_EQ(Selected(), &first);
  EXPECT_TRUE(panels.bar->IsShown());
  for (auto s : panels.bar->ShownOrders()) std::printf("%s %d\n", std::string(Kelvarin::EnumName(s.order)).c_str(), s.enabled);
  PictureAs("Probe");
}

}  // namespace
}  // namespace Kelvarin::UI
