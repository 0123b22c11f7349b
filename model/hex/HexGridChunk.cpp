/*
 * AddCell puts each cell's label and icon under the canvas, so ShowUI switches them together;
 * OnLateUpdate rebuilds an enabled chunk, then disables it until the next Refresh.
 */
#include "model/hex/HexGridChunk.h"

#include "engine/Engine.h"
#include "model/hex/HexCell.h"
#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Hex {

void HexGridChunk::OnCreate() {
  if (!gridCanvas) gridCanvas = GetEngine().CreateObject("GridCanvas", &GetObject());
}

void HexGridChunk::AddCell(int index, HexCell& cell) {
  cells[static_cast<std::size_t>(index)] = &cell;
  cell.chunk = this;
  cell.GetObject().SetParent(&GetObject(), false);
  if (Engine::Object* canvas = gridCanvas.Get()) {
    if (Engine::Object* label = cell.uiRect.Get()) label->SetParent(canvas, false);
    if (Engine::Object* icon = cell.imgIcon.Get()) icon->SetParent(canvas, false);
  }
}

void HexGridChunk::ShowUI(bool visible) {
  if (Engine::Object* canvas = gridCanvas.Get()) canvas->SetActive(visible);
}

bool HexGridChunk::GenerationHoldsRebuilds() {
  // The world slot's answer decides alone; the editor is asked only without one.
  if (HexWorldSlot* world = HexWorldSlot::Peek()) return world->IsGenerating();
  if (HexMapEditorSlot* editor = HexMapEditorSlot::Peek())
    return editor->IsGenerating();
  return false;
}

void HexGridChunk::OnLateUpdate() {
  // Returns while still enabled, so the mark lasts until generation ends.
  if (GenerationHoldsRebuilds()) return;
  Triangulate();
  SetEnabled(false);
}

}  // namespace Kelvarin::Hex
