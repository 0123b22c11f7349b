/*
 * Builds a fresh list of rows for a unit's cell and turns a pressed row into a terraforming order.
 * Show asks TerraformOptions what the cell allows, looks up the record of each target biome, makes
 * a row from the template and hands it the record, unit and time. The row keeps these three for
 * its Select, which places the order and then closes the chooser through its slot. Bind has to run
 * before Show, because it fetches the list and the template that the rows need.
 */
#include "ui/hud/UITerraforming.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "model/hex/HexCell.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "ui/hud/ChooserFigures.h"
#include "ui/hud/PanelParts.h"
#include "world/Orders.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

// The record is kept by pointer and must outlive the row, while the unit is held through a handle
// that is tested again in Select.
void UITerraformingBiome::Init(const Game::TerrainResources& resource, Game::Unit& unit, int time) {
  resource_ = &resource;
  unit_ = &unit;
  time_ = time;
  Kit::PutIcon(imgIcon, resource.icon, Kit::kIconPlaceholder);
  Kit::SetText(txtName, Utils::TranslationManager::GetTranslationOrKey(resource.name));
  Kit::SetText(txtTime, std::to_string(time));
  const Hex::HexCell* cell = unit.Location();
  // The yields are those of the target biome, not the present one, with the cell's own river
  // counted in. A unit without a cell counts as having no river.
  const Yields y = TerraformYields(resource.biome, cell && cell->HasRiver());
  Kit::SetText(txtFood, std::to_string(y.food));
  Kit::SetText(txtProduction, std::to_string(y.production));
  Kit::SetText(txtGold, std::to_string(y.gold));
}

Hex::HexBiomeEnum UITerraformingBiome::Biome() const {
  return resource_ ? resource_->biome : Hex::HexBiomeEnum::None;
}

void UITerraformingBiome::Select() {
  Game::Unit* unit = unit_.Get();
  if (!unit || !resource_) return;
  // A refused order leaves the chooser open so that another row can be tried; any other outcome
  // closes it.
  if (Game::Orders::Terraform(*unit, resource_->biome, time_) == Game::OrderOutcome::Refused) return;
  if (auto* chooser = dynamic_cast<UITerraforming*>(Game::TerraformChooserSlot::Instance())) chooser->Hide();
}

void UITerraforming::Bind(Bindings& b) {
  // The chooser takes its slot once built, hidden as it starts.
  TerraformChooserSlot::SetInstance(*this);
  lstTerraforming_ = b.Object("List");
  template_ = b.Template("Row");
  if (Ui::Button* close = b.Get<Ui::Button>("Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });
}

// Rows already gone are skipped, and the handles are dropped afterwards so that a new Show starts
// from an empty list.
void UITerraforming::ClearList() {
  for (const auto& h : rows_)
    if (UITerraformingBiome* row = h.Get()) GetEngine().Destroy(&row->GetObject());
  rows_.clear();
}

void UITerraforming::Show(Game::Unit& unit) {
  unit_ = &unit;
  ClearList();
  const Game::GameData* rules = Game::GameData::instance.get();
  Engine::Object* list = lstTerraforming_.Get();
  if (const Hex::HexCell* cell = unit.Location(); cell && rules && list)
    for (const Game::Terraforming* option : TerraformOptions(*cell)) {
      const Game::TerrainResources* target = rules->GetTerrainResources(option->biome);
      Engine::Object* o = target ? template_.Make(*list) : nullptr;
      // An option without a terrain record, or a template that yields no object, costs just its
      // own row.
      if (!o) continue;
      auto& row = o->AddComponent<UITerraformingBiome>();
      Parts::YieldIcons(*o);
      row.imgIcon = Kit::At<Ui::Image>(*o, "Icon");
      row.txtName = Kit::At<Ui::Text>(*o, "Name");
      row.txtTime = Kit::At<Ui::Text>(*o, "Time/Value");
      row.txtFood = Kit::At<Ui::Text>(*o, "Food/Value");
      row.txtProduction = Kit::At<Ui::Text>(*o, "Production/Value");
      row.txtGold = Kit::At<Ui::Text>(*o, "Gold/Value");
      row.Init(*target, unit, option->time);
      if (Ui::Button* button = o->GetComponent<Ui::Button>()) button->onClick.AddListener(row, [&row] { row.Select(); });
      rows_.emplace_back(&row);
    }
  if (!IsShown()) UIScreen::Show();
}

void UITerraforming::OnUpdate() {
  if (IsShown() && Game::Busy().locked) Hide();
}

}  // namespace Kelvarin::UI
