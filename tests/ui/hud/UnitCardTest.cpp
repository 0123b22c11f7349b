// The unit card and the list of the user's units over the small game.
#include <gtest/gtest.h>

#include "engine/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "model/cities/City.h"
#include "model/rules/GameData.h"
#include "tests/ui/hud/UnitPanelsFixture.h"
#include "ui/common/Sprites.h"
#include "ui/hud/UnitFigures.h"
#include "world/Orders.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Hex::HexCell;

struct Card : Testing::UnitPanelsFixture {
  std::string Shown(const std::string& path) {
    return Find("UnitCard/" + path).GetComponent<Engine::Ui::Text>()->GetText();
  }
  std::shared_ptr<Engine::Texture> Drawn(const std::string& path) {
    return Find("UnitCard/" + path).GetComponent<Engine::Ui::Image>()->GetSprite().texture;
  }
  static std::shared_ptr<Engine::Texture> Shipped(const std::string& path) {
    std::optional<Engine::Ui::Sprite> sprite = IconSprite(path);
    return sprite ? sprite->texture : nullptr;
  }
};

TEST_F(Card, TheCardShowsTheUnitsFiguresAndTheOrderOnlyToItsOwner) {
  Game::Unit& worker = Place(UnitTypeEnum::Worker, User(), *Land());
  worker.SetCurrentHitPoints(7);
  worker.SetCurrentMovePoints(10);
  worker.currentAction = UnitActionEnum::Improve;
  worker.currentImprovement = Game::GameData::instance->GetTerrainImprovementType(Game::TerrainImprovementTypeEnum::Farm);
  worker.improvementTime = 3;
  TapCell(*worker.Location());
  ASSERT_TRUE(panels.card->IsShown());
  EXPECT_EQ(Shown("Name"), "Worker");
  EXPECT_EQ(Shown("Figures/HP/Value"), "7 / " + std::to_string(worker.HitPoints()));
  EXPECT_EQ(Shown("Figures/Moves/Value"), "10 / " + std::to_string(worker.MovePoints()));
  EXPECT_EQ(Shown("Figures/Power/Value"), std::to_string(worker.power));
  EXPECT_EQ(Shown("Figures/Defense/Value"), std::to_string(worker.defense));
  EXPECT_EQ(Shown("Action"), "Improve (3) Farm");
  // The type's picture and the owner's emblem as shipped, no letters over them.
  ASSERT_TRUE(Shipped(worker.type->image)) << worker.type->image;
  EXPECT_EQ(Drawn("Icon"), Shipped(worker.type->image));
  EXPECT_EQ(Shown("Icon/Letters"), "");
  ASSERT_TRUE(Shipped(EmblemOf(&User()))) << EmblemOf(&User());
  EXPECT_EQ(Drawn("Leader"), Shipped(EmblemOf(&User())));
  EXPECT_EQ(Shown("Leader/Letters"), "");
  PictureAs("UnitCard");
  // An order without its work under way is the order's name alone.
  worker.currentImprovement = nullptr;
  panels.card->Refresh();
  EXPECT_EQ(Shown("Action"), "Improve");

  Game::Unit& foreign = Place(UnitTypeEnum::Warrior, Rival(), *Land());
  foreign.currentAction = UnitActionEnum::Defend;
  camera->SelectUnit(foreign);
  EXPECT_EQ(Shown("Name"), "Warrior");
  EXPECT_EQ(Shown("Action"), "") << "another player's order stays his";
  EXPECT_EQ(Drawn("Icon"), Shipped(foreign.type->image)) << "the picture follows the unit shown";
  // A type whose picture is not shipped: its letters on a plain badge, not the last picture.
  Game::UnitType unshipped = *foreign.type;
  unshipped.name = "Golem";
  unshipped.image = "Images/Units/NoSuchPicture";
  foreign.type = &unshipped;
  panels.card->Refresh();
  EXPECT_EQ(Drawn("Icon"), nullptr);
  EXPECT_EQ(Shown("Icon/Letters"), Initials(CardTexts(foreign, &User(), false).name));
  foreign.type = Game::GameData::instance->GetUnitType(UnitTypeEnum::Warrior);
  panels.card->Refresh();
  EXPECT_FALSE(panels.bar->IsShown());
}

TEST_F(Card, NextAndPreviousGoRoundThePlayersSeenUnits) {
  // The user's units as the game starts, then three more; the second of them unseen.
  Game::Unit& a = Place(UnitTypeEnum::Warrior, User(), *Land());
  Game::Unit& hidden = Place(UnitTypeEnum::Warrior, User(), *Land());
  Game::Unit& last = Place(UnitTypeEnum::Warrior, User(), *Land());
  See(User(), *hidden.Location(), false);
  Game::Unit& first = *User().units.front().Get();
  camera->SelectUnit(a);
  Click("UnitCard/Next");
  EXPECT_EQ(Selected(), &last) << "the unseen unit is passed over";
  Click("UnitCard/Next");
  EXPECT_EQ(Selected(), &first) << "round to the start";
  Click("UnitCard/Previous");
  EXPECT_EQ(Selected(), &last);
  EXPECT_EQ(panels.card->ShownUnit(), &last);
  // The only seen unit steps to itself.
  for (const auto& h : User().units)
    if (h) See(User(), *h->Location(), h.Get() == &a);
  camera->SelectUnit(a);
  Click("UnitCard/Next");
  EXPECT_EQ(Selected(), &a);
  Click("UnitCard/Previous");
  EXPECT_EQ(Selected(), &a);
}

TEST_F(Card, TheUnitsListHasARowPerUnitKeptUpToDate) {
  Game::UnitsListSlot* list = Game::UnitsListSlot::Instance();
  ASSERT_EQ(list, static_cast<Game::UnitsListSlot*>(panels.list));
  Game::Unit& army = Place(UnitTypeEnum::Warrior, User(), *Land());
  army.armySize = 2;
  list->Show();
  ASSERT_TRUE(list->IsShown());
  const auto& rows = panels.list->Rows();
  ASSERT_EQ(rows.size(), User().units.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->RowUnit(), User().units[i].Get());
  }
  UIUnitInList& armyRow = *rows.back().Get();
  EXPECT_TRUE(armyRow.imgArmy->ActiveSelf());
  // The badges are the shipped rank and army icons, with no letters over them.
  const Game::GameData& rules = *Game::GameData::instance;
  ASSERT_TRUE(rules.GetRanking(army.rank) && rules.GetIcon(Game::IconTypeEnum::Army2));
  ASSERT_TRUE(Card::Shipped(rules.GetRanking(army.rank)->icon));
  EXPECT_EQ(armyRow.imgRank->GetSprite().texture, Card::Shipped(rules.GetRanking(army.rank)->icon));
  EXPECT_EQ(armyRow.txtRank->GetText(), "");
  ASSERT_TRUE(Card::Shipped(rules.GetIcon(Game::IconTypeEnum::Army2)->icon));
  EXPECT_EQ(armyRow.imgArmy->GetComponent<Engine::Ui::Image>()->GetSprite().texture,
            Card::Shipped(rules.GetIcon(Game::IconTypeEnum::Army2)->icon));
  EXPECT_EQ(armyRow.txtArmy->GetText(), "");
  army.armySize = 3;
  armyRow.Refresh();
  EXPECT_EQ(armyRow.imgArmy->GetComponent<Engine::Ui::Image>()->GetSprite().texture,
            Card::Shipped(rules.GetIcon(Game::IconTypeEnum::Army3)->icon));
  army.armySize = 2;
  armyRow.Refresh();
  EXPECT_FALSE(rows.front()->imgArmy->ActiveSelf());
  // The unit's setters mark its row stale; it follows with the frame's batch.
  army.SetCurrentMovePoints(5);
  engine->Frame();
  EXPECT_EQ(armyRow.txtMove->GetText(), "5 / " + std::to_string(army.MovePoints()));
  EXPECT_EQ(armyRow.txtAction->GetText(), "None");
  // An order given refreshes the rows with the frame's batch.
  ASSERT_EQ(Game::Orders::StandingOrder(army, UnitActionEnum::Defend), Game::OrderOutcome::Done);
  engine->Frame();
  EXPECT_EQ(armyRow.txtAction->GetText(), "Defend");
  PictureAs("UnitsList");

  // A unit gone takes its row with it.
  Game::Unit& gone = *User().units.front().Get();
  game->world->DestroyUnit(gone, false);
  engine->Frame();
  engine->Frame();
  ASSERT_EQ(panels.list->Rows().size(), User().units.size());
  EXPECT_NE(panels.list->Rows().front()->RowUnit(), &gone);

  // A tap on a row goes to its unit and closes the list.
  engine->Frame();
  Click("UnitsList/List/Viewport/Content/Row");
  EXPECT_EQ(Selected(), User().units.front().Get());
  EXPECT_FALSE(list->IsShown());
}

TEST(UnitFigures, NumbersWithBonusesAndHealthBars) {
  EXPECT_EQ(WithBonus("12", 0), "12");
  EXPECT_EQ(WithBonus("12", 3), "12 (+3)");
  EXPECT_EQ(WithBonus("12", -2), "12 (-2)");
  EXPECT_EQ(CurrentOver(20, 20), "20 / 20");
  EXPECT_EQ(Initials("Nuclear Missile"), "NM");
}

}  // namespace
}  // namespace Kelvarin::UI
