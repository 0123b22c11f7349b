/*
 * Previews a fight and starts it on request. Each Show overload stores the two sides and calls
 * Fill, which computes the figures and writes them to the widgets; Fight later reads the same
 * stored handles, not the figures. The defender is either a unit or a city, and the two handles
 * that hold it must not both be set.
 */
#include "ui/hud/UICombat.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "model/rules/Records.h"
#include "world/Orders.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

// The name is the root of the side's widget paths: "Attacker" leads to "Attacker/Type" and
// "Attacker/Health/Fill".
void UICombat::BindSide(Bindings& b, const char* name, Side& side) {
  const std::string at(name);
  side.BindFigures(b, at, "/Icon/Picture");
  side.type = b.Get<Ui::Text>(at + "/Type");
  side.health = b.Get<Ui::Image>(at + "/Health/Fill");
}

void UICombat::Bind(Bindings& b) {
  // The panel takes its slot once built, hidden as it starts.
  CombatPreviewSlot::SetInstance(*this);
  BindSide(b, "Attacker", attackerSide_);
  BindSide(b, "Defender", defenderSide_);
  if (Ui::Button* fight = b.Get<Ui::Button>("Fight").Get()) fight->onClick.AddListener(*this, [this] { Fight(); });
}

void UICombat::Show(Game::Unit& attacker, Game::Unit& defender) {
  attacker_ = &attacker;
  defender_ = &defender;
  // Clears the city of an earlier preview; Fight looks at the city first and would otherwise
  // attack it instead of this unit.
  city_.Reset();
  Fill();
  // A preview that is already open is only refilled.
  if (!IsShown()) UIScreen::Show();
}

void UICombat::Show(Game::Unit& attacker, Game::City& city) {
  attacker_ = &attacker;
  // Clears the unit of an earlier preview, which Fill would otherwise prefer to the city.
  defender_.Reset();
  city_ = &city;
  Fill();
  if (!IsShown()) UIScreen::Show();
}

namespace {

using Kit::SetText;

// The unit's picture until the unit art lands: its owner's colour with the type's letters.
void Picture(const Engine::Handle<Ui::Image>& picture, const Engine::Handle<Ui::Text>& letters,
             const Game::Player* owner, const std::string& name) {
  if (Ui::Image* image = picture.Get()) image->SetColor(Parts::SideColour(owner));
  SetText(letters, Initials(name));
}

}  // namespace

void UICombat::Fill() {
  Game::Unit* attacker = attacker_.Get();
  // If the attacker or both possible defenders are gone, Fill returns before touching the widgets
  // and the earlier figures stay.
  if (!attacker) return;
  if (Game::Unit* defender = defender_.Get())
    figures_ = PreviewFigures(*attacker, *defender);
  else if (Game::City* city = city_.Get())
    figures_ = PreviewFigures(*attacker, *city);
  else
    return;
  const CombatFigures& f = figures_;
  SetText(attackerSide_.type, f.attackerType);
  attackerSide_.FillFigures(f.attackerPower, f.attackerDefense, f.attackerHP);
  SetText(defenderSide_.type, f.defenderType);
  defenderSide_.FillFigures(f.defenderPower, f.defenderDefense, f.defenderHP);
  Picture(attackerSide_.picture, attackerSide_.letters, attacker->player, f.attackerType);
  // A city has no type name to draw letters from, so its size is passed in that place.
  if (Game::Unit* defender = defender_.Get())
    Picture(defenderSide_.picture, defenderSide_.letters, defender->player, f.defenderType);
  else if (Game::City* city = city_.Get())
    Picture(defenderSide_.picture, defenderSide_.letters, city->player, std::to_string(city->size));
  if (Ui::Image* bar = attackerSide_.health.Get()) bar->SetFillAmount(f.attackerHealth);
  if (Ui::Image* bar = defenderSide_.health.Get()) bar->SetFillAmount(f.defenderHealth);
}

void UICombat::Fight() {
  Game::Unit* attacker = attacker_.Get();
  Game::Unit* defender = defender_.Get();
  Game::City* city = city_.Get();
  // Nothing while the game is busy or once a side has gone: the preview stays for Cancel.
  if (!attacker || (!defender && !city) || Game::Busy()) return;
  // A unit can still be reached through its handle and yet be marked as destroyed, so a handle
  // that resolves is not enough to start the fight.
  if (attacker->IsDestroyed() || (defender && defender->IsDestroyed())) return;
  if (Game::UnitSelectionSlot* selection = Game::UnitSelectionSlot::Instance()) selection->UnSelectUnit();
  if (city)
    Game::Orders::Attack(*attacker, *city);
  else
    Game::Orders::Attack(*attacker, *defender);
  Hide();
}

}  // namespace Kelvarin::UI
