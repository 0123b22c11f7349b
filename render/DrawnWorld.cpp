/*
 * Sets up a complete generated map in one constructor call, in an order that matters. The rules
 * supply the world's size, the party carries the world's parameters and is made the global one,
 * and the materials and templates are ready before the generator runs. Sight, the seam copy and
 * the camera come after, since they work on the finished grid. The destructor takes the global
 * party away again.
 */
#include "render/DrawnWorld.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "model/party/Party.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "render/CellHighlight.h"
#include "render/HexMapCamera.h"
#include "render/HexMapScene.h"
#include "render/MapDressingArt.h"
#include "render/SeamCopy.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/rules/Records.h"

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
  // Fog counts as dressing: with dressing off, the party is told there is none, and UserHasSeen
  // then lets everything show.
  p.useFogOfWar = o.dressing && o.fogOfWar;
  Game::Global::party = party;
  party_ = party;

  materials_ = HexMapMaterials::Create(engine);
  PrepareMapDrawing(engine, materials_);
  generation_ = std::make_unique<HeadlessGeneration>(engine);
  // The new grid has handed over its own (empty) noise setting.
  UseMapNoise(materials_);
  std::shared_ptr<MapDressingArt> art;
  if (o.dressing) {
    art = MapDressingArt::Load(engine, *rules);
    art->RegisterTemplates(engine, *rules);
    art->Dress(*generation_->generator);
  }
  // The land crossing the seam goes on past the east edge, the sea and fog with it.
  generation_->generator->seamCopyColumns = SeamCopy::kCellColumns;
  // A run that returns true but leaves an error text counts as failed too.
  if (!generation_->Run() || !generation_->generator->lastError.empty())
    throw std::runtime_error("the world could not be generated: " + generation_->generator->lastError);
  if (o.dressing) {
    for (const Game::ResourceType& r : rules->resourceTypes) generation_->generator->ShowResourceType(r);
    HexCell* seer = MiddleCell();
    // The middle cell is null on an empty grid, and testing it first keeps the clamps below from
    // getting an upper bound of -1. On a filled grid, an x of -5 becomes column 0.
    if (o.lookAt && seer) {
      const HexGrid& grid = Grid();
      seer = grid.GetCell(std::clamp(o.lookAt->first, 0, grid.cellCountX - 1),
                          std::clamp(o.lookAt->second, 0, grid.cellCountZ - 1));
    }
    if (seer) generation_->generator->SetMapVisibility(seer, o.sightRadius, true);
  }
  engine.CreateObject("Seam Copy").AddComponent<SeamCopy>().Follow(*generation_->grid);
  // Returning here leaves the rig and highlight handles unset, so both belong to the map camera
  // option alone.
  if (!o.mapCamera) {
    camera_ = &CreateOverviewCamera(engine, *generation_->grid);
    return;
  }
  HexMapCamera& rig = CreateMapCamera(engine, *generation_->grid);
  mapCamera_ = &rig;
  camera_ = rig.GetObject().GetComponentInChildren<Engine::Camera>();
  // AdjustZoom takes a change, not a target: from 0.5, a wanted 0.8 passes 0.3.
  if (o.zoom) rig.AdjustZoom(std::clamp(*o.zoom, 0.0f, 1.0f) - rig.zoom);
  if (o.lookAt) {
    const HexGrid& grid = Grid();
    const int x = std::clamp(o.lookAt->first, 0, grid.cellCountX - 1);
    const int z = std::clamp(o.lookAt->second, 0, grid.cellCountZ - 1);
    if (const HexCell* cell = grid.GetCell(x, z)) rig.MoveToPosition(cell->Position());
  }
  // Comes after the zoom and the move, so that the visible frame matches the camera's final place.
  rig.RefreshVisibleFrame();
  CellHighlight& highlight = engine.CreateObject("Cell Highlight").AddComponent<CellHighlight>();
  highlight.Follow();
  highlight_ = &highlight;
}

// Whole-number halves pick the cell: 5 columns give column 2, and 80 give column 40.
HexCell* DrawnWorld::MiddleCell() const {
  const HexGrid& grid = Grid();
  return grid.cells.empty() ? nullptr : grid.GetCell(grid.cellCountX / 2, grid.cellCountZ / 2);
}

DrawnWorld::~DrawnWorld() {
  // The party goes with the world, unless someone has installed another since.
  if (Game::Global::party == party_) Game::Global::party.reset();
}

}  // namespace Kelvarin::Hex
