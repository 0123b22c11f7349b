/*
 * Builds a complete game state without a window's log output, ready for records to be merged into
 * it. The constructor works in dependency order: it fills and installs the rule tables, creates
 * the world and grid, runs frames until the map exists, then creates the players. The installed
 * data and the party are also reachable through globals, so code under test sees them without
 * being handed the scene. A target can derive from Scene and add its own units and cities.
 */
#pragma once
// A small headless game scene for the fuzz targets that merge received records: a
// grassland map of 16 x 8 cells, a few unit types and buildings, one party of two
// players and the game scene's controller, so that merges and destructions run through
// the same map operations as in a game.
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "world/HexWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace FuzzSupport {

using namespace Kelvarin;

// The engine is declared first, so it is constructed before the constructor body uses it and
// destroyed after the other members. The world and grid pointers don't own anything; they point at
// components of objects the engine created.
struct Scene {
  Scene() : engine(Config()) {
    data = std::make_shared<Game::GameData>();
    Game::Era ancient;
    ancient.era = Game::EraEnum::Ancient;
    ancient.citySizes = {{0, "", "CitySmall"}, {4, "", "CityMedium"}};
    data->eras.push_back(ancient);
    struct Kind {
      Game::UnitTypeEnum type;
      Game::UnitDimensionEnum dimension;
      int capacity;
    };
    // Two land types carry nothing, while the two naval ones have room for 2 and 4, so records
    // about transport have both kinds to name.
    for (const Kind& k : {Kind{Game::UnitTypeEnum::Warrior, Game::UnitDimensionEnum::Land, 0},
                          Kind{Game::UnitTypeEnum::Settler, Game::UnitDimensionEnum::Land, 0},
                          Kind{Game::UnitTypeEnum::Trireme, Game::UnitDimensionEnum::Naval, 2},
                          Kind{Game::UnitTypeEnum::Carrier, Game::UnitDimensionEnum::Naval, 4}}) {
      Game::UnitType u;
      u.type = k.type;
      u.dimension = k.dimension;
      u.transportCapacity = k.capacity;
      u.power = u.defense = u.hitPoints = 2;
      u.movePoints = 20;
      u.constructionCost = 30;
      data->unitTypes.push_back(u);
    }
    for (auto b : {Game::BuildingTypeEnum::Granary, Game::BuildingTypeEnum::Walls,
                   Game::BuildingTypeEnum::Library, Game::BuildingTypeEnum::Pyramids}) {
      Game::BuildingType t;
      t.type = b;
      t.constructionCost = 40;
      // The comparison is evaluated first: only Pyramids is marked unique in the world.
      t.isUniqueInWorld = b == Game::BuildingTypeEnum::Pyramids;
      data->buildingTypes.push_back(t);
    }
    Game::UnitPromotion promo;
    promo.promotion = Game::UnitPromotionEnum::Combat1;
    data->unitPromotions.push_back(promo);
    Game::TerrainImprovementType farm;
    farm.type = Game::TerrainImprovementTypeEnum::Farm;
    data->terrainImprovementTypes.push_back(farm);
    Game::UrbanImprovementType road;
    road.type = Game::UrbanImprovementTypeEnum::Roads;
    data->urbanImprovementTypes.push_back(road);
    Game::CombatResultType balance;
    balance.type = Game::CombatResultTypeEnum::Balance;
    data->combatResultTypes.push_back(balance);
    // Installed before the world and grid are created, so the tables are in place for whatever
    // those components look up.
    Game::GameData::Install(data);

    world = &engine.CreateObject("HexWorld").AddComponent<Game::HexWorld>();
    grid = &engine.CreateObject("Grid").AddComponent<Hex::HexGrid>();
    // Map creation is a routine that advances with the engine's frames, so frames are run until it
    // ends. The cells must exist before the biome loop and before visibility is sized from them.
    Engine::RoutineHandle h = grid->StartRoutine(grid->CreateMap(16, 8));
    while (h.IsRunning()) engine.Frame();
    for (Hex::HexCell* c : grid->cells) c->SetBiome(Hex::HexBiomeEnum::Grassland);

    party = std::make_shared<Game::Party>();
    party->mode = Game::PartyModeEnum::Online;
    Game::Global::party = party;
    for (int i = 0; i < 2; ++i) {
      auto p = std::make_shared<Game::Player>();
      p->id = i + 1;
      p->deviceId = "device-" + std::to_string(i + 1);
      // The first player's unit and city numbers start at 0 and the second's at 100000, which
      // keeps the two ranges apart.
      p->unitId = p->cityId = i * 100000;
      // One entry for each cell, all true: both players see the whole map.
      p->visibility.assign(grid->cells.size(), true);
      party->players.push_back(p);
    }
    party->userPlayer = party->creator = party->players.front();
  }
  // Valid for 0 and 1. Any other index throws, including a negative one, which the cast turns into
  // a huge number.
  Game::Player& Owner(int i) { return *party->players.at(static_cast<std::size_t>(i)); }

  // Static because it runs in the initializer list, before any member exists.
  static Engine::EngineConfig Config() {
    Engine::EngineConfig c;
    // The engine is given a pointer to this log, so it is a static that outlives the call and is
    // shared by every scene.
    static Engine::Log silent{Engine::Log::Silent{}};
    c.log = &silent;
    return c;
  }
  Engine::Engine engine;
  std::shared_ptr<Game::GameData> data;
  Game::HexWorld* world = nullptr;
  Hex::HexGrid* grid = nullptr;
  std::shared_ptr<Game::Party> party;
};

}  // namespace FuzzSupport
