#pragma once
// The unit panels over the small game, with what the choosers' tests share: a click on
// a row object, a city of the user's around a cell, and the user's units placed there.
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/cities/City.h"
#include "tests/ui/hud/UnitPanelsFixture.h"
#include "ui/hud/UIArmy.h"
#include "ui/hud/UIHexInfo.h"
#include "ui/hud/UIImprovement.h"
#include "ui/hud/UIPromotions.h"
#include "ui/hud/UITerraforming.h"
#include "ui/hud/UIUnitUpgrade.h"
#include "model/enums/CityEnums.h"

namespace Kelvarin::UI::Testing {

struct ChooserFixture : UnitPanelsFixture {
  using ScreenFixture::ClickOn;
  template <class Row>
  void ClickOn(const Engine::Handle<Row>& row) {
    ASSERT_TRUE(row);
    ClickOn(row->GetObject());
  }
  bool Pressable(const std::string& path) {
    const auto* button = Find(path).GetComponent<Engine::Ui::Button>();
    return button && button->Interactable();
  }
  // A city of the owner's on the cell, with its territory around it.
  Game::City& CityOn(Game::Player& owner, const Hex::HexCell& cell) {
    Game::City* city =
        game->world->PlaceCity(owner, 1, "Testville", cell.xPos, cell.zPos, Game::CityManageEnum::Balanced, false);
    EXPECT_TRUE(city);
    game->world->NewTerritory(*city);
    return *city;
  }
  // A land cell with land neighbours all round that no one holds.
  Hex::HexCell* Inland() {
    return FindCell([](const Hex::HexCell& c) {
      if (c.IsUnderwater() || !Empty(c) || c.elevation >= 3 || c.territory) return false;
      for (int d = 0; d < 6; ++d) {
        const Hex::HexCell* n = c.GetNeighbor(static_cast<Hex::HexDirection>(d));
        if (!n || n->IsUnderwater() || !Empty(*n) || n->territory) return false;
      }
      return true;
    });
  }
};

}  // namespace Kelvarin::UI::Testing
