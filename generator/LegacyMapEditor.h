#pragma once
// The earlier mouse-driven map editor, kept beside the current one; no scene of the game
// uses it. It edits cells under a hexagonal brush (terrain, heights, features, rivers,
// roads, walls), toggles an edit mode, and saves and loads a ".map" file in the data
// folder that holds only a 4-byte format number (stored files rely on that form, so a
// saved file cannot be loaded back as a map).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Routine.h"
#include "model/hex/HexCoordinates.h"

namespace Kelvarin::Hex {

class HexCell;
class HexGrid;

enum class OptionalToggle : int { Ignore = 0, Yes = 1, No = 2 };

class HexMapEditorOld : public Engine::Component {
 public:
  Engine::Handle<HexGrid> hexGrid;
  std::shared_ptr<Engine::Material> terrainMaterial;
  int activeTerrainTypeIndex = -1, activeElevation = 0, activeWaterLevel = 0, activeUrbanLevel = 0,
      activeFarmLevel = 0, activePlantLevel = 0, activeSpecialIndex = 0, brushSize = 0;
  bool applyElevation = true, applyWaterLevel = true, applyUrbanLevel = false, applyFarmLevel = false,
       applyPlantLevel = false, applySpecialIndex = false;
  OptionalToggle riverMode = OptionalToggle::Ignore, roadMode = OptionalToggle::Ignore,
                 walledMode = OptionalToggle::Ignore;
  bool isDrag = false;
  HexDirection dragDirection = HexDirection::NE;
  HexCell* previousCell = nullptr;  // valid while the button is held

  // Slider values are truncated to whole numbers.
  void SetTerrainTypeIndex(float v) { activeTerrainTypeIndex = static_cast<int>(v); }
  void SetElevation(float v) { activeElevation = static_cast<int>(v); }
  void SetWaterLevel(float v) { activeWaterLevel = static_cast<int>(v); }
  void SetUrbanLevel(float v) { activeUrbanLevel = static_cast<int>(v); }
  void SetFarmLevel(float v) { activeFarmLevel = static_cast<int>(v); }
  void SetPlantLevel(float v) { activePlantLevel = static_cast<int>(v); }
  void SetSpecialIndex(float v) { activeSpecialIndex = static_cast<int>(v); }
  void SetBrushSize(float v) { brushSize = static_cast<int>(v); }
  void SetApplyElevation(bool on) { applyElevation = on; }
  void SetApplyWaterLevel(bool on) { applyWaterLevel = on; }
  void SetApplyUrbanLevel(bool on) { applyUrbanLevel = on; }
  void SetApplyFarmLevel(bool on) { applyFarmLevel = on; }
  void SetApplyPlantLevel(bool on) { applyPlantLevel = on; }
  void SetApplySpecialIndex(bool on) { applySpecialIndex = on; }
  void SetRiverMode(int mode);
  void SetRoadMode(int mode);
  void SetWalledMode(int mode);
  void SetEditMode(bool on) { SetEnabled(on); }
  void ShowGrid(bool visible);
  void CreateUnit() {}
  void DestroyUnit() {}

  // One frame of a held button over `cell` (none: off the map).
  void HandleInput(HexCell* cell);
  // The brush's cells around the centre: the hexagon of radius brushSize.
  std::vector<HexCell*> BrushCells(HexCell* center) const;
  void EditCell(HexCell& cell);

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  HexGrid* Grid() const;
};

// The legacy game-interface toggle: in edit mode the cell labels and the path go and the
// shaders' "HEX_MAP_EDIT_MODE" is on.
class HexGameUI : public Engine::Component {
 public:
  Engine::Handle<HexGrid> grid;
  HexCell* currentCell = nullptr;
  void SetEditMode(bool toggle);
  void DoMove() {}
};

// The legacy save and load of ".map" files in the data folder.
class SaveLoadMenu {
 public:
  static constexpr int kMapFileVersion = 3;
  std::filesystem::path folder;  // the data folder
  bool saveMode = false;
  std::string nameInput;
  // "Save Map" / "Load Map" and "SAVE" / "LOAD", translated.
  std::string menuLabel, actionButtonLabel;

  void Open(bool saveMode);
  // The names (without folder and extension) of the folder's ".map" files, sorted.
  std::vector<std::string> List() const;
  void SelectItem(const std::string& name) { nameInput = name; }
  // The data folder joined with the name and ".map"; none for an empty name or one
  // that is not a plain file name, so no path leaves the data folder.
  std::optional<std::filesystem::path> GetSelectedPath() const;
  // Saves or loads the selected path; the text logged, empty when all went well.
  std::string Action(HexGrid* grid);
  std::string Save(const std::filesystem::path& path) const;
  std::string Load(const std::filesystem::path& path, HexGrid* grid) const;
  void Delete();
};

// The legacy new-map buttons: 32, 64 or 128 cells square.
class NewMapMenu {
 public:
  static Engine::Routine CreateSmallMap(HexGrid& grid);
  static Engine::Routine CreateMediumMap(HexGrid& grid);
  static Engine::Routine CreateLargeMap(HexGrid& grid);
};

}  // namespace Kelvarin::Hex
