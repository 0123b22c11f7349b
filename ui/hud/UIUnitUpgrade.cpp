/*
 * Shows a unit's present figures beside those of its upgrade and orders the upgrade when the
 * button is pressed. Bind fetches the handles that Show later writes through. Show works the
 * figures out once and keeps them with a handle to the unit, and Upgrade orders from that kept
 * pair, so the type bought is the one on display. OnUpdate hides the dialog as soon as the game is
 * locked.
 */
#include "ui/hud/UIUnitUpgrade.h"

#include <string>

#include "engine/ui/Button.h"
#include "ui/hud/PanelParts.h"
#include "ui/hud/UnitFigures.h"
#include "world/Orders.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

void UIUnitUpgrade::BindSide(Bindings& b, const char* name, Side& side) {
  const std::string at(name);
  side.BindFigures(b, at, "/Picture");
  side.name = b.Get<Ui::Text>(at + "/Name");
  side.move = b.Get<Ui::Text>(at + "/Move/Value");
}

void UIUnitUpgrade::Bind(Bindings& b) {
  // The dialog takes its slot once built, hidden as it starts.
  UnitUpgradeSlot::SetInstance(*this);
  BindSide(b, "From", from_);
  BindSide(b, "To", to_);
  txtCost_ = b.Get<Ui::Text>("Cost/Value");
  Kit::FixedIcon(GetObject(), "Cost/Icon", "Icons/UI/Gold");
  imgResource_ = b.Get<Ui::Image>("Resource/Icon");
  txtResource_ = b.Get<Ui::Text>("Resource/Name");
  txtInfo_ = b.Get<Ui::Text>("Info");
  btnUpgrade_ = b.Get<Ui::Button>("Upgrade");
  if (Ui::Button* upgrade = btnUpgrade_.Get()) upgrade->onClick.AddListener(*this, [this] { Upgrade(); });
  if (Ui::Button* close = b.Get<Ui::Button>("Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });
}

namespace {

void FillSide(const auto& side, const std::string& image, const std::string& name, const std::string& power,
              const std::string& defense, const std::string& hp, const std::string& move, const Game::Player* owner) {
  // The type's picture, or its owner's colour with the type's letters until it is shipped.
  const bool shipped = Kit::PutIcon(side.picture, image, Parts::SideColour(owner));
  // The letters are blanked when the picture is drawn, so they never lie over it.
  Kit::SetText(side.letters, shipped ? std::string() : Initials(name));
  Kit::SetText(side.name, name);
  side.FillFigures(power, defense, hp);
  Kit::SetText(side.move, move);
}

}  // namespace

void UIUnitUpgrade::Show(Game::Unit& unit) {
  UpgradeFigures f = UpgradeFor(unit);
  // Without a type to upgrade to, the dialog stays as it was, hidden or still showing an earlier
  // unit.
  if (!f.to) return;
  unit_ = &unit;
  figures_ = std::move(f);
  // `f` has been moved from by now, so the texts read the kept copy.
  const UpgradeFigures& u = figures_;
  FillSide(from_, u.fromImage, u.fromName, u.fromPower, u.fromDefense, u.fromHP, u.fromMove, unit.player);
  FillSide(to_, u.toImage, u.toName, u.toPower, u.toDefense, u.toHP, u.toMove, unit.player);
  Kit::SetText(txtCost_, std::to_string(u.cost));
  Kit::Shown(imgResource_, !u.resourceName.empty());
  if (!u.resourceName.empty()) Kit::PutIcon(imgResource_, u.resourceIcon, Kit::kIconPlaceholder);
  Kit::SetText(txtResource_, u.resourceName);
  Kit::SetText(txtInfo_, u.info);
  if (Ui::Button* upgrade = btnUpgrade_.Get()) upgrade->SetInteractable(u.allowed);
  // A call while the dialog is open only refills it.
  if (!IsShown()) UIScreen::Show();
}

bool UIUnitUpgrade::UpgradePressable() const {
  const Ui::Button* upgrade = btnUpgrade_.Get();
  return upgrade && upgrade->Interactable();
}

void UIUnitUpgrade::Upgrade() {
  Game::Unit* unit = unit_.Get();
  if (!unit || !figures_.to || !UpgradePressable()) return;
  // Any outcome but Done leaves the dialog open with its figures as they were.
  if (Game::Orders::Upgrade(*unit, *figures_.to) != Game::OrderOutcome::Done) return;
  Hide();
}

void UIUnitUpgrade::OnUpdate() {
  if (IsShown() && Game::Busy().locked) Hide();
}

}  // namespace Kelvarin::UI
