#pragma once

// A generated world set up to be drawn: the rules, a party with the world's parameters,
// the game scene's generation with the map's templates registered first, and a camera
// over the whole map. What `vdn run`, the drawing tests and the benchmarks show.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Camera.h"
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
};

class DrawnWorld {
 public:
  // The engine's assets must be set (shaders and textures); `rulesFolder` holds the rules
  // catalogue. Generates at once; throws std::runtime_error when the world cannot be made.
  DrawnWorld(Engine::Engine& engine, const std::filesystem::path& rulesFolder, DrawnWorldOptions options = {});
  ~DrawnWorld();

  HexGrid& Grid() const { return *generation_->grid; }
  HexWorldGenerator& Generator() const { return *generation_->generator; }
  Engine::Camera& Camera() const { return *camera_; }
  const std::shared_ptr<HexMapMaterials>& Materials() const { return materials_; }

 private:
  std::shared_ptr<Game::Party> party_;
  std::shared_ptr<HexMapMaterials> materials_;
  std::unique_ptr<HeadlessGeneration> generation_;
  Engine::Camera* camera_ = nullptr;
};

}  // namespace Kelvarin::Hex
