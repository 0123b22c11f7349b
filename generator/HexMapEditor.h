#pragma once

// The map editor scene's controller, as far as saving and opening maps goes: the island
// scan that turns the painted grid into the map file's island list, the map file writer,
// and the flag the world generator clears when it has built a map. Painting, the file
// chooser and the dialogs come with the editor scene.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "generator/MapFile.h"
#include "model/hex/HexSceneControllers.h"

namespace Kelvarin::Hex {

class HexCell;
class HexGrid;

// One island found by the scan: its outline, then (after the fill) its cells row by row.
struct HexIslandEditor {
  std::vector<HexCell*> cells;
};

class HexMapEditor : public Engine::Component, public HexMapEditorInterface {
 public:
  static HexMapEditor* Instance() { return instance_.Get(); }

  bool isGenerating = false;
  bool IsGenerating() const override { return isGenerating; }

  // Scans the grid for islands and writes the map file. Throws std::runtime_error when
  // the file cannot be written; the old file then stays as it was.
  void SaveMap(const std::string& fileName);
  static void SaveMapInFile(const std::string& fileName, const std::vector<HexIslandEditor>& islands);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline Engine::Handle<HexMapEditor> instance_;
};

// The island scan over the grid of the scene. It changes the grid where the file could
// not say otherwise: a lake that touches no land becomes sea, and sea that one island
// cuts off from the open sea becomes that island's lake.
std::vector<HexIslandEditor> ScanIslands(HexGrid& grid);

// The map file text of the grid and its islands. `seamSteps` are the river steps across
// the east-west seam that an unwelded grid keeps beside its cells.
std::string MapFileText(const HexGrid& grid, const std::vector<HexIslandEditor>& islands,
                        const std::vector<MapRiverStep>& seamSteps = {});

}  // namespace Kelvarin::Hex
