/*
 * Turns mouse strokes into cell edits on the hex grid, switches between editing and playing, and
 * saves, loads and creates maps. While the left button is held, each frame finds the cell under
 * the pointer, compares it with the previous one to detect a drag, and applies the chosen settings
 * to every cell under the brush. The remembered cell links one frame to the next and is dropped
 * when the stroke ends. The menu functions report problems as text, an empty string meaning there
 * is nothing to show.
 */
#include "generator/LegacyMapEditor.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "model/hex/HexBinary.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/services/TranslationManager.h"

namespace Kelvarin::Hex {

namespace fs = std::filesystem;

namespace {
// Values outside 0 to 2 become Ignore, so no invalid enum value is stored.
OptionalToggle Toggle(int mode) {
  return mode >= 0 && mode <= 2 ? static_cast<OptionalToggle>(mode) : OptionalToggle::Ignore;
}
constexpr HexDirection kDirections[] = {HexDirection::NE, HexDirection::E, HexDirection::SE,
                                        HexDirection::SW, HexDirection::W, HexDirection::NW};
}  // namespace

void HexMapEditorOld::SetRiverMode(int mode) { riverMode = Toggle(mode); }
void HexMapEditorOld::SetRoadMode(int mode) { roadMode = Toggle(mode); }
void HexMapEditorOld::SetWalledMode(int mode) { walledMode = Toggle(mode); }

void HexMapEditorOld::OnCreate() {
  ShowGrid(false);
  SetEnabled(false);
}

void HexMapEditorOld::ShowGrid(bool visible) {
  if (!terrainMaterial) return;
  if (visible)
    terrainMaterial->EnableKeyword("GRID_ON");
  else
    terrainMaterial->DisableKeyword("GRID_ON");
}

// The assigned grid wins over the global one. Both can be missing, so callers check for null.
HexGrid* HexMapEditorOld::Grid() const { return hexGrid ? hexGrid.Get() : HexGrid::Instance(); }

void HexMapEditorOld::OnUpdate() {
  Engine::Engine& engine = GetEngine();
  const Engine::Input& input = engine.GetInput();
  if (!input.IsOverUi(input.MousePosition()) && input.GetMouseButton(Engine::MouseButton::Left)) {
    const Engine::Camera* camera = engine.GetGraphics().MainCamera();
    HexGrid* grid = Grid();
    HandleInput(camera && grid ? grid->GetCell(camera->ScreenPointToRay(input.MousePosition())) : nullptr);
    return;
  }
  // Reached when the button is up or the pointer is over the UI. Forgetting the cell keeps the
  // next stroke from being joined to this one.
  previousCell = nullptr;
}

void HexMapEditorOld::HandleInput(HexCell* cell) {
  if (!cell) {
    previousCell = nullptr;
    return;
  }
  isDrag = false;
  // A drag needs two different, adjacent cells. If the pointer skips a cell between frames no
  // direction is found, and the stroke paints without linking rivers or roads.
  if (previousCell && previousCell != cell) {
    for (HexDirection d : kDirections)
      if (previousCell->GetNeighbor(d) == cell) {
        isDrag = true;
        dragDirection = d;
        break;
      }
  }
  for (HexCell* c : BrushCells(cell)) EditCell(*c);
  previousCell = cell;
}

// Collects a hexagon in two halves: rows up to the centre grow by one cell, the rows beyond shrink
// again. Size 1 gives 2 + 3 + 2 = 7 cells, size 0 just the centre. Positions without a cell are
// skipped.
std::vector<HexCell*> HexMapEditorOld::BrushCells(HexCell* center) const {
  std::vector<HexCell*> out;
  HexGrid* grid = Grid();
  if (!center || !grid) return out;
  const int size = std::max(0, brushSize);
  const int cx = center->coordinates.X(), cz = center->coordinates.Z();
  for (int r = 0, z = cz - size; z <= cz; ++z, ++r)
    for (int x = cx - r; x <= cx + size; ++x)
      if (HexCell* c = grid->GetCell(HexCoordinates(x, z))) out.push_back(c);
  // Stops before the centre row, which the first loop has already added; otherwise its cells would
  // be edited twice.
  for (int r = 0, z = cz + size; z > cz; --z, ++r)
    for (int x = cx - size; x <= cx + r; ++x)
      if (HexCell* c = grid->GetCell(HexCoordinates(x, z))) out.push_back(c);
  return out;
}

// Removing rivers or roads works on a plain click, but adding them needs a drag, since only a drag
// supplies a direction.
void HexMapEditorOld::EditCell(HexCell& cell) {
  if (activeTerrainTypeIndex >= 0) cell.SetTerrainTypeIndex(activeTerrainTypeIndex);
  if (applyElevation) cell.SetElevation(activeElevation);
  if (applyWaterLevel) cell.SetWaterLevel(activeWaterLevel);
  if (applySpecialIndex) cell.SetSpecialIndex(activeSpecialIndex);
  if (applyUrbanLevel) cell.SetUrbanLevel(activeUrbanLevel);
  if (applyFarmLevel) cell.SetFarmLevel(activeFarmLevel);
  if (applyPlantLevel) cell.SetPlantLevel(activePlantLevel);
  if (riverMode == OptionalToggle::No) cell.RemoveRiver();
  if (roadMode == OptionalToggle::No) cell.RemoveRoads();
  if (walledMode != OptionalToggle::Ignore) cell.SetWalled(walledMode == OptionalToggle::Yes);
  if (!isDrag) return;
  // The link is made from the cell behind: on a drag to the east, the western neighbour gets a
  // river or road leading east into this cell.
  if (HexCell* other = cell.GetNeighbor(HexDirectionExtensions::Opposite(dragDirection))) {
    if (riverMode == OptionalToggle::Yes) other->SetOutgoingRiver(dragDirection);
    if (roadMode == OptionalToggle::Yes) other->AddRoad(dragDirection);
  }
}

// Game UI and map editing exclude each other, so entering edit mode disables this component and
// clears any displayed path.
void HexGameUI::SetEditMode(bool toggle) {
  SetEnabled(!toggle);
  HexGrid* g = grid ? grid.Get() : HexGrid::Instance();
  if (g) {
    g->ShowUI(!toggle);
    g->ClearPath();
  }
  Engine::Graphics& graphics = GetEngine().GetGraphics();
  if (toggle)
    graphics.EnableKeyword("HEX_MAP_EDIT_MODE");
  else
    graphics.DisableKeyword("HEX_MAP_EDIT_MODE");
}

void SaveLoadMenu::Open(bool mode) {
  saveMode = mode;
  menuLabel = Utils::TranslationManager::GetTranslationOrKey(mode ? "Save Map" : "Load Map");
  actionButtonLabel = Utils::TranslationManager::GetTranslationOrKey(mode ? "SAVE" : "LOAD");
}

// Uses the error-code forms, so a missing or unreadable folder gives an empty list instead of an
// exception. Directory order is unspecified, hence the sort.
std::vector<std::string> SaveLoadMenu::List() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".map") names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Refuses separators so that the name stays a single file directly in the folder. The explicit
// length 3 is needed because the set contains a NUL, which would otherwise end the string early.
std::optional<fs::path> SaveLoadMenu::GetSelectedPath() const {
  if (nameInput.empty() || nameInput == "." || nameInput == ".." ||
      nameInput.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
    return std::nullopt;
  return folder / (nameInput + ".map");
}

// A refused name also returns an empty string, just as success does.
std::string SaveLoadMenu::Action(HexGrid* grid) {
  const std::optional<fs::path> path = GetSelectedPath();
  if (!path) return {};
  return saveMode ? Save(*path) : Load(*path, grid);
}

std::string SaveLoadMenu::Save(const fs::path& path) const {
  // Only the format number, little-endian, as the files written so far hold.
  const std::uint32_t v = static_cast<std::uint32_t>(kMapFileVersion);
  // Shifting fixes the byte order on any machine: a value of 3 is written as 3, 0, 0, 0.
  const char bytes[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                         static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
  if (!Engine::WriteFileAtomic(path, std::string_view(bytes, 4))) return "cannot write " + path.string();
  return {};
}

// The header is read first because the grid needs it to interpret the rest. Formats from 4 upwards
// are refused before the grid is touched; a missing grid is reported as an incomplete map.
std::string SaveLoadMenu::Load(const fs::path& path, HexGrid* grid) const {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return "File does not exist " + path.string();
  const std::optional<std::string> text = Engine::ReadFile(path);
  if (!text) return "File does not exist " + path.string();
  const auto* data = reinterpret_cast<const std::uint8_t*>(text->data());
  BinaryReader reader(Codec::ByteSpan(data, text->size()));
  try {
    const int header = reader.ReadInt32();
    if (header >= 4) return "Unknown map format " + std::to_string(header);
    if (!grid || !grid->Load(reader, header)) return "the map in " + path.string() + " is incomplete";
  } catch (const HexReadError&) {
    return "the map in " + path.string() + " is incomplete";
  }
  return {};
}

void SaveLoadMenu::Delete() {
  const std::optional<fs::path> path = GetSelectedPath();
  if (!path) return;
  std::error_code ec;
  // The error code is ignored, so the name is cleared even if nothing was deleted.
  fs::remove(*path, ec);
  nameInput.clear();
}

// These routines hold the grid by reference across the await, so it must outlive them.
Engine::Routine NewMapMenu::CreateSmallMap(HexGrid& grid) { co_await grid.CreateMap(32, 32); }
Engine::Routine NewMapMenu::CreateMediumMap(HexGrid& grid) { co_await grid.CreateMap(64, 64); }
Engine::Routine NewMapMenu::CreateLargeMap(HexGrid& grid) { co_await grid.CreateMap(128, 128); }

}  // namespace Kelvarin::Hex
