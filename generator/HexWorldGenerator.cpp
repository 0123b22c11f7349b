/*
 * Builds a world from the party's parameters as one coroutine that yields between steps, so a
 * loading panel can follow it through the done and total counters. Generate first fills the grid
 * by the world type's own path, then runs shared finishing steps in a fixed order: ice and lakes
 * are settled before terrain is derived from the biomes, coasts come before deep ocean, and the
 * fog comes last. One seeded Random is passed by reference through the layout, deep ocean and
 * river steps, so changing their order changes the world. A failed map load skips the finishing
 * steps and marks the counters complete instead.
 */
#include "generator/HexWorldGenerator.h"

#include <exception>
#include <string>

#include "engine/Engine.h"
#include "engine/Paths.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/party/SceneSlots.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "generator/HexMapEditor.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex {

namespace {

bool IsSea(HexBiomeEnum b) { return b == HexBiomeEnum::Ocean || b == HexBiomeEnum::DeepOcean; }

bool IsScatteredLayout(HexWorldTypeEnum t) {
  return t == HexWorldTypeEnum::Random || t == HexWorldTypeEnum::Continents ||
         t == HexWorldTypeEnum::Fractal;
}

}  // namespace

HexWorldGenerator::HexWorldGenerator() {
  if (auto root = Engine::ProcessAssetsRoot()) assets = Engine::Assets(*root);
}

std::string BuiltInMapResource(HexWorldTypeEnum type, int xSize, int zSize) {
  return "maps/" + std::string(EnumName(type)) + std::to_string(xSize) + "x" + std::to_string(zSize);
}
HexWorldGenerator::~HexWorldGenerator() = default;

void HexWorldGenerator::OnCreate() {
  instance_ = Engine::Handle<HexWorldGenerator>(this);
  TreeGrowthSlot::SetInstance(*this);
  Game::ResourceMapSlot::SetInstance(*this);
}

// The instance handle is reset only while it still points here, so a generator created later keeps
// its own registration.
void HexWorldGenerator::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
  TreeGrowthSlot::ClearInstance(this);
  Game::ResourceMapSlot::ClearInstance(this);
}

HexGrid& HexWorldGenerator::Grid() const {
  HexGrid* grid = HexGrid::Instance();
  if (!grid) throw std::logic_error("world generation needs the scene's hex grid");
  return *grid;
}

bool HexWorldGenerator::WorldScenePresent() const { return HexWorldSlot::Peek() != nullptr; }

// ---- progress ----

namespace {
// A zero total gives 0 rather than a division by zero, so a phase with nothing to do must set 1 of
// 1 to read as complete.
float Ratio(int done, int total) { return total == 0 ? 0.0f : static_cast<float>(done) / static_cast<float>(total); }
}  // namespace

float HexWorldGenerator::GenerationProgression() const { return Ratio(islandsDone, numIslands); }
float HexWorldGenerator::PlayerProgression() const { return Ratio(numPlayersDone, numPlayers); }
float HexWorldGenerator::PlaceResourcesProgression() const {
  HexGrid* grid = HexGrid::Instance();
  return grid ? Ratio(resPlaceDone, grid->cellCountZ) : 0.0f;
}
// The total counts two per chunk, so 12 chunks with 6 done give 6 / 24 = 0.25; without a grid or
// before chunk generation has progressed, the result is 0.
float HexWorldGenerator::ForestsProgression() const {
  HexGrid* grid = HexGrid::Instance();
  if (!grid || grid->ChunksGenerationProgress() == 0.0f) return 0.0f;
  return Ratio(forestsDone, 2 * static_cast<int>(grid->chunks.size()));
}
float HexWorldGenerator::RiversProgression() const { return Ratio(riversDone, numRivers); }

// ---- the run ----

Engine::Routine HexWorldGenerator::Generate() {
  const Engine::WorkScope work;  // rows and chunks go on within the frame's budget
  Engine::Engine& engine = GetEngine();
  HexGrid& grid = Grid();
  Game::Party& party = *Game::Global::party;
  worldParam = &party.worldParam;
  riversLoaded = false;
  startingPoints.clear();
  seamRiverSteps.clear();
  loadedHeights.clear();
  loadedRoads.clear();
  lastError.clear();
  // Coasts belong to one map: a second map made by this generator needs its own, or
  // every sea cell of it would read as open sea and turn deep.
  bordersDefined = false;

  // Seed 0 asks for a random one. It is written into the party's own parameters, so a later run on
  // them finds it non-zero and uses the same seed again.
  if (worldParam->worldSeed == 0)
    worldParam->worldSeed = static_cast<std::uint32_t>(engine.Random().RangeInt(1, 2147483647));
  Random random(worldParam->worldSeed);

  const HexWorldTypeEnum type = worldParam->worldType;
  bool mapFailed = false;
  switch (type) {
    case HexWorldTypeEnum::Random:
    case HexWorldTypeEnum::Continents:
    case HexWorldTypeEnum::Fractal:
      co_await grid.CreateMap(worldParam->xSize, worldParam->zSize);
      co_await Engine::EndOfFrame();
      numIslands = worldParam->numExtraBigIslands + worldParam->numBigIslands +
                   worldParam->numMediumIslands + worldParam->numSmallIslands;
      co_await GenerateRandom(random);
      break;
    case HexWorldTypeEnum::SeaInCenter:
      co_await grid.CreateMap(worldParam->xSize, worldParam->zSize);
      co_await Engine::EndOfFrame();
      co_await GenerateSeaInCenter(random);
      break;
    case HexWorldTypeEnum::Europe:
    case HexWorldTypeEnum::Earth: {
      std::string name = BuiltInMapResource(type, worldParam->xSize, worldParam->zSize);
      std::optional<std::string> text = assets.LoadText(name);
      MapFileData data;
      try {
        if (!text) throw MapFileError("the built-in map " + name + " is missing");
        data = ParseMapFile(*text);
        // A wrong version or size joins the missing-file case in the handler below, whose break
        // leaves the switch before LoadCustomMapV2 is reached.
        if (data.isV1 || data.xSize != worldParam->xSize || data.zSize != worldParam->zSize)
          throw MapFileError("the built-in map " + name + " does not fit its size");
      } catch (const MapFileError& e) {
        FailMapLoad(e.what());
        mapFailed = true;
        break;
      }
      // The reader builds the grid at the map's size, which is the world's.
      numIslands = data.numIslands;
      co_await LoadCustomMapV2(std::move(data));
      break;
    }
    case HexWorldTypeEnum::Custom:
      co_await LoadCustomMap(worldParam->worldMapFile);
      mapFailed = !lastError.empty();
      numIslands = 1;
      islandsDone = 1;
      break;
    case HexWorldTypeEnum::Water:
      co_await grid.CreateMap(worldParam->xSize, worldParam->zSize);
      co_await Engine::EndOfFrame();
      co_await GenerateWaterWorld();
      break;
    case HexWorldTypeEnum::Load:
      co_await LoadWorld();
      mapFailed = !lastError.empty();
      break;
  }

  const bool inWorld = WorldScenePresent();
  if (mapFailed) {
    // Nothing was built: every phase reads as done so that the waiting scene moves on
    // and shows lastError.
    numIslands = islandsDone = 1;
    forestsDone = 2 * static_cast<int>(grid.chunks.size());
    resPlaceDone = grid.cellCountZ;
    numRivers = riversDone = 1;
  } else {
    PrepareForestandJungleTextures();
    if (IsScatteredLayout(type) || type == HexWorldTypeEnum::SeaInCenter || type == HexWorldTypeEnum::Water)
      PlaceIce();
    co_await Engine::EndOfFrame();

    // Comes before the terrain and coast steps so that they see the joined water as Ocean; a saved
    // game keeps its lakes as loaded.
    if (type != HexWorldTypeEnum::Load) TurnLakesNextToSeaIntoOcean();

    co_await SetTerrainFromBiomes();
    if (type == HexWorldTypeEnum::Custom) ApplyLoadedHeightsAndRoads();
    co_await Engine::EndOfFrame();

    DefineBorders();
    co_await Engine::EndOfFrame();

    // Deep ocean needs the coasts found by DefineBorders. Built-in maps, all-water worlds, saved
    // games and the map editor skip it.
    if (inWorld && (IsScatteredLayout(type) || type == HexWorldTypeEnum::SeaInCenter ||
                    type == HexWorldTypeEnum::Custom)) {
      DefineDeepOcean(random);
      co_await Engine::EndOfFrame();
    } else {
      co_await Engine::EndOfFrame();
    }

    if (inWorld) {
      forestsDone = 0;
      co_await GenerateForestsJungles();
    } else {
      forestsDone = 2 * static_cast<int>(grid.chunks.size());
    }

    if (inWorld && type != HexWorldTypeEnum::Load) {
      resPlaceDone = 0;
      co_await PlaceResources();
    } else {
      resPlaceDone = grid.cellCountZ;
    }

    // Rivers that came with the map, or a scene without a world such as the editor's, need no
    // river step, so the phase reads 1 of 1.
    if (!inWorld || riversLoaded) {
      numRivers = riversDone = 1;
      co_await Engine::EndOfFrame();
    } else {
      riversDone = 0;
      co_await AddRivers(random);
      // When no river was counted, 0 of 0 would leave the ratio at 0, so 1 of 1 marks the phase as
      // complete.
      if (riversDone == 0) numRivers = riversDone = 1;
      co_await Engine::EndOfFrame();
    }

    InitWater();
    co_await Engine::EndOfFrame();

    if (inWorld && worldParam->useFogOfWar) {
      CreateFogOfWar();
      // Only a loaded game has explored cells to restore. The fog must exist first, as
      // SetMapVisibility does nothing without its mesh.
      if (type == HexWorldTypeEnum::Load && party.userPlayer) {
        Game::Player& user = *party.userPlayer;
        std::vector<HexCell*> seen;
        // No flags at all means the whole map counts as seen, and the flags are filled to match
        // the grid.
        if (user.visibility.empty()) {
          user.visibility.assign(grid.cells.size(), true);
          seen = grid.cells;
        } else {
          // A flag list shorter than the grid is allowed: cells past its end are left out of the
          // list.
          for (HexCell* cell : grid.cells)
            if (static_cast<std::size_t>(cell->index) < user.visibility.size() && user.visibility[cell->index])
              seen.push_back(cell);
        }
        SetMapVisibility(seen, true);
      }
      co_await Engine::EndOfFrame();
    }
  }

  engine.FreeUnusedAssets();
  // Reached after a failed load too, so the editor's isGenerating flag is cleared either way.
  if (inWorld) {
    gridLinesOn = Game::Settings::showGrid;
  } else if (HexMapEditor* editor = HexMapEditor::Instance()) {
    editor->isGenerating = false;
    gridLinesOn = true;
  }
}

void HexWorldGenerator::FailMapLoad(const std::string& message) {
  lastError = "Error: " + message;
  GetEngine().GetLog().Error(lastError);
}

// Lakes that touch the sea join it. The walk changes cells as it goes, so a lake turned
// into sea carries the change on to the lakes after it, never back to those before.
void HexWorldGenerator::TurnLakesNextToSeaIntoOcean() {
  for (HexCell* cell : Grid().cells) {
    if (cell->biome != HexBiomeEnum::Lake) continue;
    // Say lake A touches only lake B, and B touches the sea: visited B then A, both become Ocean;
    // visited A then B, A stays a lake.
    for (HexCell* n : cell->neighbors) {
      if (n && IsSea(n->biome)) {
        cell->SetBiome(HexBiomeEnum::Ocean);
        break;
      }
    }
  }
}

void ApplyBiomeTerrain(HexCell& cell) {
  // A farm shifts the texture of Plain, Grassland, Tundra and Desert by 8, for example Plain from
  // 1 to 9; other biomes ignore it.
  const bool farm = cell.improvementType && cell.improvementType->type == Game::TerrainImprovementTypeEnum::Farm;
  // Land leaves the water level as it was. Its elevations run from 2 to 5, so none lies below the
  // level of 2 given to water cells.
  auto land = [&](int texture, int elevation) {
    cell.SetTerrainTypeIndex(texture);
    cell.SetElevation(elevation);
  };
  auto water = [&](int texture) {
    cell.SetTerrainTypeIndex(texture);
    cell.SetElevation(0);
    cell.SetWaterLevel(2);
  };
  switch (cell.biome) {
    case HexBiomeEnum::Ocean: water(0); break;
    case HexBiomeEnum::DeepOcean: water(13); break;
    case HexBiomeEnum::Plain: land(farm ? 9 : 1, 2); break;
    case HexBiomeEnum::Grassland: land(farm ? 10 : 2, 2); break;
    case HexBiomeEnum::Forest: land(1, 2); break;
    case HexBiomeEnum::Jungle: land(2, 2); break;
    case HexBiomeEnum::Marsh: land(5, 2); break;
    case HexBiomeEnum::Mountain: land(6, 4); break;
    case HexBiomeEnum::Tundra: land(farm ? 11 : 3, 2); break;
    case HexBiomeEnum::Ice: land(8, 3); break;
    case HexBiomeEnum::Lake: water(0); break;
    case HexBiomeEnum::Desert: land(farm ? 12 : 4, 2); break;
    case HexBiomeEnum::Snow: land(7, 5); break;
    case HexBiomeEnum::None: break;
  }
}

Engine::Routine HexWorldGenerator::SetTerrainFromBiomes() {
  HexGrid& grid = Grid();
  for (int z = 0; z < grid.cellCountZ; ++z) {
    // Cells are stored row by row: on a grid 64 wide, x = 3 in row z = 2 is cell 2 * 64 + 3 = 131.
    for (int x = 0; x < grid.cellCountX; ++x) ApplyBiomeTerrain(*grid.cells[static_cast<std::size_t>(z * grid.cellCountX + x)]);
    co_await Engine::NextFrame();
  }
}

}  // namespace Kelvarin::Hex
