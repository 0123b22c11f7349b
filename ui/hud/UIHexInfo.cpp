/*
 * Fills one panel from the cell given to Show: CellInfoFor supplies the texts, and each living
 * unit of the cell gets a row built from the template. A press on a row runs UIUnitInHex::Select,
 * while the Army button passes the remembered cell to the army builder. Bind has to run first, as
 * it fills the widget handles and registers the panel in the slot through which the rows find it.
 * Show may be called again on an open panel; it then replaces the contents and skips only the
 * opening.
 */
#include "ui/hud/UIHexInfo.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "model/party/Player.h"
#include "model/units/UnitLinks.h"
#include "ui/hud/PanelParts.h"
#include "world/Orders.h"
#include "ui/hud/UIArmy.h"
#include "world/UnitChooserSlots.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

void UIUnitInHex::Init(Game::Unit& unit) {
  unit_ = &unit;
  FillRow(unit);
}

void UIUnitInHex::Select() {
  Game::Unit* unit = unit_.Get();
  // The unit can be gone while its row still stands; the press then does nothing and the panel
  // stays open.
  if (!unit || unit->IsDestroyed()) return;
  if (Game::UnitSelectionSlot* selection = Game::UnitSelectionSlot::Instance()) selection->SelectUnit(*unit);
  // The row keeps no pointer to its panel. If the slot is empty or holds another kind of panel,
  // the cast gives null and nothing is hidden.
  if (auto* panel = dynamic_cast<UIHexInfo*>(Game::CellInfoSlot::Instance())) panel->Hide();
}

void UIHexInfo::Bind(Bindings& b) {
  // The panel takes its slot once built, hidden as it starts.
  CellInfoSlot::SetInstance(*this);
  imgBiome_ = b.Get<Ui::Image>("Biome/Icon");
  txtBiome_ = b.Get<Ui::Text>("Biome/Name");
  txtFood_ = b.Get<Ui::Text>("Yields/Food/Value");
  txtProduction_ = b.Get<Ui::Text>("Yields/Production/Value");
  txtGold_ = b.Get<Ui::Text>("Yields/Gold/Value");
  txtResearch_ = b.Get<Ui::Text>("Yields/Research/Value");
  imgResource_ = b.Get<Ui::Image>("Details/Resource/Icon");
  txtResource_ = b.Get<Ui::Text>("Details/Resource/Name");
  imgImprovement_ = b.Get<Ui::Image>("Details/Improvement/Icon");
  txtImprovement_ = b.Get<Ui::Text>("Details/Improvement/Name");
  imgUrban_ = b.Get<Ui::Image>("Details/Road/Icon");
  txtUrban_ = b.Get<Ui::Text>("Details/Road/Name");
  panelUnits_ = b.Object("Units");
  lstUnits_ = b.Object("Units/List/Viewport/Content");
  unitTemplate_ = b.Template("Row");
  Parts::UnitColumnIcons(GetObject(), "Units/Head");
  Kit::FixedIcon(GetObject(), "Yields/Food/Icon", "Icons/UI/Food");
  Kit::FixedIcon(GetObject(), "Yields/Production/Icon", "Icons/UI/Production");
  Kit::FixedIcon(GetObject(), "Yields/Gold/Icon", "Icons/UI/Gold");
  Kit::FixedIcon(GetObject(), "Yields/Research/Icon", "Icons/UI/Research");
  btnArmy_ = b.Get<Ui::Button>("Units/Army");
  if (Ui::Button* army = btnArmy_.Get()) army->onClick.AddListener(*this, [this] { ShowUIArmy(); });
  if (Ui::Button* close = b.Get<Ui::Button>("Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });
}

void UIHexInfo::ClearUnits() {
  // The whole row object is destroyed, not just the component on it. A row that is already gone
  // yields null and is skipped.
  for (const auto& h : rows_)
    if (UIUnitInHex* row = h.Get()) GetEngine().Destroy(&row->GetObject());
  rows_.clear();
}

void UIHexInfo::AddUnitInList(Game::Unit& unit) {
  Engine::Object* list = lstUnits_.Get();
  Engine::Object* o = list ? unitTemplate_.Make(*list) : nullptr;
  if (!o) return;
  auto& row = o->AddComponent<UIUnitInHex>();
  row.BindRow(*o);
  row.Init(unit);
  // The lambda holds the row by reference, which works because the row sits on the same object as
  // the button. It is also named as the listener's owner.
  if (Ui::Button* button = o->GetComponent<Ui::Button>()) button->onClick.AddListener(row, [&row] { row.Select(); });
  rows_.emplace_back(&row);
}

void UIHexInfo::Show(Hex::HexCell& cell) {
  // Kept for ShowUIArmy, which runs on a later press. As a handle it can be tested then.
  cell_ = &cell;
  const Game::Player* user = Game::UserPlayer();
  // Without a user there is nobody to work out yields for, so the texts are left at their
  // defaults.
  texts_ = user ? CellInfoFor(cell, *user) : CellInfoTexts{};
  const CellInfoTexts& t = texts_;
  Kit::PutIcon(imgBiome_, t.biomeIcon, Kit::kIconPlaceholder);
  Kit::SetText(txtBiome_, t.biome);
  Kit::SetText(txtFood_, t.food);
  Kit::SetText(txtProduction_, t.production);
  Kit::SetText(txtGold_, t.gold);
  Kit::SetText(txtResearch_, t.research);
  // An empty name means the cell has no such detail: its image is hidden, no icon is looked up,
  // and the text is blanked so that nothing of the previous cell remains.
  const auto detail = [](const auto& image, const auto& text, const std::string& name, const std::string& icon) {
    Kit::Shown(image, !name.empty());
    if (!name.empty()) Kit::PutIcon(image, icon, Kit::kIconPlaceholder);
    Kit::SetText(text, name);
  };
  detail(imgResource_, txtResource_, t.resource, t.resourceIcon);
  detail(imgImprovement_, txtImprovement_, t.improvement, t.improvementIcon);
  detail(imgUrban_, txtUrban_, t.road, t.roadIcon);
  // Cleared before filling, otherwise the units of the cell shown before would stay in the list.
  ClearUnits();
  for (const auto& h : cell.units)
    if (Game::Unit* unit = Game::UnitOf(h); unit && !unit->IsDestroyed()) AddUnitInList(*unit);
  Kit::Shown(panelUnits_, t.hasUnits);
  if (Ui::Button* army = btnArmy_.Get()) army->SetInteractable(t.armyPossible);
  if (!IsShown()) UIScreen::Show();
}

// Reads back what Show set on the button; with no button the answer is false.
bool UIHexInfo::ArmyPressable() const {
  const Ui::Button* army = btnArmy_.Get();
  return army && army->Interactable();
}

void UIHexInfo::ShowUIArmy() {
  Hex::HexCell* cell = cell_.Get();
  // Tested again here because the method is public and can be called without a press on the
  // button.
  if (!cell || !ArmyPressable()) return;
  if (auto* builder = dynamic_cast<UIArmy*>(Game::ArmyBuilderSlot::Instance())) builder->ShowFor(*cell, nullptr);
}

void UIHexInfo::OnUpdate() {
  // Checked every update, so a panel opened while the lock holds is closed again at its next
  // update.
  if (IsShown() && Game::Busy().locked) Hide();
}

}  // namespace Kelvarin::UI
