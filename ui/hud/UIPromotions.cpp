/*
 * Lets the user choose one of a unit's available promotions and grants it. Show builds the rows
 * and disables the Promote button; a tap on a row reaches SelectPromotion, which moves the
 * highlight and enables the button; Promote gives the order and closes on success. The unit, the
 * rows and the selection are kept as handles and looked up again when used.
 */
#include "ui/hud/UIPromotions.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "model/rules/Records.h"
#include "ui/hud/ChooserFigures.h"
#include "ui/hud/PanelParts.h"
#include "world/Orders.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

void UIPromotion::Init(const Game::UnitPromotion& promotion) {
  promotion_ = &promotion;
  const PromotionTexts t = PromotionRow(promotion);
  Kit::SetText(txtName, t.name);
  Kit::SetText(txtBonus1, t.bonus1);
  Kit::SetText(txtBonus2, t.bonus2);
  Kit::SetText(txtInfo, t.info);
  // An empty bonus text hides its icon, so a promotion with no second bonus shows no stray picture
  // there.
  Kit::Shown(imgBonus1, !t.bonus1.empty());
  Kit::Shown(imgBonus2, !t.bonus2.empty());
  Kit::PutIcon(imgBonus1, t.bonus1Icon, Kit::kIconPlaceholder);
  Kit::PutIcon(imgBonus2, t.bonus2Icon, Kit::kIconPlaceholder);
  Tint(false);
}

void UIPromotion::Tint(bool selected) {
  if (Ui::Image* bg = imgBackground.Get()) bg->SetColor(selected ? Parts::kRowGreen : Parts::kRowWhite);
}

void UIPromotions::Bind(Bindings& b) {
  // The chooser takes its slot once built, hidden as it starts.
  PromotionChooserSlot::SetInstance(*this);
  lstPromotions_ = b.Object("List/Viewport/Content");
  promotionTemplate_ = b.Template("Row");
  btnPromotion_ = b.Get<Ui::Button>("Promote");
  if (Ui::Button* promote = btnPromotion_.Get()) promote->onClick.AddListener(*this, [this] { Promote(); });
  if (Ui::Button* close = b.Get<Ui::Button>("Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });
}

// The selection is reset together with the rows, so Promote cannot act on a row that is being
// destroyed.
void UIPromotions::ClearPromotions() {
  for (const auto& h : rows_)
    if (UIPromotion* row = h.Get()) GetEngine().Destroy(&row->GetObject());
  rows_.clear();
  selected_.Reset();
}

void UIPromotions::Show(Game::Unit& unit) {
  unit_ = &unit;
  ClearPromotions();
  if (Engine::Object* list = lstPromotions_.Get())
    for (const Game::UnitPromotion* promotion : unit.GetAvailablePromotions()) {
      // A null entry in the unit's list makes no row and is skipped by the test below.
      Engine::Object* o = promotion ? promotionTemplate_.Make(*list) : nullptr;
      if (!o) continue;
      auto& row = o->AddComponent<UIPromotion>();
      row.imgBackground = Engine::Handle<Ui::Image>(o->GetComponent<Ui::Image>());
      row.txtName = Kit::At<Ui::Text>(*o, "Name");
      row.imgBonus1 = Kit::At<Ui::Image>(*o, "Bonus1");
      row.txtBonus1 = Kit::At<Ui::Text>(*o, "Bonus1/Value");
      row.imgBonus2 = Kit::At<Ui::Image>(*o, "Bonus2");
      row.txtBonus2 = Kit::At<Ui::Text>(*o, "Bonus2/Value");
      row.txtInfo = Kit::At<Ui::Text>(*o, "Info");
      // Init writes through the handles filled above, so it has to come after them.
      row.Init(*promotion);
      if (Ui::Button* button = o->GetComponent<Ui::Button>())
        button->onClick.AddListener(row, [this, &row] { SelectPromotion(row); });
      rows_.emplace_back(&row);
    }
  // Nothing is chosen in a fresh list; SelectPromotion enables the button again.
  if (Ui::Button* promote = btnPromotion_.Get()) promote->SetInteractable(false);
  // A chooser that is already open is just refilled for the new unit.
  if (!IsShown()) UIScreen::Show();
}

void UIPromotions::SelectPromotion(UIPromotion& row) {
  // The old row is cleared before the new one is tinted. In the other order, a second tap on the
  // same row would leave it white although selected.
  if (UIPromotion* previous = selected_.Get()) previous->Tint(false);
  selected_ = &row;
  row.Tint(true);
  if (Ui::Button* promote = btnPromotion_.Get()) promote->SetInteractable(true);
}

bool UIPromotions::PromotePressable() const {
  const Ui::Button* promote = btnPromotion_.Get();
  return promote && promote->Interactable();
}

void UIPromotions::Promote() {
  UIPromotion* row = selected_.Get();
  Game::Unit* unit = unit_.Get();
  if (!row || !unit || !row->Promotion()) return;
  // A refused order leaves the chooser open with its choice kept, so the user can try again or
  // pick another.
  if (Game::Orders::Promote(*unit, *row->Promotion()) != Game::OrderOutcome::Done) return;
  ClearPromotions();
  Hide();
}

void UIPromotions::OnUpdate() {
  // Tests only the locked part of the busy state, where the store panel tests the state as a
  // whole.
  if (IsShown() && Game::Busy().locked) Hide();
}

}  // namespace Kelvarin::UI
