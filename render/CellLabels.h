#pragma once
// The cells' labels on the map: each chunk keeps its cells' labels on its grid canvas,
// laid flat over the map, and a label shows what the game wrote into its cell (the turn
// in which a drawn path reaches it, its highlight colour: the path white, its start
// blue, its end red, the tapped cell yellow). A label is a small world canvas of its own
// placed at its cell's height, so it lies on the ground it marks; only the labels shown
// (a path's cells, the tapped cell) draw or cost anything.
#include <memory>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/hex/HexCell.h"

namespace Kelvarin::Engine {
class Engine;
class Object;
class Transform;
}  // namespace Kelvarin::Engine
namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Hex {

class CellLabel : public Engine::Component {
 public:
  // A label's side in canvas units and the size of one unit on the map: the label's
  // ring follows its cell's outline.
  static constexpr float kSize = 100;
  static constexpr float kScale = 0.2f;
  static constexpr int kFontSize = 44;
  // Height over the ground or water the label lies on.
  static constexpr float kLift = 0.6f;

  // The highlight of the cell a tap landed on.
  static constexpr HexColor kTapped{1.0f, 0.85f, 0.1f, 1};

  // Shows what the cell holds now; done each frame while shown.
  void Sync();
  HexCell* Cell();

 protected:
  void OnEnable() override { Sync(); }
  void OnUpdate() override { Sync(); }

 private:
  // The label's canvas, ring and text, made when it is first shown.
  void Build();

  Engine::Handle<HexCell> cell_;
  Engine::Handle<Engine::Ui::Image> highlight_;
  Engine::Handle<Engine::Ui::Text> text_;
};

// What a cell's label and its icon share: both are world-space canvases under a chunk's
// grid canvas, found back from the cell that names them, lying on the cell's ground.
// The cell of `marker`, found through the chunk that holds it, where `slot` names the marker.
HexCell* FindMarkedCell(Engine::Object& marker, Engine::Handle<HexCell>& cache, Engine::ObjectHandle HexCell::*slot);
// Makes `root` a square world-space canvas of `side` units that lets taps through to the map.
void MakeMarkerCanvas(Engine::Object& root, float side);
// Keeps the marker `lift` over the cell's ground, or over the water on a sunken cell.
void LayOnCellGround(Engine::Transform& t, const HexCell& cell, float lift);

// Registers the "HexCellLabel" template the grid makes each cell's label from.
void RegisterCellLabels(Engine::Engine& engine);
// Lays a chunk's grid canvas flat over the map: its x east, its y north, its -z up.
void LayGridCanvasFlat(Engine::Object& gridCanvas);

}  // namespace Kelvarin::Hex
