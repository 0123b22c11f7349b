/*
 * Keeps one colour per cell in memory and copies the whole array to a texture in the late update
 * after a change. Initialize sizes both, RefreshTerrain edits single entries, and a change enables
 * the component. The upload disables it again unless transitioning cells remain, so an unchanged
 * map costs no upload.
 */
#include "render/HexCellShaderData.h"

#include <algorithm>

#include "model/hex/HexCell.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex {

namespace {
constexpr Engine::Color32 kZero{0, 0, 0, 0};
}

void HexCellShaderData::Initialize(int x, int z) {
  if (!cellTexture || cellTexture->Width() != x || cellTexture->Height() != z) {
    cellTexture = std::make_shared<Engine::Texture>(x, z, Engine::TextureFormat::RGBA32);
    cellTexture->SetName(kTextureName);
    cellTexture->SetFilter(Engine::FilterMode::Point);
    cellTexture->SetWrap(Engine::WrapMode::Clamp);
  }
  cellTextureTexelSize = {1.0f / static_cast<float>(x), 1.0f / static_cast<float>(z), static_cast<float>(x),
                          static_cast<float>(z)};
  const auto count = static_cast<std::size_t>(x) * static_cast<std::size_t>(z);
  if (cellTextureData.size() == count)
    std::fill(cellTextureData.begin(), cellTextureData.end(), kZero);
  else
    cellTextureData.assign(count, kZero);
  transitioningCells.clear();
  ImmediateMode = true;
  SetEnabled(true);
}

void HexCellShaderData::RefreshTerrain(const HexCell& cell) {
  // A cell outside the data (before Initialize, or of another grid) has no entry to
  // write; the terrain index is kept to the byte it is stored in.
  if (cell.index < 0 || static_cast<std::size_t>(cell.index) >= cellTextureData.size()) return;
  // Only alpha changes here; an index of -1 is stored as 0 and 300 as 255.
  cellTextureData[static_cast<std::size_t>(cell.index)].a =
      static_cast<std::uint8_t>(std::clamp(cell.terrainTypeIndex, 0, 255));
  SetEnabled(true);
}

void HexCellShaderData::ViewElevationChanged() {
  needsVisibilityReset = true;
  SetEnabled(true);
}

void HexCellShaderData::OnLateUpdate() {
  // Leaving early keeps the component enabled, so changes made during generation stay in the array
  // and go up in one copy once it ends.
  if (const HexWorldSlot* world = HexWorldSlot::Peek(); world && world->IsGenerating()) return;
  needsVisibilityReset = false;
  if (cellTexture && cellTexture->SetPixels32(cellTextureData)) cellTexture->Apply();
  SetEnabled(!transitioningCells.empty());
}

}  // namespace Kelvarin::Hex
