#pragma once

// A generated world set up to be drawn: the rules, a party with the world's parameters,
// the game scene's generation with the map's templates registered first, and a camera
// over the map: a fixed one over all of it, or the player's map camera rig. What `vdn run`, the drawing tests and the benchmarks show.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Handle.h"
#include "generator/HeadlessGeneration.h"
#include "model/Enums.h"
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
};

class CellHighlight;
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

 private:
  std::shared_ptr<Game::Party> party_;
  std::shared_ptr<HexMapMaterials> materials_;
  std::unique_ptr<HeadlessGeneration> generation_;
  Engine::Camera* camera_ = nullptr;
  Engine::Handle<HexMapCamera> mapCamera_;
  Engine::Handle<CellHighlight> highlight_;
};

}  // namespace Kelvarin::Hex
