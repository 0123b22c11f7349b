/*
 * Offers the orders of the selected unit as buttons and carries a press through to an order, a
 * chooser or a wait for a target. Show decides which buttons appear, and Order then dispatches the
 * pressed one. Orders that need a cell store a pending action in actionSelected_, mark the
 * possible cells and reduce the bar to its cancel button. Ok confirms a target for a moon
 * building, while Cancel steps back from a pending action or, with none pending, drops the
 * selection. Target cells carry a highlight on the map, so they must be released through
 * ClearTargetCells before the list is replaced.
 */
#include "ui/hud/UIUnitActions.h"

#include <algorithm>
#include <memory>

#include "engine/ui/Button.h"
#include "model/cities/CellYields.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexGridChunk.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/units/UnitLinks.h"
#include "ui/common/UIKit.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/UICombat.h"
#include "ui/hud/UnitOrderRules.h"
#include "world/Orders.h"
#include "world/ScreenSlots.h"
#include "world/UnitChooserSlots.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::UI {

using Game::Unit;
using Game::UnitActionEnum;
using Hex::HexCell;
using Utils::TranslationManager;

namespace {

constexpr Hex::HexColor kTargetRed{1, 0, 0, 1};

void UnSelect() {
  if (Game::UnitSelectionSlot* selection = Game::UnitSelectionSlot::Instance()) selection->UnSelectUnit();
}

// An empty key stays empty: a message without a title.
std::string Translated(const char* key) { return *key ? Kit::Translated(key) : std::string(); }

}  // namespace

void UIUnitActions::Bind(Bindings& b) {
  // The bar takes its slot once built, hidden as it starts.
  UnitOrdersBarSlot::SetInstance(*this);
  for (UnitActionEnum order : OrderButtons()) {
    // The enum's name is also the name of the button in the layout, so renaming a value breaks the
    // link without an error: the button is then not found and its order is never offered.
    const std::string name(Kelvarin::EnumName(order));
    Engine::Handle<Engine::Ui::Button> button = b.Get<Engine::Ui::Button>("Grid/" + name);
    if (!button) continue;
    button->onClick.AddListener(*this, [this, order] { Order(order); });
    buttons_.push_back({order, Engine::ObjectHandle(&button->GetObject()), button});
  }
  if (Engine::Ui::Button* ok = b.Get<Engine::Ui::Button>("Grid/Ok").Get()) {
    ok->onClick.AddListener(*this, [this] { Ok(); });
    ok_ = &ok->GetObject();
  }
  if (Engine::Ui::Button* cancel = b.Get<Engine::Ui::Button>("Grid/Cancel").Get()) {
    cancel->onClick.AddListener(*this, [this] { Cancel(); });
    cancel_ = &cancel->GetObject();
  }
}

// Also the way back from a pending action: the action is reset and each button is decided anew,
// since ShowCancelOnly has switched them off.
void UIUnitActions::Show(Unit& unit, bool withOk, bool withCancel) {
  unit_ = &unit;
  actionSelected_ = UnitActionEnum::None;
  if (Engine::Object* ok = ok_.Get()) ok->SetActive(withOk);
  if (Engine::Object* cancel = cancel_.Get()) cancel->SetActive(withCancel);
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  for (OrderButton& b : buttons_) {
    const OfferedOrder o = grid ? DecideOrder(unit, b.order, *grid) : OfferedOrder{};
    if (Engine::Object* object = b.object.Get()) object->SetActive(o.shown);
    // An order that leaves enabled unset keeps the button's earlier state; just a definite yes or
    // no changes it.
    if (Engine::Ui::Button* button = b.button.Get(); button && o.enabled) button->SetInteractable(*o.enabled);
  }
  if (!IsShown()) UIScreen::Show();
}

// The pending action and the target cells are left untouched, so Order and Targeting can set them
// before calling this. The unit may be null, in which case Guarded blocks further orders.
void UIUnitActions::ShowCancelOnly(Unit* unit) {
  unit_ = unit;
  for (OrderButton& b : buttons_)
    if (Engine::Object* object = b.object.Get()) object->SetActive(false);
  if (Engine::Object* ok = ok_.Get()) ok->SetActive(false);
  if (Engine::Object* cancel = cancel_.Get()) cancel->SetActive(true);
  if (!IsShown()) UIScreen::Show();
}

void UIUnitActions::ShowOkCancelOnly(Unit* unit) {
  ShowCancelOnly(unit);
  // This has to follow ShowCancelOnly, which switches the same button off.
  if (Engine::Object* ok = ok_.Get()) ok->SetActive(true);
}

void UIUnitActions::Hide() {
  // Marks and pending action are cleared even if the bar is already hidden, so Hide also serves to
  // end targeting.
  ClearTargetCells();
  actionSelected_ = UnitActionEnum::None;
  if (IsShown()) UIScreen::Hide();
  // The outline goes; the zone's cells stay for whoever reads them.
  ShowZone({});
}

bool UIUnitActions::IsTarget(const HexCell& cell) const {
  // The handle of a vanished cell gives null and so never equals the address of a real one.
  return std::ranges::any_of(targetCells_, [&](const auto& h) { return h.Get() == &cell; });
}

void UIUnitActions::ClearTargetCells() {
  for (const auto& h : targetCells_)
    if (HexCell* c = h.Get()) {
      // The highlight is undone before the list is emptied, because afterwards nothing here knows
      // which cells were marked.
      c->DisableHighlight();
      if (c->chunk) c->chunk->ShowUI(false);
    }
  targetCells_.clear();
}

void UIUnitActions::HighlightTargets() {
  for (const auto& h : targetCells_)
    if (HexCell* c = h.Get()) {
      // The label is blanked before the chunk's UI is shown, so a target appears with its red
      // highlight and no text.
      c->SetLabel({});
      c->EnableHighlight(kTargetRed);
      if (c->chunk) c->chunk->ShowUI(true);
    }
}

void UIUnitActions::ShowZone(const Game::CellList& cells) const {
  if (Game::TerritoryZoneSlot* territories = Game::TerritoryZoneSlot::Instance())
    territories->ShowZone(cells, Engine::Color::Red());
}

std::vector<UIUnitActions::ButtonState> UIUnitActions::ShownOrders() const {
  std::vector<ButtonState> shown;
  for (const OrderButton& b : buttons_) {
    const Engine::Object* object = b.object.Get();
    const Engine::Ui::Button* button = b.button.Get();
    // An order counts as shown by its object's own active flag. One that is visible but cannot be
    // pressed is still listed, with false beside it.
    if (object && object->ActiveSelf()) shown.push_back({b.order, button && button->Interactable()});
  }
  return shown;
}

bool UIUnitActions::OkShown() const { return ok_ && ok_->ActiveSelf(); }
bool UIUnitActions::CancelShown() const { return cancel_ && cancel_->ActiveSelf(); }

// A missing unit is tested first, which makes the later read of isMoving valid. Order relies on
// this as well, as it dereferences the unit right after the guard.
bool UIUnitActions::Guarded() const {
  const Unit* unit = unit_.Get();
  return !unit || Game::Busy() || unit->isMoving;
}

void UIUnitActions::Message(const char* titleKey, const char* textKey) const {
  if (UIMessageBox* box = UIMessageBox::Instance())
    box->Show(Translated(titleKey), Translated(textKey), 3, true, nullptr, false);
}

void UIUnitActions::Order(UnitActionEnum order) {
  // Repair and Clean are turned away before anything else, so a press on either has no effect.
  if (order == UnitActionEnum::Repair || order == UnitActionEnum::Clean || Guarded()) return;
  Unit& unit = *unit_.Get();
  HexCell* cell = unit.Location();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  switch (order) {
    case UnitActionEnum::Nothing:
    case UnitActionEnum::Defend:
    case UnitActionEnum::Alert:
    case UnitActionEnum::Rest:
    case UnitActionEnum::Explore:
      Game::Orders::StandingOrder(unit, order);
      return;
    case UnitActionEnum::AutoImprove:
      // Only an invalid result brings the message; other outcomes pass silently.
      if (Game::Orders::AutoImprove(unit) == Game::OrderOutcome::Invalid) Message("Info", "No Improvement Available");
      return;
    case UnitActionEnum::Move:
      // An air unit first loses any marked cells, so targets of an earlier order do not stay lit
      // during the move.
      if (unit.type && unit.type->dimension == Game::UnitDimensionEnum::Air) ClearTargetCells();
      // Nothing moves yet. The action is left pending, and the bar offers nothing but cancel until
      // it is resolved.
      actionSelected_ = UnitActionEnum::Move;
      ShowCancelOnly(&unit);
      return;
    case UnitActionEnum::RoadTo:
      actionSelected_ = UnitActionEnum::RoadTo;
      ShowCancelOnly(&unit);
      return;
    case UnitActionEnum::Attack:
      if (!grid || !cell) return;
      ClearTargetCells();
      // Attack looks just one cell around the unit. Without an enemy there, the bar stays as it is
      // and no message appears, although earlier marks are already gone.
      for (HexCell* c : EnemyCells(unit, grid->GetCellsInRadius(cell, 1))) targetCells_.emplace_back(c);
      if (!targetCells_.empty()) Targeting(UnitActionEnum::Attack);
      return;
    case UnitActionEnum::Bombarde: {
      if (!grid || !cell) return;
      const std::vector<HexCell*> zone = grid->GetVisibleCells(cell, unit.attackRange);
      // Bombardment waits as Attack, not under its own name, so code that reads the pending action
      // handles both alike. They differ in the zone: the unit's attack range here, a radius of one
      // above.
      Zoned(UnitActionEnum::Attack, zone, EnemyCells(unit, zone), "Attack", "No Target");
      return;
    }
    case UnitActionEnum::AirTransport:
      ClearTargetCells();
      for (HexCell* c : AirTransportTargets(unit, Game::UserPlayer())) targetCells_.emplace_back(c);
      if (targetCells_.empty())
        Message("Airport", "No city available");
      else
        Targeting(UnitActionEnum::AirTransport);
      return;
    case UnitActionEnum::Embark:
    case UnitActionEnum::Disembark: {
      if (!grid || !cell) return;
      // A land unit boards and lands next to it; the others as far as they strike.
      const bool land = unit.type && unit.type->dimension == Game::UnitDimensionEnum::Land;
      const std::vector<HexCell*> zone = grid->GetVisibleCells(cell, land ? 1 : unit.attackRange);
      // The zone is used for the outline alone; the cells that can be chosen are those the unit
      // itself reports.
      if (order == UnitActionEnum::Embark)
        Zoned(order, zone, unit.GetPlacesToEmbark(), "", "No place available to embark");
      else
        Zoned(order, zone, unit.GetPlacesToDisembark(), "", "No place available to disembark");
      return;
    }
    case UnitActionEnum::Improve:
      Improve(unit);
      return;
    case UnitActionEnum::Terraform:
      // The chooser receives the unit before the selection is dropped, and the selection is
      // dropped even when no chooser is there. Promotion and Army follow the same order, while
      // Upgrade and Trade keep the unit selected.
      if (auto* chooser = Game::TerraformChooserSlot::Instance()) chooser->Show(unit);
      UnSelect();
      return;
    case UnitActionEnum::Promotion:
      if (auto* chooser = Game::PromotionChooserSlot::Instance()) chooser->Show(unit);
      UnSelect();
      return;
    case UnitActionEnum::Upgrade:
      if (auto* dialog = Game::UnitUpgradeSlot::Instance()) dialog->Show(unit);
      return;
    case UnitActionEnum::Army:
      if (auto* builder = Game::ArmyBuilderSlot::Instance(); builder && cell) builder->Show(*cell, unit);
      UnSelect();
      return;
    case UnitActionEnum::Trade:
      if (auto* window = Game::NewTradeRouteSlot::Instance()) window->Show(unit);
      return;
    case UnitActionEnum::City:
      Game::Orders::FoundCity(unit);
      return;
    case UnitActionEnum::Disband:
      Disband(unit);
      return;
    default:
      return;
  }
}

// The unit is passed on from unit_ because ShowCancelOnly writes that field again; a null there
// would lose it.
void UIUnitActions::Targeting(UnitActionEnum pending) {
  HighlightTargets();
  actionSelected_ = pending;
  ShowCancelOnly(unit_.Get());
}

// Bombardment, boarding and landing: the reach is outlined in red first, and stays
// outlined when nothing in it can be targeted.
void UIUnitActions::Zoned(UnitActionEnum pending, const std::vector<HexCell*>& zone, std::vector<HexCell*> targets,
                          const char* titleKey, const char* noneKey) {
  // These cells are kept after the outline is gone, since Ok reads them later as the chosen zone.
  zoneCells_.assign(zone.begin(), zone.end());
  ShowZone(zoneCells_);
  // The old targets must be cleared before the new ones are assigned, or their highlights would
  // remain on the map with nothing left to remove them.
  ClearTargetCells();
  targetCells_.assign(targets.begin(), targets.end());
  if (targetCells_.empty())
    Message(titleKey, noneKey);
  else
    Targeting(pending);
}

void UIUnitActions::Improve(Unit& unit) {
  HexCell* cell = unit.Location();
  const Game::GameData* rules = Game::GameData::instance.get();
  if (!cell || !unit.player || !rules) return;
  // A null resource means the cell has none for this player, and the improvements are then
  // generated for None.
  const Game::ResourceType* resource = cell->GetResourceType(*unit.player);
  auto improvements = Utils::GenerateImprovementTypes(Hex::GetAvailableImprovements(*cell, *unit.player),
                                                      resource ? resource->type : Game::ResourceTypeEnum::None);
  std::vector<const Game::UrbanImprovementType*> roads;
  for (Game::UrbanImprovementTypeEnum k : Hex::GetAvailableUrbanImprovements(*cell, *unit.player))
    if (const Game::UrbanImprovementType* road = rules->GetUrbanImprovementType(k)) roads.push_back(road);
  // With neither improvements nor roads there is nothing to choose, and no empty chooser opens.
  if (improvements.empty() && roads.empty()) return;
  if (auto* chooser = Game::ImprovementChooserSlot::Instance()) chooser->Show(improvements, roads, unit);
}

void UIUnitActions::Disband(Unit& unit) {
  UIInputBox* box = UIInputBox::Instance();
  if (!box) return;
  // The answer acts on the unit asked about, whatever is selected by then.
  Engine::Handle<Unit> asked(&unit);
  box->Show("", Translated("Are you sure you want to delete this unit ?"), false, "",
            [asked](UIInputBox::Response response, const std::string&) {
              if (response != UIInputBox::Response::Ok) return;
              // The dialog may stay open for a while, so the unit is looked up again on the answer
              // and skipped if it is gone or being destroyed.
              if (Unit* u = asked.Get(); u && !u->IsDestroyed()) Game::Orders::Disband(*u);
            });
}

// Acts only while a target for a moon building is being chosen. With no building selected it
// behaves like Cancel; with a slot, user or zone missing it does nothing and the choice stays
// open.
void UIUnitActions::Ok() {
  if (actionSelected_ != UnitActionEnum::SelectTargetForSpaceBuilding) return;
  const Game::MoonBuildingListSlot* moon = Game::MoonBuildingListSlot::Instance();
  const std::optional<Game::BuildingTypeEnum> building = moon ? moon->SelectedBuilding() : std::nullopt;
  if (!building) {
    Cancel();
    return;
  }
  const std::optional<int> slot = moon->SelectedSlot();
  const Game::Player* user = Game::UserPlayer();
  std::vector<HexCell*> zone;
  // The cells keep their order here, which matters because the extractor is placed on the first
  // one.
  for (const auto& h : zoneCells_)
    if (HexCell* c = h.Get()) zone.push_back(c);
  if (!slot || !user || zone.empty()) return;
  switch (*building) {
    case Game::BuildingTypeEnum::SpaceRocketLauncher:
      // The war check comes before the launch, and a failed check leaves the bar open so the
      // player can pick another zone.
      if (!Game::ZoneAtWar(*user, zone)) {
        Message("", "Cannot launch here. You must declare war first.");
        return;
      }
      // Just a completed order closes the bar; otherwise the target choice remains and can be
      // confirmed again.
      if (Game::Orders::LaunchOrbitalStrike(*slot, zone) == Game::OrderOutcome::Done) Hide();
      return;
    case Game::BuildingTypeEnum::ResourceExtractor:
      // The target is the centre of the zone the map's tap drew: the cell the zone was
      // drawn for, whatever was tapped since.
      if (Game::Orders::PlaceResourceExtractor(*slot, *zone.front()) == Game::OrderOutcome::Done) Hide();
      return;
    default:
      return;
  }
}

// Works in steps. Cancelling an attack clears the targets and brings the order buttons back; a
// second press then finds no pending action and deselects the unit.
void UIUnitActions::Cancel() {
  if (actionSelected_ == UnitActionEnum::None) {
    UnSelect();
    return;
  }
  ClearTargetCells();
  // A moon building was chosen from its list, so the player is returned there and not to a unit's
  // orders. Hide then resets the pending action.
  if (actionSelected_ == UnitActionEnum::SelectTargetForSpaceBuilding) {
    if (auto* list = Game::MoonBuildingsSlot::Instance()) list->Show();
    Hide();
    return;
  }
  actionSelected_ = UnitActionEnum::None;
  // The fight preview belongs to the action just dropped, so it is closed before the orders
  // return.
  if (auto* preview = dynamic_cast<UICombat*>(Game::CombatPreviewSlot::Instance())) preview->Hide();
  // If the unit has vanished meanwhile, the bar stays as it is, with no pending action; the next
  // cancel then deselects.
  if (Unit* unit = unit_.Get()) Show(*unit, false, true);
}

}  // namespace Kelvarin::UI
