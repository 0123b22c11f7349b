#pragma once
// The map editor's cell icons: the resource a cell holds or its starting point, drawn
// flat over the cell from the shipped icon pictures. Each cell's icon object lies on
// its chunk's grid canvas beside the cell's label; it is shown while the editor keeps
// an icon for the cell, and follows what the editor's tools paint. The pictures are
// copied onto shared sheets as they are first shown, and every icon of one sheet is a
// quad of one material: all of them are drawn together.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/hex/HexCell.h"

namespace Kelvarin::Engine {
class Assets;
class Engine;
class Graphics;
class Material;
class Mesh;
class MeshRenderer;
class Texture;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Hex {

// The editor's name of a starting point's icon.
inline constexpr std::string_view kHouseIconName = "House";

// Sheets of icon pictures, each picture in a square of its own (scaled to fit), and a
// quad per picture showing it.
class IconSheets {
 public:
  // Pictures one sheet holds, side by side.
  static constexpr int kColumns = 8;
  static constexpr int kPicture = 64;  // texels a side

  struct Icon {
    std::shared_ptr<Engine::Mesh> quad;  // `side` a side, centred, in the XY plane
    std::shared_ptr<Engine::Material> material;  // its sheet's
  };
  explicit IconSheets(float side) : side_(side) {}
  // The picture at `path`, placed on a sheet the first time; nullptr when no such
  // picture is shipped.
  const Icon* Find(Engine::Graphics& graphics, const std::string& path);
  std::size_t SheetCount() const { return sheets_.size(); }

 private:
  struct Sheet {
    std::shared_ptr<Engine::Texture> texture;
    std::shared_ptr<Engine::Material> material;
    int used = 0;
  };
  float side_;
  std::vector<Sheet> sheets_;
  std::map<std::string, std::optional<Icon>, std::less<>> icons_;  // misses kept too
};

class CellIcon : public Engine::Component {
 public:
  // The icon's side in canvas units; the canvas is scaled as the cells' labels are.
  static constexpr float kSize = 55;
  // Height over the ground or water, above the cell's label.
  static constexpr float kLift = 0.9f;

  std::string housePicture;
  std::shared_ptr<IconSheets> sheets;

  // Shows the icon the editor keeps for the cell now.
  void Sync();
  HexCell* Cell();
  // The picture path drawn, "" while none could be drawn.
  const std::string& Shown() const { return shown_; }

 protected:
  void OnEnable() override { Sync(); }
  void OnUpdate() override { Sync(); }

 private:
  void Build();

  Engine::Handle<HexCell> cell_;
  Engine::Handle<Engine::MeshRenderer> renderer_;
  std::string name_, shown_;
};

// The picture of an icon name: a rule's icon path as it is, the starting point's the
// house picture.
std::string CellIconPath(std::string_view name, std::string_view housePicture);

// Registers the "HexStartingPointIcon" template the editor's grid makes each cell's
// icon from; `housePicture` is the starting point's picture path.
void RegisterCellIcons(Engine::Engine& engine, std::string housePicture);

}  // namespace Kelvarin::Hex
