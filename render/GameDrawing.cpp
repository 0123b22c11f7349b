/*
 * Prepares the drawing of a game on the engine's current scene and picks views of it. The
 * GameDrawing constructor makes the materials and piece art, then hands noise and seam settings to
 * whatever grid and world already exist, and registers the piece and combat templates. ShowCell
 * puts a map camera over a cell, and BusiestCell can choose that cell by scoring the cities and
 * units around each one.
 */
#include "render/GameDrawing.h"

#include <set>
#include <utility>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "generator/HexWorldGenerator.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"
#include "render/CombatEffectArt.h"
#include "render/HexMapCamera.h"
#include "render/HexMapMaterials.h"
#include "render/HexMapScene.h"
#include "render/PieceArt.h"
#include "render/SeamCopy.h"
#include "world/HexWorld.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::Game {

GameDrawing::GameDrawing(Engine::Engine& engine, const GameData& rules)
    : engine_(engine), materials_(Hex::HexMapMaterials::Create(engine)), art_(PieceArt::Create(engine)) {
  Hex::PrepareMapDrawing(engine, materials_);
  // The scene's grid exists before it generates: it must hand the drawing's noise on.
  if (Hex::HexGrid* grid = Hex::HexGrid::Instance()) grid->settings.noiseSource = materials_->noise;
  const HexWorld* world = HexWorld::Instance();
  // The columns by the seam are drawn again past each edge, as in the played game, with
  // the sea and the fog the generator lays over them.
  if (world)
    if (Hex::HexWorldGenerator* gen = world->worldGenerator.Get()) gen->seamCopyColumns = Hex::SeamCopy::kCellColumns;
  if (Hex::HexGrid* grid = Hex::HexGrid::Instance())
    engine.CreateObject("Seam Copy").AddComponent<Hex::SeamCopy>().Follow(*grid);
  // Without a world, the camp's template gets the fixed name given here.
  art_->RegisterTemplates(engine, rules, world ? world->barbarianCampTemplate : "Cities/BarbarianCamp");
  Anim::RegisterCombatEffects(engine, rules);
}

// Zoom is the level wanted, turned into a change from the rig's present one. The rig must have a
// camera among its children, as the result is dereferenced.
Engine::Camera& GameDrawing::ShowCell(Hex::HexGrid& grid, const Hex::HexCell& cell, float zoom) const {
  Hex::HexMapCamera& rig = Hex::CreateMapCamera(engine_, grid);
  rig.AdjustZoom(zoom - rig.zoom);
  rig.MoveToPosition(cell.Position());
  rig.RefreshVisibleFrame();
  return *rig.GetObject().GetComponentInChildren<Engine::Camera>();
}

const Hex::HexCell* BusiestCell(const Hex::HexGrid& grid, int radius) {
  const Hex::HexCell* best = nullptr;
  // Starting below zero lets a map without pieces, where each score is 0, still return its first
  // cell. Ties keep the earlier cell, and null comes back only when the grid holds no cells.
  int bestScore = -1;
  for (Hex::HexCell* centre : grid.cells) {
    if (!centre) continue;
    std::set<const Player*> owners;
    std::set<int> kinds;
    int score = 0;
    for (Hex::HexCell* c : const_cast<Hex::HexGrid&>(grid).GetCellsInRadius(centre, radius)) {
      if (const City* city = c->city.Get()) {
        score += 3;
        owners.insert(city->player);
      }
      for (const auto& h : c->units) {
        // A handle that yields no Unit casts to null and is passed over, as is a unit without a
        // type.
        const auto* unit = dynamic_cast<const Unit*>(h.Get());
        if (!unit || !unit->type) continue;
        owners.insert(unit->player);
        kinds.insert(static_cast<int>(PieceKindOf(*unit->type)));
        if (unit->armySize >= 2) score += 6;
        if (unit->type->dimension == UnitDimensionEnum::Land && c->IsUnderwater()) score += 6;
      }
    }
    // Owners and kinds are sets, so variety counts once per area. One player's city (3) beside
    // another's land unit on dry ground with army size 3 (6) gives 9, plus 4 * 2 for owners and 3
    // * 1 for kinds: 20.
    score += 4 * static_cast<int>(owners.size()) + 3 * static_cast<int>(kinds.size());
    if (score > bestScore) {
      bestScore = score;
      best = centre;
    }
  }
  return best;
}

}  // namespace Kelvarin::Game
