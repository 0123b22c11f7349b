// The fog of war over a drawn game: a rival's unit and town on cells the user has not
// seen show neither the unit's card nor the town's border, and both show once the cells
// are seen; the cloud is drawn after the borders, so the part of a border that reaches
// under it is covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/SplineOutline.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "generator/HexWorldGenerator.h"
#include "model/units/Unit.h"
#include "render/HexMapCamera.h"
#include "render/UITerritories.h"
#include "tests/support/DrawnWorld.h"
#include "world/HexWorld.h"
#include "model/enums/CityEnums.h"

namespace Kelvarin::UI {
namespace {

using Hex::HexCell;

struct FogOverRivals : Testing::DrawnWorldFixture {
  // Whether the last drawn frame drew a renderer of `object` or of its children.
  bool Drawn(const Engine::Object& object) {
    engine->GetGraphics().SetRecording(true);
    engine->Frame();
    for (const Engine::RenderList& list : engine->GetGraphics().RecordedFrame())
      for (const Engine::RenderItem& item : list.items)
        for (const Engine::Object* o = item.renderer ? &item.renderer->GetObject() : nullptr; o; o = o->Parent())
          if (o == &object) return true;
    return false;
  }
};

TEST_F(FogOverRivals, ARivalOnAHiddenCellShowsNoCardAndNoBorderUntilItsCellIsSeen) {
  party->worldParam.useFogOfWar = true;
  Game::HexWorld* world = StartWorld(5);
  ASSERT_TRUE(world);
  Game::Player& user = *party->userPlayer;
  Hex::HexGrid& grid = *Hex::HexGrid::Instance();
  const auto seen = [&](const HexCell& c) { return user.visibility[static_cast<std::size_t>(c.index)]; };

  // A rival's unit on a cell the user has not seen, and a town of his there.
  Game::Unit* rival = nullptr;
  for (const auto& p : party->players)
    if (p && p.get() != &user)
      for (const auto& h : p->units)
        if (Game::Unit* u = h.Get(); !rival && u && u->Location() && !seen(*u->Location())) rival = u;
  ASSERT_TRUE(rival) << "every rival unit stands where the user sees";
  HexCell& cell = *rival->Location();
  Game::City* town = world->PlaceCity(*rival->player, 1, "Hidden", cell.xPos, cell.zPos,
                                      Game::CityManageEnum::Expansion, false);
  ASSERT_TRUE(town);
  world->NewTerritory(*town);
  for (int i = 0; i < 3; ++i) engine->Frame();
  Hex::UITerritories& borders = *Hex::UITerritories::Instance();
  const auto border = [&]() -> Engine::SplineOutline* {
    for (const auto& view : borders.Outlines())
      if (std::find(view.cells.begin(), view.cells.end(), cell.index) != view.cells.end()) return view.ribbon.Get();
    return nullptr;
  };
  ASSERT_TRUE(border()) << "the town has a border";
  for (const auto& view : borders.Outlines()) {
    if (view.ribbon.Get() != border()) continue;
    for (int i : view.cells) ASSERT_FALSE(seen(*grid.cells[static_cast<std::size_t>(i)])) << "the border touches a seen cell";
  }

  Engine::Object* card = rival->unitSymbolObject.Get();
  ASSERT_TRUE(card);
  Hex::HexMapCamera::Instance()->MoveToHexCell(cell);
  EXPECT_FALSE(Drawn(*card)) << "the card shows where the user has not looked";
  EXPECT_FALSE(Drawn(border()->GetObject())) << "the border shows where the user has not looked";
  Picture("FogOverRivals");

  // The fog follows the user of the moment: handed over to the rival (as a hot seat
  // does), the next frame shows his own card; handed back, it is hidden again.
  std::shared_ptr<Game::Player> first = party->userPlayer, second;
  for (const auto& p : party->players)
    if (p.get() == rival->player) second = p;
  ASSERT_TRUE(second);
  party->userPlayer = second;
  EXPECT_TRUE(Drawn(*card)) << "the rival does not see his own unit's card";
  party->userPlayer = first;
  EXPECT_FALSE(Drawn(*card));

  // The cells seen: the card and the border show.
  std::vector<HexCell*> around = grid.GetCellsInRadius(&cell, 4);
  world->SetVisibility(around, user, true);
  engine->Frame();
  EXPECT_TRUE(Drawn(*card)) << "the seen unit shows no card";
  EXPECT_TRUE(Drawn(border()->GetObject())) << "the seen town shows no border";
  Picture("FogOverRivalsSeen");

  // The cloud comes after the borders: what of a border lies under it is covered.
  const Hex::HexWorldGenerator* generator = Hex::HexWorldGenerator::Instance();
  ASSERT_TRUE(generator && generator->fogOfWarMaterial);
  int fogQueue = 0, borderQueue = 0;
  for (const Engine::RenderList& list : engine->GetGraphics().RecordedFrame())
    for (const Engine::RenderItem& item : list.items) {
      if (item.material == generator->fogOfWarMaterial.get()) fogQueue = static_cast<int>(item.queue);
      if (item.renderer == border()) borderQueue = static_cast<int>(item.queue);
    }
  ASSERT_NE(borderQueue, 0);
  EXPECT_GT(fogQueue, borderQueue) << "the cloud is drawn before the borders under it";
}

}  // namespace
}  // namespace Kelvarin::UI
