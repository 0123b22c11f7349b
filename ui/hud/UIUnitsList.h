#pragma once
// The top bar's list of the user's units: one row per unit with its order, hit points,
// move points, rank and army badges; a tap on a row goes to the unit. A row listens for
// its unit and redraws once in the frame its numbers changed; the list is built again
// when shown and whenever the user's units come or go.
#include <vector>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "model/units/Unit.h"
#include "model/units/UnitSlots.h"
#include "ui/common/UIScreen.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}

namespace Kelvarin::UI {

class UIUnitInList : public Engine::Component {
 public:
  // Points the unit at this row and fills it.
  void Init(Game::Unit& unit);
  void Refresh();
  // Goes to the unit: the camera over it, the unit selected, the list closed.
  void MoveTo();
  Game::Unit* RowUnit() const { return unit_.Get(); }

  Engine::Handle<Engine::Ui::Text> txtName, txtAction, txtHP, txtMove, txtRank, txtArmy;
  Engine::ObjectHandle imgArmy;
  Engine::Handle<Engine::Ui::Image> imgRank;
  // The badges' own colours, shown where their icons are not shipped.
  Engine::Color rankPlain = Engine::Color::White(), armyPlain = Engine::Color::White();

 private:
  Engine::Handle<Game::Unit> unit_;
};

class UIUnitsList : public UIScreen, public Game::UnitsListSlot {
 public:
  void Show() override;
  void Hide() override;
  bool IsShown() const override { return UIScreen::IsShown(); }

  void AddUnit(Game::Unit& unit);
  void RemoveUnit(const Game::Unit& unit);
  void UpdateUnit(const Game::Unit& unit);
  // The rows of exactly the player's units, in the player's order.
  void Reset(const Game::Player& player);
  const std::vector<Engine::Handle<UIUnitInList>>& Rows() const { return rows_; }

  void Bind(Bindings& b) override;

 protected:
  void OnUpdate() override;

 private:
  void Drop(UIUnitInList& row);
  bool Stale() const;

  Engine::ObjectHandle content_;
  RowTemplate rowTemplate_;
  std::vector<Engine::Handle<UIUnitInList>> rows_;
};

}  // namespace Kelvarin::UI
