#include "app/StandIns.h"

#include "model/cities/CellYields.h"
#include "model/party/SceneHooks.h"

namespace Kelvarin::App {

namespace {

struct Counted {
  int calls = 0;
};

// The in-game resource bar (ui/hud).
struct ResourceBarStandIn : Counted, Game::ResourceBarHooks {
  void UpdateResourceBar() override { ++calls; }
};

}  // namespace

struct StandIns::Parts {
  ResourceBarStandIn resourceBar;
};

StandIns::StandIns() : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  registrations_.push_back(Game::ResourceBarHooks::SetStandIn(p.resourceBar, "ResourceBarStandIn"));
}

StandIns::~StandIns() { registrations_.clear(); }

std::vector<StandInCalls> StandIns::Calls() const {
  const Parts& p = *parts_;
  return {{"ResourceBarStandIn", p.resourceBar.calls}};
}

}  // namespace Kelvarin::App
