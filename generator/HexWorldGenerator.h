#pragma once

// The world generator: fills the scene's hex grid with a world. One lives in the game
// scene, which runs Generate once behind its loading panel, and one in the map editor,
// which runs it to make an empty sea or to open a map file.
//
// Generate reads the party's world parameters, takes the path of the world type
// (scattered islands, islands around a central sea, a built-in map, a map file, an
// all-ocean map, a saved game) and then runs the finishing steps: polar ice, lakes next
// to the sea, terrain and heights, coasts, deep ocean, forests, resource objects,
// rivers, the water plane and the fog of war. Everything seeded follows from one
// Random made from the world seed, so one seed, one set of parameters and one rules
// catalogue give the same islands, deep-ocean resources and rivers.
//
// The same class carries the map dressing (forests and jungles as one combined tree
// mesh per chunk and kind, resource models with their shadows, the water plane and the
// fog of war). Its pictures, materials and templates are authored data that a drawn
// scene hands over before generating; without them the woods are empty runs, resources
// get no models and the fog mesh is built but drawn with no material.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "generator/MapDressing.h"
#include "generator/MapFile.h"
#include "generator/Random.h"
#include "generator/SavedGame.h"
#include "model/enums/MapEnums.h"
#include "model/cities/CellYields.h"
#include "model/party/SceneSlots.h"
#include "model/party/HexWorldParam.h"

namespace Kelvarin::Game {
class Player;
struct ResourceType;
struct TerrainImprovementType;
}

namespace Kelvarin::Shared::Hex::Generator::Map {
class Graph;
struct Center;
}  // namespace Kelvarin::Shared::Hex::Generator::Map

namespace Kelvarin::Hex {

class HexCell;
class HexGrid;
class HexGridChunk;

// The generator also serves the model's tree growth and resource display while it lives.
class HexWorldGenerator : public Engine::Component,
                          public TreeGrowthSlot,
                          public Game::ResourceMapSlot {
 public:
  using Random = Kelvarin::Shared::Utils::Random;
  using Graph = Kelvarin::Shared::Hex::Generator::Map::Graph;
  using Center = Kelvarin::Shared::Hex::Generator::Map::Center;

  HexWorldGenerator();
  ~HexWorldGenerator() override;

  // The generator of the running scene, or nullptr.
  static HexWorldGenerator* Instance() { return instance_.Get(); }

  // ---- generation ----
  // The whole run; start it and wait for its end. Not re-entrant.
  Engine::Routine Generate();

  // Progress of the loading panel, each 0 while its divisor is 0.
  float GenerationProgression() const;
  float PlayerProgression() const;
  float PlaceResourcesProgression() const;
  float ForestsProgression() const;
  float RiversProgression() const;

  // ---- island layouts ----
  Engine::Routine GenerateRandom(Random& random);
  Engine::Routine GenerateSeaInCenter(Random& random);
  bool AddIslandForSeaCenter(Random& random, int pos);
  Engine::Routine GenerateWaterWorld();
  bool IsMapFree(const HexIsland& island, int xPos, int zPos) const;
  void AddIsland(const HexIsland& island, int xPos, int zPos);
  std::unique_ptr<Graph> GenerateIsland(const HexIsland& island);
  static std::vector<Engine::Vec2> GeneratePointyHexagon(const HexIsland& island, int width, int height);
  // Draws the land polygons' biomes from the weighted bag of the biome percentages;
  // false (and nothing drawn) when every weight is 0.
  bool AssignRandomBiomes(std::deque<Center>& centers, Random& random) const;

  // ---- finishing steps ----
  void PlaceIce();
  void DefineBorders();
  void DefineDeepOcean(Random& random);
  Engine::Routine AddRivers(Random& random);

  // ---- map files ----
  // Reads a map file of either version into the grid. A file that cannot be read or is
  // malformed leaves the grid as it was and sets lastError ("Error: " and the reason).
  Engine::Routine LoadCustomMap(std::string fileName);
  // Builds the grid from a parsed file (the caller has set numIslands).
  Engine::Routine LoadCustomMapV2(MapFileData data);
  Engine::Routine LoadCustomMapV1(MapFileData data);
  // Reads the saved game named by worldMapFile. A file that cannot be read, is damaged
  // or comes from a newer version sets lastError ("Error: " and the reason); a file
  // refused before the grid was made leaves the grid and the party as they were.
  Engine::Routine LoadWorld();
  Engine::Routine LoadWorldV2(SavedGame game);
  Engine::Routine LoadWorldV1(SavedGameV1 game);

  // ---- map dressing ----
  void PrepareForestandJungleTextures();
  Engine::Routine GenerateForestsJungles();
  void AddForestToCell(HexCell* cell);
  void AddJungleToCell(HexCell* cell);
  void AddForestToCell(HexCell& cell) override { AddForestToCell(&cell); }
  void AddJungleToCell(HexCell& cell) override { AddJungleToCell(&cell); }
  Engine::Routine PlaceResources();
  void PlaceResource(HexCell* cell, const Game::ResourceType* resource);
  void InitWater();
  void CreateFogOfWar();
  // One cell: with the fog switched on, the cell's explored flag and its corners.
  void SetMapVisibility(HexCell* cell, bool isVisible);
  // Every cell on the map within `radius` steps (not across the seam); radius 0 or less
  // is the cell alone.
  void SetMapVisibility(HexCell* cell, int radius, bool isVisible);
  // A list, in order, with one colour update; does nothing while there is no fog mesh.
  void SetMapVisibility(const std::vector<HexCell*>& cells, bool isVisible);
  // Redraws every cell's corners from the user's visibility flags (the hot-seat player
  // whose turn it is); explored flags stay.
  void RefreshFogOfWar();
  Engine::Routine AnimateFogOfWar();
  void ShowResourceType(const Game::ResourceType& resource) override;

  // The chunk's wood building (all its Forest, or Jungle, cells into one mesh). Every
  // cell of the chunk gets a tree builder on a sub-object of its own, kept for the
  // other kind's pass, until DestroyTreesSubObject drops them.
  void GenerateForests(HexGridChunk& chunk);
  void GenerateJungles(HexGridChunk& chunk);
  void DestroyTreesSubObject(HexGridChunk& chunk);
  // The fog's mesh, or nullptr before CreateFogOfWar.
  Engine::Mesh* FogMesh() const;
  // The fog over the columns drawn again past the seam (the first ones east of the map,
  // the last ones west of it), or nullptr when there are none.
  Engine::Mesh* SeamFogMesh() const;
  Engine::Mesh* WestSeamFogMesh() const;

  // ---- map dressing, authored data (a drawn scene sets these before generating) ----
  std::vector<std::shared_ptr<Engine::Texture>> forests, jungles;
  std::shared_ptr<Engine::Texture> treeShadow, treeMap;
  std::shared_ptr<Engine::Material> forestMaterial, jungleMaterial, fogOfWarMaterial;
  // Templates under each resource's model path, and of a resource's shadow.
  std::string shadowTemplate = "HexResourceShadow";
  // The material of a resource's map icon by its name (ResourceType::matOnMap).
  std::map<std::string, std::shared_ptr<Engine::Material>, std::less<>> resourceIconMaterials;
  // The quad of the flat icon every resource cell gets, hidden, under the cell (its
  // `resourceOnMap`); none headless, where the icon still shows and hides.
  std::shared_ptr<Engine::Mesh> resourceIconMesh;
  // Built at generation: the atlases and where each picture lies in them.
  std::shared_ptr<Engine::Texture> forestTexture, jungleTexture;
  std::vector<Engine::UvRect> forestRects, jungleRects;
  Engine::ObjectHandle fogOfWarObj, fogOfWarSeamObj;
  Engine::Vec2 fogOffset{0, 0};
  // How many of the first columns a drawn scene shows again one map width east of the
  // seam: the sea plane reaches over them and a fog of their own covers them.
  int seamCopyColumns = 0;

  // ---- state ----
  HexWorldParam* worldParam = nullptr;  // the party's own, set by every Generate
  int numIslands = 0;
  int islandsDone = 0;
  int resPlaceDone = 0;
  int forestsDone = 0;
  int numRivers = 0;
  int riversDone = 0;
  bool riversLoaded = false;
  bool bordersDefined = false;
  int numPlayersDone = 0;
  int numPlayers = 0;
  std::vector<HexCell*> startingPoints;
  // River steps of the last map read that cross the east-west seam of a grid without a
  // weld (the map editor's): the cells cannot hold them, so the editor writes them back
  // from here when it saves.
  std::vector<MapRiverStep> seamRiverSteps;
  // Heights set by hand and roads of the last map read; they are put on the cells once
  // the biomes have given theirs, so that they win over them.
  std::vector<MapCellHeight> loadedHeights;
  std::vector<MapCellRoad> loadedRoads;
  HexWorldTypeEnum loadedWorldType = HexWorldTypeEnum::Custom;
  std::vector<std::vector<HexCell*>> borders;  // coastlines of the foam drawing
  // The sea under the whole map: a copy of the named template (a mesh filter and a mesh
  // renderer) stretched over the map; none when the scene has no such template.
  std::string waterTemplate = "HexWater";
  Engine::ObjectHandle waterObj;
  // Why the last map could not be read ("Error: " and the reason); empty when it was.
  std::string lastError;
  // Improvements with the bonus of the resource under them, given to a loaded game's
  // worked resource cells; the cells point into them for the scene's life.
  std::vector<std::shared_ptr<const Game::TerrainImprovementType>> adjustedImprovements;
  // Whether the terrain shows its grid lines (the terrain material's "GRID_ON").
  bool gridLinesOn = false;
  // Where the built-in maps are read from: the game's data folder unless a scene says.
  Engine::Assets assets;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  HexGrid& Grid() const;
  bool WorldScenePresent() const;
  // The island's draws from the world random: seeds, shape, sizes.
  HexIsland DrawIsland(Random& random, HexIslandSizeEnum size) const;
  void DrawIslandSize(Random& random, HexIsland& island) const;
  void TurnLakesNextToSeaIntoOcean();
  void ApplyLoadedHeightsAndRoads();
  Engine::Routine SetTerrainFromBiomes();
  void RollResource(HexCell& cell, HexBiomeEnum biome, Random& random) const;
  void RollMapResource(HexCell& cell, Random& random) const;
  void AddRiverFrom(HexCell* source, Random& random, std::vector<char>& used);
  void FailMapLoad(const std::string& message);
  void BuildWood(HexGridChunk& chunk, bool jungle);
  void GrowWood(HexCell& cell, bool jungle);
  void ConfigureTrees(TreeCreator& creator, bool jungle);
  // The cell's tree builder, on a new sub-object when it has none.
  TreeCreator& TreeCreatorOf(HexCell& cell);
  Engine::Object& TreeObject(HexGridChunk& chunk, bool jungle);
  // Also marks the fog pieces holding the cell's corners for WriteFog.
  void SetFogCell(std::vector<Engine::Color>& colors, const HexCell& cell, bool visible);
  // Writes the fog's colours back, and the same corners into the copy past the seam.
  void WriteFog(Engine::Mesh& mesh, std::vector<Engine::Color> colors);
  // The columns copied past the seam on a map of this width: none below two.
  int SeamColumns(int cellCountX) const;
  // The fog is drawn in pieces of one chunk each, so that the camera leaves out what it
  // does not see and a piece with every corner clear is not drawn at all; each keeps
  // which of the fog mesh's vertices it holds and takes their colours on every change.
  struct FogPiece {
    std::vector<std::uint32_t> vertices;
    std::shared_ptr<Engine::Mesh> mesh;
    Engine::Handle<Engine::MeshRenderer> renderer;
  };
  void BuildFogPieces(Engine::Object& fog, const Engine::Mesh& mesh);
  std::vector<FogPiece> fogPieces_;
  int fogPiecesX_ = 0;
  std::vector<char> fogPieceTouched_;
  // A fog past the seam, and the fog mesh vertex of each of its vertices.
  struct SeamFog {
    Engine::ObjectHandle obj;
    std::vector<std::uint32_t> source;
  };
  SeamFog eastSeamFog_, westSeamFog_;
  TreeMapPixels treeMapPixels_;

  static inline Engine::Handle<HexWorldGenerator> instance_;
};

// The terrain texture, elevation and water level a biome gives a cell (a farm changes
// the texture of open land).
void ApplyBiomeTerrain(HexCell& cell);

// The elevation and water level a map or saved game gives a cell by its biome.
void ApplyLoadedHeight(HexCell& cell);

// Whether the cell's map icon shows to `user`: its resource is one his technologies
// reveal, on a cell he has seen (without the fog of war every cell counts as seen).
bool ResourceIconShown(const HexCell& cell, const Game::Player& user, bool fogOfWar);
// With `on`, shows the map icon of each of the cells that the party's user may see and
// hides the others' (a hot-seat user's icons are not the next one's); without, hides
// them all.
void ShowResourceIcons(const std::vector<HexCell*>& cells, bool on);

// The resource path of a built-in map: "maps/Europe64x48" for Europe at 64 x 48.
std::string BuiltInMapResource(HexWorldTypeEnum type, int xSize, int zSize);

}  // namespace Kelvarin::Hex
