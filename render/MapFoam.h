#pragma once
// Traces the islands' coastlines side by side along the cells' coast flags and paints
// them as soft white strokes into an alpha texture, the water material's "_ShoreGray".
// Only the map tools would use it: the running game leaves the shore texture unpainted.
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "model/party/HexWorldParam.h"

namespace Kelvarin::Engine {
class Object;
class Texture;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Hex {

class HexCell;
class HexGrid;

class MapFoam {
 public:
  static constexpr int kTextureSide = 1024;

  explicit MapFoam(HexGrid& grid) : grid_(grid) {}

  // The coastlines of the current run, each the cells in the order walked (a cell once
  // per side visited); empty between runs.
  std::vector<std::vector<HexCell*>> borders;

  // Paints every coastline not traced before; returns the texture, also set on the
  // water object's material when it has one.
  std::shared_ptr<Engine::Texture> GenerateMapFoam(Engine::Object* water);
  void DefineCoasts(HexCell& cell, int k);
  static NextCoastInfo GetNextCoast(HexCell* cell, int k);
  static NextCoastInfo GetPrevCoast(HexCell* cell, int k);
  static NextCoastInfo DrawCoast(HexCell* cell, int k, NextCoastInfo previous = {});

 private:
  HexGrid& grid_;
};

}  // namespace Kelvarin::Hex
