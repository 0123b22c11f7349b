/*
 * Lists what a unit can build as rows, and turns a press on one into an Improve order. Show
 * removes the old rows, then makes each new one in two steps: AddRow creates it and finds its
 * widgets, and Init gives it the unit and the choice. A row carries an improvement or a road, not
 * both, and Select passes on both pointers with the unused one null.
 */
#include "ui/hud/UIImprovement.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "model/rules/Records.h"
#include "ui/hud/ChooserFigures.h"
#include "ui/hud/PanelParts.h"
#include "world/Orders.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

// An empty yield text hides the yield's whole object, so icon and value vanish together: a choice
// with only a production text shows just that pair.
void UIImprovementType::Fill(const ImprovementTexts& t) {
  Kit::PutIcon(imgIcon, t.icon, Kit::kIconPlaceholder);
  Kit::SetText(txtName, t.name);
  Kit::SetText(txtFood, t.food);
  Kit::SetText(txtProduction, t.production);
  Kit::SetText(txtGold, t.gold);
  Kit::Shown(imgFood, !t.food.empty());
  Kit::Shown(imgProduction, !t.production.empty());
  Kit::Shown(imgGold, !t.gold.empty());
}

// The row shares ownership of the improvement, and clears the road so that Select cannot send two
// choices.
void UIImprovementType::Init(std::shared_ptr<Game::TerrainImprovementType> improvement, Game::Unit& unit) {
  unit_ = &unit;
  improvement_ = std::move(improvement);
  urban_ = nullptr;
  if (improvement_) Fill(ImprovementRow(*improvement_));
}

// The road is kept by address only, so it has to outlive the row.
void UIImprovementType::Init(const Game::UrbanImprovementType& road, Game::Unit& unit) {
  unit_ = &unit;
  improvement_.reset();
  urban_ = &road;
  Fill(ImprovementRow(road));
}

void UIImprovementType::Select() {
  Game::Unit* unit = unit_.Get();
  if (!unit) return;
  // A refused order leaves the chooser open for another choice; any other outcome closes it.
  if (Game::Orders::Improve(*unit, improvement_.get(), urban_) == Game::OrderOutcome::Refused) return;
  if (auto* chooser = dynamic_cast<UIImprovement*>(Game::ImprovementChooserSlot::Instance())) chooser->Hide();
}

void UIImprovement::Bind(Bindings& b) {
  // The chooser takes its slot once built, hidden as it starts.
  ImprovementChooserSlot::SetInstance(*this);
  grid_ = b.Object("Grid");
  improvementTemplate_ = b.Template("Row");
  if (Ui::Button* close = b.Get<Ui::Button>("Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });
}

void UIImprovement::ClearImprovements() {
  for (const auto& h : rows_)
    if (UIImprovementType* row = h.Get()) GetEngine().Destroy(&row->GetObject());
  rows_.clear();
}

// The returned row is still blank, and a press before Init does nothing because it has no unit.
// Null comes back when the template makes no object.
UIImprovementType* UIImprovement::AddRow(Engine::Object& grid) {
  Engine::Object* o = improvementTemplate_.Make(grid);
  if (!o) return nullptr;
  auto& row = o->AddComponent<UIImprovementType>();
  Parts::YieldIcons(*o);
  row.imgIcon = Kit::At<Ui::Image>(*o, "Icon");
  row.txtName = Kit::At<Ui::Text>(*o, "Name");
  row.imgFood = FindPath(*o, "Food");
  row.txtFood = Kit::At<Ui::Text>(*o, "Food/Value");
  row.imgProduction = FindPath(*o, "Production");
  row.txtProduction = Kit::At<Ui::Text>(*o, "Production/Value");
  row.imgGold = FindPath(*o, "Gold");
  row.txtGold = Kit::At<Ui::Text>(*o, "Gold/Value");
  // The row lives on the button's own object, so the captured reference lasts as long as the
  // button does.
  if (Ui::Button* button = o->GetComponent<Ui::Button>()) button->onClick.AddListener(row, [&row] { row.Select(); });
  rows_.emplace_back(&row);
  return &row;
}

void UIImprovement::Show(const std::vector<std::shared_ptr<Game::TerrainImprovementType>>& improvements,
                         const std::vector<const Game::UrbanImprovementType*>& roads, Game::Unit& unit) {
  ClearImprovements();
  if (Engine::Object* grid = grid_.Get()) {
    // Improvements come before roads, each in the order given. Null entries are skipped before a
    // row is made, so they leave no blank one.
    for (const auto& improvement : improvements)
      if (improvement)
        if (UIImprovementType* row = AddRow(*grid)) row->Init(improvement, unit);
    for (const Game::UrbanImprovementType* road : roads)
      if (road)
        if (UIImprovementType* row = AddRow(*grid)) row->Init(*road, unit);
  }
  // Opens even when both lists are empty; an open chooser only has its rows replaced.
  if (!IsShown()) UIScreen::Show();
}

void UIImprovement::OnUpdate() {
  // Closes the chooser while the game is locked, so no order can be picked from it then.
  if (IsShown() && Game::Busy().locked) Hide();
}

}  // namespace Kelvarin::UI
