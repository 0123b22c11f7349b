// Two people on one device, drawn off-screen in the played scene's window: when one ends
// his turn the device changes hands, the other is greeted by name and sees his own gold,
// income and research on the top bar, his own units in the list and his own pending
// decision on the end-of-turn button, at once; and back again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/party/SceneSlots.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"
#include "tests/support/DrawnWorld.h"
#include "ui/hud/UIEndOfTurnButton.h"
#include "ui/hud/UITopBar.h"
#include "ui/hud/UIUnitsList.h"
#include "world/Orders.h"
#include "world/ScreenSlots.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::UI {
namespace {

struct HotSeat : Testing::DrawnWorldFixture {
  HotSeat() {
    computerPlayers = 0;
    pictureFrames = 1;
  }
  // The second person at the device, added before the world starts as the new-game
  // screen adds him.
  void SetUp() override {
    DrawnWorldFixture::SetUp();
    if (IsSkipped()) return;
    party->mode = Game::PartyModeEnum::LocalMultiplayer;
    party->timePerTurn = 120;
    party->noBarbarians = true;
    auto second = std::make_shared<Game::Player>();
    second->control = Game::PlayerControlEnum::Human;
    second->id = 2;
    party->players.push_back(second);
  }

  static UITopBar* TopBar() { return dynamic_cast<UITopBar*>(Game::ResourceBarSlot::Instance()); }
  UIEndOfTurnButton* Button() {
    for (Engine::Object* root : engine->Roots())
      for (UIEndOfTurnButton* b : root->GetComponentsInChildren<UIEndOfTurnButton>()) return b;
    return nullptr;
  }
  static std::vector<std::string> MessageTexts() {
    std::vector<std::string> out;
    if (UIMessageBox* box = UIMessageBox::Instance(); box && box->IsVisible())
      for (const Engine::Ui::Text* t : box->GetObject().GetComponentsInChildren<Engine::Ui::Text>())
        out.push_back(t->GetText());
    return out;
  }
  static bool Shows(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Ends the user's turn through the orders and runs until the other has the device.
  bool HandOver(Game::HexWorld& world) {
    const Game::Player* before = party->userPlayer.get();
    Game::UIEndOfTurn* button = world.uiEndOfTurn.Get();
    const int ended = button ? button->turnsEnded : 0;
    if (Game::Orders::EndTurn() != Game::OrderOutcome::Done) return false;
    const bool over = engine->RunUntil(
        [&] { return !world.isEndOfTurn && button && button->turnsEnded > ended && party->userPlayer.get() != before; },
        20000);
    Frames(2);
    return over;
  }
};

TEST_F(HotSeat, TheHandOverGreetsTheNewUserAndShowsHisOwnState) {
  Game::HexWorld* world = StartWorld();
  ASSERT_TRUE(world);
  ASSERT_EQ(party->players.size(), 2u);
  const std::shared_ptr<Game::Player> ada = party->players[0];
  const std::shared_ptr<Game::Player> borin = party->players[1];
  ASSERT_EQ(party->userPlayer, ada);
  ASSERT_FALSE(ada->name.empty());
  ASSERT_FALSE(borin->name.empty());
  ASSERT_NE(ada->name, borin->name);
  UITopBar* bar = TopBar();
  UIEndOfTurnButton* button = Button();
  ASSERT_TRUE(bar && button);
  if (UIMessageBox* box = UIMessageBox::Instance(); box && box->IsVisible()) box->ForceCloseNoEnd();

  // Different treasuries, incomes and research: Ada researches, Borin has chosen nothing.
  const std::vector<const Game::TechnologyType*> open = ada->GetTechnologiesToResearch();
  ASSERT_FALSE(open.empty());
  ada->StartResearch(*open.front());
  ada->gold = 250;
  ada->goldPerTurn = 12;
  ada->searchPerTurn = 3;
  borin->gold = 40;
  borin->goldPerTurn = -2;
  borin->currentResearch = nullptr;
  // Both keep their units busy, so the only pending decision is the research.
  for (const auto& p : {ada, borin})
    for (const auto& h : p->units)
      if (Game::Unit* u = h.Get()) u->currentAction = Game::UnitActionEnum::Defend;
  Frames(1);

  // The device goes to Borin: he is greeted by name for 3 seconds behind the blocker.
  ASSERT_TRUE(HandOver(*world));
  ASSERT_EQ(party->userPlayer, borin);
  ASSERT_FALSE(world->Boxes().messages.empty());
  EXPECT_EQ(world->Boxes().messages.back().title, "New turn");
  EXPECT_EQ(world->Boxes().messages.back().text, borin->name + ", it's your turn");
  EXPECT_EQ(world->Boxes().messages.back().seconds, 3);
  const std::vector<std::string> greeting = MessageTexts();
  EXPECT_TRUE(Shows(greeting, "New turn"));
  EXPECT_TRUE(Shows(greeting, borin->name + ", it's your turn"));
  Picture("HotSeatNewTurn");

  // What the window shows is Borin's own, at once.
  EXPECT_EQ(bar->Gold(), GoldText(borin->gold, borin->goldPerTurn));
  EXPECT_NE(bar->Gold(), GoldText(ada->gold, ada->goldPerTurn));
  EXPECT_EQ(bar->Research(), "No research");
  EXPECT_EQ(button->Label(), FaceLabel(Game::UIEndOfTurn::Face::NoResearch));
  Game::UnitsListSlot* list = Game::UnitsListSlot::Instance();
  ASSERT_TRUE(list);
  list->Show();
  Frames(1);
  auto* units = dynamic_cast<UIUnitsList*>(list);
  ASSERT_TRUE(units);
  ASSERT_FALSE(units->Rows().empty());
  for (const auto& row : units->Rows()) EXPECT_EQ(row->RowUnit()->player, borin.get());
  if (UIMessageBox* box = UIMessageBox::Instance()) box->ForceCloseNoEnd();
  Picture("HotSeatHandOver");

  // Borin chooses a research and hands the device back: Ada's own figures and units, the
  // list still open.
  const std::vector<const Game::TechnologyType*> borinOpen = borin->GetTechnologiesToResearch();
  ASSERT_FALSE(borinOpen.empty());
  ASSERT_EQ(Game::Orders::Research(*borinOpen.back()), Game::OrderOutcome::Done);
  Frames(1);
  EXPECT_NE(button->Label(), FaceLabel(Game::UIEndOfTurn::Face::NoResearch)) << "his choice shows on the button";
  ASSERT_TRUE(HandOver(*world));
  ASSERT_EQ(party->userPlayer, ada);
  EXPECT_EQ(world->Boxes().messages.back().text, ada->name + ", it's your turn");
  EXPECT_EQ(bar->Gold(), GoldText(ada->gold, ada->goldPerTurn));
  EXPECT_NE(bar->Research(), "No research");
  EXPECT_NE(button->Label(), FaceLabel(Game::UIEndOfTurn::Face::NoResearch));
  ASSERT_FALSE(units->Rows().empty());
  for (const auto& row : units->Rows()) EXPECT_EQ(row->RowUnit()->player, ada.get());
}

}  // namespace
}  // namespace Kelvarin::UI
