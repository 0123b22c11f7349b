#pragma once

// What a scene needs to draw the map: the map's templates (terrain chunks, bridge, the
// water plane) and its noise, registered before the grid makes its chunks, and a plain
// camera looking over the whole map from the south.

#include <memory>

#include "engine/Camera.h"
#include "engine/Handle.h"
#include "render/HexMapMaterials.h"

namespace Kelvarin::Engine {
class Engine;
class Object;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Hex {

class HexGrid;

// Registers "HexGridChunk", "HexBridge" and "HexWater" with these materials and makes
// their noise the map's (HexMetrics::noiseSource); call again after a grid is created,
// since a new grid hands over its own setting.
void PrepareMapDrawing(Engine::Engine& engine, const std::shared_ptr<const HexMapMaterials>& materials);
void UseMapNoise(const std::shared_ptr<const HexMapMaterials>& materials);

// A camera that sees the grid's whole map at once, tilted toward the north.
Engine::Camera& CreateOverviewCamera(Engine::Engine& engine, const HexGrid& grid);

class HexMapCamera;

// The map camera rig over the grid (root, swivel, stick, view camera), with the values
// the game plays with, over the middle of the map half zoomed; the view is the scene's
// main camera. The rig carries the TerrainChunkForms that its zoom drives.
HexMapCamera& CreateMapCamera(Engine::Engine& engine, HexGrid& grid);

}  // namespace Kelvarin::Hex
