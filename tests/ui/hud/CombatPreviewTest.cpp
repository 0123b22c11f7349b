// The combat preview over the small game: an attack's targets, the preview's figures as
// the attacker's estimate gives them, Fight and Cancel.
#include <gtest/gtest.h>

#include "ai/CombatSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "model/cities/City.h"
#include "model/combat/CombatInfo.h"
#include "net/Protocol.h"
#include "tests/ui/hud/UnitPanelsFixture.h"
#include "ui/hud/UnitFigures.h"
#include "world/Orders.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitActionEnum;
using Game::UnitTypeEnum;
using Hex::HexCell;

// Plays an attack from selection to outcome: the attacker's cell is tapped, Attack is pressed, the
// enemy's cell is tapped, and the preview opens with Fight and Cancel as the ways on. The fixture
// sets a Swordsman of the user's beside a Warrior of the rival's, at war in a network game, so the
// tests can also count the combat commands sent. The attacker stays selected through the preview,
// and a refused Fight leaves it so. The busy flags and the fallen defender are set up by hand to
// reach the refusals.
struct Preview : Testing::UnitPanelsFixture {
  Game::Unit* attacker = nullptr;
  Game::Unit* defender = nullptr;
  HexCell* enemyCell = nullptr;

  void SetUp() override {
    UnitPanelsFixture::SetUp();
    // A network party, because the tests count the fc_Combat commands: one after a fight that
    // starts, none after a refused one.
    game->party->mode = Game::PartyModeEnum::Lan;
    HexCell* at = FindCell([&](const HexCell& c) {
      if (c.IsUnderwater() || !Empty(c)) return false;
      // The radius includes the centre and may hold null entries, so both are skipped. The
      // const_cast is there because the grid takes a plain pointer; the search changes nothing.
      for (HexCell* n : grid->GetCellsInRadius(const_cast<HexCell*>(&c), 1))
        if (n && n != &c && !n->IsUnderwater() && Empty(*n)) return true;
      return false;
    });
    ASSERT_TRUE(at);
    attacker = &Place(UnitTypeEnum::Swordsman, User(), *at);
    // Repeats the neighbour test of the search above, which guarantees at least one match, so
    // enemyCell is set before it is dereferenced. With several matches the last one is kept.
    for (HexCell* n : grid->GetCellsInRadius(at, 1))
      if (n && n != at && !n->IsUnderwater() && Empty(*n)) enemyCell = n;
    defender = &Place(UnitTypeEnum::Warrior, Rival(), *enemyCell);
    Relate(User(), Rival(), Game::DiplomacyTypeEnum::War);
  }
  // The path is relative to the preview, and the text component is used unchecked, so it must name
  // an existing text.
  std::string Shown(const char* path) {
    return Find(std::string("CombatPreview/") + path).GetComponent<Engine::Ui::Text>()->GetText();
  }
  float Bar(const char* side) {
    return Find(std::string("CombatPreview/") + side + "/Health/Fill").GetComponent<Engine::Ui::Image>()->FillAmount();
  }
  // The order matters: the first tap selects, and only with Attack pending does the second tap
  // choose a target. A failed assert leaves this helper, not the calling test.
  void ToPreview() {
    TapCell(*attacker->Location());
    ASSERT_EQ(Selected(), attacker);
    Press(UnitActionEnum::Attack);
    ASSERT_EQ(panels.bar->ActionSelected(), UnitActionEnum::Attack);
    TapCell(*enemyCell);
    ASSERT_TRUE(panels.preview->IsShown());
  }
};

TEST_F(Preview, AnAttackTargetsTheEnemyAndThePreviewShowsTheEstimate) {
  TapCell(*attacker->Location());
  Press(UnitActionEnum::Attack);
  ASSERT_EQ(panels.bar->TargetCells().size(), 1u);
  EXPECT_EQ(panels.bar->TargetCells().front().Get(), enemyCell);
  EXPECT_TRUE(enemyCell->HighlightShown());
  EXPECT_FALSE(panels.bar->ShownOrders().size()) << "only Cancel while the target is chosen";
  EXPECT_TRUE(panels.bar->CancelShown());
  TapCell(*enemyCell);
  ASSERT_TRUE(panels.preview->IsShown());
  EXPECT_EQ(Selected(), attacker) << "the attacker stays selected until Fight";

  // Asks for the estimate anew instead of reading it from the panel, which relies on the same two
  // units giving the same figures each time.
  const Game::CombatInfo estimate = attacker->EstimateAttack(*defender);
  EXPECT_EQ(Shown("Attacker/Type"), "Swordsman");
  EXPECT_EQ(Shown("Defender/Type"), "Warrior");
  EXPECT_EQ(Shown("Attacker/Power/Value"), WithBonus(std::to_string(attacker->power), estimate.bonusToAttacker));
  EXPECT_EQ(Shown("Defender/Power/Value"), WithBonus(std::to_string(defender->power), estimate.bonusToDefender));
  EXPECT_EQ(Shown("Defender/Defense/Value"), std::to_string(defender->defense));
  EXPECT_EQ(Shown("Defender/HP/Value"), std::to_string(defender->CurrentHitPoints()));
  // The bar shows the health expected after the fight, not the present one: 80 points of 100 with
  // 30 damage fill 0.5. Damage beyond what is left, such as 75 against 60, would give -0.15 and is
  // clamped to 0. The casts avoid an integer division.
  EXPECT_FLOAT_EQ(Bar("Attacker"), std::clamp(static_cast<float>(attacker->CurrentHitPoints() - estimate.damageToAttacker) /
                                                  static_cast<float>(attacker->HitPoints()),
                                              0.f, 1.f));
  EXPECT_FLOAT_EQ(Bar("Defender"), std::clamp(static_cast<float>(defender->CurrentHitPoints() - estimate.damageToDefender) /
                                                  static_cast<float>(defender->HitPoints()),
                                              0.f, 1.f));
  // With no damage the defender's bar would look the same whether or not the estimate was
  // subtracted.
  EXPECT_GT(estimate.damageToDefender, 0);
  PictureAs("CombatPreview");
}

TEST_F(Preview, FightStartsTheFightAndReleasesTheAttacker) {
  ToPreview();
  const int before = defender->CurrentHitPoints();
  // The fight may destroy the defender, so it is followed by a handle, and the check afterwards
  // accepts either a gone unit or one with fewer points.
  const Engine::Handle<Game::Unit> d(defender);
  Click("CombatPreview/Fight");
  EXPECT_TRUE(game->world->combatSystem->isAttacking) << "the fight plays";
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_FALSE(panels.bar->IsShown());
  EXPECT_FALSE(panels.preview->IsShown());
  // Fight returns while the combat is still playing, so the result is read only after the flag
  // drops, within a bounded wait.
  ASSERT_TRUE(engine->RunUntil([&] { return !game->world->combatSystem->isAttacking; }, 3000));
  EXPECT_TRUE(!d || d->CurrentHitPoints() < before);
  EXPECT_EQ(Sent(Net::Codes::fc_Combat), 1);
}

TEST_F(Preview, FightWaitsForABusyGameAndNeedsBothSidesStanding) {
  ToPreview();
  // Only the flag is set, with no fight behind it, so the click meets a busy game and the test can
  // lift the state at once.
  game->world->combatSystem->isAttacking = true;
  Click("CombatPreview/Fight");
  EXPECT_TRUE(panels.preview->IsShown());
  EXPECT_EQ(Selected(), attacker);
  game->world->combatSystem->isAttacking = false;
  game->world->isEndOfTurn = true;
  Click("CombatPreview/Fight");
  EXPECT_TRUE(panels.preview->IsShown()) << "the end of turn's input lock";
  EXPECT_EQ(Selected(), attacker);
  // Both locks are off from here, so the next refusal comes from the missing defender and not from
  // a busy game.
  game->world->isEndOfTurn = false;

  // The defender gone meanwhile (another fight, a received command).
  game->world->DestroyUnit(*defender, true);
  Click("CombatPreview/Fight");
  EXPECT_FALSE(game->world->combatSystem->isAttacking);
  EXPECT_EQ(Sent(Net::Codes::fc_Combat), 0);
  EXPECT_EQ(Selected(), attacker);
}

TEST_F(Preview, AttackOrdersRefuseAFallenSide) {
  // A second Warrior on the same cell serves as the control: the attack on it is accepted, so the
  // refusal is due to the fallen unit and not to the attacker or the place.
  Game::Unit& other = Place(UnitTypeEnum::Warrior, Rival(), *enemyCell);
  game->world->DestroyUnit(*defender, true);
  EXPECT_EQ(Game::Orders::Attack(*attacker, *defender), Game::OrderOutcome::Invalid);
  EXPECT_FALSE(game->world->combatSystem->isAttacking);
  EXPECT_EQ(Game::Orders::Attack(*attacker, other), Game::OrderOutcome::Done);
}

TEST_F(Preview, CancelClosesThePreviewAndBringsBackTheWholeBar) {
  TapCell(*attacker->Location());
  // Copied before Attack is pressed, because the bar empties its orders while a target is being
  // chosen.
  const auto full = panels.bar->ShownOrders();
  Press(UnitActionEnum::Attack);
  TapCell(*enemyCell);
  ASSERT_TRUE(panels.preview->IsShown());
  // The button belongs to the action bar, not to the preview, so one press has to close the
  // preview, drop the pending attack and clear the highlight while the unit stays selected.
  Click("UnitActions/Grid/Cancel");
  EXPECT_FALSE(panels.preview->IsShown());
  EXPECT_EQ(panels.bar->ActionSelected(), UnitActionEnum::None);
  EXPECT_TRUE(panels.bar->TargetCells().empty());
  EXPECT_FALSE(enemyCell->HighlightShown());
  EXPECT_EQ(panels.bar->ShownOrders(), full);
  EXPECT_EQ(Selected(), attacker);
  // Cancel with nothing pending lets the unit go.
  Click("UnitActions/Grid/Cancel");
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_FALSE(panels.card->IsShown());
}

}  // namespace
}  // namespace Kelvarin::UI
