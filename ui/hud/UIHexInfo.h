#pragma once
// The cell information panel, opened by a double tap on a cell the user sees: the biome,
// the cell's yields for the user, its resource (one the user has), improvement and road,
// and a row per unit standing there; a row selects its unit, and Army opens the army
// builder for the cell when two of the user's units there could merge.
#include <vector>

#include "engine/Handle.h"
#include "model/hex/HexCell.h"
#include "model/units/Unit.h"
#include "ui/common/UIScreen.h"
#include "ui/hud/PanelParts.h"
#include "ui/hud/ChooserFigures.h"
#include "world/MapPanelSlots.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UIUnitInHex : public Engine::Component, public Parts::UnitRowWidgets {
 public:
  void Init(Game::Unit& unit);
  // Selects the unit through the map camera (the orders bar only for the user's own) and
  // closes the panel.
  void Select();
  Game::Unit* RowUnit() const { return unit_.Get(); }

 private:
  Engine::Handle<Game::Unit> unit_;
};

class UIHexInfo : public UIScreen, public Game::CellInfoSlot {
 public:
  using UIScreen::Show;
  void Show(Hex::HexCell& cell) override;
  // Opens the army builder for the shown cell, nothing selected; this panel stays.
  void ShowUIArmy();

  Hex::HexCell* ShownCell() const { return cell_.Get(); }
  const CellInfoTexts& Texts() const { return texts_; }
  const std::vector<Engine::Handle<UIUnitInHex>>& Rows() const { return rows_; }
  bool ArmyPressable() const;

  void Bind(Bindings& b) override;

 protected:
  // Closed with the other windows as an end of turn starts.
  void OnUpdate() override;

 private:
  void ClearUnits();
  void AddUnitInList(Game::Unit& unit);

  Engine::Handle<Engine::Ui::Image> imgBiome_, imgResource_, imgImprovement_, imgUrban_;
  Engine::Handle<Engine::Ui::Text> txtBiome_, txtProduction_, txtFood_, txtGold_, txtResearch_;
  Engine::Handle<Engine::Ui::Text> txtResource_, txtImprovement_, txtUrban_;
  Engine::ObjectHandle panelUnits_, lstUnits_;
  RowTemplate unitTemplate_;
  Engine::Handle<Engine::Ui::Button> btnArmy_;
  Engine::Handle<Hex::HexCell> cell_;
  CellInfoTexts texts_;
  std::vector<Engine::Handle<UIUnitInHex>> rows_;
};

}  // namespace Kelvarin::UI
