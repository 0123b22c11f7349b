#pragma once
// The in-game panels that the map's taps open or read. The real panels come with the
// interface; until then these stand-ins carry the real names, record every call (so a
// headless game and its tests can see what a tap asked for) and keep the little state
// that the tap dispatch reads back: the orders bar's pending order and its cells, the
// end-of-turn list of units still to order, the moon building row being placed.
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/Enums.h"

namespace Kelvarin::Hex {
class HexCell;
}
namespace Kelvarin::Game {
class City;
class Unit;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

using Game::BuildingTypeEnum;
using Game::UnitActionEnum;
using CellList = std::vector<Engine::Handle<Hex::HexCell>>;

class RecordingPanel : public Engine::Component {
 public:
  // One line per call, e.g. "Show unit 3", "Hide".
  std::vector<std::string> calls;

 protected:
  void Record(std::string call);
};

// The unit card.
class UIUnit : public RecordingPanel {
 public:
  virtual void Show(Game::Unit& unit);
  virtual void Hide();
};

// The unit orders bar.
class UIUnitActions : public RecordingPanel {
 public:
  UnitActionEnum actionSelected = UnitActionEnum::None;
  CellList targetCells;
  CellList zoneCells;

  virtual void Show(Game::Unit& unit, bool withOk, bool withCancel);
  // Also drops the pending order, its target cells and the zone.
  virtual void Hide();
  bool IsTarget(const Hex::HexCell& cell) const;
};

// The combat preview.
class UICombat : public RecordingPanel {
 public:
  virtual void Show(Game::Unit& attacker, Game::Unit& defender);
  virtual void Show(Game::Unit& attacker, Game::City& city);
};

// The cell information panel.
class UIHexInfo : public RecordingPanel {
 public:
  virtual void Show(Hex::HexCell& cell);
};

// The city screen.
class UICity : public RecordingPanel {
 public:
  virtual void Show(Game::City& city, bool center, bool openProduction);
  virtual void Hide();
};

// The end-of-turn button.
class UIEndOfTurn : public RecordingPanel {
 public:
  std::vector<Engine::Handle<Game::Unit>> unitsToCheck;
  virtual void Refresh(bool select);
  void RemoveUnitToCheck(const Game::Unit& unit);
};

// The territory outlines, of which the map uses the zone outline.
class UITerritories : public RecordingPanel {
 public:
  virtual void ShowZone(const CellList& cells, Engine::Color color);
};

// The moon building list: the row whose target is being chosen on the map.
class UIMoonBuildings : public RecordingPanel {
 public:
  std::optional<BuildingTypeEnum> uiSelected;
};

// The scene's panels as the map reaches them; any may be absent.
struct MapPanels {
  Engine::Handle<UIUnit> uiUnit;
  Engine::Handle<UIUnitActions> uiUnitActions;
  Engine::Handle<UICombat> uiCombat;
  Engine::Handle<UIHexInfo> uiHexInfo;
  Engine::Handle<UICity> uiCity;
  Engine::Handle<UIEndOfTurn> uiEndOfTurn;
  Engine::Handle<UITerritories> uiTerritories;
  Engine::Handle<UIMoonBuildings> uiMoonBuildings;
};

}  // namespace Kelvarin::UI
