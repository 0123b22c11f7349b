#include "render/DrawnWorld.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "model/party/Party.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "render/CellHighlight.h"
#include "render/HexMapCamera.h"
#include "render/HexMapScene.h"

namespace Kelvarin::Hex {

DrawnWorld::DrawnWorld(Engine::Engine& engine, const std::filesystem::path& rulesFolder, DrawnWorldOptions o) {
  std::shared_ptr<Game::GameData> rules = Game::InstallRules(rulesFolder);
  const HexWorldSize* size = rules->GetWorldSize(o.size);
  if (!size) throw std::runtime_error("the rules have no world size " + std::string(EnumName(o.size)));
  auto party = std::make_shared<Game::Party>();
  HexWorldParam& p = party->worldParam;
  p.xSize = size->xSize;
  p.zSize = size->zSize;
  p.worldType = o.type;
  p.worldSeed = o.seed;
  p.resourceAmount = 25;
  p.numExtraBigIslands = 100;
  p.numBigIslands = 100;
  Game::Global::party = party;
  party_ = party;

  materials_ = HexMapMaterials::Create(engine);
  PrepareMapDrawing(engine, materials_);
  generation_ = std::make_unique<HeadlessGeneration>(engine);
  // The new grid has handed over its own (empty) noise setting.
  UseMapNoise(materials_);
  if (!generation_->Run() || !generation_->generator->lastError.empty())
    throw std::runtime_error("the world could not be generated: " + generation_->generator->lastError);
  if (!o.mapCamera) {
    camera_ = &CreateOverviewCamera(engine, *generation_->grid);
    return;
  }
  HexMapCamera& rig = CreateMapCamera(engine, *generation_->grid);
  mapCamera_ = &rig;
  camera_ = rig.GetObject().GetComponentInChildren<Engine::Camera>();
  CellHighlight& highlight = engine.CreateObject("Cell Highlight").AddComponent<CellHighlight>();
  highlight.Follow(rig);
  highlight_ = &highlight;
}

DrawnWorld::~DrawnWorld() {
  // The party goes with the world, unless someone has installed another since.
  if (Game::Global::party == party_) Game::Global::party.reset();
}

}  // namespace Kelvarin::Hex
