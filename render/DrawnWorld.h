#pragma once

// A generated world set up to be drawn: the rules, a party with the world's parameters,
// the game scene's generation with the map's templates registered first, and a camera
// over the map: a fixed one over all of it, or the player's map camera rig. What `vdn run`, the drawing tests and the benchmarks show.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "engine/Camera.h"
#include "engine/Handle.h"
#include "generator/HeadlessGeneration.h"
#include "model/enums/MapEnums.h"
#include "render/HexMapMaterials.h"

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::Game {
class Party;
}

namespace Kelvarin::Hex {

struct DrawnWorldOptions {
  HexWorldSizeEnum size = HexWorldSizeEnum::Big;
  HexWorldTypeEnum type = HexWorldTypeEnum::Continents;
  std::uint32_t seed = 1;
  // The player's map camera rig, with taps highlighting cells; else a fixed camera over
  // the whole map.
  bool mapCamera = false;
  // The map's dressing: forests, jungles, resource models (all shown, as to a player
  // who knows every resource) and the fog of war, lifted within `sightRadius` cells of
  // the cell looked at (else the map's middle) as a unit standing there would see.
  bool dressing = true;
  bool fogOfWar = true;
  int sightRadius = 14;
  // The map camera's zoom (0 far, 1 near) and the cell it looks at; else half zoomed
  // over the middle. A cell off the map is brought onto it.
  std::optional<float> zoom = std::nullopt;
  std::optional<std::pair<int, int>> lookAt = std::nullopt;
};

class CellHighlight;
class HexCell;
class HexMapCamera;

class DrawnWorld {
 public:
  // The engine's assets must be set (shaders and textures); `rulesFolder` holds the rules
  // catalogue. Generates at once; throws std::runtime_error when the world cannot be made.
  DrawnWorld(Engine::Engine& engine, const std::filesystem::path& rulesFolder, DrawnWorldOptions options = {});
  ~DrawnWorld();

  HexGrid& Grid() const { return *generation_->grid; }
  HexWorldGenerator& Generator() const { return *generation_->generator; }
  Engine::Camera& Camera() const { return *camera_; }
  // Present with the map camera option only.
  HexMapCamera* MapCamera() const { return mapCamera_.Get(); }
  CellHighlight* Highlight() const { return highlight_.Get(); }
  const std::shared_ptr<HexMapMaterials>& Materials() const { return materials_; }
  // The cell in the map's middle, where the camera starts.
  HexCell* MiddleCell() const;

 private:
  std::shared_ptr<Game::Party> party_;
  std::shared_ptr<HexMapMaterials> materials_;
  std::unique_ptr<HeadlessGeneration> generation_;
  Engine::Camera* camera_ = nullptr;
  Engine::Handle<HexMapCamera> mapCamera_;
  Engine::Handle<CellHighlight> highlight_;
};

}  // namespace Kelvarin::Hex
