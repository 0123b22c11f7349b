#include "app/StandIns.h"

#include "model/cities/CellYields.h"
#include "model/party/SceneHooks.h"
#include "model/services/MainThreadDispatcher.h"

namespace Kelvarin::App {

namespace {

struct Counted {
  int calls = 0;
};

// The in-game resource bar (ui/hud).
struct ResourceBarStandIn : Counted, Game::ResourceBarHooks {
  void UpdateResourceBar() override { ++calls; }
};

// The network layer's pause, resume and quit: no chat, server or discovery yet.
struct NetworkStandIn : Counted, Utils::MainThreadDispatcher::NetworkHooks {
  bool IsConnected() const override { return false; }
  Game::PlayerStatusEnum UserPlayerStatus() const override { return Game::PlayerStatusEnum::None; }
  void SetStatus(Game::PlayerStatusEnum) override { ++calls; }
  void DisconnectChat() override { ++calls; }
  void DisconnectClient() override { ++calls; }
  void StopServer() override { ++calls; }
  void StopDiscovery() override { ++calls; }
};

}  // namespace

struct StandIns::Parts {
  ResourceBarStandIn resourceBar;
  NetworkStandIn network;
};

StandIns::StandIns() : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  registrations_.push_back(Game::ResourceBarHooks::SetStandIn(p.resourceBar, "ResourceBarStandIn"));
  registrations_.push_back(
      Utils::MainThreadDispatcher::NetworkHooks::SetStandIn(p.network, "NetworkStandIn"));
}

StandIns::~StandIns() { registrations_.clear(); }

std::vector<StandInCalls> StandIns::Calls() const {
  const Parts& p = *parts_;
  return {{"ResourceBarStandIn", p.resourceBar.calls},
          {"NetworkStandIn", p.network.calls}};
}

}  // namespace Kelvarin::App
