#include "app/StandIns.h"

#include <optional>

#include "model/cities/CellYields.h"
#include "model/party/SceneHooks.h"
#include "world/Panels.h"

namespace Kelvarin::App {

namespace {

struct Counted {
  int calls = 0;
};

// The in-game resource bar (ui/hud).
struct ResourceBarStandIn : Counted, Game::ResourceBarHooks {
  void UpdateResourceBar() override { ++calls; }
};

// The in-game panels (ui/hud, ui/screens): each call counted, nothing shown, no order
// pending on the orders bar and no moon building chosen.
struct UnitCardStandIn : Counted, Game::UnitCardHooks {
  void Show(Game::Unit&) override { ++calls; }
  void Hide() override { ++calls; }
};

struct UnitOrdersBarStandIn : Counted, Game::UnitOrdersBarHooks {
  void Show(Game::Unit&, bool, bool) override { ++calls; }
  void Hide() override { ++calls; }
  Game::UnitActionEnum ActionSelected() const override { return Game::UnitActionEnum::None; }
  void SetActionSelected(Game::UnitActionEnum) override { ++calls; }
  bool IsTarget(const Hex::HexCell&) const override { return false; }
  void ClearTargetCells() override { ++calls; }
  void SetZoneCells(Game::CellList) override { ++calls; }
};

struct CombatPreviewStandIn : Counted, Game::CombatPreviewHooks {
  void Show(Game::Unit&, Game::Unit&) override { ++calls; }
  void Show(Game::Unit&, Game::City&) override { ++calls; }
};

struct CellInfoStandIn : Counted, Game::CellInfoHooks {
  void Show(Hex::HexCell&) override { ++calls; }
};

struct MoonBuildingListStandIn : Counted, Game::MoonBuildingListHooks {
  std::optional<Game::BuildingTypeEnum> SelectedBuilding() const override { return std::nullopt; }
};

}  // namespace

struct StandIns::Parts {
  ResourceBarStandIn resourceBar;
  UnitCardStandIn unitCard;
  UnitOrdersBarStandIn ordersBar;
  CombatPreviewStandIn combatPreview;
  CellInfoStandIn cellInfo;
  MoonBuildingListStandIn moonBuildings;
};

StandIns::StandIns() : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  registrations_.push_back(Game::ResourceBarHooks::SetStandIn(p.resourceBar, "ResourceBarStandIn"));
  registrations_.push_back(Game::UnitCardHooks::SetStandIn(p.unitCard, "UnitCardStandIn"));
  registrations_.push_back(Game::UnitOrdersBarHooks::SetStandIn(p.ordersBar, "UnitOrdersBarStandIn"));
  registrations_.push_back(Game::CombatPreviewHooks::SetStandIn(p.combatPreview, "CombatPreviewStandIn"));
  registrations_.push_back(Game::CellInfoHooks::SetStandIn(p.cellInfo, "CellInfoStandIn"));
  registrations_.push_back(Game::MoonBuildingListHooks::SetStandIn(p.moonBuildings, "MoonBuildingListStandIn"));
}

StandIns::~StandIns() { registrations_.clear(); }

std::vector<StandInCalls> StandIns::Calls() const {
  const Parts& p = *parts_;
  return {{"ResourceBarStandIn", p.resourceBar.calls},         {"UnitCardStandIn", p.unitCard.calls},
          {"UnitOrdersBarStandIn", p.ordersBar.calls},        {"CombatPreviewStandIn", p.combatPreview.calls},
          {"CellInfoStandIn", p.cellInfo.calls},
          {"MoonBuildingListStandIn", p.moonBuildings.calls}};
}

}  // namespace Kelvarin::App
