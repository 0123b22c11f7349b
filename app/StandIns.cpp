#include "app/StandIns.h"

#include "model/cities/CellYields.h"
#include "world/Panels.h"

namespace Kelvarin::App {

namespace {

struct Counted {
  int calls = 0;
};

// The in-game panels (ui/hud): each call counted, nothing shown.
struct CellInfoStandIn : Counted, Game::CellInfoHooks {
  void Show(Hex::HexCell&) override { ++calls; }
};

}  // namespace

struct StandIns::Parts {
  CellInfoStandIn cellInfo;
};

StandIns::StandIns() : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  registrations_.push_back(Game::CellInfoHooks::SetStandIn(p.cellInfo, "CellInfoStandIn"));
}

StandIns::~StandIns() { registrations_.clear(); }

std::vector<StandInCalls> StandIns::Calls() const {
  const Parts& p = *parts_;
  return {{"CellInfoStandIn", p.cellInfo.calls}};
}

}  // namespace Kelvarin::App
