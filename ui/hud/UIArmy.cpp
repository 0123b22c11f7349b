/*
 * Lists the units that may merge in two columns and joins one picked from each. ShowFor rebuilds
 * both columns from the cell, SelectUnit keeps at most one row per side and drops a partner that
 * does not fit, and CreateArmy passes the pair to the orders. The Merge button follows the two
 * selections, so each change to them has to end in RefreshButton or in closing the window.
 */
#include "ui/hud/UIArmy.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "model/party/Player.h"
#include "model/units/UnitLinks.h"
#include "ui/hud/ChooserFigures.h"
#include "ui/hud/PanelParts.h"
#include "world/Orders.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

void UIUnitInArmy::Init(Game::Unit& unit, bool left) {
  unit_ = &unit;
  left_ = left;
  FillRow(unit);
  Tint(false);
}

void UIUnitInArmy::Tint(bool selected) {
  if (Ui::Image* bg = imgBackground.Get()) bg->SetColor(selected ? Parts::kRowGreen : Parts::kRowGrey);
}

void UIArmy::Bind(Bindings& b) {
  // The builder takes its slot once built, hidden as it starts.
  ArmyBuilderSlot::SetInstance(*this);
  lstArmy1_ = b.Object("Left/Viewport/Content");
  lstArmy2_ = b.Object("Right/Viewport/Content");
  unitTemplate_ = b.Template("Row");
  Parts::UnitColumnIcons(GetObject(), "LeftHead");
  Parts::UnitColumnIcons(GetObject(), "RightHead");
  btnArmy_ = b.Get<Ui::Button>("Merge");
  if (Ui::Button* merge = btnArmy_.Get()) merge->onClick.AddListener(*this, [this] { CreateArmy(); });
  if (Ui::Button* close = b.Get<Ui::Button>("Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });
}

void UIArmy::ClearUnits() {
  for (auto* rows : {&left_, &right_}) {
    for (const auto& h : *rows)
      if (UIUnitInArmy* row = h.Get()) GetEngine().Destroy(&row->GetObject());
    rows->clear();
  }
  // The selections point at rows just destroyed, so they are reset with them.
  leftSelected_.Reset();
  rightSelected_.Reset();
}

UIUnitInArmy* UIArmy::AddRow(Engine::Object& parent, Game::Unit& unit, bool left) {
  Engine::Object* o = unitTemplate_.Make(parent);
  if (!o) return nullptr;
  auto& row = o->AddComponent<UIUnitInArmy>();
  // Must be set before Init, which tints the row through this handle; BindRow likewise comes
  // before Init fills the row.
  row.imgBackground = Engine::Handle<Ui::Image>(o->GetComponent<Ui::Image>());
  row.BindRow(*o);
  row.Init(unit, left);
  if (Ui::Button* button = o->GetComponent<Ui::Button>())
    button->onClick.AddListener(row, [this, &row] { SelectUnit(row); });
  (left ? left_ : right_).emplace_back(&row);
  return &row;
}

void UIArmy::ShowFor(Hex::HexCell& cell, Game::Unit* selectUnit) {
  ClearUnits();
  const Game::Player* user = Game::UserPlayer();
  Engine::Object* leftList = lstArmy1_.Get();
  Engine::Object* rightList = lstArmy2_.Get();
  if (user && leftList && rightList)
    for (Game::Unit* unit : ArmyCandidates(cell, *user)) {
      UIUnitInArmy* row = AddRow(*leftList, *unit, true);
      // The right column's selection is still empty here, so the preselected unit is not checked
      // against a partner.
      if (row && unit == selectUnit) SelectUnit(*row);
      AddRow(*rightList, *unit, false);
    }
  // Also needed when no row was added: the cleared selections then switch the button off.
  RefreshButton();
  if (!IsShown()) UIScreen::Show();
}

void UIArmy::SelectUnit(UIUnitInArmy& row) {
  const bool left = row.IsLeft();
  Engine::Handle<UIUnitInArmy>& mine = left ? leftSelected_ : rightSelected_;
  Engine::Handle<UIUnitInArmy>& other = left ? rightSelected_ : leftSelected_;
  // Untinting before tinting lets a second tap on the selected row leave it selected and green.
  if (UIUnitInArmy* previous = mine.Get()) previous->Tint(false);
  mine = &row;
  row.Tint(true);
  if (UIUnitInArmy* o = other.Get()) {
    // Both units are read after the new pick is stored, in left and right order whichever side was
    // tapped. The latest pick wins: with A left and B right, picking C on the left drops B if C
    // and B may not merge.
    Game::Unit* a = leftSelected_ ? leftSelected_->RowUnit() : nullptr;
    Game::Unit* b = rightSelected_ ? rightSelected_->RowUnit() : nullptr;
    if (!a || !b || !Game::Orders::MayMerge(*a, *b)) {
      o->Tint(false);
      other.Reset();
    }
  }
  RefreshButton();
}

bool UIArmy::MergePressable() const {
  const Ui::Button* merge = btnArmy_.Get();
  return merge && merge->Interactable();
}

void UIArmy::RefreshButton() {
  if (Ui::Button* merge = btnArmy_.Get()) merge->SetInteractable(leftSelected_ && rightSelected_);
}

void UIArmy::CreateArmy() {
  Game::Unit* left = leftSelected_ ? leftSelected_->RowUnit() : nullptr;
  Game::Unit* right = rightSelected_ ? rightSelected_->RowUnit() : nullptr;
  if (!left || !right) return;
  // Unless the order reports Done, the window stays open with its rows and selection as they were.
  if (Game::Orders::CreateArmy(*left, *right) != Game::OrderOutcome::Done) return;
  ClearUnits();
  Hide();
}

void UIArmy::OnUpdate() {
  if (IsShown() && Game::Busy().locked) Hide();
}

}  // namespace Kelvarin::UI
