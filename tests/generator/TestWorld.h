/*
 * Sets up a hex world for a test: parameters go in, Generate() runs the generation, and the grid,
 * its text form or the generator can then be examined. The generator's surroundings are global
 * (the installed rules and the current party), so the constructor fills them before a run and the
 * destructor clears them. A newly built world replaces the globals of an older one still alive, so
 * the older one has to be generated first.
 */
#pragma once

// A small rules catalogue, a party and a headless generation scene for the generator's
// tests. Each test gets its own engine, so nothing carries over between them.

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "generator/HeadlessGeneration.h"
#include "generator/HexMapEditor.h"
#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex::Testing {

inline std::shared_ptr<Game::GameData> SmallRules() {
  using Game::ResourceTypeEnum;
  auto rules = std::make_shared<Game::GameData>();
  // lo fills both fields after the size and hi the last two, so Small is stored as 8, 8, 12, 12.
  auto island = [&](HexIslandSizeEnum size, int lo, int hi) {
    rules->islandTypes.push_back({"", size, lo, lo, hi, hi});
  };
  island(HexIslandSizeEnum::Small, 8, 12);
  island(HexIslandSizeEnum::Medium, 12, 18);
  island(HexIslandSizeEnum::Big, 16, 24);
  island(HexIslandSizeEnum::ExtraBig, 24, 32);
  auto resource = [&](ResourceTypeEnum type, int rarity) {
    Game::ResourceType r;
    r.type = type;
    r.rarity = rarity;
    rules->resourceTypes.push_back(r);
  };
  resource(ResourceTypeEnum::Fish, 40);
  resource(ResourceTypeEnum::Whale, 100);
  resource(ResourceTypeEnum::Wheat, 60);
  resource(ResourceTypeEnum::Horse, 40);
  resource(ResourceTypeEnum::Gold, 30);
  resource(ResourceTypeEnum::Oil, 50);
  // The totals are running sums of the rarities above, in the order of types: Wheat 60, then Horse
  // 60 + 40 = 100. A changed rarity has to be carried into these lists too.
  auto terrain = [&](HexBiomeEnum biome, std::vector<ResourceTypeEnum> types, std::vector<int> totals) {
    Game::TerrainResources t;
    t.biome = biome;
    t.moveCost = 10;
    t.resourceTypes = std::move(types);
    t.resourceRarity = std::move(totals);
    rules->terrainResources.push_back(t);
  };
  terrain(HexBiomeEnum::Ocean, {ResourceTypeEnum::Fish}, {40});
  terrain(HexBiomeEnum::DeepOcean, {ResourceTypeEnum::Whale}, {100});
  terrain(HexBiomeEnum::Grassland, {ResourceTypeEnum::Wheat, ResourceTypeEnum::Horse}, {60, 100});
  terrain(HexBiomeEnum::Plain, {ResourceTypeEnum::Wheat, ResourceTypeEnum::Horse}, {60, 100});
  terrain(HexBiomeEnum::Mountain, {ResourceTypeEnum::Gold}, {30});
  terrain(HexBiomeEnum::Desert, {ResourceTypeEnum::Oil}, {50});
  // These biomes carry no resources but still get an entry with the common move cost of 10.
  for (HexBiomeEnum b : {HexBiomeEnum::Forest, HexBiomeEnum::Jungle, HexBiomeEnum::Marsh, HexBiomeEnum::Tundra,
                         HexBiomeEnum::Ice, HexBiomeEnum::Lake, HexBiomeEnum::Snow})
    terrain(b, {}, {});
  rules->urbanImprovementTypes.push_back({"Roads", Game::UrbanImprovementTypeEnum::Roads, "", "", 2});
  return rules;
}

// Parameters of a scattered world of 64 x 48 cells with some of every island class.
inline HexWorldParam ScatteredWorld(std::uint32_t seed) {
  HexWorldParam p;
  p.xSize = 64;
  p.zSize = 48;
  p.worldType = HexWorldTypeEnum::Random;
  p.climat = HexWorldClimatEnum::Normal;
  p.numExtraBigIslands = 1;
  p.numBigIslands = 3;
  p.numMediumIslands = 6;
  p.numSmallIslands = 12;
  p.resourceAmount = 30;
  p.worldSeed = seed;
  return p;
}

struct TestWorld {
  explicit TestWorld(HexWorldParam param, HeadlessGeneration::Scene scene = HeadlessGeneration::Scene::Game,
                     std::int32_t engineSeed = 7)
      : gen(engine, scene) {
    engine.SetRandom(std::make_unique<Engine::XorShiftRandom>(engineSeed));
    Game::GameData::Install(rules);
    Game::Global::party = std::make_shared<Game::Party>();
    Game::Global::party->worldParam = param;
  }
  // This body runs before the members go, so the globals are dropped while rules is still held.
  // Then gen, engine and rules are destroyed in that order, which keeps the engine alive for as
  // long as gen.
  ~TestWorld() {
    Game::Global::party.reset();
    Game::GameData::instance.reset();
  }

  bool Generate() { return gen.Run(); }
  HexGrid& Grid() { return *gen.grid; }
  HexWorldGenerator& Generator() { return *gen.generator; }
  // The party holds its own copy of the parameters, so a seed changed during a run is seen here
  // and not in the caller's struct.
  HexWorldParam& Param() { return Game::Global::party->worldParam; }
  std::string MapText() {
    auto islands = ScanIslands(Grid());
    return MapFileText(Grid(), islands, Generator().seamRiverSteps);
  }

  // Cells point into the catalogue, so each world keeps its own alive.
  std::shared_ptr<Game::GameData> rules = SmallRules();
  Engine::Engine engine;
  HeadlessGeneration gen;
};

}  // namespace Kelvarin::Hex::Testing
