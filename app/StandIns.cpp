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

// The renderer's tree meshes: none drawn, so nothing to cut.
struct TreeMeshesStandIn : Counted, Hex::TreeMeshHooks {
  Hex::TreeMesh* MeshOf(Hex::HexGridChunk&, bool) override {
    ++calls;
    return nullptr;
  }
  void MeshChanged(Hex::HexGridChunk&, bool) override { ++calls; }
};

}  // namespace

struct StandIns::Parts {
  ResourceBarStandIn resourceBar;
  TreeMeshesStandIn treeMeshes;
};

StandIns::StandIns() : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  registrations_.push_back(Game::ResourceBarHooks::SetStandIn(p.resourceBar, "ResourceBarStandIn"));
  registrations_.push_back(Hex::TreeMeshHooks::SetStandIn(p.treeMeshes, "TreeMeshesStandIn"));
}

StandIns::~StandIns() { registrations_.clear(); }

std::vector<StandInCalls> StandIns::Calls() const {
  const Parts& p = *parts_;
  return {{"ResourceBarStandIn", p.resourceBar.calls},
          {"TreeMeshesStandIn", p.treeMeshes.calls}};
}

}  // namespace Kelvarin::App
