#pragma once
// The map editor's cell icons: the resource a cell holds or its starting point, drawn
// flat over the cell from the shipped icon pictures. Each cell's icon object lies on
// its chunk's grid canvas beside the cell's label; it is shown while the editor keeps
// an icon for the cell, and follows what the editor's tools paint.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/hex/HexCell.h"

namespace Kelvarin::Engine {
class Engine;
class Texture;
}  // namespace Kelvarin::Engine
namespace Kelvarin::Engine::Ui {
class Image;
}

namespace Kelvarin::Hex {

// The editor's name of a starting point's icon.
inline constexpr std::string_view kHouseIconName = "House";

class CellIcon : public Engine::Component {
 public:
  // The icon's side in canvas units; the canvas is scaled as the cells' labels are.
  static constexpr float kSize = 55;
  // Height over the ground or water, above the cell's label.
  static constexpr float kLift = 0.9f;

  std::string housePicture;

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
  Engine::Handle<Engine::Ui::Image> image_;
  std::string name_, shown_;
};

// The picture of an icon name: a rule's icon path as it is, the starting point's the
// house picture.
std::string CellIconPath(std::string_view name, std::string_view housePicture);

// Registers the "HexStartingPointIcon" template the editor's grid makes each cell's
// icon from; `housePicture` is the starting point's picture path.
void RegisterCellIcons(Engine::Engine& engine, std::string housePicture);

}  // namespace Kelvarin::Hex
