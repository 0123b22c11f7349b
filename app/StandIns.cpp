#include "app/StandIns.h"

#include "ai/AutomationHooks.h"
#include "ai/CombatSceneHooks.h"
#include "model/cities/CellYields.h"
#include "model/cities/SpyServices.h"
#include "model/party/SceneHooks.h"
#include "model/services/MainThreadDispatcher.h"

namespace Kelvarin::App {

namespace {

struct Counted {
  int calls = 0;
};

// The computer players (ai/) choose their spies' orders.
struct ComputerPlayersStandIn : Counted, Game::ComputerPlayerHooks {
  void ChooseNextActionForSpy(Game::Player&, Game::Spy&) override { ++calls; }
};

// The game scene's controller will run the automation's map operations, camera and fights.
struct AutomationStandIn : Counted, AI::AutomationHooks {
  void PlaceImprovement(Hex::HexCell&, const Game::TerrainImprovementType&, bool) override { ++calls; }
  void PlaceUrban(Hex::HexCell&, const Game::UrbanImprovementType&, bool) override { ++calls; }
  void TerraformCell(Hex::HexCell&, Hex::HexBiomeEnum, bool) override { ++calls; }
  Game::City* PlaceCity(Game::Player&, int, const std::string&, int, int, Game::CityManageEnum,
                        bool) override {
    ++calls;
    return nullptr;
  }
  Game::City* PlaceFloatingCity(Game::Player&, int, const std::string&, int, int, bool) override {
    ++calls;
    return nullptr;
  }
  void DestroyUnit(Game::Unit&, bool) override { ++calls; }
  void UpgradeUnit(Game::Unit&, const Game::UnitType&, bool) override { ++calls; }
  void NewTerritory(Game::City&) override { ++calls; }
  void Attack(Game::Unit&, Game::Unit&, bool) override { ++calls; }
  void Attack(Game::Unit&, Game::City&, bool) override { ++calls; }
  bool IsAttacking() const override { return false; }
  bool IsCellVisibleOnScreen(const Hex::HexCell&) const override { return false; }
  void MoveToObject(Engine::Object&) override { ++calls; }
  void MoveToObjectSlowly(Engine::Object&, float) override { ++calls; }
};

// The map camera and the end-of-turn button, as the combat system reaches them.
struct CombatSceneStandIn : Counted, Game::CombatSceneHooks {
  bool IsCellVisibleOnScreen(const Hex::HexCell&) const override { return false; }
  void MoveToHexCell(const Hex::HexCell&) override { ++calls; }
  void PlayCameraSound(const std::string&) override { ++calls; }
  void RefreshEndOfTurn() override { ++calls; }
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
  ComputerPlayersStandIn computerPlayers;
  AutomationStandIn automation;
  CombatSceneStandIn combatScene;
  ResourceBarStandIn resourceBar;
  TreeMeshesStandIn treeMeshes;
  NetworkStandIn network;
};

StandIns::StandIns() : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  registrations_.push_back(Game::ComputerPlayerHooks::SetStandIn(p.computerPlayers, "ComputerPlayersStandIn"));
  registrations_.push_back(AI::AutomationHooks::SetStandIn(p.automation, "AutomationStandIn"));
  registrations_.push_back(Game::CombatSceneHooks::SetStandIn(p.combatScene, "CombatSceneStandIn"));
  registrations_.push_back(Game::ResourceBarHooks::SetStandIn(p.resourceBar, "ResourceBarStandIn"));
  registrations_.push_back(Hex::TreeMeshHooks::SetStandIn(p.treeMeshes, "TreeMeshesStandIn"));
  registrations_.push_back(
      Utils::MainThreadDispatcher::NetworkHooks::SetStandIn(p.network, "NetworkStandIn"));
}

StandIns::~StandIns() { registrations_.clear(); }

std::vector<StandInCalls> StandIns::Calls() const {
  const Parts& p = *parts_;
  return {{"ComputerPlayersStandIn", p.computerPlayers.calls}, {"AutomationStandIn", p.automation.calls},
          {"CombatSceneStandIn", p.combatScene.calls},         {"ResourceBarStandIn", p.resourceBar.calls},
          {"TreeMeshesStandIn", p.treeMeshes.calls},           {"NetworkStandIn", p.network.calls}};
}

}  // namespace Kelvarin::App
