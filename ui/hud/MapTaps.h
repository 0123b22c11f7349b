#pragma once
// What a tap on the map does: it selects a unit, draws the path a selected unit would
// take, or carries out the targeting order the orders bar left pending. The map camera
// tells which cell was tapped; the changes to the game go through the world's orders
// (`world/Orders.h`), the panels are reached through their slots (`world/MapPanelSlots.h`).
// Taps do nothing while the game is busy (the input lock, a fight playing). The tapped
// cell is marked on the map (its label's highlight).
#include "engine/Component.h"
#include "engine/Handle.h"
#include "render/CellLabels.h"
#include "render/HexMapCamera.h"

namespace Kelvarin::Game {
class Unit;
}

namespace Kelvarin::UI {

class MapTaps : public Engine::Component, public Hex::MapTapSlot {
 public:
  // The cell of the last completed tap: a second tap on it confirms a move or a road,
  // and the orders bar's Ok reads it as a moon building's target.
  Engine::Handle<Hex::HexCell> lastCellSelected;

  void CellTapped(Hex::HexCell& cell) override;
  void CellDoubleTapped(Hex::HexCell& cell) override;
  void MarkCell(Hex::HexCell& cell) override { MarkTapped(cell); }

 protected:
  void OnCreate() override;

 private:
  // True when the tap selected a unit, which leaves lastCellSelected as it was.
  bool Tap(Hex::HexCell& cell);
  void TapPendingOrder(Game::Unit& unit, Hex::HexCell& cell);
  void TapSpaceBuildingTarget(Hex::HexCell& cell);
  bool SecondTap(const Hex::HexCell& cell) const;
  // Shows the tapped cell on the map until the next tap lands elsewhere.
  void MarkTapped(Hex::HexCell& cell);

  Engine::Handle<Hex::HexCell> tapped_;
};

}  // namespace Kelvarin::UI
