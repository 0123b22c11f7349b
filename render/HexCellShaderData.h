#pragma once
// Per-cell data for the map's shaders: one RGBA entry per cell (the terrain type in
// alpha), uploaded as a texture in the late phase of the frames after a change. No
// shader reads it yet and nothing in the game creates one. The engine keeps no global
// shader properties, so the texture and its texel size are held here for a material to
// take when one needs them.
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace Kelvarin::Hex {

class HexCell;
class HexGrid;

class HexCellShaderData : public Engine::Component {
 public:
  static constexpr int transitionSpeed = 255;
  // The names a shader would know them by.
  static constexpr const char* kTextureName = "_HexCellData";
  static constexpr const char* kTexelSizeName = "_HexCellData_TexelSize";

  std::shared_ptr<Engine::Texture> cellTexture;
  // (1/x, 1/z, x, z) of the cell texture.
  Engine::Vec4 cellTextureTexelSize;
  std::vector<Engine::Color32> cellTextureData;
  std::vector<Engine::Handle<HexCell>> transitioningCells;
  bool needsVisibilityReset = false;
  Engine::Handle<HexGrid> Grid;
  bool ImmediateMode = false;

  // x by z cells; sizes outside the texture's limits throw std::invalid_argument.
  void Initialize(int x, int z);
  void RefreshTerrain(const HexCell& cell);
  void ViewElevationChanged();

 protected:
  void OnLateUpdate() override;
};

}  // namespace Kelvarin::Hex
