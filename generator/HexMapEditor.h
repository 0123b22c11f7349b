#pragma once

// The map editor scene's controller: the selected tool (biome, feature, brush), the
// painting those tools do on the grid, opening a map file or making a new empty map
// through the scene's world generator (and dressing the cells once it is built), the
// island scan that turns the painted grid into the map file's island list, the map
// file writer, and clearing the map. The dialogs, the file chooser and the camera that
// turns touches into paint strokes belong to the editor's interface above.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "model/enums/MapEnums.h"
#include "model/party/HexWorldParam.h"
#include "generator/MapFile.h"
#include "model/hex/HexCell.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex {

class HexCell;
class HexGrid;

// One island found by the scan: its outline, then (after the fill) its cells row by row.
struct HexIslandEditor {
  std::vector<HexCell*> cells;
};

class HexWorldGenerator;

class HexMapEditor : public Engine::Component, public HexMapEditorSlot {
 public:
  // What a stroke places: nothing, cleaning, a river, a resource (its ResourceTypeEnum
  // value + 2), a starting point, or a road.
  enum class FeatureEnum : int { Nothing = 0, Clean = 1, River = 2, Milk = 3, Whale = 24, House = 25, Road = 26 };
  enum class BrushSizeEnum : int { Small = 0, Medium = 1, Big = 2 };

  static HexMapEditor* Instance() { return instance_.Get(); }

  Engine::Handle<HexWorldGenerator> worldGenerator;
  // The editor's own world parameters, copied into the party when the scene starts.
  HexWorldParam worldParam;
  bool isGenerating = false;
  bool IsGenerating() const override { return isGenerating; }

  // ---- tools ----
  std::optional<HexBiomeEnum> biomeSelected;  // none: painting is off
  FeatureEnum featureSelected = FeatureEnum::Nothing;
  BrushSizeEnum brushSizeSelected = BrushSizeEnum::Small;
  // Heights a stroke sets by hand; none leaves them to the biome.
  std::optional<int> elevationSelected, waterLevelSelected;
  // The biome list: 0 none, then Ocean, Plain, Grassland, Forest, Jungle, Desert,
  // Tundra, Mountain, Marsh; any other index changes nothing.
  void SelectBiome(int index);
  // Features 0 to 26 and brushes 0 to 2; other values change nothing.
  void SelectFeature(int index);
  void SelectBrush(int index);
  // The height list: 0 none, then elevations 0 to kMaxMapHeight, then water levels 0 to
  // kMaxMapHeight; any other index changes nothing. Choosing one kind clears the other.
  void SelectHeight(int index);
  bool ToolSelected() const {
    return biomeSelected || featureSelected != FeatureEnum::Nothing || elevationSelected || waterLevelSelected;
  }

  // ---- painting ----
  // The brush's cells around `centre`, centre first then ring by ring (radius 0, 2, 4).
  std::vector<HexCell*> BrushCells(HexCell* centre) const;
  void UpdateCells(HexCell* centre, HexBiomeEnum biome);
  // Ice is never painted; the cell takes the biome's look, and a resource the biome
  // cannot hold goes.
  void UpdateCell(HexCell& cell, HexBiomeEnum biome);
  // `previous` is the stroke's last cell, from which a river flows into this one.
  void SetFeatures(HexCell* centre, FeatureEnum feature, HexCell* previous);
  void SetFeature(HexCell& cell, FeatureEnum feature, HexCell* previous);
  void RemoveAllFeaturesOnCells(HexCell* centre);
  // The chosen elevation or water level on the brush's cells (never on ice); they are
  // saved with the map until a biome is painted over them.
  void UpdateHeights(HexCell* centre);
  std::vector<MapCellHeight> HandSetHeights() const;
  // Rivers, roads, resource, icon and starting point go.
  void RemoveAllFeatures(HexCell& cell);
  // What a cell's icon shows: "House", a resource's icon name, or nothing.
  std::string IconOf(const HexCell& cell) const;

  // ---- maps ----
  // Starts the generator on the map file (a custom world) or on an empty sea of the
  // party's sizes. False, and nothing started, while a map is being built.
  bool OpenMap(const std::filesystem::path& file);
  bool NewMap();
  // Waits for the generator's end, then shows the cells' labels, woods, resource icons
  // and starting points; a map that could not be read leaves its error in lastError.
  Engine::Routine WaitOnGeneration();
  // The generator's error for the last map built, "" when it was built.
  std::string lastError;
  // Every cell but ice becomes open sea; resources, rivers and starting points stay,
  // roads and heights set by hand go.
  void ClearMap();
  // Leaves for the main menu (the caller has asked the user).
  void GoBackMainMenu();

  // Scans the grid for islands and writes the map file. Throws std::runtime_error when
  // the file cannot be written; the old file then stays as it was.
  void SaveMap(const std::string& fileName);
  static void SaveMapInFile(const std::string& fileName, const std::vector<HexIslandEditor>& islands);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  bool StartGeneration();
  void SetIcon(HexCell& cell, std::string icon);
  // Takes a forest's or jungle's trees off the drawn map.
  void CutWood(HexCell& cell);
  // Water holds no road.
  void RemoveRoad(HexCell& cell);
  void ClearIcon(HexCell& cell) { SetIcon(cell, {}); }

  static inline Engine::Handle<HexMapEditor> instance_;
  void MarkHandSet(const HexCell& cell, bool set);

  std::vector<std::string> icons_;  // by cell index
  std::vector<char> handSet_;       // by cell index: heights set by hand
};

// A map file name as the editor saves it: the extension forced to ".vdnm" and the name
// checked to be one plain file name (no folder part, no "." or ".."). Nothing when the
// name cannot be saved.
std::optional<std::string> MapFileName(std::string_view name);

// The island scan over the grid of the scene. It changes the grid where the file could
// not say otherwise: a lake that touches no land becomes sea, and sea that one island
// cuts off from the open sea becomes that island's lake.
std::vector<HexIslandEditor> ScanIslands(HexGrid& grid);

// The map file text of the grid and its islands. `seamSteps` are the river steps across
// the east-west seam that an unwelded grid keeps beside its cells.
// `heights` are the cells whose heights were set by hand; roads are read from the cells.
std::string MapFileText(const HexGrid& grid, const std::vector<HexIslandEditor>& islands,
                        const std::vector<MapRiverStep>& seamSteps = {},
                        const std::vector<MapCellHeight>& heights = {});

}  // namespace Kelvarin::Hex
