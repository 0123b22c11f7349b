/*
 * Keeps one row for each living unit of the user and lets a tap on a row lead to that unit. Reset
 * destroys the old rows and calls AddUnit for each unit, which copies the row template, finds its
 * parts and hands the row to Init to listen and fill itself. Changes within a unit are redrawn by
 * its row. Changes in the set of units are found by Stale, asked both by the list's listener and
 * by OnUpdate, and are answered with a full rebuild.
 */
#include "ui/hud/UIUnitsList.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/services/ViewRefresh.h"
#include "model/units/UnitLinks.h"
#include "render/HexMapCamera.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIKit.h"
#include "ui/hud/UnitFigures.h"
#include "world/MapPanelSlots.h"
#include "model/enums/NotificationEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

namespace {

using Kit::SetText;

}  // namespace

// ---- a row ----

void UIUnitInList::Init(Game::Unit& unit) {
  unit_ = &unit;
  // The name is written only here, since Refresh leaves it alone; a unit without a type gets an
  // empty one.
  SetText(txtName, unit.type ? Utils::TranslationManager::GetTranslationOrKey(unit.type->name) : std::string());
  Game::ViewRefresh::Listen(Game::View::UnitList, &unit, *this, [this] { Refresh(); });
  Refresh();
}

void UIUnitInList::Refresh() {
  const Game::Unit* unit = unit_.Get();
  if (!unit) return;
  SetText(txtAction, OrderName(unit->currentAction));
  SetText(txtHP, CurrentOver(unit->CurrentHitPoints(), unit->HitPoints()));
  SetText(txtMove, CurrentOver(unit->CurrentMovePoints(), unit->MovePoints()));
  // The rank's and the army's badges as the rules name them; where a badge's icon is not
  // shipped, the rank's number or the army's size on the plain badge.
  const Game::GameData* rules = Game::GameData::instance.get();
  const Game::Ranking* rank = rules ? rules->GetRanking(unit->rank) : nullptr;
  // With no image at all this is false too, so the number is still written. A rank the rules don't
  // know passes an empty icon name.
  const bool rankShown = imgRank && ShowIconOrPlain(*imgRank, rank ? rank->icon : std::string(), rankPlain);
  SetText(txtRank, rankShown ? std::string() : std::to_string(unit->rank));
  Engine::Object* army = imgArmy.Get();
  // A single unit hides the badge. The steps below still give the hidden badge the Army2 icon or
  // "x2", which does no harm because it is switched on again only after the size has grown and
  // this method has run.
  if (army) army->SetActive(unit->armySize > 1);
  const Game::IconType* badge =
      rules ? rules->GetIcon(unit->armySize > 2 ? Game::IconTypeEnum::Army3 : Game::IconTypeEnum::Army2) : nullptr;
  Ui::Image* armyImage = army ? army->GetComponent<Ui::Image>() : nullptr;
  const bool armyShown = armyImage && ShowIconOrPlain(*armyImage, badge ? badge->icon : std::string(), armyPlain);
  SetText(txtArmy, armyShown ? std::string() : unit->armySize > 2 ? "x3" : "x2");
}

void UIUnitInList::MoveTo() {
  Game::Unit* unit = unit_.Get();
  if (!unit) return;
  // The camera is reached through the selection slot: if the slot's holder is no map camera, the
  // view stays put but the unit is still selected below.
  if (auto* camera = dynamic_cast<Hex::HexMapCamera*>(Game::UnitSelectionSlot::Instance()))
    camera->MoveToObject(unit->MainObject());
  if (Game::UnitSelectionSlot* selection = Game::UnitSelectionSlot::Instance()) selection->SelectUnit(*unit);
  if (Hex::MapTapSlot* taps = Hex::MapTapSlot::Instance(); taps && unit->Location()) taps->MarkCell(*unit->Location());
  if (Game::UnitsListSlot* list = Game::UnitsListSlot::Instance()) list->Hide();
}

// ---- the list ----

void UIUnitsList::Bind(Bindings& b) {
  // The list takes its slot once built, hidden as it starts.
  UnitsListSlot::SetInstance(*this);
  // Each row redraws itself for its unit; the list follows which units are the user's.
  Game::ViewRefresh::Listen(Game::View::UnitList, *this, [this] {
    // A hidden list is left out of date on purpose, as Show rebuilds it anyway.
    if (!UIScreen::IsShown()) return;
    if (const Game::Player* user = Game::UserPlayer(); user && Stale()) Reset(*user);
  });
  content_ = b.Object("List/Viewport/Content");
  rowTemplate_ = b.Template("Row");
  if (Ui::Button* close = b.Get<Ui::Button>("Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });
}

void UIUnitsList::Show() {
  if (const Game::Player* user = Game::UserPlayer()) Reset(*user);
  if (!UIScreen::IsShown()) UIScreen::Show();
}

void UIUnitsList::Hide() {
  if (UIScreen::IsShown()) UIScreen::Hide();
}

void UIUnitsList::AddUnit(Game::Unit& unit) {
  Engine::Object* parent = content_.Get();
  Engine::Object* row = parent ? rowTemplate_.Make(*parent) : nullptr;
  if (!row) return;
  auto& r = row->AddComponent<UIUnitInList>();
  r.txtName = Kit::At<Ui::Text>(*row, "Name");
  r.txtAction = Kit::At<Ui::Text>(*row, "Action");
  r.txtHP = Kit::At<Ui::Text>(*row, "HP");
  r.txtMove = Kit::At<Ui::Text>(*row, "Move");
  r.txtRank = Kit::At<Ui::Text>(*row, "Rank/Letters");
  r.txtArmy = Kit::At<Ui::Text>(*row, "Army/Letters");
  r.imgArmy = FindPath(*row, "Army");
  if (Engine::Object* rank = FindPath(*row, "Rank")) r.imgRank = rank->GetComponent<Ui::Image>();
  // The template's own colours must be read before Init, whose first Refresh may already repaint
  // the badges.
  if (Ui::Image* rank = r.imgRank.Get()) r.rankPlain = rank->GetColor();
  if (Engine::Object* army = r.imgArmy.Get())
    if (auto* image = army->GetComponent<Ui::Image>()) r.armyPlain = image->GetColor();
  if (Ui::Button* button = row->GetComponent<Ui::Button>())
    button->onClick.AddListener(r, [&r] { r.MoveTo(); });
  // Comes after the handles are set, because Init fills the row through them at once.
  r.Init(unit);
  rows_.emplace_back(&r);
}

// Destroys only the row's object; the caller takes the handle out of `rows_`.
void UIUnitsList::Drop(UIUnitInList& row) {
  GetEngine().Destroy(&row.GetObject());
}

void UIUnitsList::RemoveUnit(const Game::Unit& unit) {
  // Rows whose object is gone give a null handle and are skipped; a unit without a row changes
  // nothing.
  auto it = std::ranges::find_if(rows_, [&](const auto& h) { return h && h->RowUnit() == &unit; });
  if (it == rows_.end()) return;
  Drop(**it);
  rows_.erase(it);
}

void UIUnitsList::UpdateUnit(const Game::Unit& unit) {
  for (const auto& h : rows_)
    if (h && h->RowUnit() == &unit) {
      h->Refresh();
      return;
    }
}

void UIUnitsList::Reset(const Game::Player& player) {
  for (const auto& h : rows_)
    if (UIUnitInList* row = h.Get()) Drop(*row);
  rows_.clear();
  for (const auto& h : player.units)
    if (Game::Unit* unit = h.Get(); unit && !unit->IsDestroyed()) AddUnit(*unit);
}

// A unit placed or gone since the list was built.
bool UIUnitsList::Stale() const {
  const Game::Player* user = Game::UserPlayer();
  if (!user) return false;
  std::size_t alive = 0;
  for (const auto& h : user->units)
    if (const Game::Unit* unit = h.Get(); unit && !unit->IsDestroyed()) ++alive;
  // Three rows for two living units is stale at once. Equal counts can still hide one unit lost
  // and another gained, so the rows are then checked one by one. A mere change in the units' order
  // is not noticed.
  if (alive != rows_.size()) return true;
  // Another user's rows (the device changed hands) are stale too.
  return std::ranges::any_of(rows_, [user](const auto& h) {
    return !h || !h->RowUnit() || h->RowUnit()->IsDestroyed() || h->RowUnit()->player != user;
  });
}

// Checks on each update while shown, so a unit that comes or goes without a UnitList refresh is
// caught as well.
void UIUnitsList::OnUpdate() {
  if (!UIScreen::IsShown() || !Stale()) return;
  if (const Game::Player* user = Game::UserPlayer()) Reset(*user);
}

}  // namespace Kelvarin::UI
