#pragma once
// The map editor's tool panel over the map: the biome, feature, brush and height lists, and
// the buttons New (the new-map dialog), Open and Save (map files, through the file
// browser, which starts in the saved-games folder where New game looks for them too),
// Clear and Main menu (each asked first). Saving forces the ".vdnm" extension, keeps the
// name inside the data folder and replaces the file atomically; the result shows in the
// message box.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Dropdown;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Hex {
class HexGrid;
}

namespace Kelvarin::UI {

class UIFileBrowser;
class UILoading;
class UINewMapEditor;

// Where a map is saved or opened: on the device, or in the player's cloud storage through
// a temporary copy on the device.
enum class MapStorage { Local, Cloud };

// The line under the title: "64 x 48" for the map shown, "No map" before one is built.
std::string MapSizeText(const Hex::HexGrid* grid);

// Saves the editor's map under `file`'s folder with the name forced to ".vdnm"; the
// message-box text ("Success" or "Error: ..."). `root` is the folder no save leaves.
std::string SaveMapTo(const std::filesystem::path& root, const std::filesystem::path& file);

class UIMapEditor : public UIScreen {
 public:
  static UIMapEditor* Instance() { return instance_.Get(); }

  Engine::Handle<UINewMapEditor> uiNewMap;
  Engine::Handle<UIFileBrowser> fileBrowser;
  Engine::Handle<UILoading> uiLoading;

  void ShowUINewMap();
  void SaveMapFile();
  void OpenMapFile();
  void MapFileForSave(const std::optional<std::filesystem::path>& file, MapStorage storage);
  void MapFileForOpen(const std::optional<std::filesystem::path>& file, MapStorage storage);
  void ClearMap();
  void GoBackMainMenu();
  void Refresh() override;

  std::string Notice() const;
  void Bind(Bindings& b) override;
  bool OnBack() override {
    GoBackMainMenu();
    return true;
  }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Engine::Routine WaitOnOpening();
  void ShowMessage(const std::string& title, const std::string& text, float seconds);
  void SetNotice(std::string text);

  static inline Engine::Handle<UIMapEditor> instance_;
  Engine::Handle<Engine::Ui::Dropdown> ddBiome_, ddResources_, ddBrushes_;
  Engine::Handle<Engine::Ui::Text> txtSize_, txtNotice_;
};

}  // namespace Kelvarin::UI
