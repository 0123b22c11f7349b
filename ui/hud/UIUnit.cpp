/*
 * Fills a card with one unit's texts, picture and owner's emblem, and moves the camera or the
 * selection from its buttons. Show stores the unit and Refresh draws everything from it, either at
 * once or when the unit view reports a change. The unit is held through a handle, so each method
 * checks that it still exists. Stepping to another unit goes through the selection slot instead of
 * changing the card directly.
 */
#include "ui/hud/UIUnit.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/ViewRefresh.h"
#include "model/units/UnitLinks.h"
#include "render/HexMapCamera.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIKit.h"
#include "ui/hud/UnitFigures.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

namespace {

// The camera is found through the selection slot; the result is null when the slot is empty or
// something other than the camera fills it.
Hex::HexMapCamera* MapCamera() { return dynamic_cast<Hex::HexMapCamera*>(Game::UnitSelectionSlot::Instance()); }

// A missing image counts as not shown, which makes the caller write letters instead.
bool ShowOrPlain(Ui::Image* image, const std::string& path, Engine::Color plain) {
  return image && ShowIconOrPlain(*image, path, plain);
}

using Kit::SetText;

}  // namespace

void UIUnit::Bind(Bindings& b) {
  // The panel takes its slot once built, hidden as it starts.
  UnitCardSlot::SetInstance(*this);
  Game::ViewRefresh::Listen(Game::View::UnitCard, *this, [this] {
    // A hidden card skips the update, which loses nothing because Show refreshes before it opens.
    if (IsShown()) Refresh();
  });
  txtUnit_ = b.Get<Ui::Text>("Name");
  txtHP_ = b.Get<Ui::Text>("Figures/HP/Value");
  txtPower_ = b.Get<Ui::Text>("Figures/Power/Value");
  txtMove_ = b.Get<Ui::Text>("Figures/Moves/Value");
  txtDefense_ = b.Get<Ui::Text>("Figures/Defense/Value");
  txtAction_ = b.Get<Ui::Text>("Action");
  imgIcon_ = b.Get<Ui::Image>("Icon");
  iconLetters_ = b.Get<Ui::Text>("Icon/Letters");
  imgType_ = b.Get<Ui::Image>("Type");
  imgLeader_ = b.Get<Ui::Image>("Leader");
  leaderLetters_ = b.Get<Ui::Text>("Leader/Letters");
  // The emblem's colour is read once at binding and later serves as the plain colour for an owner
  // whose emblem cannot be shown.
  if (Ui::Image* leader = imgLeader_.Get()) leaderPlain_ = leader->GetColor();
  if (Ui::Button* c = b.Get<Ui::Button>("Center").Get()) c->onClick.AddListener(*this, [this] { Center(); });
  if (Ui::Button* n = b.Get<Ui::Button>("Next").Get()) n->onClick.AddListener(*this, [this] { SelectNextUnit(); });
  if (Ui::Button* p = b.Get<Ui::Button>("Previous").Get()) p->onClick.AddListener(*this, [this] { SelectPrevUnit(); });
}

void UIUnit::Show(Game::Unit& unit) {
  // Both windows are closed before the card is filled, even if the card is already open for
  // another unit.
  if (auto* city = Game::CityPanelSlot::Instance()) city->Hide();
  if (auto* technology = Game::TechnologyWindowSlot::Instance()) technology->Hide();
  unit_ = &unit;
  Refresh();
  if (!IsShown()) UIScreen::Show();
}

void UIUnit::Hide() {
  if (IsShown()) UIScreen::Hide();
}

void UIUnit::Refresh() {
  const Game::Unit* unit = unit_.Get();
  // With its unit gone, the card keeps its last texts and does not close itself.
  if (!unit) return;
  const UnitCardTexts t = CardTexts(*unit, Game::UserPlayer(), Game::Global::isDebug);
  SetText(txtUnit_, t.name);
  SetText(txtHP_, t.hitPoints);
  SetText(txtPower_, t.power);
  SetText(txtMove_, t.moves);
  SetText(txtDefense_, t.defense);
  SetText(txtAction_, t.action);
  const Game::Player* owner = unit->player;
  const Engine::Color colour = OwnerColour(owner);
  if (Ui::Image* type = imgType_.Get()) type->SetColor(colour);
  // The type's picture and the owner's emblem as shipped; where one is not, its letters
  // on a plain badge (the type's on a darker shade of the owner's colour).
  const bool picture = ShowOrPlain(imgIcon_.Get(), unit->type ? unit->type->image : std::string(),
                                   Engine::Lerp(colour, Engine::Color::Black(), 0.45f));
  // The letters are emptied when the picture is there, otherwise those of an earlier unit would
  // stay on top of it.
  SetText(iconLetters_, picture ? std::string() : Initials(t.name));
  const std::string emblem = EmblemOf(owner);
  const bool shown = ShowOrPlain(imgLeader_.Get(), emblem, leaderPlain_);
  // The emblem's letter comes from the last part of its path: "a/b/Kite" gives "Kite", and at most
  // one character of its initials is used. A path without a slash is taken whole.
  const std::size_t slash = emblem.find_last_of('/');
  SetText(leaderLetters_,
      shown ? std::string() : Initials(slash == std::string::npos ? emblem : emblem.substr(slash + 1)).substr(0, 1));
}

// Moving the camera and marking the cell are independent: without a camera the cell is still
// marked, and a unit without a cell is still centred on.
void UIUnit::Center() {
  const Game::Unit* unit = unit_.Get();
  if (Hex::HexMapCamera* camera = MapCamera(); camera && unit) camera->MoveToObjectSlowly(unit->MainObject(), 0.3f);
  if (Hex::MapTapSlot* taps = Hex::MapTapSlot::Instance(); taps && unit && unit->Location())
    taps->MarkCell(*unit->Location());
}

void UIUnit::Step(bool forward) {
  const Game::Unit* unit = unit_.Get();
  const Game::Player* user = Game::UserPlayer();
  if (!unit || !user) return;
  // No unit to step to leaves both selection and camera where they are.
  Game::Unit* next = SteppedUnit(*unit, *user, forward);
  if (!next) return;
  // The card's own unit is not set here; selecting the unit is left to the slot, and the camera
  // follows even if that slot is empty.
  if (Game::UnitSelectionSlot* selection = Game::UnitSelectionSlot::Instance()) selection->SelectUnit(*next);
  if (Hex::HexMapCamera* camera = MapCamera()) camera->MoveToObject(next->MainObject());
}

}  // namespace Kelvarin::UI
