#pragma once
// The combat preview: the attacker set against the defending unit or city, both sides'
// numbers with the bonuses the rules would apply, the health each would keep by the
// attacker's estimate, and Fight, which starts the fight through `world/Orders.h`.
#include "engine/Handle.h"
#include "model/cities/City.h"
#include "model/units/Unit.h"
#include "ui/common/UIScreen.h"
#include "ui/hud/PanelParts.h"
#include "ui/hud/UnitFigures.h"
#include "world/MapPanelSlots.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UICombat : public UIScreen, public Game::CombatPreviewSlot {
 public:
  using UIScreen::Show;
  void Show(Game::Unit& attacker, Game::Unit& defender) override;
  void Show(Game::Unit& attacker, Game::City& city) override;
  // Starts the fight when the game takes orders and both sides still stand; the unit is
  // released and the preview closes.
  void Fight();

  const CombatFigures& Figures() const { return figures_; }
  Game::Unit* Attacker() const { return attacker_.Get(); }

  void Bind(Bindings& b) override;

 private:
  struct Side : Parts::FigureSide {
    Engine::Handle<Engine::Ui::Text> type;
    Engine::Handle<Engine::Ui::Image> health;
  };
  void BindSide(Bindings& b, const char* name, Side& side);
  void Fill();

  Side attackerSide_, defenderSide_;
  Engine::Handle<Game::Unit> attacker_, defender_;
  Engine::Handle<Game::City> city_;
  CombatFigures figures_;
};

}  // namespace Kelvarin::UI
